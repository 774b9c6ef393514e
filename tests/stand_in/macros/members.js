// Every implemented member of the four classes, late-bound from JScript.
var c = CommandBars;
WScript.Echo("Creator", c.Creator, "Application", c.Application.Name, "Parent", c.Parent.Name);

// CommandBars: Add, Item by name, AdaptiveMenus.
var bar = c.Add("Macros");
WScript.Echo("added", bar.Visible, bar.Parent.Name);
var std = c.Item("Standard");
WScript.Echo("Standard has", std.Controls.Count, "controls");
c.AdaptiveMenus = true;
WScript.Echo("adaptive menus", c.AdaptiveMenus);

// CommandBar and its controls.
bar.Visible = true;
var controls = bar.Controls;
var run = controls.Add();
run.Caption = "Run report";
var refresh = controls.Add(1, 2, "param", true);
refresh.Caption = "Refresh \u00e9\ud83d\ude00";
// A JScript number is no 16-bit integer, so Item gives null: controls come from Add here.
WScript.Echo("count", controls.Count, "Item(1) is null", controls.Item(1) === null);
WScript.Echo("indexes", refresh.Index, run.Index);

// CommandBarControl: Enabled, Visible, Execute; CommandBars: ActionControl, FindControl.
run.Enabled = false;
refresh.Visible = false;
WScript.Echo("run enabled", run.Enabled, "refresh visible", refresh.Visible);
refresh.Execute();
WScript.Echo("action control", c.ActionControl.Caption);
// The numbers arrive as not given, so each search takes the first control it meets.
var found = c.FindControl(1, 103);
WScript.Echo("CommandBars.FindControl(1, 103) finds", found.Caption);
var first = bar.FindControl(1, 999);
WScript.Echo("the bar's FindControl(1, 999) finds", first.Caption);
var tagged = c.FindControl(null, null, "standard.open");
WScript.Echo("by tag", tagged.Caption, "its index", tagged.Index);
