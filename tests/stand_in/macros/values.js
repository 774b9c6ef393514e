// How JScript's values arrive: numbers are 32-bit integers (VT_I4) or doubles (VT_R8), never
// the 16-bit integers the numeric arguments take, so they arrive as missing: an Item by number
// makes no call and gives null, and Add's position arrives as not given.
var c = CommandBars;
WScript.Echo("Item(1) gives null:", c.Item(1) === null);
var bar = c.Add("From JScript", 1);
var controls = c.Item("Standard").Controls;
WScript.Echo("controls.Item(1) gives null:", controls.Item(1) === null);
// Strings and booleans arrive as they are; the type and the id do not (the model takes a
// button with id 1, which has no caption), but Before (true) does: the control comes first.
var added = controls.Add(1, 103, "p", true, false);
WScript.Echo("added at", added.Index, "with the caption [" + added.Caption + "]");
