// The 64-bit Vanu.dll under Wine driven against the real JVM through the bridge, with the
// bridge's host: InitServices builds the four tables, every implemented member reaches the
// Java model, Java exceptions and broken connections become the members' failures, and a long
// run leaves the JVM's global references where they started.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge_host.h"
#include "bridge_test_support.h"
#include "com_owners_win.h"
#include "implemented_members.h"
#include "jni_bridge.h"
#include "jni_bridge_testing.h"
#include "vanu_test_support.h"
#include "vanu_typelib.h"

namespace vanu_test {
namespace {

using vanu_bridge::kConnectionLostResult;
using vanu_bridge::kJavaExceptionResult;
using vanu_bridge_wire::Fault;

// Vanu.dll loaded once for the process, as the suite's application loads it, and started with
// the bridge's host and the first thread's environment; the JVM's global references counted
// just before and after InitServices.
struct StartedVanu {
  HMODULE module = nullptr;
  int64_t globalsBefore = -1;
  int64_t globalsAfter = -1;
};

const StartedVanu& StartVanu(JNIEnv* env) {
  static StartedVanu started = [env] {
    StartedVanu s;
    s.module = LoadLibraryW(VanuDllPathBesideProgram().c_str());
    if (s.module == nullptr) return s;
    auto initServices = ExportOf<InitServicesFn>(s.module, "InitServices");
    if (initServices == nullptr) return s;
    s.globalsBefore = vanu_bridge::CountJvmGlobalRefs(env);
    initServices(vanu_bridge::Host(), env);
    s.globalsAfter = vanu_bridge::CountJvmGlobalRefs(env);
    return s;
  }();
  return started;
}

// The objects of one thread: a CommandBars made through COM and bound by the host to a new
// model's root, its "Standard" bar, that bar's controls and their first control.
struct ObjectModel {
  ComPtr<_CommandBars> bars;
  ComPtr<CommandBar> bar;
  ComPtr<CommandBarControls> controls;
  ComPtr<CommandBarControl> control;
  jobject root = nullptr;  // a global reference to the model's root
  Objects objects() const { return {bars.get(), bar.get(), controls.get(), control.get()}; }
};

// Makes `model` on the calling thread with its environment `env`, as a host program does.
void MakeObjectModel(JNIEnv* env, HMODULE module, IDispatch* application, IDispatch* parent,
                     ObjectModel* model) {
  {
    TestFrame frame(env);
    jobject root = vanu_bridge::NewModelRoot(env);
    ASSERT_FALSE(env->ExceptionCheck());
    model->root = env->NewGlobalRef(root);
    ASSERT_NE(nullptr, model->root);
  }
  auto getClassObject = ExportOf<DllGetClassObjectFn>(module, "DllGetClassObject");
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, getClassObject(CLSID_CommandBars, IID_IClassFactory, factory.ReceiveVoid()));
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID__CommandBars, model->bars.ReceiveVoid()));
  ASSERT_EQ(S_OK, vanu_bridge::Host()->BindObject(env, model->root, model->bars.get(),
                                                    application, parent));
  Bstr standard(L"Standard");
  ASSERT_EQ(S_OK, model->bars->get_Item(Str(standard), model->bar.Receive()));
  ASSERT_EQ(S_OK, model->bar->get_Controls(model->controls.Receive()));
  ASSERT_EQ(S_OK, model->controls->get_Item(I2(1), model->control.Receive()));
  ASSERT_TRUE(model->bar && model->controls && model->control);
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string Narrow(BSTR text) {
  return text == nullptr ? "null" : "\"" + Narrow(std::wstring(text, SysStringLen(text))) + "\"";
}

// An object a member gave, told by what it answers through the bridge.
std::string DescribeObject(IDispatch* object) {
  if (object == nullptr) return "null";
  ComPtr<CommandBarControl> control;
  if (SUCCEEDED(object->QueryInterface(IID_CommandBarControl, control.ReceiveVoid()))) {
    BSTR caption = nullptr;
    int index = 0;
    control->get_Caption(&caption);
    control->get_Index(&index);
    const std::string text = "control " + Narrow(caption) + " at " + std::to_string(index);
    SysFreeString(caption);
    return text;
  }
  ComPtr<CommandBarControls> controls;
  int count = -1;
  if (SUCCEEDED(object->QueryInterface(IID_CommandBarControls, controls.ReceiveVoid()))) {
    controls->get_Count(&count);
    return std::to_string(count) + " controls";
  }
  ComPtr<CommandBar> bar;
  if (SUCCEEDED(object->QueryInterface(IID_CommandBar, bar.ReceiveVoid()))) {
    ComPtr<CommandBarControls> ofBar;
    if (SUCCEEDED(bar->get_Controls(ofBar.Receive()))) ofBar->get_Count(&count);
    return "bar with " + std::to_string(count) + " controls";
  }
  return "unknown";
}

// "nothing written", or what changed in `out`.
std::string Written(const MemberOut& out) {
  std::vector<std::string> parts;
  if (out.object != Sentinel<IDispatch>()) parts.push_back("object: " + DescribeObject(out.object));
  if (out.flag != 0x1234)
    parts.push_back(out.flag == VARIANT_TRUE    ? "flag: VARIANT_TRUE"
                    : out.flag == VARIANT_FALSE ? "flag: VARIANT_FALSE"
                                                : "flag: " + std::to_string(out.flag));
  if (out.number != 0x5A5A5A5A) parts.push_back("number: " + std::to_string(out.number));
  if (out.text != reinterpret_cast<BSTR>(Sentinel<OLECHAR>())) parts.push_back("text: " + Narrow(out.text));
  if (parts.empty()) return "nothing written";
  std::string joined = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) joined += "; " + parts[i];
  return joined;
}

std::string HResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

class VanuThroughBridgeTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    comStarted_ = true;
    vanu_ = &StartVanu(env_);
    ASSERT_NE(nullptr, vanu_->module) << "Vanu.dll beside the test program";
    ASSERT_GE(vanu_->globalsBefore, 0) << "the JVM's global references cannot be counted";
    ASSERT_NO_FATAL_FAILURE(MakeObjectModel(env_, vanu_->module, &application_, &parent_, &model_));
  }

  void TearDown() override {
    model_.control.Close();
    model_.controls.Close();
    model_.bar.Close();
    model_.bars.Close();
    if (model_.root != nullptr) env_->DeleteGlobalRef(model_.root);
    if (vanu_ != nullptr && vanu_->module != nullptr) {
      EXPECT_EQ(S_OK, ExportOf<DllCanUnloadNowFn>(vanu_->module, "DllCanUnloadNow")())
          << "every object the members made is gone";
    }
    EXPECT_EQ(1, application_.refs) << "every reference to the application was released";
    EXPECT_EQ(1, parent_.refs) << "every reference to the parent was released";
    if (comStarted_) CoUninitialize();
    BridgeTest::TearDown();
  }

  std::string State() {
    std::wstring text;
    EXPECT_TRUE(vanu_bridge::DescribeModel(env_, model_.root, &text));
    return Narrow(text);
  }

  const StartedVanu* vanu_ = nullptr;
  bool comStarted_ = false;
  TestDispatch application_{"application"};
  TestDispatch parent_{"parent"};
  ObjectModel model_;
};

TEST_F(VanuThroughBridgeTest, InitServicesBuildsAllFourTables) {
  // One global reference per Java interface, kept by the tables for the life of the process.
  EXPECT_EQ(4, vanu_->globalsAfter - vanu_->globalsBefore);
  // A member of each class calls through its table (E_UNEXPECTED while a table is missing).
  VARIANT_BOOL flag = 0x1234;
  int count = -1;
  EXPECT_EQ(S_OK, model_.bars->get_AdaptiveMenus(&flag));
  EXPECT_EQ(S_OK, model_.bar->get_Visible(&flag));
  EXPECT_EQ(S_OK, model_.controls->get_Count(&count));
  EXPECT_EQ(S_OK, model_.control->get_Enabled(&flag));
  EXPECT_EQ(3, count);
}

// Every implemented member, called early-bound in the catalogue's order on the "Standard" bar,
// its controls and their first control; then the model's whole state.
TEST_F(VanuThroughBridgeTest, EveryImplementedMemberReachesTheJavaModel) {
  struct Expected {
    HRESULT result;
    const char* written;
  };
  const std::map<std::string, Expected> expected = {
      {"CommandBars.ActionControl", {S_OK, "object: null"}},
      // The catalogue adds a bar named "Standard", which the model has already.
      {"CommandBars.Add", {kJavaExceptionResult, "object: null"}},
      {"CommandBars.FindControl", {S_OK, "object: null"}},  // no control has the id 4
      {"CommandBars.Item", {S_OK, "object: bar with 3 controls"}},
      {"CommandBars.AdaptiveMenus (read)", {S_OK, "flag: VARIANT_FALSE"}},
      {"CommandBars.AdaptiveMenus (write)", {S_OK, "nothing written"}},
      {"CommandBar.Controls", {S_OK, "object: 3 controls"}},
      {"CommandBar.FindControl", {S_OK, "object: null"}},  // no control is tagged "Standard"
      {"CommandBar.Visible (read)", {S_OK, "flag: VARIANT_TRUE"}},
      {"CommandBar.Visible (write)", {S_OK, "nothing written"}},
      {"CommandBarControls.Add", {S_OK, "object: control \"\" at 4"}},
      {"CommandBarControls.Count", {S_OK, "number: 4"}},
      {"CommandBarControls.Item", {S_OK, "object: control \"&Open...\" at 2"}},
      {"CommandBarControl.Caption (read)", {S_OK, "text: \"&New\""}},
      {"CommandBarControl.Caption (write)", {S_OK, "nothing written"}},
      {"CommandBarControl.Enabled (read)", {S_OK, "flag: VARIANT_TRUE"}},
      {"CommandBarControl.Enabled (write)", {S_OK, "nothing written"}},
      {"CommandBarControl.Execute", {S_OK, "nothing written"}},
      {"CommandBarControl.Index", {S_OK, "number: 1"}},
      {"CommandBarControl.Visible (read)", {S_OK, "flag: VARIANT_TRUE"}},
      {"CommandBarControl.Visible (write)", {S_OK, "nothing written"}},
  };
  std::set<std::string> called;
  for (const Member& member : ImplementedMembers()) {
    SCOPED_TRACE(member.name);
    called.insert(member.name);
    auto row = expected.find(member.name);
    ASSERT_NE(expected.end(), row) << "a member without an expected outcome";
    MemberOut out;
    EXPECT_EQ(HResultText(row->second.result), HResultText(member.call(model_.objects(), &out)));
    EXPECT_EQ(row->second.written, Written(out));
    EXPECT_FALSE(env_->ExceptionCheck()) << "the host cleared what Java threw";
  }
  EXPECT_EQ(expected.size(), called.size()) << "an expected outcome without a member";

  EXPECT_EQ(
      "adaptiveMenus=true actionControl=\"Standard\"/1\n"
      "bar 1 name=\"Menu Bar\" position=1 menuBar=true temporary=false visible=true\n"
      "  control 1 type=10 id=100 caption=\"&File\" tag=\"\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      "    control 1 type=1 id=101 caption=\"&New\" tag=\"\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      "    control 2 type=1 id=102 caption=\"&Open...\" tag=\"\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      "    control 3 type=1 id=103 caption=\"&Save\" tag=\"\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      "bar 2 name=\"Standard\" position=1 menuBar=false temporary=false visible=false\n"
      "  control 1 type=1 id=101 caption=\"Standard\" tag=\"standard.new\" parameter=null enabled=true visible=true temporary=false executed=1\n"
      "  control 2 type=1 id=102 caption=\"&Open...\" tag=\"standard.open\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      "  control 3 type=1 id=103 caption=\"&Save\" tag=\"standard.save\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      "  control 4 type=1 id=1 caption=\"\" tag=\"\" parameter=\"Standard\" enabled=true visible=true temporary=false executed=0\n",
      State());
}

// A Java method that throws: the host's EndJavaCall turns the exception into the member's
// failure and clears it; nothing is handed out and the model is as it was.
TEST_F(VanuThroughBridgeTest, AJavaExceptionBecomesTheMembersFailure) {
  struct Row {
    const char* name;
    std::function<void(const Objects&)> prepare;  // may be empty
    std::function<HRESULT(const Objects&, MemberOut&)> call;
    const char* written;
  };
  Bstr standard(L"Standard"), fresh(L"Fresh");
  const Row rows[] = {
      {"CommandBars.Add with a name in use", nullptr,
       [&](const Objects& o, MemberOut& out) {
         return o.bars->Add(Str(standard), Missing(), Missing(), Missing(),
                            reinterpret_cast<CommandBar**>(&out.object));
       },
       "object: null"},
      {"CommandBars.Add at a position outside 0 to 6", nullptr,
       [&](const Objects& o, MemberOut& out) {
         return o.bars->Add(Str(fresh), I2(9), Missing(), Missing(),
                            reinterpret_cast<CommandBar**>(&out.object));
       },
       "object: null"},
      {"CommandBars.Item by a number beyond the count", nullptr,
       [](const Objects& o, MemberOut& out) {
         return o.bars->get_Item(I2(3), reinterpret_cast<CommandBar**>(&out.object));
       },
       "object: null"},
      {"CommandBarControls.Item beyond the count", nullptr,
       [](const Objects& o, MemberOut& out) {
         return o.controls->get_Item(I2(99), reinterpret_cast<CommandBarControl**>(&out.object));
       },
       "object: null"},
      {"CommandBarControls.Add of an unknown type", nullptr,
       [](const Objects& o, MemberOut& out) {
         return o.controls->Add(I2(7), Missing(), Missing(), Missing(), Missing(),
                                reinterpret_cast<CommandBarControl**>(&out.object));
       },
       "object: null"},
      {"CommandBarControl.Execute of a disabled control",
       [](const Objects& o) { ASSERT_EQ(S_OK, o.control->put_Enabled(VARIANT_FALSE)); },
       [](const Objects& o, MemberOut&) { return o.control->Execute(); }, "nothing written"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.prepare) {
      ASSERT_NO_FATAL_FAILURE(row.prepare(model_.objects()));
    }
    const std::string before = State();
    MemberOut out;
    EXPECT_EQ(HResultText(kJavaExceptionResult), HResultText(row.call(model_.objects(), out)));
    EXPECT_EQ(row.written, Written(out));
    EXPECT_FALSE(env_->ExceptionCheck()) << "the host cleared the exception";
    EXPECT_EQ(before, State());
  }
}

// A connection that breaks during a member call makes the member fail at once: through the
// host's EndJavaCall where the Java call itself broke, through the member's out-of-memory
// path where the frame or an argument could not be made first.
TEST_F(VanuThroughBridgeTest, ABrokenConnectionFailsTheMemberWithoutHanging) {
  struct Row {
    const char* name;
    Fault fault;
    std::function<HRESULT(const Objects&, MemberOut&)> call;
    HRESULT result;
    const char* written;
  };
  const Row rows[] = {
      {"CommandBarControl.Enabled (read), dropped", Fault::kDropAfterRequest,
       [](const Objects& o, MemberOut& out) { return o.control->get_Enabled(&out.flag); },
       kConnectionLostResult, "nothing written"},
      {"CommandBarControls.Count, never answered", Fault::kStallAfterRequest,
       [](const Objects& o, MemberOut& out) { return o.controls->get_Count(&out.number); },
       kConnectionLostResult, "nothing written"},
      {"CommandBarControl.Execute, dropped", Fault::kDropAfterRequest,
       [](const Objects& o, MemberOut&) { return o.control->Execute(); }, kConnectionLostResult,
       "nothing written"},
      {"CommandBar.Controls, dropped at its frame", Fault::kDropAfterRequest,
       [](const Objects& o, MemberOut& out) {
         return o.bar->get_Controls(reinterpret_cast<CommandBarControls**>(&out.object));
       },
       E_OUTOFMEMORY, "nothing written"},
      {"CommandBarControl.Caption (read), never answered at its frame", Fault::kStallAfterRequest,
       [](const Objects& o, MemberOut& out) { return o.control->get_Caption(&out.text); },
       E_OUTOFMEMORY, "nothing written"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A connection that broke stays broken: each row on a thread (and a connection) of its own.
    RunOnOwnThread([&] {
      ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
      JNIEnv* env = vanu_bridge::ThreadEnv();
      ASSERT_NE(nullptr, env);
      {
        ObjectModel model;
        ASSERT_NO_FATAL_FAILURE(MakeObjectModel(env, vanu_->module, &application_, &parent_, &model));
        ASSERT_TRUE(vanu_bridge::ArmFault(env, row.fault));
        vanu_bridge::SetReplyTimeout(env, 2000);
        MemberOut out;
        EXPECT_EQ(HResultText(row.result), HResultText(row.call(model.objects(), out)));
        EXPECT_EQ(row.written, Written(out));
        EXPECT_TRUE(vanu_bridge::IsConnectionBroken(env));
        // The objects go with a broken connection: their global references cannot be deleted
        // any more (the server deletes them when it ends), and nothing waits.
      }
      CoUninitialize();
    });
  }
}

// Some thousand member calls, as macros make them, each making and releasing automation objects
// bound to Java objects: the JVM's global references, counted in the JVM, end where they began.
TEST_F(VanuThroughBridgeTest, ALongRunLeavesTheJvmsGlobalReferencesWhereTheyStarted) {
  constexpr int kChains = 500;
  Bstr standard(L"Standard"), caption(L"Caption \xD83D\xDE00");
  const int64_t before = vanu_bridge::CountJvmGlobalRefs(env_);
  ASSERT_GE(before, 0);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  int calls = 0, failures = 0;
  auto count = [&](HRESULT hr) {
    ++calls;
    if (FAILED(hr)) ++failures;
  };
  for (int i = 0; i < kChains; ++i) {
    ComPtr<CommandBar> bar;
    ComPtr<CommandBarControls> controls;
    ComPtr<CommandBarControl> control, found;
    VARIANT_BOOL flag = 0;
    int number = 0;
    BSTR text = nullptr;
    count(model_.bars->get_Item(Str(standard), bar.Receive()));
    count(bar->get_Controls(controls.Receive()));
    count(controls->get_Item(I2(static_cast<short>(1 + i % 3)), control.Receive()));
    count(control->get_Enabled(&flag));
    count(control->put_Caption(caption));
    count(control->get_Caption(&text));
    SysFreeString(text);
    count(controls->get_Count(&number));
    count(model_.bars->FindControl(Missing(), I2(102), Missing(), Missing(), found.Receive()));
  }
  QueryPerformanceCounter(&end);
  EXPECT_EQ(0, failures) << "of " << calls << " calls";
  const int64_t after = vanu_bridge::CountJvmGlobalRefs(env_);
  EXPECT_EQ(before, after);
  std::printf("[ measured ] %d member calls in %.1f s; the JVM's JNI global references: %lld "
              "before, %lld after\n",
              calls, static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
              static_cast<long long>(before), static_cast<long long>(after));
  RecordProperty("globalRefsBefore", std::to_string(before));
  RecordProperty("globalRefsAfter", std::to_string(after));
}

// The time of one member call through the bridge, measured and reported, not judged.
TEST_F(VanuThroughBridgeTest, MeasuresOneMemberCall) {
  constexpr int kCalls = 2000;
  std::vector<double> microseconds;
  microseconds.reserve(kCalls);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  int failures = 0;
  for (int i = 0; i < kCalls; ++i) {
    VARIANT_BOOL flag = 0;
    QueryPerformanceCounter(&start);
    const HRESULT hr = model_.control->get_Enabled(&flag);
    QueryPerformanceCounter(&end);
    if (hr != S_OK) ++failures;
    microseconds.push_back(1e6 * static_cast<double>(end.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart));
  }
  EXPECT_EQ(0, failures);
  std::sort(microseconds.begin(), microseconds.end());
  const double median = microseconds[kCalls / 2];
  std::printf("[ measured ] CommandBarControl.Enabled (read) through the bridge: median %.0f us, "
              "10th percentile %.0f us, 90th percentile %.0f us, over %d calls\n",
              median, microseconds[kCalls / 10], microseconds[kCalls * 9 / 10], kCalls);
  RecordProperty("medianMicroseconds", std::to_string(median));
}

}  // namespace
}  // namespace vanu_test
