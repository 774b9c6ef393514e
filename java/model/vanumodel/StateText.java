package vanumodel;

/**
 * The whole state of an application as stable text, for tests and demos:
 *
 * <pre>
 * adaptiveMenus=false actionControl="Standard"/3
 * bar 1 name="Menu Bar" position=1 menuBar=true temporary=false visible=true
 *   control 1 type=10 id=100 caption="&amp;File" tag="" parameter=null enabled=true visible=true temporary=false executed=0
 *     control 1 type=1 id=101 caption="&amp;New" ...
 * </pre>
 *
 * A control is named by its bar's name and its positions, pop-up by pop-up
 * ({@code "Menu Bar"/1/3}); {@code actionControl=none} before any control ran. Strings are
 * quoted, with backslash, quote and every character outside printable ASCII escaped.
 */
final class StateText {
    private final StringBuilder out = new StringBuilder();

    private StateText() {}

    /** The caller holds the application's lock. */
    static String of(Application app) {
        StateText text = new StateText();
        text.out.append("adaptiveMenus=").append(app.adaptiveMenus).append(" actionControl=");
        if (app.actionControl == null) {
            text.out.append("none");
        } else {
            text.path(app.actionControl);
        }
        text.out.append('\n');
        for (int i = 0; i < app.bars.size(); i++) {
            CommandBarModel bar = app.bars.get(i);
            text.out.append("bar ").append(i + 1).append(" name=");
            text.quoted(bar.getName());
            text.out.append(" position=").append(bar.position())
                    .append(" menuBar=").append(bar.isMenuBar())
                    .append(" temporary=").append(bar.isTemporary())
                    .append(" visible=").append(bar.getVisible()).append('\n');
            text.controls(bar, "  ");
        }
        return text.out.toString();
    }

    /** The caller holds the application's lock. */
    static String pathOf(ControlModel control) {
        StateText text = new StateText();
        text.path(control);
        return text.out.toString();
    }

    private void controls(CommandBarModel bar, String indent) {
        for (ControlModel control : bar.controls) {
            out.append(indent).append("control ").append(control.indexOnBar())
                    .append(" type=").append(control.getType())
                    .append(" id=").append(control.getId())
                    .append(" caption=");
            quoted(control.getCaption());
            out.append(" tag=");
            quoted(control.getTag());
            out.append(" parameter=");
            quoted(control.getParameter());
            out.append(" enabled=").append(control.getEnabled())
                    .append(" visible=").append(control.getVisible())
                    .append(" temporary=").append(control.isTemporary())
                    .append(" executed=").append(control.getExecuteCount()).append('\n');
            if (control.getCommandBar() != null) controls(control.getCommandBar(), indent + "  ");
        }
    }

    private void path(ControlModel control) {
        CommandBarModel bar = control.bar;
        if (bar.owner != null) {
            path(bar.owner);
        } else {
            quoted(bar.getName());
        }
        out.append('/').append(control.indexOnBar());
    }

    private void quoted(String text) {
        if (text == null) {
            out.append("null");
            return;
        }
        out.append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (c < 0x20 || c > 0x7e) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        out.append('"');
    }
}
