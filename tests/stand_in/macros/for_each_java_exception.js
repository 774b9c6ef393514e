// A Java exception inside a walk (a disabled control cannot be executed) ends it with the
// member's error.
var bar = CommandBars.Add("Work");
var runs = bar.Controls.Add(1);
runs.Caption = "runs";
var disabled = bar.Controls.Add(1);
disabled.Caption = "disabled";
disabled.Enabled = false;
for (var e = new Enumerator(bar.Controls); !e.atEnd(); e.moveNext()) {
  WScript.Echo("executing", e.item().Caption);
  e.item().Execute();
}
WScript.Echo("never echoed");
