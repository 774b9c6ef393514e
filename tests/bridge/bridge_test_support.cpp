/*
 * Windows-side helpers for the bridge tests. BridgeTest connects the calling thread to the JVM and
 * keeps one offset into the JVM's output. NewOutput and TearDown both read on from that offset, so
 * text that NewOutput already returned is never checked again. TearDown fails the test for any
 * warning line in whatever follows. RunOnOwnThread runs a body on a fresh thread and waits for it,
 * and JavaString and Units convert between std::u16string and Java strings.
 */
#include "bridge_test_support.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "jni_bridge.h"
#include "jni_bridge_testing.h"

namespace vanu_test {

std::vector<std::string> WarningLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    // Strips a trailing carriage return so lines of CRLF output come back without it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The lowered copy lets "warning" match in any case, e.g. "Warning: JNI local refs" or
    // "WARNING in native method"; "FATAL ERROR" matches only in capitals, and the line is kept as
    // it was written.
    if (lower.find("warning") != std::string::npos || line.find("FATAL ERROR") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

void BridgeTest::SetUp() {
  std::string error;
  env_ = vanu_bridge::ConnectFromEnvironment(&error);
  ASSERT_NE(nullptr, env_) << error;
  std::string before;
  // From the end of what was written so far.
  outputOffset_ = UINT64_MAX;
  // The text written before the test lands in `before` only to move the offset past it, and is
  // then dropped.
  ASSERT_TRUE(vanu_bridge::JvmOutputSince(env_, &outputOffset_, &before));
}

std::string BridgeTest::NewOutput() {
  std::string text;
  EXPECT_TRUE(vanu_bridge::JvmOutputSince(env_, &outputOffset_, &text))
      << "the main thread's connection to the JVM is broken";
  return text;
}

void BridgeTest::TearDown() {
  // A failed connection in SetUp leaves env_ null, and then there is no output to read.
  if (env_ == nullptr) return;
  std::string text;
  ASSERT_TRUE(vanu_bridge::JvmOutputSince(env_, &outputOffset_, &text))
      << "the main thread's connection to the JVM is broken";
  EXPECT_EQ(std::vector<std::string>{}, WarningLines(text))
      << "the JVM or the bridge warned during the test";
}

namespace {

DWORD WINAPI RunBody(void* parameter) {
  (*static_cast<const std::function<void()>*>(parameter))();
  return 0;
}

}  // namespace

bool RunOnOwnThread(const std::function<void()>& body, DWORD timeoutMs) {
  // CreateThread takes a non-const pointer; RunBody only calls the function through a const
  // pointer.
  HANDLE thread = CreateThread(nullptr, 0, &RunBody, const_cast<std::function<void()>*>(&body), 0, nullptr);
  if (thread == nullptr) {
    ADD_FAILURE() << "no thread: error " << GetLastError();
    return false;
  }
  const DWORD waited = WaitForSingleObject(thread, timeoutMs);
  CloseHandle(thread);
  if (waited != WAIT_OBJECT_0) {
    // The thread still uses `body`; ending the process is the only safe way on.
    ADD_FAILURE() << "the thread did not end within " << timeoutMs << " ms";
    // Flushes stdout so the failure text is written before the process ends with exit code 3; the
    // return below is reached only when the thread ended in time.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  return true;
}

jstring JavaString(JNIEnv* env, const std::u16string& text) {
  return env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

std::u16string Units(JNIEnv* env, jstring text) {
  std::u16string units(static_cast<size_t>(env->GetStringLength(text)), u'\0');
  // An empty string needs no region read.
  if (!units.empty())
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(&units[0]));
  return units;
}

}  // namespace vanu_test
