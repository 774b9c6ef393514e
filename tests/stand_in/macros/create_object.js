// Both creatable classes made with new ActiveXObject and released again.
var bars = new ActiveXObject("VaNu.CommandBars");
WScript.Echo(bars.Creator);
bars = null;
var properties = new ActiveXObject("Vanu.DocumentProperties.1");
WScript.Echo(typeof properties);
properties = null;
WScript.Echo("released");
