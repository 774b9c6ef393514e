package vanumodel;

import java.util.ArrayList;
import java.util.List;

/**
 * A small model of the suite's Java application, as far as Vanu.dll sees it: named command
 * bars with controls, the adaptive-menus setting and the control whose action ran last. It
 * implements the {@code vuradizode} contract for tests and demos that drive the library
 * against a real Java virtual machine.
 *
 * <p>A new application has two visible bars: "Menu Bar" (a menu bar with the pop-up
 * "&amp;File" holding "&amp;New", "&amp;Open..." and "&amp;Save") and "Standard" (the buttons
 * "&amp;New", "&amp;Open..." and "&amp;Save", tagged "standard.new", "standard.open" and
 * "standard.save"). The command identifiers are those of {@link #commandCaption}.
 *
 * <p>Every method of every model object runs under the application's lock, so the library
 * may call from any thread.
 */
public final class Application {
    // Control types (the type library's control type values).
    static final int TYPE_BUTTON = 1;
    static final int TYPE_EDIT = 2;
    static final int TYPE_DROPDOWN = 3;
    static final int TYPE_COMBO_BOX = 4;
    static final int TYPE_POPUP = 10;

    // Bar positions (the type library's bar position values).
    static final int POSITION_LEFT = 0;
    static final int POSITION_TOP = 1;
    static final int POSITION_FLOATING = 4;
    static final int POSITION_POPUP = 5;
    static final int POSITION_MENU_BAR = 6;

    // The application's commands: identifier and caption. A control added with one of these
    // identifiers takes its caption; any other identifier gives an empty caption.
    static final int COMMAND_CUSTOM = 1;
    static final int COMMAND_FILE = 100;
    static final int COMMAND_NEW = 101;
    static final int COMMAND_OPEN = 102;
    static final int COMMAND_SAVE = 103;

    final List<CommandBarModel> bars = new ArrayList<>();
    boolean adaptiveMenus;
    ControlModel actionControl;
    private final CommandBarsModel commandBars = new CommandBarsModel(this);

    private Application() {
        CommandBarModel menuBar =
                CommandBarModel.named(this, "Menu Bar", POSITION_TOP, true, false);
        menuBar.setVisible(true);
        ControlModel file = menuBar.addControl(TYPE_POPUP, COMMAND_FILE, null, 0, false);
        CommandBarModel fileMenu = file.getCommandBar();
        fileMenu.addControl(TYPE_BUTTON, COMMAND_NEW, null, 0, false);
        fileMenu.addControl(TYPE_BUTTON, COMMAND_OPEN, null, 0, false);
        fileMenu.addControl(TYPE_BUTTON, COMMAND_SAVE, null, 0, false);
        bars.add(menuBar);

        CommandBarModel standard =
                CommandBarModel.named(this, "Standard", POSITION_TOP, false, false);
        standard.setVisible(true);
        standard.addControl(TYPE_BUTTON, COMMAND_NEW, null, 0, false).setTag("standard.new");
        standard.addControl(TYPE_BUTTON, COMMAND_OPEN, null, 0, false).setTag("standard.open");
        standard.addControl(TYPE_BUTTON, COMMAND_SAVE, null, 0, false).setTag("standard.save");
        bars.add(standard);
    }

    /** A new application with its built-in bars; returns its root command-bars object. */
    public static vuradizode.ICommandBars newCommandBars() {
        return new Application().commandBars;
    }

    /**
     * The whole state of the application that owns {@code commandBars}, as stable text: one
     * line for the application, then each bar and, indented below it, its controls and the
     * controls of its pop-ups. Strings are quoted, with every character outside printable
     * ASCII written as a Java escape, so the text is the same on every platform.
     *
     * @throws IllegalArgumentException when {@code commandBars} is not a model's
     */
    public static String describe(vuradizode.ICommandBars commandBars) {
        if (!(commandBars instanceof CommandBarsModel)) {
            throw new IllegalArgumentException("not a model's command bars");
        }
        Application app = ((CommandBarsModel) commandBars).app;
        synchronized (app) {
            return StateText.of(app);
        }
    }

    /**
     * Where a control of a model sits, in the form {@link #describe} uses: its bar's name and
     * its positions, pop-up by pop-up, for example {@code "Menu Bar"/1/3}.
     *
     * @throws IllegalArgumentException when {@code control} is not a model's
     */
    public static String locate(vuradizode.ICommandBarControl control) {
        if (!(control instanceof ControlModel)) {
            throw new IllegalArgumentException("not a model's control");
        }
        ControlModel model = (ControlModel) control;
        synchronized (model.bar.app) {
            return StateText.pathOf(model);
        }
    }

    /** The caption of a command of this application; the empty string for any other. */
    static String commandCaption(int id) {
        switch (id) {
            case COMMAND_FILE: return "&File";
            case COMMAND_NEW: return "&New";
            case COMMAND_OPEN: return "&Open...";
            case COMMAND_SAVE: return "&Save";
            default: return "";
        }
    }

    /** The named bar whose name equals {@code name} regardless of case, or null. */
    CommandBarModel barNamed(String name) {
        for (CommandBarModel bar : bars) {
            if (bar.getName().equalsIgnoreCase(name)) return bar;
        }
        return null;
    }
}
