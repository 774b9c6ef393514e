// A long run of the calls macros make, against the module's objects linked into this program
// and the lean Java side: the module's lock count, the JVM's global references, its local
// references and frames, and the live Java strings end where they started, whatever order the
// intermediate objects are released in.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <psapi.h>

#include <cstdio>

#include "automation_values.h"
#include "command_bars.h"
#include "java_method_tables_testing.h"
#include "lean_jvm.h"
#include "vanu_module.h"
#include "vanu_test_support.h"
#include "vanu_typelib.h"

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, void**);
extern "C" void WINAPI InitServices(IJavaHost*, JNIEnv*);

namespace vanu_test {
namespace {

SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  // Wine leaves PrivateUsage at 0; its PagefileUsage counts the private (data) bytes.
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

TEST(ObjectSoakTest, AHundredThousandMacroChainsLeaveEverythingWhereItStarted) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  VanuDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH);
  LeanJvm jvm;
  LeanHost host;
  JNIEnv* env = jvm.NewEnv();
  LeanHost::UseOnThisThread(env);
  InitServices(&host, env);
  ASSERT_TRUE(JavaMethodTablesComplete());

  TestDispatch application("application"), parent("parent");
  ComPtr<_CommandBars> bars;
  {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, DllGetClassObject(CLSID_CommandBars, IID_IClassFactory, factory.ReceiveVoid()));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID__CommandBars, bars.ReceiveVoid()));
    ComPtr<IJavaObject> binding;
    ASSERT_EQ(S_OK, bars->QueryInterface(IID_IJavaObject, binding.ReceiveVoid()));
    binding->SetJavaObject(env, jvm.CommandBars(env));
    binding->SetApplication(&application);
    binding->SetParent(&parent);
  }

  BSTR standard = SysAllocString(L"Standard");
  BSTR caption = SysAllocString(L"Caption \xD83D\xDE00");
  const VARIANT byName = Str(standard);
  const VARIANT first = I2(1);
  const VARIANT missing = Missing();

  const LONG locks = _Module.GetLockCount();
  const long globals = jvm.GlobalRefCount();
  const long locals = jvm.LocalRefCount(env);
  const SIZE_T bytesBefore = PrivateBytes();
  const int kIterations = 100000;
  int failures = 0;
  for (int i = 0; i < kIterations && failures < 10; ++i) {
    // CommandBars.Item("Standard").Controls.Item(1): Caption read and write, Enabled,
    // Count, FindControl; every object released, in an order that changes each time.
    ComPtr<CommandBar> bar;
    ComPtr<CommandBarControls> controls;
    ComPtr<CommandBarControl> control, found;
    HRESULT hr = bars->get_Item(i % 2 == 0 ? byName : first, bar.Receive());
    if (hr == S_OK) hr = bar->get_Controls(controls.Receive());
    if (hr == S_OK) hr = controls->get_Item(first, control.Receive());
    BSTR text = nullptr;
    if (hr == S_OK) hr = control->get_Caption(&text);
    SysFreeString(text);
    if (hr == S_OK) hr = control->put_Caption(caption);
    VARIANT_BOOL enabled = 0;
    if (hr == S_OK) hr = control->get_Enabled(&enabled);
    int count = 0;
    if (hr == S_OK) hr = controls->get_Count(&count);
    if (hr == S_OK)
      hr = bar->FindControl(missing, missing, byName, missing, missing, found.Receive());
    if (hr != S_OK || !found || count != LeanJvm::kControlCount) ++failures;
    switch (i % 4) {
      case 0: bar.Close(); controls.Close(); control.Close(); break;
      case 1: control.Close(); controls.Close(); bar.Close(); break;
      case 2: controls.Close(); bar.Close(); break;
      default: break;  // the ComPtrs' own order: found, control, controls, bar
    }
  }
  const SIZE_T bytesAfter = PrivateBytes();
  EXPECT_EQ(0, failures);
  EXPECT_EQ("", jvm.FirstProblem());
  EXPECT_EQ(locks, _Module.GetLockCount()) << "no automation object left alive";
  EXPECT_EQ(globals + 1, jvm.GlobalRefCount()) << "the kept java.lang.Integer class only";
  EXPECT_EQ(locals, jvm.LocalRefCount(env));
  EXPECT_EQ(0, jvm.FrameDepth(env));
  EXPECT_EQ(0, jvm.LiveStrings());
  EXPECT_EQ(2, application.refs);
  EXPECT_EQ(2, parent.refs);
  std::printf("private bytes before %lu KiB, after %lu KiB, over %d iterations\n",
              static_cast<unsigned long>(bytesBefore / 1024),
              static_cast<unsigned long>(bytesAfter / 1024), kIterations);
  RecordProperty("PrivateKiBBefore", static_cast<int>(bytesBefore / 1024));
  RecordProperty("PrivateKiBAfter", static_cast<int>(bytesAfter / 1024));

  bars.Close();
  EXPECT_EQ(0, _Module.GetLockCount());
  EXPECT_EQ(1, application.refs);
  SysFreeString(standard);
  SysFreeString(caption);
  g_javaHost = nullptr;
  ForgetJavaMethodTablesForTesting();
  CoUninitialize();
}

}  // namespace
}  // namespace vanu_test
