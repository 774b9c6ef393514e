package vanumodel;

import vuradizode.Arguments;

/**
 * The criteria of a FindControl call and the search they drive: depth first, in bar order,
 * the first control that fits every criterion given. A left-out type or identifier and a
 * null tag fit every control. With {@code visibleOnly}, a hidden bar holds no candidate, and
 * a hidden control is neither a candidate nor searched into.
 */
final class ControlSearch {
    private final int type;
    private final int id;
    private final String tag;
    private final boolean visibleOnly;
    private final boolean intoPopUps;

    ControlSearch(int type, int id, String tag, boolean visibleOnly, boolean intoPopUps) {
        this.type = type;
        this.id = id;
        this.tag = tag;
        this.visibleOnly = visibleOnly;
        this.intoPopUps = intoPopUps;
    }

    /** The first fitting control on {@code bar}, or null. */
    ControlModel in(CommandBarModel bar) {
        if (visibleOnly && !bar.getVisible()) return null;
        return among(bar);
    }

    private ControlModel among(CommandBarModel bar) {
        for (ControlModel control : bar.controls) {
            if (visibleOnly && !control.getVisible()) continue;
            if (fits(control)) return control;
            CommandBarModel popUpBar = control.getCommandBar();
            if (intoPopUps && popUpBar != null) {
                ControlModel found = among(popUpBar);
                if (found != null) return found;
            }
        }
        return null;
    }

    private boolean fits(ControlModel control) {
        return (type == Arguments.NOT_GIVEN || control.getType() == type)
                && (id == Arguments.NOT_GIVEN || control.getId() == id)
                && (tag == null || control.getTag().equals(tag));
    }
}
