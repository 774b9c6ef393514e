/*
 * Lists every command-bar member that reaches Java, each with the Java interface and method it
 * calls, its result kind, the Java interface of an object result, and a lambda that calls it on an
 * Objects set with arguments chosen so the call is made. The lambdas write into a MemberOut whose
 * fields start at sentinel values. The out helpers turn a null MemberOut into null out-parameters,
 * so one lambda serves both the normal call and the null-out case. MemberOut's destructor gives
 * back only what a member actually wrote, and the table is built once and shared by every caller.
 */
#include "implemented_members.h"

namespace vanu_test {

// Java interface names with slash separators, as JNI class lookups use them.
const char* const kJavaBars = "vuradizode/ICommandBars";
const char* const kJavaBar = "vuradizode/ICommandBar";
const char* const kJavaControls = "vuradizode/ICommandBarControls";
const char* const kJavaControl = "vuradizode/ICommandBarControl";

// Releases the object only when a member replaced the sentinel with a non-null one, and frees the
// text unless it is still the sentinel; SysFreeString does nothing for a null BSTR.
MemberOut::~MemberOut() {
  if (object != nullptr && object != Sentinel<IDispatch>()) object->Release();
  if (text != reinterpret_cast<BSTR>(Sentinel<OLECHAR>())) SysFreeString(text);
}

namespace {

// The out-parameters of `out` as the member's types, or null ones.
template <class T>
T** ObjectOut(MemberOut* out) {
  // With a null MemberOut the member gets null out-parameters; otherwise the IDispatch* field is
  // reinterpreted as a slot for the member's own interface pointer.
  return out != nullptr ? reinterpret_cast<T**>(&out->object) : nullptr;
}
VARIANT_BOOL* FlagOut(MemberOut* out) { return out != nullptr ? &out->flag : nullptr; }
int* NumberOut(MemberOut* out) { return out != nullptr ? &out->number : nullptr; }
BSTR* TextOut(MemberOut* out) { return out != nullptr ? &out->text : nullptr; }

// Built once on first use and kept in a static, so every call passes the same string and none of
// the lambdas frees it.
BSTR StandardName() {
  static Bstr name(L"Standard");
  return name;
}

}  // namespace

// The table is built on the first call and returned by reference after that.
const std::vector<Member>& ImplementedMembers() {
  using K = ResultKind;
  static const std::vector<Member> members = {
      {"CommandBars.ActionControl", kJavaBars, "getActionControl", K::kObject, kJavaControl,
       [](const Objects& o, MemberOut* out) {
         return o.bars->get_ActionControl(ObjectOut<CommandBarControl>(out));
       }},
      {"CommandBars.Add", kJavaBars, "Add", K::kObject, kJavaBar,
       [](const Objects& o, MemberOut* out) {
         // Every argument is chosen so that the member reaches Java: here a name string and a
         // VT_I2 position.
         return o.bars->Add(Str(StandardName()), I2(1), Missing(), Missing(),
                            ObjectOut<CommandBar>(out));
       }},
      {"CommandBars.FindControl", kJavaBars, "FindControl", K::kObject, kJavaControl,
       [](const Objects& o, MemberOut* out) {
         return o.bars->FindControl(Missing(), I2(4), Missing(), Missing(),
                                    ObjectOut<CommandBarControl>(out));
       }},
      {"CommandBars.Item", kJavaBars, "Item", K::kObject, kJavaBar,
       [](const Objects& o, MemberOut* out) {
         // Item by name, so this member also passes a Java string.
         return o.bars->get_Item(Str(StandardName()), ObjectOut<CommandBar>(out));
       }},
      {"CommandBars.AdaptiveMenus (read)", kJavaBars, "getAdaptiveMenus", K::kBool, nullptr,
       [](const Objects& o, MemberOut* out) { return o.bars->get_AdaptiveMenus(FlagOut(out)); }},
      {"CommandBars.AdaptiveMenus (write)", kJavaBars, "setAdaptiveMenus", K::kNone, nullptr,
       [](const Objects& o, MemberOut*) { return o.bars->put_AdaptiveMenus(VARIANT_TRUE); }},
      {"CommandBar.Controls", kJavaBar, "getControls", K::kObject, kJavaControls,
       [](const Objects& o, MemberOut* out) {
         return o.bar->get_Controls(ObjectOut<CommandBarControls>(out));
       }},
      {"CommandBar.FindControl", kJavaBar, "FindControl", K::kObject, kJavaControl,
       [](const Objects& o, MemberOut* out) {
         // The string third argument makes this one of the members that pass a string.
         return o.bar->FindControl(I2(1), Missing(), Str(StandardName()), Missing(), Missing(),
                                   ObjectOut<CommandBarControl>(out));
       }},
      {"CommandBar.Visible (read)", kJavaBar, "getVisible", K::kBool, nullptr,
       [](const Objects& o, MemberOut* out) { return o.bar->get_Visible(FlagOut(out)); }},
      {"CommandBar.Visible (write)", kJavaBar, "setVisible", K::kNone, nullptr,
       [](const Objects& o, MemberOut*) { return o.bar->put_Visible(VARIANT_FALSE); }},
      {"CommandBarControls.Add", kJavaControls, "Add", K::kObject, kJavaControl,
       [](const Objects& o, MemberOut* out) {
         // The string third argument also makes this member pass a Java string.
         return o.controls->Add(I2(1), Missing(), Str(StandardName()), Missing(), Missing(),
                                ObjectOut<CommandBarControl>(out));
       }},
      {"CommandBarControls.Count", kJavaControls, "getCount", K::kInt, nullptr,
       [](const Objects& o, MemberOut* out) { return o.controls->get_Count(NumberOut(out)); }},
      {"CommandBarControls.Item", kJavaControls, "Item", K::kObject, kJavaControl,
       [](const Objects& o, MemberOut* out) {
         // A VT_I2 index, because a string or VT_I4 index would make no Java call.
         return o.controls->get_Item(I2(2), ObjectOut<CommandBarControl>(out));
       }},
      {"CommandBarControl.Caption (read)", kJavaControl, "getCaption", K::kString, nullptr,
       [](const Objects& o, MemberOut* out) { return o.control->get_Caption(TextOut(out)); }},
      {"CommandBarControl.Caption (write)", kJavaControl, "setCaption", K::kNone, nullptr,
       [](const Objects& o, MemberOut*) { return o.control->put_Caption(StandardName()); }},
      {"CommandBarControl.Enabled (read)", kJavaControl, "getEnabled", K::kBool, nullptr,
       [](const Objects& o, MemberOut* out) { return o.control->get_Enabled(FlagOut(out)); }},
      {"CommandBarControl.Enabled (write)", kJavaControl, "setEnabled", K::kNone, nullptr,
       [](const Objects& o, MemberOut*) { return o.control->put_Enabled(VARIANT_TRUE); }},
      {"CommandBarControl.Execute", kJavaControl, "Execute", K::kNone, nullptr,
       [](const Objects& o, MemberOut*) { return o.control->Execute(); }},
      {"CommandBarControl.Index", kJavaControl, "getIndex", K::kInt, nullptr,
       [](const Objects& o, MemberOut* out) { return o.control->get_Index(NumberOut(out)); }},
      {"CommandBarControl.Visible (read)", kJavaControl, "getVisible", K::kBool, nullptr,
       [](const Objects& o, MemberOut* out) { return o.control->get_Visible(FlagOut(out)); }},
      {"CommandBarControl.Visible (write)", kJavaControl, "setVisible", K::kNone, nullptr,
       [](const Objects& o, MemberOut*) { return o.control->put_Visible(VARIANT_TRUE); }},
  };
  return members;
}

}  // namespace vanu_test
