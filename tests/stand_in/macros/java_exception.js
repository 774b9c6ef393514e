// A Java exception (a disabled control cannot be executed) becomes the member's error, which
// the engine reports as a script error.
var controls = CommandBars.Item("Standard").Controls;
var button = controls.Add();
button.Enabled = false;
WScript.Echo("before the error");
button.Execute();
WScript.Echo("never echoed");
