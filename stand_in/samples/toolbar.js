// The same toolbar from JScript: three buttons, a caption changed, one hidden, one disabled,
// one executed, and the count read back.
var bars = CommandBars;
var bar = bars.Add("Reports");
bar.Visible = true;
var buttons = bar.Controls;
var monthly = buttons.Add();
monthly.Caption = "Monthly report";
var yearly = buttons.Add();
yearly.Caption = "Yearly report";
var archive = buttons.Add();
archive.Caption = "Archive";
monthly.Caption = "Monthly report (new)";
archive.Visible = false;
yearly.Enabled = false;
monthly.Execute();
WScript.Echo("The Reports bar has " + buttons.Count + " buttons; the last one run: " +
             bars.ActionControl.Caption);
