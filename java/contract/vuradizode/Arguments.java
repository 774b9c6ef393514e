package vuradizode;

/**
 * What Vanu.dll passes for the arguments an automation caller left out.
 *
 * <ul>
 *   <li>an {@code int} parameter receives {@link #NOT_GIVEN};
 *   <li>a {@code boolean} parameter receives {@code false};
 *   <li>a {@code String} (or {@code Object}) parameter receives {@code null}.
 * </ul>
 *
 * An integer given in a form the library does not take as a number (a 32-bit integer, a
 * string) reaches Java as {@link #NOT_GIVEN} too, so an implementation cannot tell it from a
 * missing argument and must give it the default meaning.
 */
public final class Arguments {
    /** The value of an {@code int} parameter whose argument was left out: 2147483647. */
    public static final int NOT_GIVEN = Integer.MAX_VALUE;

    private Arguments() {}
}
