package vanumodel;

/**
 * One control of a bar. Besides the contract's members it offers, for the Java side only,
 * its type, identifier, tag, parameter, execute count and (for a pop-up) its own bar.
 *
 * <p>What it rejects: {@link #Execute} throws {@link IllegalStateException} while the
 * control is disabled, and then changes nothing.
 */
public final class ControlModel implements vanuoffice.ICommandBarControl {
    final CommandBarModel bar;
    private final int type;
    private final int id;
    private final String parameter;
    private final boolean temporary;
    private final CommandBarModel popUpBar;
    private String caption;
    private String tag = "";
    private boolean enabled = true;
    private boolean visible = true;
    private int executeCount;

    ControlModel(CommandBarModel bar, int type, int id, String parameter, boolean temporary) {
        this.bar = bar;
        this.type = type;
        this.id = id;
        this.parameter = parameter;
        this.temporary = temporary;
        this.caption = Application.commandCaption(id);
        this.popUpBar = type == Application.TYPE_POPUP ? CommandBarModel.popUp(this) : null;
    }

    /** Never null. */
    @Override
    public String getCaption() {
        synchronized (bar.app) {
            return caption;
        }
    }

    /** A null caption is stored as the empty string, as automation clients mean it. */
    @Override
    public void setCaption(String caption) {
        synchronized (bar.app) {
            this.caption = caption == null ? "" : caption;
        }
    }

    @Override
    public boolean getEnabled() {
        synchronized (bar.app) {
            return enabled;
        }
    }

    @Override
    public void setEnabled(boolean enabled) {
        synchronized (bar.app) {
            this.enabled = enabled;
        }
    }

    /** The control's 1-based position on its bar. */
    @Override
    public int getIndex() {
        synchronized (bar.app) {
            return indexOnBar();
        }
    }

    @Override
    public boolean getVisible() {
        synchronized (bar.app) {
            return visible;
        }
    }

    @Override
    public void setVisible(boolean visible) {
        synchronized (bar.app) {
            this.visible = visible;
        }
    }

    /** Counts one execution and makes this the application's action control. */
    @Override
    public void Execute() {
        synchronized (bar.app) {
            if (!enabled) throw new IllegalStateException("the control is disabled");
            executeCount++;
            bar.app.actionControl = this;
        }
    }

    public int getType() {
        synchronized (bar.app) {
            return type;
        }
    }

    public int getId() {
        synchronized (bar.app) {
            return id;
        }
    }

    /** Never null; empty for a new control. */
    public String getTag() {
        synchronized (bar.app) {
            return tag;
        }
    }

    /** A null tag is stored as the empty string. */
    public void setTag(String tag) {
        synchronized (bar.app) {
            this.tag = tag == null ? "" : tag;
        }
    }

    /** The parameter the control was added with; may be null. */
    public String getParameter() {
        synchronized (bar.app) {
            return parameter;
        }
    }

    public boolean isTemporary() {
        synchronized (bar.app) {
            return temporary;
        }
    }

    public int getExecuteCount() {
        synchronized (bar.app) {
            return executeCount;
        }
    }

    /** The bar that holds a pop-up's controls; null for any other type. */
    public CommandBarModel getCommandBar() {
        synchronized (bar.app) {
            return popUpBar;
        }
    }

    int indexOnBar() {
        return bar.controls.indexOf(this) + 1;
    }
}
