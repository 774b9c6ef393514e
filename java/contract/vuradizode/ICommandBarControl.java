package vuradizode;

/**
 * One control of a command bar (a button, pop-up, edit or combo box), the object behind
 * Vanu.dll's CommandBarControl. The library calls it on every object that
 * {@link ICommandBars#getActionControl}, {@link ICommandBars#FindControl},
 * {@link ICommandBar#FindControl}, {@link ICommandBarControls#Add} and
 * {@link ICommandBarControls#Item} return; those are {@code vanuoffice.ICommandBarControl},
 * which extends this interface. Failures as described in {@link ICommandBars}.
 */
public interface ICommandBarControl {
    /**
     * CommandBarControl.Caption, read. The text reaches the caller as UTF-16, unchanged; a null
     * result reaches it as a null string, which automation clients read as empty.
     */
    String getCaption();

    /**
     * CommandBarControl.Caption, write. The caption arrives as the caller's UTF-16 text,
     * unchanged; null when the caller passed a null string, which automation clients treat
     * as the empty string.
     */
    void setCaption(String caption);

    /** CommandBarControl.Enabled, read. */
    boolean getEnabled();

    /** CommandBarControl.Enabled, write. */
    void setEnabled(boolean enabled);

    /** CommandBarControl.Index: the control's 1-based position on its bar. */
    int getIndex();

    /** CommandBarControl.Visible, read. */
    boolean getVisible();

    /** CommandBarControl.Visible, write. */
    void setVisible(boolean visible);

    /** CommandBarControl.Execute: runs the control's command. */
    void Execute();
}
