// CommandBarControl early-bound through the built Vanu.dll: caption, enabled state, index,
// visibility and its command, each one Java call.
#include "object_model_fixture.h"

namespace vanu_test {
namespace {

using CommandBarControlTest = ObjectModelTest;

// Each row gives a control member call, the Java class and method it must reach, Java's scripted
// answer, the expected Java call text and what the member wrote back; CheckMember runs them one by
// one.
TEST_F(CommandBarControlTest, EachMemberMakesItsJavaCall) {
  MakeObjectModel();
  // "Save" followed by U+1F4BE (a surrogate pair) and U+00E9.
  const wchar_t kCaption[] = {L'S', L'a', L'v', L'e', 0xD83D, 0xDCBE, 0x00E9, 0};
  // The caption write rows capture these by reference ([&]), so they must outlive the rows array.
  Bstr caption(kCaption), empty(L"");
  // The null and empty caption rows differ on purpose: a null BSTR reaches Java as null, while an
  // empty one becomes the local string "". In the Visible write row, -2 is nonzero but not
  // VARIANT_TRUE, and Java still receives true.
  const MemberRow rows[] = {
      {"Caption read, outside the Basic Multilingual Plane",
       [](const Objects& o, MemberOut& out) { return o.control->get_Caption(&out.text); },
       kJavaControl, "getCaption", AnswersString(u"Save\U0001F4BE\u00E9"),
       "CallObjectMethodA({self}, getCaption)", "text: \"Save\\uD83D\\uDCBE\\u00E9\""},
      {"Caption read, empty",
       [](const Objects& o, MemberOut& out) { return o.control->get_Caption(&out.text); },
       kJavaControl, "getCaption", AnswersString(u""), "CallObjectMethodA({self}, getCaption)",
       "text: \"\""},
      {"Caption read, null",
       [](const Objects& o, MemberOut& out) { return o.control->get_Caption(&out.text); },
       kJavaControl, "getCaption", AnswersNullString(), "CallObjectMethodA({self}, getCaption)",
       "text: null"},
      {"Caption write, outside the Basic Multilingual Plane",
       [&](const Objects& o, MemberOut&) { return o.control->put_Caption(caption); },
       kJavaControl, "setCaption", AnswersNothing(),
       "CallVoidMethodA({self}, setCaption, local \"Save\\uD83D\\uDCBE\\u00E9\")",
       "nothing written"},
      {"Caption write, empty",
       [&](const Objects& o, MemberOut&) { return o.control->put_Caption(empty); },
       kJavaControl, "setCaption", AnswersNothing(), "CallVoidMethodA({self}, setCaption, local \"\")",
       "nothing written"},
      {"Caption write, null",
       [](const Objects& o, MemberOut&) { return o.control->put_Caption(nullptr); },
       kJavaControl, "setCaption", AnswersNothing(), "CallVoidMethodA({self}, setCaption, null)",
       "nothing written"},
      {"Enabled read",
       [](const Objects& o, MemberOut& out) { return o.control->get_Enabled(&out.flag); },
       kJavaControl, "getEnabled", AnswersBool(1), "CallBooleanMethodA({self}, getEnabled)",
       "flag: VARIANT_TRUE"},
      {"Enabled write",
       [](const Objects& o, MemberOut&) { return o.control->put_Enabled(VARIANT_FALSE); },
       kJavaControl, "setEnabled", AnswersNothing(), "CallVoidMethodA({self}, setEnabled, false)",
       "nothing written"},
      {"Execute",
       [](const Objects& o, MemberOut&) { return o.control->Execute(); }, kJavaControl,
       "Execute", AnswersNothing(), "CallVoidMethodA({self}, Execute)", "nothing written"},
      {"Index",
       [](const Objects& o, MemberOut& out) { return o.control->get_Index(&out.number); },
       kJavaControl, "getIndex", AnswersInt(7), "CallIntMethodA({self}, getIndex)", "number: 7"},
      {"Visible read",
       [](const Objects& o, MemberOut& out) { return o.control->get_Visible(&out.flag); },
       kJavaControl, "getVisible", AnswersBool(0), "CallBooleanMethodA({self}, getVisible)",
       "flag: VARIANT_FALSE"},
      {"Visible write",
       [](const Objects& o, MemberOut&) { return o.control->put_Visible(-2); }, kJavaControl,
       "setVisible", AnswersNothing(), "CallVoidMethodA({self}, setVisible, true)",
       "nothing written"},
  };
  // The rows share one control, so each row's Java answer is set by the row itself.
  for (const MemberRow& row : rows) CheckMember(row);
}

TEST_F(CommandBarControlTest, CommonAndNotImplementedMembers) {
  MakeObjectModel();
  // Preset to the sentinel, so a successful call that left the pointer unwritten would still show
  // up.
  CommandBar* parent = Sentinel<CommandBar>();
  EXPECT_EQ(S_OK, control_->get_Parent(&parent));
  // Compared as IUnknown so that the control's parent is the very bar object it was made with, not
  // just an equal one.
  EXPECT_EQ(static_cast<IUnknown*>(bar_.get()), static_cast<IUnknown*>(parent))
      << "the bar it was given by";
  // get_Parent handed out a reference that the test owns and must give back.
  parent->Release();
  long creator = 0;
  EXPECT_EQ(S_OK, control_->get_Creator(&creator));
  // The creator is a fixed value, answered without any Java call, as the empty call record below
  // confirms.
  EXPECT_EQ(0x4D535744, creator);

  // One MemberOut collects the out-parameters of every member below, so a single WhatWasWritten
  // check shows that none of them wrote anything.
  MemberOut written;
  EXPECT_EQ(S_OK, control_->get_Tag(&written.text));
  EXPECT_EQ(S_OK, control_->get_Id(&written.number));
  // The long slot is reused for the enum out-parameter.
  EXPECT_EQ(S_OK, control_->get_Type(reinterpret_cast<VanuControlType*>(&written.number)));
  EXPECT_EQ(S_OK, control_->get_BeginGroup(&written.flag));
  EXPECT_EQ(S_OK, control_->Copy(Missing(), Missing(),
                                 reinterpret_cast<CommandBarControl**>(&written.object)));
  EXPECT_EQ(S_OK, control_->put_Tag(nullptr));
  EXPECT_EQ(S_OK, control_->Reserved7());
  EXPECT_EQ("nothing written", WhatWasWritten(written));
  // These members succeed without touching Java or the host.
  EXPECT_EQ(Texts{}, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
}

}  // namespace
}  // namespace vanu_test
