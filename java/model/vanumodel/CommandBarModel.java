package vanumodel;

import java.util.ArrayList;
import java.util.List;
import vuradizode.Arguments;

/**
 * One command bar: a named bar of the application, or the bar of a pop-up control (which has
 * no name and is not among the application's bars). Holds its controls in order.
 */
public final class CommandBarModel implements vanuoffice.ICommandBar {
    final Application app;
    private final String name;
    private final int position;
    private final boolean menuBar;
    private final boolean temporary;
    private boolean visible;
    /** The pop-up control this bar belongs to; null for a named bar. */
    final ControlModel owner;
    final List<ControlModel> controls = new ArrayList<>();
    private final ControlsModel controlsCollection = new ControlsModel(this);

    private CommandBarModel(
            Application app, String name, int position, boolean menuBar, boolean temporary,
            ControlModel owner) {
        this.app = app;
        this.name = name;
        this.owner = owner;
        this.position = position;
        this.menuBar = menuBar;
        this.temporary = temporary;
    }

    /** A named bar, hidden and without controls; the caller adds it to the application. */
    static CommandBarModel named(
            Application app, String name, int position, boolean menuBar, boolean temporary) {
        return new CommandBarModel(app, name, position, menuBar, temporary, null);
    }

    /** The bar of the pop-up control {@code owner}, hidden and without controls. */
    static CommandBarModel popUp(ControlModel owner) {
        return new CommandBarModel(
                owner.bar.app, null, Application.POSITION_POPUP, false, false, owner);
    }

    /** The same collection object on every call. */
    @Override
    public vanuoffice.ICommandBarControls getControls() {
        synchronized (app) {
            return controlsCollection;
        }
    }

    /**
     * The first control of this bar that fits the criteria given, depth first into pop-ups
     * when {@code recursive}; null when none does. With {@code visible}, nothing on a hidden
     * bar fits, nor a hidden control or anything inside a hidden pop-up.
     *
     * @throws IllegalArgumentException for a tag that is neither null nor a String
     */
    @Override
    public vanuoffice.ICommandBarControl FindControl(
            int type, int id, Object tag, boolean visible, boolean recursive) {
        synchronized (app) {
            if (tag != null && !(tag instanceof String)) {
                throw new IllegalArgumentException(
                        "a tag is a string, not a " + tag.getClass().getName());
            }
            return new ControlSearch(type, id, (String) tag, visible, recursive).in(this);
        }
    }

    @Override
    public void setVisible(boolean visible) {
        synchronized (app) {
            this.visible = visible;
        }
    }

    @Override
    public boolean getVisible() {
        synchronized (app) {
            return visible;
        }
    }

    /** The bar's name; null for the bar of a pop-up. */
    public String getName() {
        synchronized (app) {
            return name;
        }
    }

    /**
     * Adds a control, as {@link ControlsModel#Add} describes.
     *
     * @throws IllegalArgumentException for an unknown control type
     * @throws IndexOutOfBoundsException for a position outside 0 to one more than the number
     *     of controls
     */
    ControlModel addControl(int type, int id, String parameter, int before, boolean temporary) {
        if (type == Arguments.NOT_GIVEN) type = Application.TYPE_BUTTON;
        switch (type) {
            case Application.TYPE_BUTTON:
            case Application.TYPE_EDIT:
            case Application.TYPE_DROPDOWN:
            case Application.TYPE_COMBO_BOX:
            case Application.TYPE_POPUP:
                break;
            default:
                throw new IllegalArgumentException("no control type " + type);
        }
        if (id == Arguments.NOT_GIVEN) id = Application.COMMAND_CUSTOM;
        int at;
        if (before == 0 || before == Arguments.NOT_GIVEN) {
            at = controls.size();
        } else if (before >= 1 && before <= controls.size() + 1) {
            at = before - 1;
        } else {
            throw new IndexOutOfBoundsException(
                    "no position " + before + " on a bar of " + controls.size() + " controls");
        }
        ControlModel control = new ControlModel(this, type, id, parameter, temporary);
        controls.add(at, control);
        return control;
    }

    int position() {
        return position;
    }

    boolean isMenuBar() {
        return menuBar;
    }

    boolean isTemporary() {
        return temporary;
    }
}
