' How VBScript's values arrive. Small literals are 16-bit integers (VT_I2), so a literal
' position or index is taken; a variable is passed by reference, which the conversion rules
' take for a missing value: Item(variable) makes no call and gives Nothing, and Add's
' position in a variable arrives as not given (the bar floats, position 4).
Set c = CommandBars
Set atTop = c.Add("At top", 1)
position = 1
Set floating = c.Add("Floating", position)
WScript.Echo "index by literal:", c.Item(2).Controls.Count
index = 2
WScript.Echo "index in a variable gives Nothing:", c.Item(index) Is Nothing
WScript.Echo "a double index gives Nothing:", c.Item(2.5) Is Nothing
Set controls = c("Standard").Controls
WScript.Echo "controls(1):", controls(1).Caption, "controls(index):", controls(index) Is Nothing
' Before given as a number is not True: the control goes to the end.
Set last = controls.Add(1, , , 1)
WScript.Echo "before as a number: index", last.Index
