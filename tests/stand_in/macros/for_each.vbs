' For Each over the bars and over each bar's controls, as a macro author writes it: every
' caption in order, a bar without controls, Exit For half way, and loops inside loops.
Set c = CommandBars
c.Add "Empty"
count = 0
For Each bar In c
  count = count + 1
  captions = ""
  For Each control In bar.Controls
    captions = captions & "[" & control.Caption & "]"
  Next
  WScript.Echo "bar " & count & ": " & captions
Next

' Exit For leaves the walk half way.
For Each control In c.Item("Standard").Controls
  If control.Index = 2 Then
    WScript.Echo "second on Standard:", control.Caption
    Exit For
  End If
Next

' The same collection walked by two loops at once.
Set controls = c.Item("Standard").Controls
pairs = 0
For Each outer In controls
  For Each inner In controls
    If outer.Index < inner.Index Then pairs = pairs + 1
  Next
Next
WScript.Echo "ordered pairs on Standard:", pairs
