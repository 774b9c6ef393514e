// The lifetime of the objects a client gets: each holds its application and parent while it
// lives and lets go of them, and of its Java object, when it is released, whatever the order.
#include "object_model_fixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace vanu_test {
namespace {

using ObjectLifetimeTest = ObjectModelTest;

TEST_F(ObjectLifetimeTest, ObjectsReleasedInAnyOrderLeaveNothingBehind) {
  bars_.Close();
  Answer(kJavaBars, "Item", AnswersObject(kJavaBar));
  Answer(kJavaBar, "getControls", AnswersObject(kJavaControls));
  Answer(kJavaControls, "Item", AnswersObject(kJavaControl));
  Answer(kJavaBar, "FindControl", AnswersObject(kJavaControl));
  Bstr standard(L"Standard");
  const char* const kNames[] = {"CommandBars", "CommandBar", "CommandBarControls",
                                "CommandBarControl", "found CommandBarControl"};
  std::array<int, 5> order = {0, 1, 2, 3, 4};
  do {
    std::string trace;
    for (int i : order) trace += std::string(kNames[i]) + "; ";
    SCOPED_TRACE("released: " + trace);
    // CommandBars("Standard").Controls(1), and a control found on the bar.
    ComPtr<_CommandBars> bars;
    ComPtr<CommandBar> bar;
    ComPtr<CommandBarControls> controls;
    ComPtr<CommandBarControl> control, found;
    CreateBoundCommandBars(bars);
    ASSERT_EQ(kEndResult, bars->get_Item(Str(standard), bar.Receive()));
    ASSERT_EQ(kEndResult, bar->get_Controls(controls.Receive()));
    ASSERT_EQ(kEndResult, controls->get_Item(I2(1), control.Receive()));
    ASSERT_EQ(kEndResult, bar->FindControl(Missing(), Missing(), Missing(), Missing(), Missing(),
                                           found.Receive()));
    EXPECT_EQ(5u, JavaObjectsHeldByTheLibrary().size()) << "one global reference per object";
    for (int i : order) {
      switch (i) {
        case 0: bars.Close(); break;
        case 1: bar.Close(); break;
        case 2: controls.Close(); break;
        case 3: control.Close(); break;
        case 4: found.Close(); break;
      }
    }
    EXPECT_EQ(S_OK, CanUnloadNow());
    EXPECT_EQ(Texts{}, JavaObjectsHeldByTheLibrary());
    EXPECT_EQ(1, application_.refs);
    EXPECT_EQ(1, parent_.refs);
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(Texts{}, jvm_.Problems());
}

// A collection keeps the bar that made it: released by the client first, the bar still answers
// through the collection's Parent, and both still reach their Java objects.
TEST_F(ObjectLifetimeTest, ABarStaysAliveWhileItsControlsCollectionIsHeld) {
  MakeObjectModel();
  const std::string barJava = JavaOf(bar_.get());
  bar_.Close();
  bars_.Close();
  EXPECT_EQ(S_FALSE, CanUnloadNow());

  Answer(kJavaControls, "getCount", AnswersInt(3));
  int count = 0;
  EXPECT_EQ(kEndResult, controls_->get_Count(&count));
  EXPECT_EQ(3, count);
  ComPtr<CommandBar> parent;
  ASSERT_EQ(S_OK, controls_->get_Parent(parent.Receive()));
  EXPECT_EQ("CommandBar " + barJava, Describe(parent.get()));
  Answer(kJavaBar, "getVisible", AnswersBool(1));
  VARIANT_BOOL visible = 0;
  EXPECT_EQ(kEndResult, parent->get_Visible(&visible));
  EXPECT_EQ(VARIANT_TRUE, visible);

  parent.Close();
  control_.Close();
  controls_.Close();
  EXPECT_EQ(S_OK, CanUnloadNow());
  EXPECT_EQ(Texts{}, JavaObjectsHeldByTheLibrary());
}

// An object lets go of its application and parent while it still locks the library, so that
// whatever runs then (their Release) never sees DllCanUnloadNow answer S_OK with library code
// still on the stack.
TEST_F(ObjectLifetimeTest, TheLibraryStaysLockedWhileAnObjectLetsGoOfItsApplicationAndParent) {
  struct Watching : TestDispatch {
    Watching(const char* name, std::function<HRESULT()> ask) : TestDispatch(name), ask(ask) {}
    STDMETHOD_(ULONG, Release)() override {
      answers.push_back(ask());
      return TestDispatch::Release();
    }
    std::function<HRESULT()> ask;
    std::vector<HRESULT> answers;
  };
  const auto canUnloadNow = [this] { return CanUnloadNow(); };
  Watching application("watched application", canUnloadNow);
  Watching parent("watched parent", canUnloadNow);
  bars_.Close();  // the fixture's own: each object below is the library's only one
  auto getClassObject = ExportOf<DllGetClassObjectFn>(module_, "DllGetClassObject");
  for (const CLSID* clsid : {&CLSID_CommandBars, &CLSID_CDocumentProperties}) {
    ComPtr<IJavaObject> object;
    {
      ComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, getClassObject(*clsid, IID_IClassFactory, factory.ReceiveVoid()));
      ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IJavaObject, object.ReceiveVoid()));
    }
    ASSERT_EQ(S_OK, object->SetApplication(&application));
    ASSERT_EQ(S_OK, object->SetParent(&parent));
  }
  ASSERT_EQ(2u, application.answers.size());
  EXPECT_EQ((std::vector<HRESULT>{S_FALSE, S_FALSE}), application.answers);
  EXPECT_EQ((std::vector<HRESULT>{S_FALSE, S_FALSE}), parent.answers);
  EXPECT_EQ(1, application.refs);
  EXPECT_EQ(1, parent.refs);
}

}  // namespace
}  // namespace vanu_test
