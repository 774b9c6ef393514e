// Slips made on purpose through the bridge reach the output the other bridge tests scan: the
// JVM's own -Xcheck:jni warnings for what the JVM sees, the bridge's warnings for what it
// refuses or does not forward. (scripts/bridge-run.sh runs this program expecting warnings.)
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "bridge_test_support.h"
#include "jni_bridge.h"
#include "jni_bridge_testing.h"

namespace vanu_test {
namespace {

class BridgeJniCheckTest : public BridgeTest {
 protected:
  // The warning lines written since the test began; a test expects one that holds `text`.
  void ExpectWarningWith(const std::string& text) {
    const std::vector<std::string> warnings = WarningLines(NewOutput());
    for (const std::string& line : warnings) {
      if (line.find(text) != std::string::npos) return;
    }
    ADD_FAILURE() << "no warning holds \"" << text << "\"; the warnings were:\n"
                  << ::testing::PrintToString(warnings);
  }
};

// The server makes exactly the calls it receives, so -Xcheck:jni judges the client's own
// sequence: a call into Java must be followed by a look at the exception state.
TEST_F(BridgeJniCheckTest, ACallIntoJavaWithoutAnExceptionCheckAfterItIsReportedByTheJvm) {
  struct Row {
    const char16_t* argument;  // of Integer.valueOf(String)
    const char* warning;
  };
  const Row rows[] = {
      {u"42", "without checking exceptions when required to from CallStaticObjectMethodA"},
      {u"not a number", "exception pending"},  // NumberFormatException
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.warning);
    TestFrame frame(env_);
    jclass integer = env_->FindClass("java/lang/Integer");
    ASSERT_NE(nullptr, integer);
    jmethodID valueOf =
        env_->GetStaticMethodID(integer, "valueOf", "(Ljava/lang/String;)Ljava/lang/Integer;");
    ASSERT_NE(nullptr, valueOf);
    jvalue text;
    text.l = JavaString(env_, row.argument);
    env_->CallStaticObjectMethodA(integer, valueOf, &text);
    // The slip: another call before the exception state is looked at.
    env_->FindClass("java/lang/String");
    env_->ExceptionClear();
    ExpectWarningWith(row.warning);
  }
}

TEST_F(BridgeJniCheckTest, AFrameFilledBeyondItsCapacityIsReportedByTheJvm) {
  // -Xcheck:jni warns once a frame holds more than its capacity and a margin of 32.
  ASSERT_EQ(0, env_->PushLocalFrame(16));
  for (int i = 0; i < 60; ++i) JavaString(env_, u"one of many");
  env_->PopLocalFrame(nullptr);
  ExpectWarningWith("JNI local refs");
}

TEST_F(BridgeJniCheckTest, AFunctionTheBridgeDoesNotForwardIsReported) {
  TestFrame frame(env_);
  jstring text = JavaString(env_, u"x");
  EXPECT_EQ(nullptr, env_->GetObjectClass(text));
  ExpectWarningWith("unexpected JNI call: GetObjectClass");
}

TEST_F(BridgeJniCheckTest, AMethodIdTheBridgeDidNotGiveIsReported) {
  TestFrame frame(env_);
  jstring text = JavaString(env_, u"x");
  EXPECT_EQ(0, env_->CallIntMethodA(text, reinterpret_cast<jmethodID>(0x7777), nullptr));
  ExpectWarningWith("CallIntMethodA with a method ID the bridge did not give");
}

TEST_F(BridgeJniCheckTest, AReferenceOfAPoppedFrameIsRefusedAndEndsTheConnection) {
  RunOnOwnThread([] {
    JNIEnv* env = vanu_bridge::ThreadEnv();
    ASSERT_NE(nullptr, env);
    ASSERT_EQ(0, env->PushLocalFrame(16));
    jstring inner = JavaString(env, u"gone with its frame");
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(0, env->GetStringLength(inner));
    EXPECT_TRUE(vanu_bridge::IsConnectionBroken(env));
  });
  ExpectWarningWith("refused GetStringLength: no live reference");
}

// A call whose form or references do not fit the JNI function (under -Xcheck:jni the JVM would
// end) is refused by the server and ends only its own connection; the JVM serves on (this
// thread's connection reads the warnings).
TEST_F(BridgeJniCheckTest, ACallOfTheWrongKindIsRefusedAndTheJvmLivesOn) {
  struct Row {
    const char* name;
    std::function<void(JNIEnv*, jclass integer)> slip;
    const char* warning;
  };
  const Row rows[] = {
      {"a static call with an instance method",
       [](JNIEnv* env, jclass integer) {
         jmethodID toString = env->GetMethodID(integer, "toString", "()Ljava/lang/String;");
         ASSERT_NE(nullptr, toString);
         EXPECT_EQ(nullptr, env->CallStaticObjectMethodA(integer, toString, nullptr));
       },
       "refused CallStaticMethod: the method ID of an instance method (GetMethodID)"},
      {"the length of a class",
       [](JNIEnv* env, jclass integer) {
         EXPECT_EQ(0, env->GetStringLength(reinterpret_cast<jstring>(integer)));
       },
       "is not a string"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunOnOwnThread([&row] {
      JNIEnv* env = vanu_bridge::ThreadEnv();
      ASSERT_NE(nullptr, env);
      jclass integer = env->FindClass("java/lang/Integer");
      ASSERT_NE(nullptr, integer);
      row.slip(env, integer);
      EXPECT_TRUE(vanu_bridge::IsConnectionBroken(env));
    });
    ExpectWarningWith(row.warning);
  }
  TestFrame frame(env_);
  EXPECT_NE(nullptr, vanu_bridge::NewModelRoot(env_)) << "the JVM serves on";
  EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(BridgeJniCheckTest, ACallOfAHostSlotTheLibraryNeverCallsIsReported) {
  vanu_bridge::Host()->Reserved6();
  ExpectWarningWith("the library called the host's slot 6");
}

}  // namespace
}  // namespace vanu_test
