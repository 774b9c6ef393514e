// The bridged JNIEnv against the real JVM of the bridge server, on the Java model of the
// application: every forwarded function, the three forms of the calls with their arguments
// read by signature, strings, exceptions, frames, global references counted in the JVM, one
// connection per thread, and broken connections.
#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "bridge_test_support.h"
#include "jni_bridge.h"
#include "jni_bridge_testing.h"

namespace vanu_test {
namespace {

using vanu_bridge_wire::Fault;

// The model's interfaces and the methods the tests call, looked up in the caller's frame.
struct Model {
  jclass bars, bar, controls, control, integer;
  jmethodID barsItem, barGetControls, controlsAdd, controlsItem, controlsCount, controlSetCaption,
      controlGetCaption, controlGetIndex, controlGetEnabled, integerValueOf;
};

void LookUp(JNIEnv* env, Model* m) {
  m->bars = env->FindClass("vuradizode/ICommandBars");
  m->bar = env->FindClass("vuradizode/ICommandBar");
  m->controls = env->FindClass("vuradizode/ICommandBarControls");
  m->control = env->FindClass("vuradizode/ICommandBarControl");
  m->integer = env->FindClass("java/lang/Integer");
  ASSERT_TRUE(m->bars && m->bar && m->controls && m->control && m->integer);
  m->barsItem = env->GetMethodID(m->bars, "Item", "(Ljava/lang/Object;)Lvanuoffice/ICommandBar;");
  m->barGetControls = env->GetMethodID(m->bar, "getControls", "()Lvanuoffice/ICommandBarControls;");
  m->controlsAdd = env->GetMethodID(m->controls, "Add",
                                    "(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;");
  m->controlsItem = env->GetMethodID(m->controls, "Item", "(I)Lvanuoffice/ICommandBarControl;");
  m->controlsCount = env->GetMethodID(m->controls, "getCount", "()I");
  m->controlSetCaption = env->GetMethodID(m->control, "setCaption", "(Ljava/lang/String;)V");
  m->controlGetCaption = env->GetMethodID(m->control, "getCaption", "()Ljava/lang/String;");
  m->controlGetIndex = env->GetMethodID(m->control, "getIndex", "()I");
  m->controlGetEnabled = env->GetMethodID(m->control, "getEnabled", "()Z");
  m->integerValueOf = env->GetStaticMethodID(m->integer, "valueOf", "(I)Ljava/lang/Integer;");
  ASSERT_TRUE(m->barsItem && m->barGetControls && m->controlsAdd && m->controlsItem &&
              m->controlsCount && m->controlSetCaption && m->controlGetCaption &&
              m->controlGetIndex && m->controlGetEnabled && m->integerValueOf);
  ASSERT_FALSE(env->ExceptionCheck());
}

// The controls collection of the bar named `name`.
jobject ControlsOf(JNIEnv* env, const Model& m, jobject root, const char16_t* name) {
  jvalue index;
  index.l = JavaString(env, name);
  jobject bar = env->CallObjectMethodA(root, m.barsItem, &index);
  if (env->ExceptionCheck() || bar == nullptr) return nullptr;
  jobject controls = env->CallObjectMethodA(bar, m.barGetControls, nullptr);
  return env->ExceptionCheck() ? nullptr : controls;
}

std::wstring State(JNIEnv* env, jobject root) {
  std::wstring text;
  EXPECT_TRUE(vanu_bridge::DescribeModel(env, root, &text));
  return text;
}

// The lines of `text` that describe the bar named `name` and its controls.
std::wstring BarLines(const std::wstring& text, const std::wstring& name) {
  const size_t start = text.find(L" name=\"" + name + L"\"");
  if (start == std::wstring::npos) return L"";
  const size_t lineStart = text.rfind(L'\n', start) + 1;
  const size_t next = text.find(L"\nbar ", start);
  return text.substr(lineStart, next == std::wstring::npos ? std::wstring::npos : next + 1 - lineStart);
}

// The three forms of a call, as a caller writes them.
enum class Form { kVariadic, kV, kA };
const char* FormName(Form form) {
  return form == Form::kVariadic ? "variadic" : form == Form::kV ? "V" : "A";
}

jobject CallObjectV(JNIEnv* env, jobject self, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  jobject result = env->functions->CallObjectMethodV(env, self, id, list);
  va_end(list);
  return result;
}
void CallVoidV(JNIEnv* env, jobject self, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  env->functions->CallVoidMethodV(env, self, id, list);
  va_end(list);
}
jint CallIntV(JNIEnv* env, jobject self, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  const jint result = env->functions->CallIntMethodV(env, self, id, list);
  va_end(list);
  return result;
}
jboolean CallBooleanV(JNIEnv* env, jobject self, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  const jboolean result = env->functions->CallBooleanMethodV(env, self, id, list);
  va_end(list);
  return result;
}
jobject CallStaticObjectV(JNIEnv* env, jclass cls, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  jobject result = env->functions->CallStaticObjectMethodV(env, cls, id, list);
  va_end(list);
  return result;
}

class BridgeEnvTest : public BridgeTest {};

// Each form of each forwarded Call function reaches Java with its arguments read by the
// method's signature (ints, a string, a boolean; an int for the static boxing); the model's
// state shows what arrived.
TEST_F(BridgeEnvTest, EveryFormOfEveryCallReachesJavaWithItsArguments) {
  TestFrame frame(env_);
  ASSERT_TRUE(frame.pushed());
  Model m;
  ASSERT_NO_FATAL_FAILURE(LookUp(env_, &m));
  jobject root = vanu_bridge::NewModelRoot(env_);
  ASSERT_FALSE(env_->ExceptionCheck());
  ASSERT_NE(nullptr, root);
  jobject controls = ControlsOf(env_, m, root, u"Standard");
  ASSERT_NE(nullptr, controls);

  for (Form form : {Form::kVariadic, Form::kV, Form::kA}) {
    SCOPED_TRACE(FormName(form));
    TestFrame perForm(env_);
    const std::string name = FormName(form);
    jstring parameter = JavaString(env_, u"via " + std::u16string(name.begin(), name.end()));
    jstring caption = JavaString(env_, u"caption " + std::u16string(name.begin(), name.end()));
    // Add(type 1, id 102, parameter, before 1, temporary true): first on the bar.
    jobject control = nullptr;
    jint index = 0, count = 0;
    jboolean enabled = JNI_FALSE;
    jobject boxed = nullptr;
    switch (form) {
      case Form::kVariadic:
        control = env_->functions->CallObjectMethod(env_, controls, m.controlsAdd, 1, 102, parameter, 1, JNI_TRUE);
        ASSERT_FALSE(env_->ExceptionCheck());
        env_->functions->CallVoidMethod(env_, control, m.controlSetCaption, caption);
        ASSERT_FALSE(env_->ExceptionCheck());
        index = env_->functions->CallIntMethod(env_, control, m.controlGetIndex);
        ASSERT_FALSE(env_->ExceptionCheck());
        enabled = env_->functions->CallBooleanMethod(env_, control, m.controlGetEnabled);
        ASSERT_FALSE(env_->ExceptionCheck());
        boxed = env_->functions->CallStaticObjectMethod(env_, m.integer, m.integerValueOf, 1);
        break;
      case Form::kV:
        control = CallObjectV(env_, controls, m.controlsAdd, 1, 102, parameter, 1, JNI_TRUE);
        ASSERT_FALSE(env_->ExceptionCheck());
        CallVoidV(env_, control, m.controlSetCaption, caption);
        ASSERT_FALSE(env_->ExceptionCheck());
        index = CallIntV(env_, control, m.controlGetIndex);
        ASSERT_FALSE(env_->ExceptionCheck());
        enabled = CallBooleanV(env_, control, m.controlGetEnabled);
        ASSERT_FALSE(env_->ExceptionCheck());
        boxed = CallStaticObjectV(env_, m.integer, m.integerValueOf, 1);
        break;
      case Form::kA: {
        jvalue add[5];
        add[0].i = 1;
        add[1].i = 102;
        add[2].l = parameter;
        add[3].i = 1;
        add[4].z = JNI_TRUE;
        control = env_->CallObjectMethodA(controls, m.controlsAdd, add);
        ASSERT_FALSE(env_->ExceptionCheck());
        jvalue text;
        text.l = caption;
        env_->CallVoidMethodA(control, m.controlSetCaption, &text);
        ASSERT_FALSE(env_->ExceptionCheck());
        index = env_->CallIntMethodA(control, m.controlGetIndex, nullptr);
        ASSERT_FALSE(env_->ExceptionCheck());
        enabled = env_->CallBooleanMethodA(control, m.controlGetEnabled, nullptr);
        ASSERT_FALSE(env_->ExceptionCheck());
        jvalue one;
        one.i = 1;
        boxed = env_->CallStaticObjectMethodA(m.integer, m.integerValueOf, &one);
        break;
      }
    }
    ASSERT_FALSE(env_->ExceptionCheck());
    EXPECT_NE(nullptr, control);
    EXPECT_EQ(1, index);
    EXPECT_EQ(JNI_TRUE, enabled);
    // Integer.valueOf(1) names the first bar, "Menu Bar", with its one pop-up.
    jvalue byNumber;
    byNumber.l = boxed;
    jobject menuBar = env_->CallObjectMethodA(root, m.barsItem, &byNumber);
    ASSERT_FALSE(env_->ExceptionCheck());
    jobject menuControls = env_->CallObjectMethodA(menuBar, m.barGetControls, nullptr);
    ASSERT_FALSE(env_->ExceptionCheck());
    count = env_->CallIntMethodA(menuControls, m.controlsCount, nullptr);
    ASSERT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(1, count);
  }

  EXPECT_EQ(
      L"bar 2 name=\"Standard\" position=1 menuBar=false temporary=false visible=true\n"
      L"  control 1 type=1 id=102 caption=\"caption A\" tag=\"\" parameter=\"via A\" enabled=true visible=true temporary=true executed=0\n"
      L"  control 2 type=1 id=102 caption=\"caption V\" tag=\"\" parameter=\"via V\" enabled=true visible=true temporary=true executed=0\n"
      L"  control 3 type=1 id=102 caption=\"caption variadic\" tag=\"\" parameter=\"via variadic\" enabled=true visible=true temporary=true executed=0\n"
      L"  control 4 type=1 id=101 caption=\"&New\" tag=\"standard.new\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      L"  control 5 type=1 id=102 caption=\"&Open...\" tag=\"standard.open\" parameter=null enabled=true visible=true temporary=false executed=0\n"
      L"  control 6 type=1 id=103 caption=\"&Save\" tag=\"standard.save\" parameter=null enabled=true visible=true temporary=false executed=0\n",
      BarLines(State(env_, root), L"Standard"));
}

// Strings cross as UTF-16 code units in both directions, whatever they hold.
TEST_F(BridgeEnvTest, StringsCrossAsUtf16CodeUnits) {
  TestFrame frame(env_);
  Model m;
  ASSERT_NO_FATAL_FAILURE(LookUp(env_, &m));
  jobject root = vanu_bridge::NewModelRoot(env_);
  ASSERT_FALSE(env_->ExceptionCheck());
  jobject controls = ControlsOf(env_, m, root, u"Standard");
  ASSERT_NE(nullptr, controls);
  jvalue first;
  first.i = 1;
  jobject control = env_->CallObjectMethodA(controls, m.controlsItem, &first);
  ASSERT_FALSE(env_->ExceptionCheck());

  const std::u16string rows[] = {
      u"",
      u"plain",
      u"\xD83D\xDE00 beyond the Basic Multilingual Plane",
      std::u16string(u"a\0b", 3),  // an embedded zero
      u"\xDC00 lone surrogate",
      std::u16string(5000, u'\x00E9'),
  };
  for (const std::u16string& text : rows) {
    SCOPED_TRACE("row of " + std::to_string(text.size()) + " units");
    TestFrame perRow(env_);
    jvalue caption;
    caption.l = JavaString(env_, text);
    ASSERT_NE(nullptr, caption.l);
    env_->CallVoidMethodA(control, m.controlSetCaption, &caption);
    ASSERT_FALSE(env_->ExceptionCheck());
    jstring back = static_cast<jstring>(env_->CallObjectMethodA(control, m.controlGetCaption, nullptr));
    ASSERT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(Units(env_, back) == text);
    if (text.size() >= 3) {
      jchar middle[2] = {0xAAAA, 0xAAAA};
      env_->GetStringRegion(back, 1, 1, middle);
      EXPECT_EQ(text[1], middle[0]);
      EXPECT_EQ(0xAAAA, middle[1]) << "nothing written beyond the region";
    }
  }
}

// A Java exception stays pending, as the JVM keeps it, until it is cleared; Throw and ThrowNew
// make one.
TEST_F(BridgeEnvTest, AJavaExceptionStaysPendingUntilCleared) {
  TestFrame frame(env_);
  Model m;
  ASSERT_NO_FATAL_FAILURE(LookUp(env_, &m));
  jobject root = vanu_bridge::NewModelRoot(env_);
  ASSERT_FALSE(env_->ExceptionCheck());
  jobject controls = ControlsOf(env_, m, root, u"Standard");
  ASSERT_NE(nullptr, controls);

  jvalue outside;
  outside.i = 99;
  EXPECT_EQ(nullptr, env_->CallObjectMethodA(controls, m.controlsItem, &outside));
  ASSERT_TRUE(env_->ExceptionCheck());
  EXPECT_TRUE(env_->ExceptionCheck()) << "looking does not clear it";
  jthrowable thrown = env_->ExceptionOccurred();
  EXPECT_NE(nullptr, thrown);
  env_->ExceptionClear();
  EXPECT_FALSE(env_->ExceptionCheck());

  EXPECT_EQ(0, env_->Throw(thrown));
  EXPECT_TRUE(env_->ExceptionCheck());
  env_->ExceptionClear();
  jclass illegalState = env_->FindClass("java/lang/IllegalStateException");
  ASSERT_NE(nullptr, illegalState);
  EXPECT_EQ(0, env_->ThrowNew(illegalState, "thrown by the test"));
  EXPECT_TRUE(env_->ExceptionCheck());
  env_->ExceptionClear();
  EXPECT_FALSE(env_->ExceptionCheck());

  // What the JVM cannot find is its own exception too.
  EXPECT_EQ(nullptr, env_->FindClass("vuradizode/NoSuchInterface"));
  EXPECT_TRUE(env_->ExceptionCheck());
  env_->ExceptionClear();
  EXPECT_EQ(nullptr, env_->GetMethodID(m.control, "getCaption", "()I"));
  EXPECT_TRUE(env_->ExceptionCheck());
  env_->ExceptionClear();
}

// Frames are the JVM's: a result survives its frame's pop, and a frame beyond the JVM's limit
// is refused as the JVM refuses it.
TEST_F(BridgeEnvTest, LocalFramesAreTheJvmsOwn) {
  TestFrame frame(env_);
  ASSERT_EQ(0, env_->PushLocalFrame(16));
  jstring inner = JavaString(env_, u"kept");
  jstring kept = static_cast<jstring>(env_->PopLocalFrame(inner));
  ASSERT_NE(nullptr, kept);
  EXPECT_NE(inner, kept) << "a new reference in the outer frame";
  EXPECT_TRUE(Units(env_, kept) == u"kept");

  // JDK 17 refuses a frame beyond its limit (-XX:MaxJNILocalCapacity, 65536) without an
  // exception.
  EXPECT_LT(env_->PushLocalFrame(1000000), 0);
  EXPECT_FALSE(env_->ExceptionCheck());
}

// Global references are counted in the JVM itself: each one made through the bridge counts,
// and deleting it takes it away again.
TEST_F(BridgeEnvTest, GlobalReferencesAreCountedInTheJvm) {
  TestFrame frame(env_);
  jobject root = vanu_bridge::NewModelRoot(env_);
  ASSERT_FALSE(env_->ExceptionCheck());
  const int64_t before = vanu_bridge::CountJvmGlobalRefs(env_);
  ASSERT_GE(before, 0);
  jobject first = env_->NewGlobalRef(root);
  jobject second = env_->NewGlobalRef(first);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(before + 2, vanu_bridge::CountJvmGlobalRefs(env_));
  EXPECT_EQ(nullptr, env_->NewGlobalRef(nullptr));
  EXPECT_EQ(before + 2, vanu_bridge::CountJvmGlobalRefs(env_));
  env_->DeleteGlobalRef(first);
  EXPECT_EQ(before + 1, vanu_bridge::CountJvmGlobalRefs(env_));
  // A global reference made on one connection serves on another.
  RunOnOwnThread([second] {
    JNIEnv* env = vanu_bridge::ThreadEnv();
    ASSERT_NE(nullptr, env);
    std::wstring text;
    EXPECT_TRUE(vanu_bridge::DescribeModel(env, second, &text));
    EXPECT_NE(std::wstring::npos, text.find(L"name=\"Standard\""));
    env->DeleteGlobalRef(second);
  });
  EXPECT_EQ(before, vanu_bridge::CountJvmGlobalRefs(env_));
}

// Every thread gets a connection and an environment of its own, closed when the thread ends.
// The number of connections the server serves, once it is `expected` (or after 30 s).
int SessionCountOnceItIs(JNIEnv* env, int expected) {
  const DWORD deadline = GetTickCount() + 30 * 1000;
  int count = vanu_bridge::SessionCount(env);
  while (count != expected && static_cast<LONG>(GetTickCount() - deadline) < 0) {
    Sleep(10);
    count = vanu_bridge::SessionCount(env);
  }
  return count;
}

TEST_F(BridgeEnvTest, EveryThreadHasAConnectionOfItsOwn) {
  // Only this thread's connection (an earlier test's thread may still be closing its own).
  ASSERT_EQ(1, SessionCountOnceItIs(env_, 1));
  JNIEnv* other = nullptr;
  int countWhileBoth = 0;
  RunOnOwnThread([&] {
    other = vanu_bridge::ThreadEnv();
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(other, vanu_bridge::ThreadEnv()) << "the same one on every call";
    countWhileBoth = vanu_bridge::SessionCount(other);
    TestFrame frame(other);
    jobject root = vanu_bridge::NewModelRoot(other);
    EXPECT_FALSE(other->ExceptionCheck());
    EXPECT_NE(nullptr, root);
  });
  EXPECT_NE(env_, other);
  EXPECT_EQ(2, countWhileBoth);
  // The server sees the connection close when the thread has ended.
  EXPECT_EQ(1, SessionCountOnceItIs(env_, 1));
}

// The server serves only a client that shows its token (bridge-run.sh hands it over in
// VANU_JNI_BRIDGE_TOKEN): with another token the server closes the connection at the greeting;
// a token missing or malformed is refused before any connection is made. No message holds
// the token, and the server serves on.
TEST_F(BridgeEnvTest, AConnectionIsMadeOnlyWithTheServersToken) {
  const char* given = std::getenv(vanu_bridge::kTokenVariable);
  ASSERT_NE(nullptr, given);
  const std::string token = given;
  ASSERT_EQ(32u, token.size());
  std::string other = token;
  other[31] = other[31] == '0' ? '1' : '0';
  struct Row {
    const char* name;
    std::string value;  // empty: the variable is removed
    const char* error;  // part of ConnectFromEnvironment's message
  };
  const Row rows[] = {
      {"another token", other, "did not answer its greeting"},
      {"no token", "", "VANU_JNI_BRIDGE_TOKEN is not set"},
      {"31 digits", token.substr(1), "VANU_JNI_BRIDGE_TOKEN is not 32 hexadecimal digits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(0, _putenv_s(vanu_bridge::kTokenVariable, row.value.c_str()));
    RunOnOwnThread([&row, &token] {
      std::string error;
      EXPECT_EQ(nullptr, vanu_bridge::ConnectFromEnvironment(&error));
      EXPECT_NE(std::string::npos, error.find(row.error)) << error;
      EXPECT_EQ(std::string::npos, error.find(token.substr(0, 8))) << "the token in a message";
    });
  }
  ASSERT_EQ(0, _putenv_s(vanu_bridge::kTokenVariable, token.c_str()));
  RunOnOwnThread([] {
    std::string error;
    JNIEnv* env = vanu_bridge::ConnectFromEnvironment(&error);
    ASSERT_NE(nullptr, env) << error;
    TestFrame frame(env);
    EXPECT_NE(nullptr, vanu_bridge::NewModelRoot(env));
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

// A connection that breaks makes every function answer as JNI does with an exception
// pending, at once and from then on; nothing waits.
TEST_F(BridgeEnvTest, ABrokenConnectionAnswersAsAPendingException) {
  struct Row {
    const char* name;
    Fault fault;
  };
  const Row rows[] = {
      {"the server drops the connection", Fault::kDropAfterRequest},
      {"the server never answers", Fault::kStallAfterRequest},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunOnOwnThread([&row] {
      JNIEnv* env = vanu_bridge::ThreadEnv();
      ASSERT_NE(nullptr, env);
      ASSERT_EQ(0, env->PushLocalFrame(16));
      Model m;
      ASSERT_NO_FATAL_FAILURE(LookUp(env, &m));
      jobject root = vanu_bridge::NewModelRoot(env);
      jobject controls = ControlsOf(env, m, root, u"Standard");
      ASSERT_NE(nullptr, controls);
      jstring text = JavaString(env, u"text");
      jobject global = env->NewGlobalRef(root);
      ASSERT_TRUE(text && global);
      ASSERT_FALSE(env->ExceptionCheck());

      ASSERT_TRUE(vanu_bridge::ArmFault(env, row.fault));
      vanu_bridge::SetReplyTimeout(env, 2000);
      EXPECT_EQ(0, env->CallIntMethodA(controls, m.controlsCount, nullptr));
      EXPECT_TRUE(vanu_bridge::IsConnectionBroken(env));
      EXPECT_TRUE(env->ExceptionCheck());

      jvalue args[5] = {};
      jchar region[2] = {0xAAAA, 0xAAAA};
      EXPECT_EQ(nullptr, env->FindClass("vuradizode/ICommandBars"));
      EXPECT_EQ(nullptr, env->GetMethodID(m.controls, "getCount", "()I"));
      EXPECT_EQ(nullptr, env->GetStaticMethodID(m.integer, "valueOf", "(I)Ljava/lang/Integer;"));
      EXPECT_EQ(nullptr, env->NewGlobalRef(root));
      EXPECT_LT(env->PushLocalFrame(16), 0);
      EXPECT_EQ(nullptr, env->NewString(reinterpret_cast<const jchar*>(u"x"), 1));
      EXPECT_EQ(0, env->GetStringLength(text));
      env->GetStringRegion(text, 0, 2, region);
      EXPECT_EQ(0xAAAA, region[0]) << "nothing written";
      EXPECT_EQ(nullptr, env->functions->CallObjectMethod(env, controls, m.controlsItem, 1));
      EXPECT_EQ(nullptr, CallObjectV(env, controls, m.controlsItem, 1));
      EXPECT_EQ(nullptr, env->CallObjectMethodA(controls, m.controlsAdd, args));
      EXPECT_EQ(0, env->functions->CallIntMethod(env, controls, m.controlsCount));
      EXPECT_EQ(JNI_FALSE, env->CallBooleanMethodA(controls, m.controlGetEnabled, nullptr));
      env->CallVoidMethodA(controls, m.controlSetCaption, args);
      args[0].i = 1;
      EXPECT_EQ(nullptr, env->CallStaticObjectMethodA(m.integer, m.integerValueOf, args));
      EXPECT_EQ(JNI_ERR, env->ThrowNew(m.integer, "x"));
      EXPECT_EQ(vanu_bridge::ConnectionLostThrowable(), env->ExceptionOccurred());
      env->DeleteLocalRef(env->ExceptionOccurred());
      env->ExceptionDescribe();
      env->ExceptionClear();
      EXPECT_TRUE(env->ExceptionCheck()) << "a lost connection stays lost";
      env->DeleteGlobalRef(global);
      env->DeleteLocalRef(text);
      EXPECT_EQ(nullptr, env->PopLocalFrame(nullptr));
      EXPECT_EQ(nullptr, vanu_bridge::NewModelRoot(env));
      std::wstring state = L"untouched";
      EXPECT_FALSE(vanu_bridge::DescribeModel(env, root, &state));
      EXPECT_EQ(L"untouched", state);
      EXPECT_EQ(-1, vanu_bridge::CountJvmGlobalRefs(env));
      EXPECT_EQ(env, vanu_bridge::ThreadEnv()) << "the thread keeps its broken environment";
    });
  }
}

}  // namespace
}  // namespace vanu_test
