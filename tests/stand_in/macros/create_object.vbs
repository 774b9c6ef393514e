' Both creatable classes made with CreateObject and released again.
Set bars = CreateObject("VaNu.CommandBars")
WScript.Echo TypeName(bars), bars.Creator
Set bars = Nothing
Set properties = CreateObject("Vanu.DocumentProperties.1")
WScript.Echo TypeName(properties)
Set properties = Nothing
WScript.Echo "released"
