package vuradizode;

/**
 * The application's collection of command bars, the object behind Vanu.dll's CommandBars.
 * The Java application binds one object implementing this interface to each CommandBars
 * automation object that a client creates; the library then calls these methods, looked up
 * by exactly these names and signatures, when the Java side first calls InitServices.
 *
 * <p>Result types. Every object a method returns is wrapped in the automation object of the
 * same name (a {@code vanuoffice.ICommandBar} in a CommandBar, a
 * {@code vanuoffice.ICommandBarControl} in a CommandBarControl) and from then on called
 * through the interface of this package with that name. Each {@code vanuoffice} result type
 * therefore extends the {@code vuradizode} interface of the same simple name: whatever an
 * implementation returns is, by its declared type, an object the library can call.
 *
 * <p>Results and failures. A {@code null} object result makes the automation member succeed
 * with no object (Nothing). A method that throws makes the member fail: the library calls
 * nothing further in Java and hands the pending exception to the host, which turns it into
 * the member's error result. Left-out arguments arrive as described in {@link Arguments}.
 */
public interface ICommandBars {
    /** CommandBars.ActionControl: the control whose action runs or ran last, or null. */
    vanuoffice.ICommandBarControl getActionControl();

    /** CommandBars.AdaptiveMenus, read. */
    boolean getAdaptiveMenus();

    /** CommandBars.AdaptiveMenus, write. */
    void setAdaptiveMenus(boolean adaptiveMenus);

    /**
     * CommandBars.Add: a new command bar.
     *
     * @param name the bar's name, or null when left out
     * @param position a bar position (0 left, 1 top, 2 right, 3 bottom, 4 floating, 5 pop-up,
     *     6 menu bar) or {@link Arguments#NOT_GIVEN}
     * @param menuBar true to make the bar a menu bar
     * @param temporary true when the bar is not to be kept beyond this session
     */
    vanuoffice.ICommandBar Add(String name, int position, boolean menuBar, boolean temporary);

    /**
     * CommandBars.FindControl: the first control, on any bar, that fits every criterion
     * given, or null.
     *
     * @param type a control type or {@link Arguments#NOT_GIVEN}
     * @param id a control identifier or {@link Arguments#NOT_GIVEN}
     * @param tag the control's tag, or null when left out
     * @param visible true to consider visible controls only
     */
    vanuoffice.ICommandBarControl FindControl(int type, int id, String tag, boolean visible);

    /**
     * CommandBars.Item, the collection's default member.
     *
     * @param index a {@link String} bar name (null when the caller passed a null string) or
     *     an {@link Integer}, made with {@link Integer#valueOf(int)}, holding a 1-based
     *     position given as a 16-bit number (so between -32768 and 32767). The library makes
     *     no call for an index of any other kind.
     * @return the bar, or null when no bar has that name or position.
     *     <p>A client's {@code For Each} over CommandBars asks for the bars by position, 1, 2,
     *     3, ..., because this interface has no count: a position past the last bar must
     *     give null or throw (an {@link IndexOutOfBoundsException}, say), and the walk ends
     *     there. The library asks for no position beyond 32767.
     */
    vanuoffice.ICommandBar Item(Object index);
}
