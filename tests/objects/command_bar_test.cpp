// CommandBar early-bound through the built Vanu.dll: its controls collection and the controls
// it finds take the bar itself as their parent.
#include "object_model_fixture.h"

namespace vanu_test {
namespace {

using CommandBarTest = ObjectModelTest;

TEST_F(CommandBarTest, EachMemberMakesItsJavaCall) {
  MakeObjectModel();
  Bstr tag(L"Tag");
  // The controls this bar finds take the bar itself as parent, written as CommandBar {self}.
  const char* const kNewControl =
      "object: CommandBarControl {result} (application: application, parent: CommandBar {self})";
  const MemberRow rows[] = {
      {"Controls",
       [](const Objects& o, MemberOut& out) {
         // The collection Java answers is wrapped with the bar as its parent as well.
         return o.bar->get_Controls(reinterpret_cast<CommandBarControls**>(&out.object));
       },
       kJavaBar, "getControls", AnswersObject(kJavaControls),
       "CallObjectMethodA({self}, getControls)",
       "object: CommandBarControls {result} (application: application, parent: CommandBar {self})"},
      {"Controls that Java answers with null",
       [](const Objects& o, MemberOut& out) {
         // A null answer from Java is written as a null object, and the member answers S_OK.
         return o.bar->get_Controls(reinterpret_cast<CommandBarControls**>(&out.object));
       },
       kJavaBar, "getControls", AnswersNull(), "CallObjectMethodA({self}, getControls)",
       "object: null", S_OK},
      {"FindControl with nothing given",
       [](const Objects& o, MemberOut& out) {
         // Unlike CommandBarControls.Add, the last two arguments go to Java as booleans, so
         // missing ones become false, while the numbers default to 2147483647 and the string to
         // null.
         return o.bar->FindControl(Missing(), Missing(), Missing(), Missing(), Missing(),
                                   reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaBar, "FindControl", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, FindControl, 2147483647, 2147483647, null, false, false)",
       kNewControl},
      {"FindControl with every argument",
       [&](const Objects& o, MemberOut& out) {
         // Each VARIANT_TRUE flag becomes Java true, and the VT_I2 values 1 and 2 pass through.
         return o.bar->FindControl(I2(1), I2(2), Str(tag), Bool(VARIANT_TRUE), Bool(VARIANT_TRUE),
                                   reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaBar, "FindControl", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, FindControl, 1, 2, local \"Tag\", true, true)", kNewControl},
      {"FindControl with a numeric tag passes null",
       [](const Objects& o, MemberOut& out) {
         // The VT_I4 first argument and the VT_I2 third are not taken, giving 2147483647 and null;
         // a VT_I2 fourth argument gives false, so the call matches the all-missing one.
         return o.bar->FindControl(I4(1), Missing(), I2(3), I2(1), Bool(VARIANT_FALSE),
                                   reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaBar, "FindControl", AnswersNull(),
       "CallObjectMethodA({self}, FindControl, 2147483647, 2147483647, null, false, false)",
       "object: null", S_OK},
      {"Visible read",
       [](const Objects& o, MemberOut& out) { return o.bar->get_Visible(&out.flag); }, kJavaBar,
       "getVisible", AnswersBool(1), "CallBooleanMethodA({self}, getVisible)",
       "flag: VARIANT_TRUE"},
      {"Visible write, any non-zero value",
       [](const Objects& o, MemberOut&) { return o.bar->put_Visible(1); }, kJavaBar,
       "setVisible", AnswersNothing(), "CallVoidMethodA({self}, setVisible, true)",
       "nothing written"},
  };
  for (const MemberRow& row : rows) CheckMember(row);
}

TEST_F(CommandBarTest, CommonAndNotImplementedMembers) {
  MakeObjectModel();
  long creator = 0;
  // Creator answers the same constant as the CommandBars and CommandBarControls tests expect.
  EXPECT_EQ(S_OK, bar_->get_Creator(&creator));
  EXPECT_EQ(0x4D535744, creator);
  // Preset to a sentinel so that an out-parameter left unwritten shows up in Describe.
  IDispatch* out = Sentinel<IDispatch>();
  EXPECT_EQ(S_OK, bar_->get_Parent(&out));
  EXPECT_EQ("parent", Describe(out)) << "the parent of the CommandBars that made it";
  out->Release();
  EXPECT_EQ(S_OK, bar_->get_Application(&out));
  EXPECT_EQ("application", Describe(out));
  out->Release();
  ComPtr<IUnknown> probe;
  // The bar refuses IID__IVaNuDispObj with E_NOINTERFACE.
  EXPECT_EQ(E_NOINTERFACE, bar_->QueryInterface(IID__IVaNuDispObj, probe.ReceiveVoid()));

  // The members below are not implemented: each answers S_OK and leaves every MemberOut field at
  // its preset value.
  MemberOut written;
  EXPECT_EQ(S_OK, bar_->get_Name(&written.text));
  EXPECT_EQ(S_OK, bar_->get_Index(&written.number));
  EXPECT_EQ(S_OK, bar_->get_Enabled(&written.flag));
  EXPECT_EQ(S_OK, bar_->put_Position(static_cast<VanuBarPosition>(1)));
  EXPECT_EQ(S_OK, bar_->Delete());
  EXPECT_EQ(S_OK, bar_->ShowPopup(Missing(), Missing()));
  EXPECT_EQ("nothing written", WhatWasWritten(written));
  // Creator, Parent, Application, QueryInterface and the unimplemented members make no JNI call
  // and no host operation.
  EXPECT_EQ(Texts{}, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
}

}  // namespace
}  // namespace vanu_test
