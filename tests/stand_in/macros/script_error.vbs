' A script error: the run ends with the engine's code and position.
WScript.Echo "before the error"
Set c = CommandBars
Set missing = c("No such bar")
WScript.Echo missing.Controls.Count
