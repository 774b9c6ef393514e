// The object model late-bound, as script engines call it: GetIDsOfNames and Invoke through the
// type library that DllRegisterServer registered, with the argument types the engines pass
// (VT_I2 literals, VT_I4 and VT_R8 from other engines, strings, booleans, variables by
// reference, arguments left out). Every call reaches the same member as early-bound, so the
// Java calls and the results are those of the early-bound tables, conversion rules included.
#include "object_model_fixture.h"

#include <memory>
#include <vector>

namespace vanu_test {
namespace {

// One late-bound call: the object (by its Java interface), the member's name (null for the
// default member), how it is invoked, the arguments in the order written, what Java answers,
// the Java call expected ({self} as in MemberRow) and the result, described as
// WhatWasWritten describes an out-parameter ("nothing written" for an empty result).
struct LateRow {
  const char* name;
  const char* javaClass;
  const wchar_t* member;
  WORD flags;
  std::vector<VARIANT> args;
  const char* javaMethod;
  JavaAnswer answer;
  std::string javaCall;
  std::string result;
};

class LateBoundTest : public ObjectModelTest {
 protected:
  void SetUp() override {
    ObjectModelTest::SetUp();
    registration_ = std::make_unique<ServerRegistration>(VanuDllPathBesideProgram());
    ASSERT_EQ(S_OK, registration_->result());
  }
  void TearDown() override {
    ObjectModelTest::TearDown();
    registration_.reset();
  }

  // Runs `rows` with `lcid` for the names and the calls (MakeObjectModel first).
  void Check(const std::vector<LateRow>& rows, LCID lcid) {
    for (const LateRow& row : rows) {
      SCOPED_TRACE(row.name);
      ComPtr<IDispatch> target;
      ASSERT_EQ(S_OK, ObjectOfClass(row.javaClass)->QueryInterface(IID_IDispatch,
                                                                    target.ReceiveVoid()));
      DISPID id = DISPID_VALUE;
      if (row.member != nullptr) {
        LPOLESTR name = const_cast<LPOLESTR>(row.member);
        ASSERT_EQ(S_OK, target->GetIDsOfNames(IID_NULL, &name, 1, lcid, &id));
      }
      const jobject answered = Answer(row.javaClass, row.javaMethod, row.answer);
      ClearCalls();
      std::vector<VARIANT> reversed(row.args.rbegin(), row.args.rend());
      DISPID named = DISPID_PROPERTYPUT;
      DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(),
                           row.flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                           static_cast<UINT>(reversed.size()),
                           row.flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
      VARIANT result;
      VariantInit(&result);
      EXCEPINFO exception{};
      UINT badArgument = 0;
      const HRESULT hr = target->Invoke(id, IID_NULL, lcid, row.flags, &params,
                                        row.flags == DISPATCH_PROPERTYPUT ? nullptr : &result,
                                        &exception, &badArgument);
      EXPECT_EQ(S_OK, hr) << std::hex << hr << " argument " << badArgument;

      std::string javaCall = row.javaCall, expected = row.result;
      Replace(javaCall, "{self}", "global " + JavaOf(ObjectOfClass(row.javaClass)));
      Replace(expected, "{result}", answered != nullptr ? jvm_.Describe(answered, false) : "?");
      Replace(expected, "{self}", JavaOf(ObjectOfClass(row.javaClass)));
      EXPECT_EQ(row.javaCall.empty() ? Texts{} : Texts{javaCall}, JavaCalls());
      EXPECT_EQ(expected, Describe(result));
      VariantClear(&result);
    }
  }

  // The result as WhatWasWritten describes the out-parameter it came from.
  std::string Describe(const VARIANT& result) const {
    MemberOut out;
    switch (V_VT(&result)) {
      case VT_EMPTY: return "nothing written";
      case VT_DISPATCH:
        out.object = V_DISPATCH(&result);
        if (out.object != nullptr) out.object->AddRef();
        break;
      case VT_BOOL: out.flag = V_BOOL(&result); break;
      case VT_INT: out.number = V_INT(&result); break;
      case VT_I4: out.number = V_I4(&result); break;
      case VT_BSTR: out.text = SysAllocStringLen(V_BSTR(&result), SysStringLen(V_BSTR(&result))); break;
      default: return "type " + std::to_string(V_VT(&result));
    }
    return WhatWasWritten(out);
  }

  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }

  std::vector<LateRow> Rows() {
    const char* const kNewBar =
        "object: CommandBar {result} (application: application, parent: parent)";
    const std::string barControl =
        "object: CommandBarControl {result} (application: application, parent: CommandBar " +
        JavaOf(bar_.get()) + ")";
    const WORD get = DISPATCH_PROPERTYGET, put = DISPATCH_PROPERTYPUT, call = DISPATCH_METHOD;
    const WORD getOrCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;  // what VBScript passes
    return {
        {"CommandBars.Add with nothing given", kJavaBars, L"Add", call, {}, "Add",
         AnswersObject(kJavaBar), "CallObjectMethodA({self}, Add, null, 2147483647, false, false)",
         kNewBar},
        {"CommandBars.Add as VBScript passes literals", kJavaBars, L"Add", getOrCall,
         {Str(name_), I2(1), Bool(VARIANT_TRUE)}, "Add", AnswersObject(kJavaBar),
         "CallObjectMethodA({self}, Add, local \"Bar\", 1, true, false)", kNewBar},
        // JScript passes numbers as VT_I4 (or VT_R8), and a variable by reference: neither is
        // a 16-bit integer, so the position reaches Java as missing.
        {"CommandBars.Add as JScript passes a number", kJavaBars, L"Add", call,
         {Str(name_), I4(1)}, "Add", AnswersObject(kJavaBar),
         "CallObjectMethodA({self}, Add, local \"Bar\", 2147483647, false, false)", kNewBar},
        {"CommandBars.Add with a position in a variable", kJavaBars, L"Add", call,
         {Str(name_), ByRefI2(&position_)}, "Add", AnswersObject(kJavaBar),
         "CallObjectMethodA({self}, Add, local \"Bar\", 2147483647, false, false)", kNewBar},
        {"CommandBars(\"Standard\"), the default member", kJavaBars, nullptr, get,
         {Str(standard_)}, "Item", AnswersObject(kJavaBar),
         "CallObjectMethodA({self}, Item, local \"Standard\")", kNewBar},
        {"CommandBars.Item(1) as a VT_I2 literal", kJavaBars, L"Item", get, {I2(1)}, "Item",
         AnswersNull(), "CallObjectMethodA({self}, Item, local java/lang/Integer(1))",
         "object: null"},
        {"CommandBars.Item(1.5) makes no call", kJavaBars, L"Item", get, {R8(1.5)}, "Item",
         AnswersObject(kJavaBar), "", "object: null"},
        {"CommandBars.FindControl with the tag only", kJavaBars, L"FindControl", call,
         {Missing(), Missing(), Str(standard_)}, "FindControl", AnswersNull(),
         "CallObjectMethodA({self}, FindControl, 2147483647, 2147483647, local \"Standard\", "
         "false)",
         "object: null"},
        {"CommandBars.ActionControl", kJavaBars, L"ActionControl", get, {}, "getActionControl",
         AnswersNull(), "CallObjectMethodA({self}, getActionControl)", "object: null"},
        {"CommandBars.AdaptiveMenus read", kJavaBars, L"AdaptiveMenus", get, {},
         "getAdaptiveMenus", AnswersBool(1), "CallBooleanMethodA({self}, getAdaptiveMenus)",
         "flag: VARIANT_TRUE"},
        {"CommandBars.AdaptiveMenus = \"True\" (coerced to a boolean)", kJavaBars,
         L"AdaptiveMenus", put, {Str(trueText_)}, "setAdaptiveMenus", AnswersNothing(),
         "CallVoidMethodA({self}, setAdaptiveMenus, true)", "nothing written"},
        {"CommandBars.Creator", kJavaBars, L"Creator", get, {}, "Item", AnswersNothing(), "",
         "number: 1297307460"},
        {"CommandBar.Controls", kJavaBar, L"Controls", get, {}, "getControls", AnswersNull(),
         "CallObjectMethodA({self}, getControls)", "object: null"},
        {"CommandBar.FindControl with Recursive True", kJavaBar, L"FindControl", call,
         {I2(1), Missing(), Missing(), Missing(), Bool(VARIANT_TRUE)}, "FindControl",
         AnswersObject(kJavaControl),
         "CallObjectMethodA({self}, FindControl, 1, 2147483647, null, false, true)", barControl},
        {"CommandBar.Visible = 0 (an integer, coerced)", kJavaBar, L"Visible", put, {I4(0)},
         "setVisible", AnswersNothing(), "CallVoidMethodA({self}, setVisible, false)",
         "nothing written"},
        {"CommandBar.Visible read", kJavaBar, L"Visible", get, {}, "getVisible", AnswersBool(0),
         "CallBooleanMethodA({self}, getVisible)", "flag: VARIANT_FALSE"},
        {"CommandBarControls(2), the default member", kJavaControls, nullptr, get, {I2(2)},
         "Item", AnswersObject(kJavaControl), "CallObjectMethodA({self}, Item, 2)", barControl},
        {"CommandBarControls.Item(2) as JScript passes it makes no call", kJavaControls, L"Item",
         get, {I4(2)}, "Item", AnswersObject(kJavaControl), "", "object: null"},
        {"CommandBarControls.Add with Before as a number", kJavaControls, L"Add", call,
         {I2(1), Missing(), Missing(), I2(3)}, "Add", AnswersObject(kJavaControl),
         "CallObjectMethodA({self}, Add, 1, 2147483647, null, 0, false)", barControl},
        {"CommandBarControls.Count", kJavaControls, L"Count", get, {}, "getCount", AnswersInt(4),
         "CallIntMethodA({self}, getCount)", "number: 4"},
        {"CommandBarControl.Caption = \"Open\"", kJavaControl, L"Caption", put, {Str(open_)},
         "setCaption", AnswersNothing(), "CallVoidMethodA({self}, setCaption, local \"Open\")",
         "nothing written"},
        {"CommandBarControl.Caption = 12 (coerced to text)", kJavaControl, L"Caption", put,
         {I2(12)}, "setCaption", AnswersNothing(),
         "CallVoidMethodA({self}, setCaption, local \"12\")", "nothing written"},
        {"CommandBarControl.Caption read", kJavaControl, L"Caption", get, {}, "getCaption",
         AnswersString(u"Open"), "CallObjectMethodA({self}, getCaption)", "text: \"Open\""},
        {"CommandBarControl.Enabled = True", kJavaControl, L"Enabled", put,
         {Bool(VARIANT_TRUE)}, "setEnabled", AnswersNothing(),
         "CallVoidMethodA({self}, setEnabled, true)", "nothing written"},
        {"CommandBarControl.Enabled read", kJavaControl, L"Enabled", get, {}, "getEnabled",
         AnswersBool(1), "CallBooleanMethodA({self}, getEnabled)", "flag: VARIANT_TRUE"},
        {"CommandBarControl.Index", kJavaControl, L"Index", get, {}, "getIndex", AnswersInt(2),
         "CallIntMethodA({self}, getIndex)", "number: 2"},
        {"CommandBarControl.Visible = False", kJavaControl, L"Visible", put,
         {Bool(VARIANT_FALSE)}, "setVisible", AnswersNothing(),
         "CallVoidMethodA({self}, setVisible, false)", "nothing written"},
        {"CommandBarControl.Execute", kJavaControl, L"Execute", call, {}, "Execute",
         AnswersNothing(), "CallVoidMethodA({self}, Execute)", "nothing written"},
    };
  }

  std::unique_ptr<ServerRegistration> registration_;
  Bstr name_{L"Bar"}, standard_{L"Standard"}, open_{L"Open"}, trueText_{L"True"};
  short position_ = 1;
};

TEST_F(LateBoundTest, EveryMemberWithTheNeutralLocale) {
  MakeObjectModel();
  Check(Rows(), 0);
}

TEST_F(LateBoundTest, EveryMemberWithAUserLocale) {
  MakeObjectModel();
  Check(Rows(), 0x0804);
}

// For Each asks for _NewEnum as a property read (VBScript) or as a method (JScript's
// Enumerator): both give an enumerator of the collection.
TEST_F(LateBoundTest, NewEnumAskedForAsPropertyOrMethodGivesAnEnumerator) {
  MakeObjectModel();
  for (const char* javaClass : {kJavaBars, kJavaControls}) {
    for (WORD flags : {static_cast<WORD>(DISPATCH_PROPERTYGET), static_cast<WORD>(DISPATCH_METHOD),
                       static_cast<WORD>(DISPATCH_METHOD | DISPATCH_PROPERTYGET)}) {
      SCOPED_TRACE(std::string(javaClass) + ", flags " + std::to_string(flags));
      ComPtr<IDispatch> collection;
      ASSERT_EQ(S_OK, ObjectOfClass(javaClass)->QueryInterface(IID_IDispatch,
                                                                collection.ReceiveVoid()));
      DISPPARAMS none = {nullptr, nullptr, 0, 0};
      VARIANT result;
      VariantInit(&result);
      ASSERT_EQ(S_OK, collection->Invoke(DISPID_NEWENUM, IID_NULL, 0, flags, &none, &result,
                                         nullptr, nullptr));
      ASSERT_EQ(VT_UNKNOWN, V_VT(&result));
      ComPtr<IEnumVARIANT> enumerator;
      EXPECT_EQ(S_OK, V_UNKNOWN(&result)->QueryInterface(IID_IEnumVARIANT,
                                                         enumerator.ReceiveVoid()));
      VariantClear(&result);
    }
  }
  EXPECT_EQ(Texts{}, JavaCalls()) << "no item is asked for before Next";
}

// A control's Parent: early-bound it is a CommandBar or nothing (a control found through
// CommandBars has CommandBars' parent, which is no bar); late-bound it is the stored parent,
// whatever it is.
TEST_F(LateBoundTest, AControlsParentIsABarEarlyBoundAndTheStoredParentLateBound) {
  MakeObjectModel();
  Answer(kJavaBars, "FindControl", AnswersObject(kJavaControl));
  ComPtr<CommandBarControl> found;
  ASSERT_EQ(kEndResult,
            bars_->FindControl(Missing(), Missing(), Missing(), Missing(), found.Receive()));
  const struct {
    const char* name;
    CommandBarControl* control;
    IUnknown* earlyBound;  // what get_Parent gives
    IUnknown* lateBound;   // what Invoke of Parent gives
  } rows[] = {
      {"a control of the bar", control_.get(), bar_.get(), bar_.get()},
      {"a control found through CommandBars", found.get(), nullptr,
       static_cast<IDispatch*>(&parent_)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CommandBar* early = Sentinel<CommandBar>();
    EXPECT_EQ(S_OK, row.control->get_Parent(&early));
    EXPECT_EQ(ObjectModelTest::Describe(row.earlyBound), ObjectModelTest::Describe(early));
    if (early != nullptr && early != Sentinel<CommandBar>()) early->Release();

    LPOLESTR name = const_cast<LPOLESTR>(L"Parent");
    DISPID id = 0;
    ASSERT_EQ(S_OK, row.control->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(S_OK, row.control->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                        nullptr, nullptr));
    ASSERT_EQ(VT_DISPATCH, V_VT(&result));
    EXPECT_EQ(ObjectModelTest::Describe(row.lateBound),
              ObjectModelTest::Describe(V_DISPATCH(&result)));
    VariantClear(&result);
  }
  EXPECT_EQ(E_INVALIDARG, control_->get_Parent(nullptr));
}

// Calls the platform's ITypeInfo::Invoke and GetIDsOfNames mishandle (Wine's crash on them or
// keep copies of their object arguments) are checked and answered before they reach it; a
// property read with arguments to spare still reaches the default member of its result.
TEST_F(LateBoundTest, CallsTheTypeInformationMishandlesAreAnsweredWithoutHarm) {
  MakeObjectModel();
  TestDispatch foreign("foreign");
  auto invoke = [&](IUnknown* object, const wchar_t* member, WORD flags,
                    std::vector<VARIANT> args, std::vector<DISPID> named, VARIANT* result) {
    ComPtr<IDispatch> target;
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IDispatch, target.ReceiveVoid()));
    LPOLESTR name = const_cast<LPOLESTR>(member);
    DISPID id = DISPID_VALUE;
    EXPECT_EQ(S_OK, target->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params = {reversed.data(), named.empty() ? nullptr : named.data(),
                         static_cast<UINT>(reversed.size()), static_cast<UINT>(named.size())};
    return target->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  };
  VARIANT object;
  VariantInit(&object);
  V_VT(&object) = VT_DISPATCH;
  V_DISPATCH(&object) = &foreign;
  VARIANT badDecimal;
  VariantInit(&badDecimal);
  V_VT(&badDecimal) = VT_DECIMAL;
  V_DECIMAL(&badDecimal).scale = 200;
  Bstr name(L"Named");
  Answer(kJavaBar, "getControls", AnswersNull());
  Answer(kJavaBars, "Add", AnswersNull());
  const WORD get = DISPATCH_PROPERTYGET, call = DISPATCH_METHOD;
  const struct {
    const char* name;
    IUnknown* object;
    const wchar_t* member;
    WORD flags;
    std::vector<VARIANT> args;  // in the order written
    std::vector<DISPID> named;  // for the first args of rgvarg (the last ones written)
    HRESULT result;
    const char* javaCall;  // the member's Java call, "" for none
  } rows[] = {
      // Nothing (Java answers null for Controls) cannot take the surplus argument.
      {"a property that gives Nothing, one argument too many", bar_.get(), L"Controls", get,
       {I2(1)}, {}, DISP_E_MEMBERNOTFOUND, "getControls"},
      {"a method with more arguments than it declares, an object among them", bars_.get(), L"Add",
       call, {Str(name), I2(1), object, Missing(), Missing(), Missing()}, {}, DISP_E_BADPARAMCOUNT,
       ""},
      // Add(Name, MenuBar := object): the name for position 2 of two arguments is laid out.
      {"an argument named for a position beyond the count", bars_.get(), L"Add", call,
       {Str(name), object}, {2}, S_OK, "Add"},
      {"DISPID_PROPERTYPUT named on a method", bars_.get(), L"Add", call, {object},
       {DISPID_PROPERTYPUT}, DISP_E_PARAMNOTFOUND, ""},
      {"a name given twice", bars_.get(), L"Add", call, {object, Str(name)}, {1, 1},
       DISP_E_PARAMNOTFOUND, ""},
      {"a DECIMAL with a scale above 28", bars_.get(), L"Add", call, {badDecimal}, {},
       DISP_E_TYPEMISMATCH, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(row.result, invoke(row.object, row.member, row.flags, row.args, row.named, &result));
    VariantClear(&result);
    const Texts calls = JavaCalls();
    EXPECT_EQ(std::string(row.javaCall).empty() ? 0u : 1u, calls.size());
    if (!calls.empty()) {
      EXPECT_NE(std::string::npos, calls[0].find(row.javaCall)) << calls[0];
    }
    EXPECT_EQ(1, foreign.refs) << "no copy of the object argument is kept";
  }

  // The surplus of a property read goes to its result's default member: Controls(2) is
  // Controls.Item(2).
  Answer(kJavaBar, "getControls", AnswersObject(kJavaControls));
  Answer(kJavaControls, "Item", AnswersObject(kJavaControl));
  ClearCalls();
  VARIANT control;
  VariantInit(&control);
  EXPECT_EQ(S_OK, invoke(bar_.get(), L"Controls", get, {I2(2)}, {}, &control));
  EXPECT_EQ(VT_DISPATCH, V_VT(&control));
  VariantClear(&control);
  const Texts calls = JavaCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_NE(std::string::npos, calls[1].find("Item, 2")) << calls[1];

  // GetIDsOfNames with nothing to look up or nowhere to write.
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(S_OK, bars_->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid()));
  LPOLESTR names[1] = {const_cast<LPOLESTR>(L"Add")};
  DISPID ids[1] = {0};
  EXPECT_EQ(E_INVALIDARG, dispatch->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids));
  EXPECT_EQ(E_INVALIDARG, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr));
  EXPECT_EQ(E_INVALIDARG, dispatch->GetIDsOfNames(IID_NULL, names, 0, 0, ids));
  DISPPARAMS inconsistent = {nullptr, nullptr, 2, 0};
  EXPECT_EQ(E_INVALIDARG, dispatch->Invoke(DISPID_VALUE, IID_NULL, 0, get, &inconsistent, nullptr,
                                           nullptr, nullptr));
}

}  // namespace
}  // namespace vanu_test
