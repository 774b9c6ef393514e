package vanumodel;

/**
 * The controls collection of one bar.
 *
 * <p>What it rejects: {@link #Add} throws {@link IllegalArgumentException} for an unknown
 * control type and {@link IndexOutOfBoundsException} for a position beyond the end;
 * {@link #Item} throws {@link IndexOutOfBoundsException} for a position outside 1 to
 * {@link #getCount}.
 */
public final class ControlsModel implements vanuoffice.ICommandBarControls {
    private final CommandBarModel bar;

    ControlsModel(CommandBarModel bar) {
        this.bar = bar;
    }

    /**
     * Adds a control: enabled, visible, never executed, with an empty tag. A left-out type
     * means a button and a left-out identifier the custom command 1; an identifier of one of
     * the application's commands gives that command's caption, any other an empty caption.
     * A pop-up gets a bar of its own for its controls. {@code before} is a 1-based position
     * up to one more than the number of controls; 0 (and a left-out position) adds at the end.
     */
    @Override
    public vanuoffice.ICommandBarControl Add(
            int type, int id, String parameter, int before, boolean temporary) {
        synchronized (bar.app) {
            return bar.addControl(type, id, parameter, before, temporary);
        }
    }

    @Override
    public vanuoffice.ICommandBarControl Item(int index) {
        synchronized (bar.app) {
            if (index < 1 || index > bar.controls.size()) {
                throw new IndexOutOfBoundsException(
                        "no control " + index + " of " + bar.controls.size());
            }
            return bar.controls.get(index - 1);
        }
    }

    @Override
    public int getCount() {
        synchronized (bar.app) {
            return bar.controls.size();
        }
    }
}
