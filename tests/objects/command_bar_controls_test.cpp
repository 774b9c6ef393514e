// CommandBarControls early-bound through the built Vanu.dll: the controls it adds and gives
// take the collection's parent (the bar), not the collection.
#include "object_model_fixture.h"

namespace vanu_test {
namespace {

using CommandBarControlsTest = ObjectModelTest;

// Each row names the member, calls it through the fixture's objects, sets the Java answer for that
// interface and method, and gives the JNI call text and the written result it expects; a trailing
// S_OK is the HRESULT that row expects.
TEST_F(CommandBarControlsTest, EachMemberMakesItsJavaCall) {
  MakeObjectModel();
  // The expected parent is this fixture's bar, named by its Java object, because controls made or
  // found here take the bar as parent rather than the collection.
  const std::string bar = "CommandBar " + JavaOf(bar_.get());
  const std::string newControl =
      "object: CommandBarControl {result} (application: application, parent: " + bar + ")";
  // Captured by reference in the lambdas below, so it must live until every row has been checked.
  Bstr parameter(L"macro");
  const MemberRow rows[] = {
      {"Add with nothing given",
       [](const Objects& o, MemberOut& out) {
         // With every argument missing, both numeric arguments become 2147483647, the string
         // becomes null, the fourth (Before) becomes 0 and the fifth becomes false.
         return o.controls->Add(Missing(), Missing(), Missing(), Missing(), Missing(),
                                reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Add", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, Add, 2147483647, 2147483647, null, 0, false)", newControl},
      {"Add with every argument, Before true",
       [&](const Objects& o, MemberOut& out) {
         // A VT_I2 of -7 passes through unchanged, the string is made a Java local string, and
         // Before true goes to Java as the integer 1.
         return o.controls->Add(I2(1), I2(-7), Str(parameter), Bool(VARIANT_TRUE),
                                Bool(VARIANT_TRUE),
                                reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Add", AnswersObject(kJavaControl),
       "CallObjectMethodA({self}, Add, 1, -7, local \"macro\", 1, true)", newControl},
      // Before is a flag: a position given as a number passes 0.
      {"Add with Before as the number 3",
       [](const Objects& o, MemberOut& out) {
         // A VT_I4 first argument is not taken and falls back to 2147483647, and a VT_I2 fifth
         // argument gives false, so this call matches the all-missing one; Java's null gives a
         // null object and S_OK.
         return o.controls->Add(I4(1), Missing(), Missing(), I2(3), I2(1),
                                reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Add", AnswersNull(),
       "CallObjectMethodA({self}, Add, 2147483647, 2147483647, null, 0, false)", "object: null",
       S_OK},
      {"Count, negative values included",
       [](const Objects& o, MemberOut& out) { return o.controls->get_Count(&out.number); },
       kJavaControls, "getCount", AnswersInt(-3), "CallIntMethodA({self}, getCount)",
       "number: -3"},
      {"Item by a 16-bit index",
       [](const Objects& o, MemberOut& out) {
         // A VT_I2 index goes to Java as a plain int, with no boxing.
         return o.controls->get_Item(I2(2), reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Item", AnswersObject(kJavaControl), "CallObjectMethodA({self}, Item, 2)",
       newControl},
      {"Item by -1",
       [](const Objects& o, MemberOut& out) {
         return o.controls->get_Item(I2(-1), reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Item", AnswersNull(), "CallObjectMethodA({self}, Item, -1)",
       "object: null", S_OK},
      {"Item by a string makes no call",
       [&](const Objects& o, MemberOut& out) {
         // Only a VT_I2 index reaches Java: a string here, or a VT_I4 below, writes a null object
         // and answers S_OK without any call.
         return o.controls->get_Item(Str(parameter),
                                     reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Item", AnswersObject(kJavaControl), "", "object: null", S_OK},
      {"Item by a 32-bit index makes no call",
       [](const Objects& o, MemberOut& out) {
         return o.controls->get_Item(I4(1), reinterpret_cast<CommandBarControl**>(&out.object));
       },
       kJavaControls, "Item", AnswersObject(kJavaControl), "", "object: null", S_OK},
  };
  for (const MemberRow& row : rows) CheckMember(row);
}

TEST_F(CommandBarControlsTest, CommonAndNotImplementedMembers) {
  MakeObjectModel();
  // Preset to a sentinel so that a get_Parent that wrote nothing would fail the comparison below.
  CommandBar* parent = Sentinel<CommandBar>();
  EXPECT_EQ(S_OK, controls_->get_Parent(&parent));
  // Compared as IUnknown pointers, so the check is on object identity.
  EXPECT_EQ(static_cast<IUnknown*>(bar_.get()), static_cast<IUnknown*>(parent))
      << "the bar that made it";
  // get_Parent handed out a reference, which the test gives back.
  parent->Release();
  long creator = 0;
  EXPECT_EQ(S_OK, controls_->get_Creator(&creator));
  EXPECT_EQ(0x4D535744, creator);
  // Parent and Creator are answered without any JNI call or host operation.
  EXPECT_EQ(Texts{}, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
}

}  // namespace
}  // namespace vanu_test
