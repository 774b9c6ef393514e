// JScript walks a collection with an Enumerator (atEnd, moveNext, item, moveFirst): every
// caption in order, a bar without controls, a walk left half way, and walks inside walks.
var c = CommandBars;
c.Add("Empty");
var count = 0;
for (var bars = new Enumerator(c); !bars.atEnd(); bars.moveNext()) {
  count++;
  var captions = "";
  for (var e = new Enumerator(bars.item().Controls); !e.atEnd(); e.moveNext())
    captions += "[" + e.item().Caption + "]";
  WScript.Echo("bar " + count + ": " + captions);
}

// Past the last control item() gives undefined; moveFirst starts again.
var standard = new Enumerator(c.Item("Standard").Controls);
standard.moveNext();
WScript.Echo("second on Standard:", standard.item().Caption);
standard.moveNext();
standard.moveNext();
WScript.Echo("at the end:", standard.atEnd(), typeof standard.item());
standard.moveFirst();
WScript.Echo("first again:", standard.item().Caption);

var controls = c.Item("Standard").Controls;
var pairs = 0;
for (var a = new Enumerator(controls); !a.atEnd(); a.moveNext())
  for (var b = new Enumerator(controls); !b.atEnd(); b.moveNext())
    if (a.item().Index < b.item().Index) pairs++;
WScript.Echo("ordered pairs on Standard:", pairs);
