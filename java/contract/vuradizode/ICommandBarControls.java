package vuradizode;

/**
 * The controls of one command bar, the object behind Vanu.dll's CommandBarControls. The
 * library calls it on every object that {@link ICommandBar#getControls} returns; those are
 * {@code vanuoffice.ICommandBarControls}, which extends this interface. Results, failures and
 * left-out arguments as described in {@link ICommandBars}.
 */
public interface ICommandBarControls {
    /**
     * CommandBarControls.Add: a new control on the bar.
     *
     * @param type a control type (1 button, 2 edit box, 3 drop-down, 4 combo box, 10 pop-up,
     *     ...) or {@link Arguments#NOT_GIVEN}
     * @param id the identifier of the command the control runs, or {@link Arguments#NOT_GIVEN}
     * @param parameter the control's parameter text, or null
     * @param before where the control goes, as a 1-based position. The library passes 1
     *     (before the first control) when the caller gave True, and 0 (at the end) in every
     *     other case, a number included.
     * @param temporary true when the control is not to be kept beyond this session
     */
    vanuoffice.ICommandBarControl Add(
            int type, int id, String parameter, int before, boolean temporary);

    /**
     * CommandBarControls.Item, the collection's default member.
     *
     * @param index the control's 1-based position, given as a 16-bit number (so between
     *     -32768 and 32767). The library makes no call for an index of another kind.
     */
    vanuoffice.ICommandBarControl Item(int index);

    /** CommandBarControls.Count: the number of controls. */
    int getCount();
}
