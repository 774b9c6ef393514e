// Two threads, each with its own objects and its own environment from the host, call members
// at the same time: every JNI call of a thread goes to that thread's environment (the fake JVM
// reports a local reference used on another thread, the fake host an environment handed back
// on another thread), and each thread's results are its own.
#include "object_model_fixture.h"

#include <thread>

namespace vanu_test {
namespace {

using ObjectThreadsTest = ObjectModelTest;

TEST_F(ObjectThreadsTest, TwoThreadsWithTheirOwnObjectsAndEnvironmentsDoNotInterfere) {
  Answer(kJavaBars, "Add", AnswersObject(kJavaBar));
  Answer(kJavaBar, "getControls", AnswersObject(kJavaControls));
  Answer(kJavaControls, "Add", AnswersObject(kJavaControl));
  const int kRounds = 200;
  JNIEnv* envs[2] = {jvm_.NewEnv(), jvm_.NewEnv()};
  // Java answers each thread by the environment it is called on.
  jvm_.OnCall(kJavaControl, "getCaption", [&envs](JavaCallContext& call) {
    jvalue v{};
    v.l = call.jvm.NewLocalString(call.env, call.env == envs[0] ? u"first" : u"second");
    return v;
  });
  int failures[2] = {0, 0};
  auto work = [&](int which) {
    JNIEnv* env = envs[which];
    host_.UseEnvOnThisThread(env);
    ComPtr<_CommandBars> bars;
    {
      ComPtr<IClassFactory> factory;
      auto getClassObject = ExportOf<DllGetClassObjectFn>(module_, "DllGetClassObject");
      if (getClassObject(CLSID_CommandBars, IID_IClassFactory, factory.ReceiveVoid()) != S_OK ||
          factory->CreateInstance(nullptr, IID__CommandBars, bars.ReceiveVoid()) != S_OK) {
        ++failures[which];
        return;
      }
      ComPtr<IJavaObject> binding;
      bars->QueryInterface(IID_IJavaObject, binding.ReceiveVoid());
      binding->SetJavaObject(env, jvm_.NewLocalInstance(env, kJavaBars));
    }
    Bstr name(which == 0 ? L"first" : L"second");
    for (int round = 0; round < kRounds; ++round) {
      ComPtr<CommandBar> bar;
      ComPtr<CommandBarControls> controls;
      ComPtr<CommandBarControl> control;
      BSTR caption = nullptr;
      if (bars->Add(Str(name), Missing(), Missing(), Missing(), bar.Receive()) != kEndResult ||
          bar->get_Controls(controls.Receive()) != kEndResult ||
          controls->Add(I2(1), Missing(), Missing(), Missing(), Missing(), control.Receive()) !=
              kEndResult ||
          control->put_Caption(name) != kEndResult || control->get_Caption(&caption) != kEndResult ||
          caption == nullptr || std::wstring(caption) != std::wstring(name)) {
        ++failures[which];
      }
      SysFreeString(caption);
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(0, failures[0]);
  EXPECT_EQ(0, failures[1]);
  for (JNIEnv* env : envs) EXPECT_EQ(0, jvm_.FrameDepth(env));
  // Each thread's string arguments were made on its own environment.
  int first_names = 0, second_names = 0;
  for (const JniCall& call : jvm_.Calls()) {
    if (call.function != "NewString") continue;
    if (call.text == "NewString(\"first\", 5)") first_names += call.env == envs[0] ? 1 : 100000;
    if (call.text == "NewString(\"second\", 6)") second_names += call.env == envs[1] ? 1 : 100000;
  }
  EXPECT_EQ(2 * kRounds, first_names);
  EXPECT_EQ(2 * kRounds, second_names);
}

// Free-threaded clients count references on one object from several threads at once, as the
// registration ("Both") allows: no count may be lost.
TEST_F(ObjectThreadsTest, AddRefAndReleaseOnTwoThreadsLoseNothing) {
  MakeObjectModel();
  ComPtr<IUnknown> properties;
  {
    auto getClassObject = ExportOf<DllGetClassObjectFn>(module_, "DllGetClassObject");
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, getClassObject(CLSID_CDocumentProperties, IID_IClassFactory,
                                   factory.ReceiveVoid()));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, properties.ReceiveVoid()));
  }
  IUnknown* const objects[] = {bars_.get(), bar_.get(), controls_.get(), control_.get(),
                               properties.get()};
  for (IUnknown* object : objects) {
    SCOPED_TRACE(Describe(object));
    const ULONG before = object->AddRef();
    object->Release();
    auto hammer = [object] {
      for (int i = 0; i < 200000; ++i) {
        object->AddRef();
        object->Release();
      }
    };
    std::thread first(hammer), second(hammer);
    first.join();
    second.join();
    EXPECT_EQ(before, object->AddRef()) << "the count is where it was";
    object->Release();
  }
}

}  // namespace
}  // namespace vanu_test
