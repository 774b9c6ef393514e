// The four Java method tables: the exact lookups of a full build, the once-only build, and
// a build that stops at a missing class, method, global reference or table memory and is
// completed by a later call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "fake_java_host.h"
#include "fake_jvm.h"
#include "table_build_calls.h"
#include "java_host.h"
#include "java_method_tables.h"
#include "java_method_tables_testing.h"

// Failure injection for the tables' memory: the nth nothrow allocation from now fails.
// Only the build allocates with nothrow new while a countdown is armed.
namespace {
// Armed count of nothrow allocations, where zero means disarmed and every allocation succeeds.
// When set to n, the nth allocation from then on returns null: with 2, the first goes through (2
// to 1) and the second fails (1 to 0).
int g_nothrowCountdown = 0;
}  // namespace

// Replaces the nothrow operator new for the whole test program, so the tables the build allocates
// with nothrow new come through this countdown.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // It only decrements while armed, and the countdown ends at zero, so arming it makes exactly one
  // allocation fail.
  if (g_nothrowCountdown > 0 && --g_nothrowCountdown == 0) return nullptr;
  // A zero-size request still gets a distinct block, because malloc(0) may return null, which the
  // caller would read as a failed allocation.
  return std::malloc(size == 0 ? 1 : size);
}
// Memory from the replaced new comes from malloc, so its matching nothrow delete hands it to free.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using vanu_test::FakeJavaHost;
using vanu_test::FakeJvm;
using Texts = std::vector<std::string>;

// The four interface classes, in the order the build looks them up. The published flags of the
// failure tests below follow this order.
const char* const kBars = "vuradizode/ICommandBars";
const char* const kBar = "vuradizode/ICommandBar";
const char* const kControls = "vuradizode/ICommandBarControls";
const char* const kControl = "vuradizode/ICommandBarControl";

// Every JNI call of a full build, in order.
const Texts& kFullBuild = vanu_test::kFullTableBuild;
using vanu_test::FullTableBuildThrough;


// Which tables are published, as four flags.
std::vector<bool> Published() {
  // Flags in build order: bars, bar, controls, control. A table counts as published when its
  // JavaMethods pointer is non-null.
  return {JavaMethods<CommandBarsMethods>() != nullptr, JavaMethods<CommandBarMethods>() != nullptr,
          JavaMethods<CommandBarControlsMethods>() != nullptr, JavaMethods<CommandBarControlMethods>() != nullptr};
}

class JavaMethodTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are process-wide. A complete build left by an earlier test would turn every build
    // here into a no-op.
    ForgetJavaMethodTablesForTesting();
    jvm_.DeclareCommandBarInterfaces();
    // The build hands its environment back through g_javaHost, so the host must be in place before
    // any build.
    g_javaHost = &host_;
    // What the host sees when the build hands the environment back.
    host_.onEndJavaCall = [this](JNIEnv* env) { pendingAtEnd_.push_back(jvm_.PendingException(env)); };
  }
  void TearDown() override {
    // Every test also checks that the fake JVM saw no misuse, the host saw no unexpected call, and
    // every local frame pushed was popped.
    EXPECT_EQ(Texts{}, jvm_.Problems());
    EXPECT_EQ(Texts{}, host_.Unexpected());
    EXPECT_EQ(0, jvm_.FrameDepth(jvm_.env()));
    g_javaHost = nullptr;
    // Disarm the countdown so that an allocation failure cannot reach the next test's allocations.
    g_nothrowCountdown = 0;
    ForgetJavaMethodTablesForTesting();
  }

  FakeJvm jvm_;
  FakeJavaHost host_;
  // One entry per EndJavaCall: the class name of the exception pending at that moment, or an empty
  // string when none is.
  std::vector<std::string> pendingAtEnd_;
};

TEST_F(JavaMethodTablesTest, FullBuildMakesExactlyTheseLookupsThenEndsTheJavaCallOnce) {
  EXPECT_FALSE(JavaMethodTablesComplete());
  EXPECT_TRUE(BuildJavaMethodTables(jvm_.env()));

  EXPECT_EQ(kFullBuild, jvm_.CallTexts());
  // Each JNI call goes through the environment that was passed in, and no other.
  for (const vanu_test::JniCall& call : jvm_.Calls()) EXPECT_EQ(jvm_.env(), call.env) << call.text;
  ASSERT_EQ((Texts{"EndJavaCall"}), host_.OpNames());
  EXPECT_EQ(jvm_.env(), host_.Calls()[0].env);
  // A single empty entry: the host got the environment once, with nothing pending.
  EXPECT_EQ((Texts{""}), pendingAtEnd_);
  EXPECT_TRUE(JavaMethodTablesComplete());
  EXPECT_EQ((std::vector<bool>{true, true, true, true}), Published());
  // One global reference per class, and nothing else.
  EXPECT_EQ((Texts{"class vuradizode/ICommandBars", "class vuradizode/ICommandBar",
                   "class vuradizode/ICommandBarControls", "class vuradizode/ICommandBarControl"}),
            jvm_.GlobalRefs());
  EXPECT_EQ(0, jvm_.FrameDepth(jvm_.env()));
}

TEST_F(JavaMethodTablesTest, EachFieldHoldsItsOwnInterfacesMethod) {
  ASSERT_TRUE(BuildJavaMethodTables(jvm_.env()));
  // Pairs each table's class field and method ID with the expected description "class.name"
  // followed by the signature.
  struct Row { jclass cls; jmethodID id; const char* want; };
  // The ASSERT above ends the test when the build fails, so all four tables exist at this point.
  const CommandBarsMethods& bars = *JavaMethods<CommandBarsMethods>();
  const CommandBarMethods& bar = *JavaMethods<CommandBarMethods>();
  const CommandBarControlsMethods& controls = *JavaMethods<CommandBarControlsMethods>();
  const CommandBarControlMethods& control = *JavaMethods<CommandBarControlMethods>();
  const Row rows[] = {
      {bars.cls, bars.getActionControl, "vuradizode/ICommandBars.getActionControl()Lvanuoffice/ICommandBarControl;"},
      {bars.cls, bars.getAdaptiveMenus, "vuradizode/ICommandBars.getAdaptiveMenus()Z"},
      {bars.cls, bars.setAdaptiveMenus, "vuradizode/ICommandBars.setAdaptiveMenus(Z)V"},
      {bars.cls, bars.Add, "vuradizode/ICommandBars.Add(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;"},
      {bars.cls, bars.FindControl, "vuradizode/ICommandBars.FindControl(IILjava/lang/String;Z)Lvanuoffice/ICommandBarControl;"},
      {bars.cls, bars.Item, "vuradizode/ICommandBars.Item(Ljava/lang/Object;)Lvanuoffice/ICommandBar;"},
      {bar.cls, bar.getControls, "vuradizode/ICommandBar.getControls()Lvanuoffice/ICommandBarControls;"},
      {bar.cls, bar.FindControl, "vuradizode/ICommandBar.FindControl(IILjava/lang/Object;ZZ)Lvanuoffice/ICommandBarControl;"},
      {bar.cls, bar.setVisible, "vuradizode/ICommandBar.setVisible(Z)V"},
      {bar.cls, bar.getVisible, "vuradizode/ICommandBar.getVisible()Z"},
      {controls.cls, controls.Add, "vuradizode/ICommandBarControls.Add(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;"},
      {controls.cls, controls.Item, "vuradizode/ICommandBarControls.Item(I)Lvanuoffice/ICommandBarControl;"},
      {controls.cls, controls.getCount, "vuradizode/ICommandBarControls.getCount()I"},
      {control.cls, control.getCaption, "vuradizode/ICommandBarControl.getCaption()Ljava/lang/String;"},
      {control.cls, control.setCaption, "vuradizode/ICommandBarControl.setCaption(Ljava/lang/String;)V"},
      {control.cls, control.getEnabled, "vuradizode/ICommandBarControl.getEnabled()Z"},
      {control.cls, control.setEnabled, "vuradizode/ICommandBarControl.setEnabled(Z)V"},
      {control.cls, control.getIndex, "vuradizode/ICommandBarControl.getIndex()I"},
      {control.cls, control.getVisible, "vuradizode/ICommandBarControl.getVisible()Z"},
      {control.cls, control.setVisible, "vuradizode/ICommandBarControl.setVisible(Z)V"},
      {control.cls, control.Execute, "vuradizode/ICommandBarControl.Execute()V"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.want, jvm_.DescribeMethod(row.id));
    // The class reference is the global one of the method's own interface.
    std::string want = row.want;
    // The class is the text before the first '.'. For "vuradizode/ICommandBars.Add(...)" that
    // expects "global class vuradizode/ICommandBars".
    EXPECT_EQ("global class " + want.substr(0, want.find('.')), jvm_.Describe(row.cls));
  }
}

TEST_F(JavaMethodTablesTest, ALaterBuildWithAnotherEnvironmentChangesNothingAndCallsNothing) {
  ASSERT_TRUE(BuildJavaMethodTables(jvm_.env()));
  // Copied by value for the byte comparison below. The pointers are kept to show that the tables
  // are not replaced.
  const CommandBarsMethods bars = *JavaMethods<CommandBarsMethods>();
  const CommandBarControlMethods control = *JavaMethods<CommandBarControlMethods>();
  const std::vector<const void*> pointers = {JavaMethods<CommandBarsMethods>(), JavaMethods<CommandBarMethods>(),
                                             JavaMethods<CommandBarControlsMethods>(), JavaMethods<CommandBarControlMethods>()};
  // Forget the first build's records, so that only calls made by the later builds remain.
  jvm_.ClearCalls();
  host_.ClearCalls();

  FakeJvm other;  // another environment, even of another JVM, is never used
  EXPECT_TRUE(BuildJavaMethodTables(other.env()));
  // A second environment of the same JVM is also ignored once the build is complete.
  EXPECT_TRUE(BuildJavaMethodTables(jvm_.NewEnv()));

  EXPECT_EQ(Texts{}, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, other.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
  EXPECT_EQ(pointers, (std::vector<const void*>{JavaMethods<CommandBarsMethods>(), JavaMethods<CommandBarMethods>(),
                                                 JavaMethods<CommandBarControlsMethods>(), JavaMethods<CommandBarControlMethods>()}));
  // A byte-for-byte match: no field was rewritten or reset by the later builds.
  EXPECT_EQ(0, std::memcmp(&bars, JavaMethods<CommandBarsMethods>(), sizeof bars));
  EXPECT_EQ(0, std::memcmp(&control, JavaMethods<CommandBarControlMethods>(), sizeof control));
  EXPECT_EQ(4, jvm_.GlobalRefCount());
  EXPECT_EQ(Texts{}, other.Problems());
}

// A class the JVM cannot find: the build stops at its FindClass, the tables before it stay,
// and the host gets the environment with NoClassDefFoundError still pending.
TEST_F(JavaMethodTablesTest, AMissingClassStopsTheBuildThere) {
  // published holds the expected flags after a stop at cls. The tables before cls stay, so hiding
  // kControls leaves bars and bar published.
  struct Row { const char* cls; std::vector<bool> published; };
  const Row rows[] = {
      {kBars, {false, false, false, false}},
      {kBar, {true, false, false, false}},
      {kControls, {true, true, false, false}},
      {kControl, {true, true, true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cls);
    // Each row gets its own JVM, so one row's hidden class and call records do not carry into the
    // next.
    FakeJvm jvm;
    jvm.DeclareCommandBarInterfaces();
    jvm.HideClass(row.cls);
    FakeJavaHost host;
    // The build reports to this row's host. host_ is put back at the end of the row, since host
    // goes out of scope.
    g_javaHost = &host;
    std::string pending;
    host.onEndJavaCall = [&](JNIEnv* env) { pending = jvm.PendingException(env); };
    // Each row builds from nothing, because the previous row left some tables published.
    ForgetJavaMethodTablesForTesting();

    EXPECT_FALSE(BuildJavaMethodTables(jvm.env()));

    // Only the calls of a full build up to the failing FindClass are expected, so nothing is
    // looked up after it.
    EXPECT_EQ(FullTableBuildThrough(std::string("FindClass(") + row.cls + ")"), jvm.CallTexts());
    EXPECT_EQ((Texts{"EndJavaCall"}), host.OpNames());
    EXPECT_EQ("java/lang/NoClassDefFoundError", pending);
    EXPECT_EQ(row.published, Published());
    EXPECT_FALSE(JavaMethodTablesComplete());
    EXPECT_EQ(Texts{}, jvm.Problems());
    g_javaHost = &host_;
  }
}

// A method the JVM cannot find: the build stops at its GetMethodID; that table and the
// ones after it stay null.
TEST_F(JavaMethodTablesTest, AMissingMethodStopsTheBuildThere) {
  // globals is the number of global references held at the stop, one per class reached. A stop
  // inside ICommandBar leaves 2.
  struct Row { const char* cls; const char* name; const char* sig; std::vector<bool> published; int globals; };
  const Row rows[] = {
      // the first lookup of the first table, in its own order
      {kBars, "Add", "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;", {false, false, false, false}, 1},
      {kBars, "FindControl", "(IILjava/lang/String;Z)Lvanuoffice/ICommandBarControl;", {false, false, false, false}, 1},
      {kBar, "getVisible", "()Z", {true, false, false, false}, 2},
      {kControls, "Add", "(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;", {true, true, false, false}, 3},
      {kControl, "Execute", "()V", {true, true, true, false}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cls) + "." + row.name);
    FakeJvm jvm;
    jvm.DeclareCommandBarInterfaces();
    jvm.HideMethod(row.cls, row.name, row.sig);
    FakeJavaHost host;
    g_javaHost = &host;
    std::string pending;
    host.onEndJavaCall = [&](JNIEnv* env) { pending = jvm.PendingException(env); };
    ForgetJavaMethodTablesForTesting();

    EXPECT_FALSE(BuildJavaMethodTables(jvm.env()));

    // The expected prefix ends with the method name and a comma, so the stop is shown without
    // repeating the signature.
    EXPECT_EQ(FullTableBuildThrough(std::string("GetMethodID(global class ") + row.cls + ", " + row.name + ","),
              jvm.CallTexts());
    EXPECT_EQ((Texts{"EndJavaCall"}), host.OpNames());
    EXPECT_EQ("java/lang/NoSuchMethodError", pending);
    EXPECT_EQ(row.published, Published());
    // The failing table's class already has its global reference, so the count equals that class's
    // position in the build.
    EXPECT_EQ(row.globals, jvm.GlobalRefCount());
    EXPECT_EQ(Texts{}, jvm.Problems());
    g_javaHost = &host_;
  }
}

// After a failed build, a later one continues where it stopped: no second global reference
// for a class already held, no lookup of a method already found.
TEST_F(JavaMethodTablesTest, ALaterBuildCompletesOnlyWhatIsMissing) {
  jvm_.HideMethod(kBar, "setVisible", "(Z)V");
  // The first build completes bars, makes the ICommandBar class reference and finds getControls
  // before it stops at setVisible.
  ASSERT_FALSE(BuildJavaMethodTables(jvm_.env()));
  // The next build checks for a pending exception first and would stop before any lookup, as the
  // missing-class test below shows.
  jvm_.ClearException(jvm_.env());  // the host's business
  jvm_.HideMethod(kBar, "setVisible", "(Z)V", false);
  jvm_.ClearCalls();
  host_.ClearCalls();
  pendingAtEnd_.clear();

  JNIEnv* second = jvm_.NewEnv();
  EXPECT_TRUE(BuildJavaMethodTables(second));

  // The resumed build checks for an exception, then looks up only setVisible and getVisible. It
  // makes no FindClass or NewGlobalRef for ICommandBar.
  Texts want = {
      "ExceptionCheck()",
      "GetMethodID(global class vuradizode/ICommandBar, setVisible, (Z)V)",
      "GetMethodID(global class vuradizode/ICommandBar, getVisible, ()Z)",
  };
  Texts rest = kFullBuild;
  // Dropping size() - 1 calls keeps the FindClass of ICommandBarControls as the first call of
  // rest. If the prefix through it has n calls, the first n - 1 go.
  rest.erase(rest.begin(), rest.begin() + FullTableBuildThrough("FindClass(vuradizode/ICommandBarControls)").size() - 1);
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(want, jvm_.CallTexts());
  for (const vanu_test::JniCall& call : jvm_.Calls()) EXPECT_EQ(second, call.env);
  ASSERT_EQ((Texts{"EndJavaCall"}), host_.OpNames());
  EXPECT_EQ(second, host_.Calls()[0].env);
  EXPECT_EQ((Texts{""}), pendingAtEnd_);
  EXPECT_TRUE(JavaMethodTablesComplete());
  EXPECT_EQ(4, jvm_.GlobalRefCount());
  // Found by the failed build and kept, not looked up again.
  EXPECT_EQ("vuradizode/ICommandBar.getControls()Lvanuoffice/ICommandBarControls;",
            jvm_.DescribeMethod(JavaMethods<CommandBarMethods>()->getControls));
  EXPECT_EQ("vuradizode/ICommandBar.setVisible(Z)V", jvm_.DescribeMethod(JavaMethods<CommandBarMethods>()->setVisible));
}

TEST_F(JavaMethodTablesTest, ALaterBuildLooksForAMissingClassAgain) {
  jvm_.HideClass(kControls);
  ASSERT_FALSE(BuildJavaMethodTables(jvm_.env()));
  jvm_.ClearCalls();
  // The exception is still pending: nothing is looked up, the host gets the environment.
  EXPECT_FALSE(BuildJavaMethodTables(jvm_.env()));
  EXPECT_EQ((Texts{"ExceptionCheck()"}), jvm_.CallTexts());
  EXPECT_EQ((Texts{"java/lang/NoClassDefFoundError", "java/lang/NoClassDefFoundError"}), pendingAtEnd_);
  // Cleared but still missing: stops at the same class again.
  jvm_.ClearException(jvm_.env());
  jvm_.ClearCalls();
  EXPECT_FALSE(BuildJavaMethodTables(jvm_.env()));
  // The first two tables and ICommandBar's class reference are kept, so the retry goes straight to
  // the missing class.
  EXPECT_EQ((Texts{"ExceptionCheck()", "FindClass(vuradizode/ICommandBarControls)"}), jvm_.CallTexts());
  jvm_.ClearException(jvm_.env());
  jvm_.HideClass(kControls, false);
  jvm_.ClearCalls();

  EXPECT_TRUE(BuildJavaMethodTables(jvm_.env()));
  Texts want = kFullBuild;
  // Same cut as in ALaterBuildCompletesOnlyWhatIsMissing: the rest of the full build from the
  // FindClass of ICommandBarControls, led by one exception check.
  want.erase(want.begin(), want.begin() + FullTableBuildThrough("FindClass(vuradizode/ICommandBarControls)").size() - 1);
  want.insert(want.begin(), "ExceptionCheck()");
  EXPECT_EQ(want, jvm_.CallTexts());
  EXPECT_EQ(4, jvm_.GlobalRefCount());
  // One EndJavaCall per build in this test: three failed builds and one complete build.
  EXPECT_EQ(4, host_.CountOf(FakeJavaHost::Op::EndJavaCall));
}

TEST_F(JavaMethodTablesTest, AGlobalReferenceNotObtainedStopsTheBuildBeforeAnyLookupThroughIt) {
  // Only the next NewGlobalRef fails, which is the one for the first class, ICommandBars.
  jvm_.FailNextNewGlobalRef();
  EXPECT_FALSE(BuildJavaMethodTables(jvm_.env()));
  EXPECT_EQ(FullTableBuildThrough("NewGlobalRef(local class vuradizode/ICommandBars)"), jvm_.CallTexts());
  EXPECT_EQ((Texts{"EndJavaCall"}), host_.OpNames());
  // No reference is held, so the retry repeats the whole build, led by one exception check.
  EXPECT_EQ(0, jvm_.GlobalRefCount());

  jvm_.ClearCalls();
  EXPECT_TRUE(BuildJavaMethodTables(jvm_.env()));
  Texts want = kFullBuild;
  want.insert(want.begin(), "ExceptionCheck()");
  EXPECT_EQ(want, jvm_.CallTexts());
  EXPECT_EQ(4, jvm_.GlobalRefCount());
}

TEST_F(JavaMethodTablesTest, NoMemoryForATableStopsTheBuildBeforeThatTable) {
  // The allocations of the build are the four tables, in order.
  struct Row { int failing; size_t callsBefore; std::vector<bool> published; };
  const Row rows[] = {
      {1, 0, {false, false, false, false}},
      {2, FullTableBuildThrough("GetMethodID(global class vuradizode/ICommandBars, FindControl").size(),
       {true, false, false, false}},
      {4, FullTableBuildThrough("GetMethodID(global class vuradizode/ICommandBarControls, getCount").size(),
       {true, true, true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.failing);
    FakeJvm jvm;
    jvm.DeclareCommandBarInterfaces();
    // host_ is the global host here, so its records are reset for each row.
    host_.ClearCalls();
    ForgetJavaMethodTablesForTesting();

    g_nothrowCountdown = row.failing;
    EXPECT_FALSE(BuildJavaMethodTables(jvm.env()));
    // Disarm before the retry, so that its allocations succeed.
    g_nothrowCountdown = 0;

    EXPECT_EQ(row.callsBefore, jvm.CallTexts().size());
    EXPECT_EQ((Texts{"EndJavaCall"}), host_.OpNames());
    EXPECT_EQ(row.published, Published());

    EXPECT_TRUE(BuildJavaMethodTables(jvm.env()));
    // CallTexts is not cleared, so the two builds together making one call more than a full build
    // shows that the retry made only the calls still missing.
    EXPECT_EQ(kFullBuild.size() + 1, jvm.CallTexts().size());  // and one ExceptionCheck
    EXPECT_EQ(4, jvm.GlobalRefCount());
    EXPECT_EQ(Texts{}, jvm.Problems());
  }
}

TEST_F(JavaMethodTablesTest, WithoutAnEnvironmentNothingIsBuiltAndTheHostIsNotCalled) {
  // Without an environment there is nothing to hand back, so the host is not called and no table
  // is made.
  EXPECT_FALSE(BuildJavaMethodTables(nullptr));
  EXPECT_EQ(Texts{}, host_.OpNames());
  EXPECT_EQ((std::vector<bool>{false, false, false, false}), Published());
  EXPECT_TRUE(BuildJavaMethodTables(jvm_.env()));
  // The call with no environment left nothing behind: this build is a plain full build, with no
  // exception check in front.
  EXPECT_EQ(kFullBuild, jvm_.CallTexts());
  // A complete set of tables returns true before the environment is looked at.
  EXPECT_TRUE(BuildJavaMethodTables(nullptr));  // complete: nothing to do
}

TEST_F(JavaMethodTablesTest, WithoutAHostTheBuildStillCompletes) {
  // No host to hand the environment to: the build still looks everything up and succeeds, and
  // host_ records nothing.
  g_javaHost = nullptr;
  EXPECT_TRUE(BuildJavaMethodTables(jvm_.env()));
  EXPECT_EQ(kFullBuild, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
}

}  // namespace
