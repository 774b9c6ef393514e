' A Java exception inside a For Each (a disabled control cannot be executed) ends the loop with
' the member's error; the walk's enumerator and items are released with it.
Set bar = CommandBars.Add("Work")
Set runs = bar.Controls.Add(1)
runs.Caption = "runs"
Set disabled = bar.Controls.Add(1)
disabled.Caption = "disabled"
disabled.Enabled = False
For Each control In bar.Controls
  WScript.Echo "executing", control.Caption
  control.Execute
Next
WScript.Echo "never echoed"
