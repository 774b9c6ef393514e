' Every implemented member of the four classes, late-bound from VBScript.
Set c = CommandBars
WScript.Echo "Creator", c.Creator, "Application", c.Application.Name, "Parent", c.Parent.Name

' CommandBars: Add (a new, hidden, floating bar), Item by name and by number, AdaptiveMenus.
Set bar = c.Add("Macros")
WScript.Echo "added", bar.Visible, bar.Parent.Name
Set std = c("Standard")
Set first = c.Item(1)
WScript.Echo "Standard has", std.Controls.Count, "controls; bar 1 has", first.Controls.Count
WScript.Echo "adaptive menus", c.AdaptiveMenus
c.AdaptiveMenus = True
WScript.Echo "adaptive menus", c.AdaptiveMenus

' CommandBar: Visible, Controls, FindControl.
bar.Visible = True
Set controls = bar.Controls
WScript.Echo "controls' parent is the bar:", TypeName(controls.Parent)
Set run = controls.Add(1)
run.Caption = "Run report"
Set refresh = controls.Add(1, , , True)
refresh.Caption = "Refresh"
WScript.Echo "count", controls.Count, "first", bar.Controls(1).Caption, "second", controls.Item(2).Caption
WScript.Echo "indexes", refresh.Index, run.Index

' CommandBarControl: Enabled, Visible, Execute; CommandBars: ActionControl, FindControl.
run.Enabled = False
refresh.Visible = False
WScript.Echo "run enabled", run.Enabled, "refresh visible", refresh.Visible
refresh.Execute
WScript.Echo "action control", c.ActionControl.Caption
Set saveButton = c.FindControl(, , "standard.save")
WScript.Echo "found", saveButton.Caption, "on", TypeName(saveButton.Parent)
Set hidden = std.FindControl(, 102)
WScript.Echo "found on Standard", hidden.Caption
