' A toolbar of our own: three buttons, a caption changed, one hidden, one disabled, one
' executed, and the count read back.
Set bars = CommandBars
Set bar = bars.Add("Reports")
bar.Visible = True
Set buttons = bar.Controls
Set monthly = buttons.Add(1)
monthly.Caption = "Monthly report"
Set yearly = buttons.Add(1)
yearly.Caption = "Yearly report"
Set archive = buttons.Add(1)
archive.Caption = "Archive"
monthly.Caption = "Monthly report (new)"
archive.Visible = False
yearly.Enabled = False
monthly.Execute
WScript.Echo "The Reports bar has " & buttons.Count & " buttons; the last one run: " & _
    bars.ActionControl.Caption
