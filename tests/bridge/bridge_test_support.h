// Tests against the JVM of the bridge server, run by scripts/bridge-run.sh under Wine: the
// calling thread's bridged environment, a check of the JVM's output after every test, local
// frames for a test's scope, and threads of their own (each with its own connection).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <jni.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vanu_test {

// The lines of JVM output that report a problem: "warning" in any case (-Xcheck:jni's
// "WARNING in native method: ...", "Warning: JNI local refs: ...", the bridge's own
// "WARNING in vanu-jni-bridge: ...") and "FATAL ERROR". Each without its line end.
std::vector<std::string> WarningLines(const std::string& output);

// A test on the calling thread's environment. SetUp connects it (VANU_JNI_BRIDGE_PORT) and
// notes where the JVM's output stands; TearDown fails the test for every warning line the JVM
// or the bridge wrote during it.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The JVM's output since the test began (or since the last call of this); TearDown does not
  // check what this has returned (for tests that make the JVM warn on purpose).
  std::string NewOutput();

  JNIEnv* env_ = nullptr;
  // Where the JVM's output was last read; TearDown checks what follows.
  uint64_t outputOffset_ = 0;
};

// A local frame of 16 for the scope of a test; popped on every path.
class TestFrame {
 public:
  explicit TestFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(16) == JNI_OK) {}
  ~TestFrame() {
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  TestFrame(const TestFrame&) = delete;
  TestFrame& operator=(const TestFrame&) = delete;
  bool pushed() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_;
};

// Runs `body` on a new thread (whose bridged environment is its own) and waits for it to end,
// at most `timeoutMs`; false (and a test failure) when it did not end in time.
bool RunOnOwnThread(const std::function<void()>& body, DWORD timeoutMs = 120 * 1000);

// A Java string of `text`'s UTF-16 code units, made through `env`.
jstring JavaString(JNIEnv* env, const std::u16string& text);
// The UTF-16 code units of a Java string, read with GetStringLength and GetStringRegion.
std::u16string Units(JNIEnv* env, jstring text);

}  // namespace vanu_test
