// CommandBars early-bound through the built Vanu.dll: each implemented member makes exactly its
// Java call, with its arguments converted, and gives what Java answers; the bars and controls
// it creates take the collection's application and parent.
#include "object_model_fixture.h"

namespace vanu_test {
namespace {

using CommandBarsTest = ObjectModelTest;

TEST_F(CommandBarsTest, EachMemberMakesItsJavaCall) {
  MakeObjectModel();
  // These strings are captured by reference in the rows' lambdas, so they live until every row has
  // run.
  Bstr bar(L"Bar"), empty(L""), standard(L"Standard");
  // Bars and controls made by the collection take its own application and parent, not the
  // collection.
  const char* const kNewBar =
      "object: CommandBar {result} (application: application, parent: parent)";
  const char* const kNewControl =
      "object: CommandBarControl {result} (application: application, parent: parent)";
  const MemberRow rows[] = {
      {"ActionControl",
       [](const Objects& o, MemberOut& out) {
         // ActionControl takes no arguments; the control Java answers gets the collection's
         // parent.
         return o.bars->get_ActionControl(reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaBars, "getActionControl", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, getActionControl)", kNewControl},
      {"Add with nothing given",
       [](const Objects& o, MemberOut& out) {
         // Missing arguments become null for the name, 2147483647 for the position and false for
         // the two flags.
         return o.bars->Add(Missing(), Missing(), Missing(), Missing(),
                            reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Add", AnswersObject(kJavaBar),
       "CallObjectMethodA({self}, Add, null, 2147483647, false, false)", kNewBar},
      {"Add with every argument",
       [&](const Objects& o, MemberOut& out) {
         // Bool(1) is taken as true just as VARIANT_TRUE is, so both flags reach Java as true.
         return o.bars->Add(Str(bar), I2(1), Bool(VARIANT_TRUE), Bool(1),
                            reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Add", AnswersObject(kJavaBar),
       "CallObjectMethodA({self}, Add, local \"Bar\", 1, true, true)", kNewBar},
      // A 32-bit Position and a numeric MenuBar are not of the accepted types.
      {"Add with a VT_I4 position and a VT_I2 menu-bar flag",
       [&](const Objects& o, MemberOut& out) {
         // An empty string still becomes a Java string, unlike a missing name, which passes null;
         // Empty() for the last flag gives false.
         return o.bars->Add(Str(empty), I4(3), I2(1), Empty(),
                            reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Add", AnswersObject(kJavaBar),
       "CallObjectMethodA({self}, Add, local \"\", 2147483647, false, false)", kNewBar},
      {"Add that Java answers with null",
       [](const Objects& o, MemberOut& out) {
         // A VT_I2 position of -1 passes through unchanged; Java's null gives a null object and
         // S_OK.
         return o.bars->Add(Missing(), I2(-1), Missing(), Missing(),
                            reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Add", AnswersNull(),
       "CallObjectMethodA({self}, Add, null, -1, false, false)", "object: null", S_OK},
      {"FindControl with nothing given",
       [](const Objects& o, MemberOut& out) {
         // FindControl on the collection has four arguments, ending in one flag that defaults to
         // false.
         return o.bars->FindControl(Missing(), Missing(), Missing(), Missing(),
                                    reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaBars, "FindControl", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, FindControl, 2147483647, 2147483647, null, false)", kNewControl},
      {"FindControl with every argument",
       [&](const Objects& o, MemberOut& out) {
         // A VT_I2 of -2 passes through unchanged as the second argument.
         return o.bars->FindControl(I2(1), I2(-2), Str(standard), Bool(VARIANT_TRUE),
                                    reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaBars, "FindControl", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, FindControl, 1, -2, local \"Standard\", true)", kNewControl},
      {"Item by name",
       [&](const Objects& o, MemberOut& out) {
         // A name goes to Java as a local string.
         return o.bars->get_Item(Str(standard), reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Item", AnswersObject(kJavaBar),
       "CallObjectMethodA({self}, Item, local \"Standard\")", kNewBar},
      {"Item by a null name",
       [](const Objects& o, MemberOut& out) {
         // A null BSTR name reaches Java as null, not as an empty string.
         return o.bars->get_Item(Str(nullptr), reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Item", AnswersNull(), "CallObjectMethodA({self}, Item, null)", "object: null",
       S_OK},
      {"Item by a 16-bit number, boxed",
       [](const Objects& o, MemberOut& out) {
         // A VT_I2 index is boxed as java.lang.Integer before the call, whereas
         // CommandBarControls.Item passes the plain int.
         return o.bars->get_Item(I2(-1), reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Item", AnswersObject(kJavaBar),
       "CallObjectMethodA({self}, Item, local java/lang/Integer(-1))", kNewBar},
      {"Item by a double makes no call",
       [](const Objects& o, MemberOut& out) {
         // A VT_R8 index is not taken: no Java call, a null object and S_OK.
         return o.bars->get_Item(R8(1.0), reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Item", AnswersObject(kJavaBar), "", "object: null", S_OK},
      {"Item with no index makes no call",
       [](const Objects& o, MemberOut& out) {
         // A missing index is treated the same way as an index of a type that is not taken.
         return o.bars->get_Item(Missing(), reinterpret_cast<CommandBar**>(&out.object));
       },
       kJavaBars, "Item", AnswersObject(kJavaBar), "", "object: null", S_OK},
      {"AdaptiveMenus read, Java true as 2",
       [](const Objects& o, MemberOut& out) { return o.bars->get_AdaptiveMenus(&out.flag); },
       kJavaBars, "getAdaptiveMenus", AnswersBool(2),
       "CallBooleanMethodA({self}, getAdaptiveMenus)", "flag: VARIANT_TRUE"},
      {"AdaptiveMenus read, Java false",
       [](const Objects& o, MemberOut& out) { return o.bars->get_AdaptiveMenus(&out.flag); },
       kJavaBars, "getAdaptiveMenus", AnswersBool(0),
       "CallBooleanMethodA({self}, getAdaptiveMenus)", "flag: VARIANT_FALSE"},
      {"AdaptiveMenus write, any non-zero value",
       [](const Objects& o, MemberOut&) { return o.bars->put_AdaptiveMenus(5); },
       kJavaBars, "setAdaptiveMenus", AnswersNothing(),
       "CallVoidMethodA({self}, setAdaptiveMenus, true)", "nothing written"},
      {"AdaptiveMenus write, zero",
       [](const Objects& o, MemberOut&) { return o.bars->put_AdaptiveMenus(VARIANT_FALSE); },
       kJavaBars, "setAdaptiveMenus", AnswersNothing(),
       "CallVoidMethodA({self}, setAdaptiveMenus, false)", "nothing written"},
  };
  // Each row is checked in turn, including the AdaptiveMenus rows, where a Java true of 2 reads as
  // VARIANT_TRUE and any non-zero write reaches Java as true.
  for (const MemberRow& row : rows) CheckMember(row);
}

// No MakeObjectModel here: the collection's common members are checked on the fixture's bars_
// alone.
TEST_F(CommandBarsTest, CommonAndNotImplementedMembers) {
  long creator = 0;
  EXPECT_EQ(S_OK, bars_->get_Creator(&creator));
  EXPECT_EQ(0x4D535744, creator);
  // Preset so that an out-parameter left unwritten shows up in Describe.
  IDispatch* out = Sentinel<IDispatch>();
  EXPECT_EQ(S_OK, bars_->get_Application(&out));
  EXPECT_EQ("application", Describe(out));
  out->Release();
  EXPECT_EQ(S_OK, bars_->get_Parent(&out));
  EXPECT_EQ("parent", Describe(out));
  out->Release();
  // This shows that releasing the out above gave back the reference get_Parent added to parent_.
  EXPECT_EQ(2, parent_.refs) << "the binding's reference only";

  // These members are not implemented: each answers S_OK and leaves every preset field of the
  // MemberOut untouched, although two of them share the object field.
  MemberOut written;
  EXPECT_EQ(S_OK, bars_->get_Count(&written.number));
  EXPECT_EQ(S_OK, bars_->get_DisplayTooltips(&written.flag));
  EXPECT_EQ(S_OK, bars_->get_ActiveMenuBar(reinterpret_cast<CommandBar**>(&written.object)));
  EXPECT_EQ(S_OK, bars_->FindControls(Missing(), Missing(), Missing(), Missing(),
                                      reinterpret_cast<CommandBarControls**>(&written.object)));
  // get_IdsString gets an index of 1 and two out-parameters, both left as they were.
  EXPECT_EQ(S_OK, bars_->get_IdsString(1, &written.text, &written.number));
  // A null first argument is accepted too, with S_OK.
  EXPECT_EQ(S_OK, bars_->GetLabelMso(nullptr, &written.text));
  EXPECT_EQ(S_OK, bars_->put_LargeButtons(VARIANT_TRUE));
  EXPECT_EQ(S_OK, bars_->ReleaseFocus());
  EXPECT_EQ("nothing written", WhatWasWritten(written));
  // Creator, Application, Parent and the unimplemented members reach neither the JVM nor the host.
  EXPECT_EQ(Texts{}, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
}

}  // namespace
}  // namespace vanu_test
