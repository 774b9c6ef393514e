// The Java model called through the contract's method IDs with the values the library
// passes: 2147483647 for a left-out integer, false for a left-out boolean, null for a
// left-out or null string, a java.lang.Integer from Integer.valueOf for a numeric bar index,
// 1 or 0 for a control's position.
#include <iterator>
#include <string>

#include "check_cases.h"
#include "contract_ids.h"

namespace vanu_check {
namespace {

// Passed for every integer argument a row leaves out, in both Add and FindControl.
constexpr jint kNotGiven = vanu_java_contract::kNotGiven;
// Slash-separated class names, as ExpectThrow needs them for FindClass.
const char kIllegalArgument[] = "java/lang/IllegalArgumentException";
const char kOutOfBounds[] = "java/lang/IndexOutOfBoundsException";
const char kIllegalState[] = "java/lang/IllegalStateException";

// The model's own entry points, beyond the contract: its root, its state text, where a
// control sits and what a bar is called.
struct ModelAccess {
  // Each member stays null when its lookup fails; the failure is already recorded on Checks.
  jclass application = nullptr;
  jmethodID newCommandBars = nullptr;
  jmethodID describe = nullptr;
  jmethodID locate = nullptr;
  jmethodID barName = nullptr;
};

// The result may be partly filled. The caller learns of missing pieces from checks.failures(), not
// from the returned struct.
ModelAccess LookUpModel(JavaCalls& java) {
  ModelAccess model;
  model.application = java.Class("vanumodel/Application");
  jclass bar = java.Class("vanumodel/CommandBarModel");
  // Without both classes the method lookups are skipped, since they would run against a null
  // class.
  if (model.application == nullptr || bar == nullptr) return model;
  model.newCommandBars =
      java.StaticMethod(model.application, "newCommandBars", "()Lvuradizode/ICommandBars;");
  model.describe = java.StaticMethod(model.application, "describe",
                                     "(Lvuradizode/ICommandBars;)Ljava/lang/String;");
  model.locate = java.StaticMethod(model.application, "locate",
                                   "(Lvuradizode/ICommandBarControl;)Ljava/lang/String;");
  // An instance method of the model's bar class, so BarPlace can name only bars that the model
  // created.
  model.barName = java.Method(bar, "getName", "()Ljava/lang/String;");
  return model;
}

// Everything the steps share: the calls, the IDs and the model's entry points.
struct Walk {
  JavaCalls& java;
  Checks& checks;
  // Filled by LookUpContract before any step runs; the steps read the contract's method IDs from
  // it.
  ContractIds ids;
  ModelAccess model;

  // A Java string from optional text (null stays null).
  jstring String(const char16_t* text) { return text ? java.String(text) : nullptr; }

  // Printable text of a Java string: "null" for null, characters outside printable ASCII
  // escaped.
  std::string Text(jobject text) { return Printable(java.Text(static_cast<jstring>(text))); }

  // Where a bar or control sits, as the expectations name it: a bar by its quoted name, a
  // control as the model locates it; "null" for no object.
  std::string BarPlace(jobject bar) {
    // A bar's place is its name passed through Printable, for example Tools becomes "\"Tools\"",
    // matching the row's place text.
    return bar ? Text(java.Object(bar, model.barName)) : "null";
  }
  std::string ControlPlace(jobject control) {
    if (control == nullptr) return "null";
    std::optional<std::u16string> text = java.Text(
        static_cast<jstring>(java.StaticObject(model.application, model.locate,
                                               {JRef(control)})));
    // Each UTF-16 unit is narrowed to one char, so the place compares as-is with the ASCII
    // expectations such as "\"Tools\"/1".
    return text ? std::string(text->begin(), text->end()) : "null";
  }

  // Expects `result` to be the object at `place` (null: no object), unless `throws` named
  // the exception the call had to leave (JavaCalls checked it).
  void ExpectBar(const char* place, const char* throws, jobject result) {
    // When `throws` is set, the result is null and is not compared, because AfterCall has already
    // checked the exception.
    if (throws == nullptr) checks.ExpectEq(std::string(place), BarPlace(result), "bar");
  }
  void ExpectControl(const char* place, const char* throws, jobject result) {
    if (throws == nullptr) checks.ExpectEq(std::string(place), ControlPlace(result), "control");
  }
};

// CommandBars: the action control, adaptive menus, Add and Item.
void CommandBarsMembers(Walk& w, jobject root) {
  JavaCalls& java = w.java;
  const CommandBarsIds& bars = w.ids.bars;

  // No control has run yet, so the model has no action control to report.
  w.checks.Step("CommandBars.ActionControl before any control ran");
  w.checks.ExpectEq(std::string("null"), w.ControlPlace(java.Object(root, bars.getActionControl)),
                    "action control");

  w.checks.Step("CommandBars.AdaptiveMenus");
  w.checks.Expect(!java.Boolean(root, bars.getAdaptiveMenus), "adaptive menus at start");
  // Sets the flag through the contract's setter, so the following getter shows the change
  // round-tripping through the model.
  java.Void(root, bars.setAdaptiveMenus, {JBool(true)});
  w.checks.Expect(java.Boolean(root, bars.getAdaptiveMenus), "adaptive menus once set");

  struct AddRow {
    const char* step;
    const char16_t* name;
    jint position;
    bool menuBar;
    bool temporary;
    const char* place;  // the new bar's quoted name
    const char* throws;
  };
  // The rows run in order and depend on each other. "TOOLS" is refused only because row two added
  // "Tools", which shows that names are compared without regard to case. Position 7 is refused,
  // and an empty name is refused where a null name is not. A null name gives the generated name
  // "Custom 1".
  const AddRow kAdds[] = {
      {"Add with nothing given", nullptr, kNotGiven, false, false, "\"Custom 1\"", nullptr},
      {"Add a temporary bar at the top", u"Tools", 1, false, true, "\"Tools\"", nullptr},
      {"Add a name in use, in other case", u"TOOLS", kNotGiven, false, false, nullptr,
       kIllegalArgument},
      {"Add at an unknown position", u"Wide", 7, false, false, nullptr, kIllegalArgument},
      {"Add an empty name", u"", kNotGiven, false, false, nullptr, kIllegalArgument},
      {"Add a menu bar", u"Main", kNotGiven, true, false, "\"Main\"", nullptr},
  };
  // A frame per row frees each row's name and bar, which are not used after the row.
  for (const AddRow& row : kAdds) {
    LocalFrame frame(java, 16);
    w.checks.Step(std::string("CommandBars.") + row.step);
    jstring name = w.String(row.name);
    // Set after w.String, because String's own AfterCall would otherwise use up the expectation.
    if (row.throws) java.ExpectThrow(row.throws);
    jobject bar = java.Object(root, bars.Add, {JRef(name), JInt(row.position),
                                               JBool(row.menuBar), JBool(row.temporary)});
    w.ExpectBar(row.place, row.throws, bar);
    // Each new bar is expected to report getVisible as false; the string is only the failure text.
    if (bar) w.checks.Expect(!java.Boolean(bar, w.ids.bar.getVisible), "a new bar is visible");
  }

  // Bars now: Menu Bar, Standard, Custom 1, Tools, Main.
  enum IndexKind { kName, kNullName, kNumber };
  struct ItemRow {
    const char* step;
    IndexKind kind;
    const char16_t* name;
    jint number;
    const char* place;
    const char* throws;
  };
  // Numeric indexes are 1-based over the five bars listed above: 1 is Menu Bar and 5 is Main,
  // while 0, -1 and 6 throw. Names match regardless of case, and an unknown name or a null string
  // gives null rather than an exception.
  const ItemRow kItems[] = {
      {"a name in other case", kName, u"standard", 0, "\"Standard\"", nullptr},
      {"the name of an added bar", kName, u"Tools", 0, "\"Tools\"", nullptr},
      {"a name no bar has", kName, u"No such bar", 0, "null", nullptr},
      {"a null string", kNullName, nullptr, 0, "null", nullptr},
      {"the first position", kNumber, nullptr, 1, "\"Menu Bar\"", nullptr},
      {"the last position", kNumber, nullptr, 5, "\"Main\"", nullptr},
      {"position 0", kNumber, nullptr, 0, nullptr, kOutOfBounds},
      {"position -1", kNumber, nullptr, -1, nullptr, kOutOfBounds},
      {"a position past the end", kNumber, nullptr, 6, nullptr, kOutOfBounds},
  };
  for (const ItemRow& row : kItems) {
    LocalFrame frame(java, 16);
    w.checks.Step(std::string("CommandBars.Item with ") + row.step);
    // A numeric index goes in as a boxed Integer and a name as a Java string. For kNullName,
    // w.String(nullptr) gives a null reference. Both are built before ExpectThrow, since Boxed
    // makes checked calls of its own.
    jobject index = row.kind == kNumber ? java.Boxed(row.number) : w.String(row.name);
    if (row.throws) java.ExpectThrow(row.throws);
    w.ExpectBar(row.place, row.throws, java.Object(root, bars.Item, {JRef(index)}));
  }
}

// CommandBar and CommandBarControls on the new bar "Tools", and CommandBarControl on the
// controls added to it.
void BarControlsAndControls(Walk& w, jobject root) {
  JavaCalls& java = w.java;
  // One frame of 64 for the whole function, because the controls added below are compared again in
  // later steps and must stay valid.
  LocalFrame frame(java, 64);
  // Looks up the bar that the previous function added, so that function must run first.
  jobject tools = java.Object(root, w.ids.bars.Item, {JRef(java.String(u"Tools"))});
  // Fail returns void, so its call can be returned directly from this void function.
  if (tools == nullptr) return w.checks.Fail("no bar Tools");

  w.checks.Step("CommandBar.Visible");
  w.checks.Expect(!java.Boolean(tools, w.ids.bar.getVisible), "Tools visible at start");
  java.Void(tools, w.ids.bar.setVisible, {JBool(true)});
  w.checks.Expect(java.Boolean(tools, w.ids.bar.getVisible), "Tools visible once set");

  w.checks.Step("CommandBar.Controls");
  jobject controls = java.Object(tools, w.ids.bar.getControls);
  if (controls == nullptr) return w.checks.Fail("no controls collection");
  const CommandBarControlsIds& ids = w.ids.controls;
  w.checks.ExpectEq(0, java.Int(controls, ids.getCount), "count at start");

  struct AddRow {
    const char* step;
    jint type;
    jint id;
    const char16_t* parameter;
    jint before;
    bool temporary;
    const char* place;
    const char* throws;
  };
  // The places are those right after each add. The first button goes in at "Tools"/1; Save is
  // appended as /2; the pop-up with before=1 is inserted as /1, pushing the others down. Type 99
  // is refused, and before=9 is past the three controls.
  const AddRow kAdds[] = {
      {"nothing given: a custom button at the end", kNotGiven, kNotGiven, nullptr, 0, false,
       "\"Tools\"/1", nullptr},
      {"a temporary Save button with a parameter", 1, 103, u"report", 0, true, "\"Tools\"/2",
       nullptr},
      {"a pop-up before the first control", 10, kNotGiven, nullptr, 1, false, "\"Tools\"/1",
       nullptr},
      {"an unknown type", 99, kNotGiven, nullptr, 0, false, nullptr, kIllegalArgument},
      {"a position past the end", kNotGiven, kNotGiven, nullptr, 9, false, nullptr,
       kOutOfBounds},
  };
  // Only the first three rows' results are kept. The two rows that throw are skipped by the bound
  // check.
  jobject added[3] = {};
  // No per-row frame here, so the added controls outlive the loop.
  for (size_t i = 0; i < std::size(kAdds); ++i) {
    const AddRow& row = kAdds[i];
    w.checks.Step(std::string("CommandBarControls.Add ") + row.step);
    jstring parameter = w.String(row.parameter);
    if (row.throws) java.ExpectThrow(row.throws);
    jobject control = java.Object(controls, ids.Add,
                                  {JInt(row.type), JInt(row.id), JRef(parameter),
                                   JInt(row.before), JBool(row.temporary)});
    w.ExpectControl(row.place, row.throws, control);
    if (i < std::size(added)) added[i] = control;
  }
  jobject button = added[0], save = added[1], popUp = added[2];

  w.checks.Step("CommandBarControls.Count and each control's Index after the adds");
  w.checks.ExpectEq(3, java.Int(controls, ids.getCount), "count");
  // The pop-up was inserted before the button, so the order is pop-up 1, button 2 and Save 3.
  w.checks.ExpectEq(1, java.Int(popUp, w.ids.control.getIndex), "pop-up's index");
  w.checks.ExpectEq(2, java.Int(button, w.ids.control.getIndex), "button's index");
  w.checks.ExpectEq(3, java.Int(save, w.ids.control.getIndex), "Save's index");

  struct ItemRow {
    jint index;
    jobject same;  // the control expected, or null when an exception is
    const char* throws;
  };
  // Indexes are 1-based over three controls, so 0, 4 and -1 are out of bounds.
  const ItemRow kItems[] = {
      {1, popUp, nullptr}, {2, button, nullptr}, {3, save, nullptr},
      {0, nullptr, kOutOfBounds}, {4, nullptr, kOutOfBounds}, {-1, nullptr, kOutOfBounds},
  };
  for (const ItemRow& row : kItems) {
    LocalFrame rowFrame(java, 16);
    w.checks.Step("CommandBarControls.Item " + std::to_string(row.index));
    if (row.throws) java.ExpectThrow(row.throws);
    jobject control = java.Object(controls, ids.Item, {JInt(row.index)});
    // Same compares object identity, so a fresh local reference to the same Java control still
    // passes.
    if (!row.throws) w.checks.Expect(java.Same(row.same, control), "another control");
  }

  const CommandBarControlIds& control = w.ids.control;
  struct CaptionRow {
    const char* step;
    const char16_t* set;
    const char16_t* read;
  };
  // Setting null must read back as empty. The emoji's surrogate pair and ä must survive the round
  // trip through GetStringRegion unchanged. Both sides go through Printable so differences show up
  // as escapes.
  const CaptionRow kCaptions[] = {
      {"null, read as empty", nullptr, u""},
      {"empty", u"", u""},
      {"with a character outside the basic plane", u"Smile \U0001F600 \u00e4",
       u"Smile \U0001F600 \u00e4"},
      {"plain", u"Run &Report", u"Run &Report"},
  };
  w.checks.Step("CommandBarControl.Caption of a new custom button");
  // A button added with nothing given starts with an empty caption.
  w.checks.ExpectEq(Printable(u""), w.Text(java.Object(button, control.getCaption)), "caption");
  for (const CaptionRow& row : kCaptions) {
    LocalFrame rowFrame(java, 16);
    w.checks.Step(std::string("CommandBarControl.Caption ") + row.step);
    java.Void(button, control.setCaption, {JRef(w.String(row.set))});
    w.checks.ExpectEq(Printable(std::u16string(row.read)),
                      w.Text(java.Object(button, control.getCaption)), "caption");
  }

  w.checks.Step("CommandBarControl.Execute");
  // Running Save makes it the action control, at "Tools"/3 after the pop-up's insertion.
  java.Void(save, control.Execute);
  w.checks.ExpectEq(std::string("\"Tools\"/3"),
                    w.ControlPlace(java.Object(root, w.ids.bars.getActionControl)),
                    "action control after Save ran");

  w.checks.Step("CommandBarControl.Enabled and Execute of a disabled control");
  w.checks.Expect(java.Boolean(button, control.getEnabled), "enabled at start");
  java.Void(button, control.setEnabled, {JBool(false)});
  w.checks.Expect(!java.Boolean(button, control.getEnabled), "enabled once cleared");
  // Set immediately before Execute so that no other checked call uses it up. The disabled button
  // must throw IllegalStateException.
  java.ExpectThrow(kIllegalState);
  java.Void(button, control.Execute);
  java.Void(button, control.setEnabled, {JBool(true)});
  // Once re-enabled, the button runs and replaces Save as the action control, which matches
  // actionControl="Tools"/2 in the final state.
  java.Void(button, control.Execute);
  w.checks.Expect(java.Same(button, java.Object(root, w.ids.bars.getActionControl)),
                  "the button is not the action control after it ran");

  w.checks.Step("CommandBarControl.Visible");
  w.checks.Expect(java.Boolean(button, control.getVisible), "visible at start");
  // Leaves the button hidden, which the visible-only rows in FindControls rely on.
  java.Void(button, control.setVisible, {JBool(false)});
  w.checks.Expect(!java.Boolean(button, control.getVisible), "visible once cleared");
}

// FindControl of CommandBars (every bar, into pop-ups) and of CommandBar.
void FindControls(Walk& w, jobject root) {
  JavaCalls& java = w.java;
  LocalFrame frame(java, 16);
  jobject standard = java.Object(root, w.ids.bars.Item, {JRef(java.String(u"Standard"))});
  // Hides Standard so the find steps can tell searches over hidden bars from searches limited to
  // visible ones.
  java.Void(standard, w.ids.bar.setVisible, {JBool(false)});

  // Bars now: Menu Bar (visible; pop-up &File with New, Open..., Save), Standard (hidden;
  // tagged New, Open..., Save), Custom 1, Tools (visible; pop-up, a hidden custom button,
  // Save), Main.
  struct FindRow {
    const char* step;
    jint type;
    jint id;
    const char16_t* tag;
    bool visible;
    const char* place;
  };
  // The search goes bar by bar from the first and into pop-ups. Id 103 is first met as Save inside
  // the Menu Bar's &File pop-up (/1/3), before Standard's or Tools' Save. With visible only, the
  // hidden Standard bar and the hidden button at "Tools"/2 are not found.
  const FindRow kFinds[] = {
      {"an id inside a pop-up", kNotGiven, 103, nullptr, false, "\"Menu Bar\"/1/3"},
      {"a type", 10, kNotGiven, nullptr, false, "\"Menu Bar\"/1"},
      {"a tag on a hidden bar", kNotGiven, kNotGiven, u"standard.open", false, "\"Standard\"/2"},
      {"a tag on a hidden bar, visible only", kNotGiven, kNotGiven, u"standard.open", true,
       "null"},
      {"type and id", 1, 1, nullptr, false, "\"Tools\"/2"},
      {"type and id of a hidden control, visible only", 1, 1, nullptr, true, "null"},
      {"the empty tag, visible only", kNotGiven, 103, u"", true, "\"Menu Bar\"/1/3"},
      {"an id nothing has", kNotGiven, 999, nullptr, false, "null"},
  };
  for (const FindRow& row : kFinds) {
    LocalFrame rowFrame(java, 16);
    w.checks.Step(std::string("CommandBars.FindControl ") + row.step);
    // None of these rows expects an exception, so the place is always compared.
    w.ExpectControl(row.place, nullptr,
                    java.Object(root, w.ids.bars.FindControl,
                                {JInt(row.type), JInt(row.id), JRef(w.String(row.tag)),
                                 JBool(row.visible)}));
  }

  enum TagKind { kNoTag, kStringTag, kNumberTag };
  struct BarFindRow {
    const char* step;
    const char16_t* bar;
    jint type;
    jint id;
    TagKind tagKind;
    const char16_t* tag;
    bool visible;
    bool recursive;
    const char* place;
    const char* throws;
  };
  // Without recursion, a bar's own search does not enter pop-ups, so id 103 on Menu Bar gives
  // null. With nothing given, the first control matches, for example "\"Menu Bar\"/1". A tag that
  // is a boxed Integer is refused with IllegalArgumentException.
  const BarFindRow kBarFinds[] = {
      {"an id inside a pop-up", u"Menu Bar", kNotGiven, 103, kNoTag, nullptr, false, false,
       "null", nullptr},
      {"an id inside a pop-up, recursive", u"Menu Bar", kNotGiven, 103, kNoTag, nullptr, false,
       true, "\"Menu Bar\"/1/3", nullptr},
      {"the empty tag", u"Menu Bar", kNotGiven, kNotGiven, kStringTag, u"", false, false,
       "\"Menu Bar\"/1", nullptr},
      {"a tag that is no string", u"Menu Bar", kNotGiven, kNotGiven, kNumberTag, nullptr, false,
       false, nullptr, kIllegalArgument},
      {"an id, visible only", u"Tools", kNotGiven, 103, kStringTag, u"", true, false,
       "\"Tools\"/3", nullptr},
      {"a hidden control, visible only", u"Tools", 1, 1, kNoTag, nullptr, true, false, "null",
       nullptr},
      {"a hidden control", u"Tools", 1, 1, kNoTag, nullptr, false, false, "\"Tools\"/2",
       nullptr},
      {"anything on a hidden bar, visible only", u"Standard", kNotGiven, kNotGiven, kNoTag,
       nullptr, true, false, "null", nullptr},
      {"anything on a hidden bar", u"Standard", kNotGiven, kNotGiven, kNoTag, nullptr, false,
       false, "\"Standard\"/1", nullptr},
  };
  for (const BarFindRow& row : kBarFinds) {
    LocalFrame rowFrame(java, 16);
    w.checks.Step(std::string("CommandBar.FindControl ") + row.step);
    jobject bar = java.Object(root, w.ids.bars.Item, {JRef(java.String(row.bar))});
    // The tag is built before ExpectThrow, because Boxed and String make checked calls of their
    // own that would use up the expectation.
    jobject tag = row.tagKind == kNumberTag ? java.Boxed(5)
                  : row.tagKind == kStringTag ? java.String(row.tag)
                                              : nullptr;
    if (row.throws) java.ExpectThrow(row.throws);
    jobject found = java.Object(bar, w.ids.bar.FindControl,
                                {JInt(row.type), JInt(row.id), JRef(tag), JBool(row.visible),
                                 JBool(row.recursive)});
    w.ExpectControl(row.place, row.throws, found);
  }
}

// The model's state after every step above.
const char kFinalState[] =
    "adaptiveMenus=true actionControl=\"Tools\"/2\n"
    "bar 1 name=\"Menu Bar\" position=1 menuBar=true temporary=false visible=true\n"
    "  control 1 type=10 id=100 caption=\"&File\" tag=\"\" parameter=null enabled=true "
    "visible=true temporary=false executed=0\n"
    "    control 1 type=1 id=101 caption=\"&New\" tag=\"\" parameter=null enabled=true "
    "visible=true temporary=false executed=0\n"
    "    control 2 type=1 id=102 caption=\"&Open...\" tag=\"\" parameter=null enabled=true "
    "visible=true temporary=false executed=0\n"
    "    control 3 type=1 id=103 caption=\"&Save\" tag=\"\" parameter=null enabled=true "
    "visible=true temporary=false executed=0\n"
    "bar 2 name=\"Standard\" position=1 menuBar=false temporary=false visible=false\n"
    "  control 1 type=1 id=101 caption=\"&New\" tag=\"standard.new\" parameter=null "
    "enabled=true visible=true temporary=false executed=0\n"
    "  control 2 type=1 id=102 caption=\"&Open...\" tag=\"standard.open\" parameter=null "
    "enabled=true visible=true temporary=false executed=0\n"
    "  control 3 type=1 id=103 caption=\"&Save\" tag=\"standard.save\" parameter=null "
    "enabled=true visible=true temporary=false executed=0\n"
    "bar 3 name=\"Custom 1\" position=4 menuBar=false temporary=false visible=false\n"
    "bar 4 name=\"Tools\" position=1 menuBar=false temporary=true visible=true\n"
    "  control 1 type=10 id=1 caption=\"\" tag=\"\" parameter=null enabled=true visible=true "
    "temporary=false executed=0\n"
    "  control 2 type=1 id=1 caption=\"Run &Report\" tag=\"\" parameter=null enabled=true "
    "visible=false temporary=false executed=1\n"
    "  control 3 type=1 id=103 caption=\"&Save\" tag=\"\" parameter=\"report\" enabled=true "
    "visible=true temporary=true executed=1\n"
    "bar 5 name=\"Main\" position=4 menuBar=true temporary=false visible=false\n";

}  // namespace

void CheckModelAsTheLibraryCallsIt(JavaCalls& java, Checks& checks) {
  // The outer frame frees the lookups and the root when the check ends.
  LocalFrame frame(java, 32);
  checks.Step("looking up the contract and the model");
  Walk walk{java, checks, LookUpContract(java), LookUpModel(java)};
  // Stops before the walk if any failure has been recorded so far, so no step runs with missing
  // IDs or entry points.
  if (checks.failures() > 0) return;
  // A fresh model root, so the state seen by the steps and by kFinalState comes only from this
  // walk.
  jobject root = java.StaticObject(walk.model.application, walk.model.newCommandBars);
  if (root == nullptr) return checks.Fail("no root command bars");

  // The three walks must run in this order; each one relies on the bars, controls and flags left
  // by the one before.
  CommandBarsMembers(walk, root);
  BarControlsAndControls(walk, root);
  FindControls(walk, root);

  checks.Step("the contract's methods");
  // Comes after the walks, because the calls they made are what JavaCalls records through Called.
  ExpectEveryMethodCalled(walk.ids, java, checks);

  checks.Step("the model's state at the end");
  std::optional<std::u16string> state = java.Text(static_cast<jstring>(
      java.StaticObject(walk.model.application, walk.model.describe, {JRef(root)})));
  // The state text is narrowed unit by unit to char and compared whole with kFinalState; null
  // compares as "null".
  checks.ExpectEq(std::string(kFinalState),
                  state ? std::string(state->begin(), state->end()) : std::string("null"),
                  "state");
}

}  // namespace vanu_check
