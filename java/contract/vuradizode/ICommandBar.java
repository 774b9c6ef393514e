package vuradizode;

/**
 * One command bar (a toolbar, menu bar or pop-up), the object behind Vanu.dll's CommandBar.
 * The library calls it on every object that {@link ICommandBars#Add} and
 * {@link ICommandBars#Item} return; those are {@code vanuoffice.ICommandBar}, which extends
 * this interface. Results, failures and left-out arguments as described in
 * {@link ICommandBars}.
 */
public interface ICommandBar {
    /** CommandBar.Controls: the bar's controls collection, or null. */
    vanuoffice.ICommandBarControls getControls();

    /**
     * CommandBar.FindControl: the first control of this bar that fits every criterion given,
     * or null.
     *
     * @param type a control type or {@link Arguments#NOT_GIVEN}
     * @param id a control identifier or {@link Arguments#NOT_GIVEN}
     * @param tag the control's tag as a {@link String}, or null when left out or not given
     *     as a string
     * @param visible true to consider visible controls only
     * @param recursive true to search the controls of the bar's pop-ups as well
     */
    vanuoffice.ICommandBarControl FindControl(
            int type, int id, Object tag, boolean visible, boolean recursive);

    /** CommandBar.Visible, write. */
    void setVisible(boolean visible);

    /** CommandBar.Visible, read. */
    boolean getVisible();
}
