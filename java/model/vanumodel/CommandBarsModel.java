package vanumodel;

import vuradizode.Arguments;

/**
 * The application's command bars: the root object a host binds to Vanu.dll's CommandBars.
 *
 * <p>What it rejects: {@link #Add} throws {@link IllegalArgumentException} for an empty name,
 * a name a bar already has (regardless of case) or an unknown position; {@link #Item}
 * throws {@link IndexOutOfBoundsException} for a position outside 1 to the number of bars
 * and {@link IllegalArgumentException} for an index that is neither a String nor an Integer.
 * Lookups that find nothing return null: {@link #Item} with a name no bar has (or null),
 * {@link #FindControl} without a match, {@link #getActionControl} before any control ran.
 */
public final class CommandBarsModel implements vuradizode.ICommandBars {
    final Application app;

    CommandBarsModel(Application app) {
        this.app = app;
    }

    /** The control that was executed last, or null when none has been. */
    @Override
    public vanuoffice.ICommandBarControl getActionControl() {
        synchronized (app) {
            return app.actionControl;
        }
    }

    @Override
    public boolean getAdaptiveMenus() {
        synchronized (app) {
            return app.adaptiveMenus;
        }
    }

    @Override
    public void setAdaptiveMenus(boolean adaptiveMenus) {
        synchronized (app) {
            app.adaptiveMenus = adaptiveMenus;
        }
    }

    /**
     * Adds a named bar after the others. It starts hidden, without controls. A null name gets
     * the first free name of "Custom 1", "Custom 2", ...; a left-out position means floating.
     */
    @Override
    public vanuoffice.ICommandBar Add(
            String name, int position, boolean menuBar, boolean temporary) {
        synchronized (app) {
            if (name == null) name = freeCustomName();
            if (name.isEmpty()) throw new IllegalArgumentException("a bar name must not be empty");
            if (app.barNamed(name) != null) {
                throw new IllegalArgumentException("a bar named \"" + name + "\" exists already");
            }
            if (position == Arguments.NOT_GIVEN) position = Application.POSITION_FLOATING;
            if (position < Application.POSITION_LEFT || position > Application.POSITION_MENU_BAR) {
                throw new IllegalArgumentException("no bar position " + position);
            }
            CommandBarModel bar = CommandBarModel.named(app, name, position, menuBar, temporary);
            app.bars.add(bar);
            return bar;
        }
    }

    /**
     * The first control, depth first through every bar in order and into pop-ups, that fits
     * the criteria given; with {@code visible}, only controls that are visible on a visible
     * bar, inside visible pop-ups.
     */
    @Override
    public vanuoffice.ICommandBarControl FindControl(
            int type, int id, String tag, boolean visible) {
        synchronized (app) {
            ControlSearch search = new ControlSearch(type, id, tag, visible, true);
            for (CommandBarModel bar : app.bars) {
                ControlModel found = search.in(bar);
                if (found != null) return found;
            }
            return null;
        }
    }

    /** A bar by name (regardless of case) or by 1-based position. */
    @Override
    public vanuoffice.ICommandBar Item(Object index) {
        synchronized (app) {
            if (index == null) return null;
            if (index instanceof String) return app.barNamed((String) index);
            if (index instanceof Integer) {
                int position = (Integer) index;
                if (position < 1 || position > app.bars.size()) {
                    throw new IndexOutOfBoundsException(
                            "no bar " + position + " of " + app.bars.size());
                }
                return app.bars.get(position - 1);
            }
            throw new IllegalArgumentException(
                    "a bar index is a name or a number, not a " + index.getClass().getName());
        }
    }

    private String freeCustomName() {
        for (int n = 1; ; n++) {
            String name = "Custom " + n;
            if (app.barNamed(name) == null) return name;
        }
    }
}
