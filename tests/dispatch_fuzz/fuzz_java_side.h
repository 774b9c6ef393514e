// The Java side of the dispatch fuzzer: the fake JVM with every method of the Java contract
// answering a value of its signature's type, and the fake host, both told before each call how
// to behave ("moods") and drawing the details from the fuzzer's generator.
//
// Java's answers, per mood:
//   normal      objects of the interface the library calls the result through (null in one of
//               seven answers, so that walks over a collection end), strings (empty, plain,
//               with NULs and lone surrogates, rarely 100,000 code units), any boolean and
//               integer (0 to 8 mostly, and the extremes);
//   null        null objects and strings, false and 0;
//   throws      every Java call throws;
//   mixed       each Java call draws normal, null or throws;
//   fail-frame, fail-string, fail-globalref
//               normal answers, and the next PushLocalFrame, NewString or NewGlobalRef of
//               the call fails as a JVM out of memory does.
// The host, per mood: normal; GetJavaContext failing; EndJavaCall failing (or answering a
// success other than S_OK); BindObject binding nothing (so the object stays unbound).
//
// The host behaves as the suite's host does where the library relies on it: EndJavaCall looks at
// and clears a pending exception and then answers kJavaExceptionResult, and GetJavaContext
// answers OLE_E_BLANK for an object bound to no Java object, so no Java call is made on null.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "fake_java_host.h"
#include "fake_jvm.h"
#include "fuzz_random.h"

namespace vanu_fuzz {

// What the host answers for an environment handed back with an exception pending.
constexpr HRESULT kJavaExceptionResult = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0201);

enum class JavaMood { kNormal, kNull, kThrows, kMixed, kFailFrame, kFailString, kFailGlobalRef };
enum class HostMood { kNormal, kContextFails, kEndFails, kEndOddSuccess, kBindNothing };
const char* MoodName(JavaMood mood);
const char* MoodName(HostMood mood);

class FuzzHost : public vanu_test::FakeJavaHost {
 public:
  explicit FuzzHost(vanu_test::FakeJvm& jvm);
  HRESULT EndJavaCall(JNIEnv* env) override;
  HRESULT GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) override;

  // EndJavaCall's answer when no exception is pending.
  HRESULT endResult = S_OK;
  // Whether BindObject binds the new object (through its IJavaObject) at all.
  bool binds = true;

 private:
  vanu_test::FakeJvm& jvm_;
};

class FuzzJavaSide {
 public:
  // A fake JVM with the contract's interfaces, every method answering through `random`, and
  // a host giving the JVM's first environment.
  explicit FuzzJavaSide(FuzzRandom& random);
  FuzzJavaSide(const FuzzJavaSide&) = delete;
  FuzzJavaSide& operator=(const FuzzJavaSide&) = delete;

  // Sets how Java and the host answer until EndCall (arming the failure injection of the
  // fail-* moods); the host's failures are drawn now.
  void BeginCall(JavaMood java, HostMood host);
  // Back to normal answers; disarms unused injections. The records are kept for a report.
  void EndCall();
  // Forgets the JVM's and the host's records.
  void ClearRecords();
  // While set, object results are never null (for making the objects a round starts with).
  void AlwaysAnswerObjects(bool always) { alwaysObjects_ = always; }

  // Misuse the handlers saw (a JNI boolean argument other than 0 or 1), one line each.
  const std::vector<std::string>& ArgumentProblems() const { return argumentProblems_; }
  // How many Java method calls the handlers answered.
  long javaCalls() const { return javaCalls_; }

  vanu_test::FakeJvm jvm;
  FuzzHost host;

 private:
  enum class Answer { kValue, kNull, kThrow };
  Answer DrawAnswer();
  jvalue AnswerCall(vanu_test::JavaCallContext& call, char resultLetter,
                    const std::string& resultClass);
  jstring AnswerString(vanu_test::JavaCallContext& call);

  FuzzRandom& random_;
  JavaMood mood_ = JavaMood::kNormal;
  bool alwaysObjects_ = false;
  long javaCalls_ = 0;
  std::vector<std::string> argumentProblems_;
};

}  // namespace vanu_fuzz
