// JNI calls for the checks, each followed by an exception check before any other JNI call
// (the rule -Xcheck:jni enforces). An exception nobody expected becomes a failure, with the
// exception's text, and is cleared; ExpectThrow announces one for the next call instead.
#pragma once

#include <jni.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "checks.h"

namespace vanu_check {

inline jvalue JInt(jint value) {
  jvalue v;
  v.i = value;
  return v;
}
inline jvalue JBool(bool value) {
  jvalue v;
  v.z = value ? JNI_TRUE : JNI_FALSE;
  return v;
}
inline jvalue JRef(jobject value) {
  jvalue v;
  v.l = value;
  return v;
}

using JArgs = std::initializer_list<jvalue>;

class JavaCalls {
 public:
  JavaCalls(JNIEnv* env, Checks& checks) : env_(env), checks_(checks) {}

  JNIEnv* env() const { return env_; }

  // Null (and a failure) when the class or method is missing.
  jclass Class(const char* name);
  jmethodID Method(jclass cls, const char* name, const char* signature);
  jmethodID StaticMethod(jclass cls, const char* name, const char* signature);

  // Instance and static calls. After an exception the result is null, false or 0.
  jobject Object(jobject self, jmethodID method, JArgs args = {});
  bool Boolean(jobject self, jmethodID method, JArgs args = {});
  jint Int(jobject self, jmethodID method, JArgs args = {});
  void Void(jobject self, jmethodID method, JArgs args = {});
  jobject StaticObject(jclass cls, jmethodID method, JArgs args = {});

  // The next call must leave an exception that is an instance of `exceptionClass`
  // (slash-separated) pending; it is then cleared. No exception, or another one, fails.
  void ExpectThrow(const char* exceptionClass) { expectedThrow_ = exceptionClass; }

  // A new Java string of these UTF-16 code units.
  jstring String(const std::u16string& text);
  // The code units of a Java string, read as the library reads them (GetStringLength and
  // GetStringRegion); nothing for null.
  std::optional<std::u16string> Text(jstring text);
  // java.lang.Integer.valueOf(value), as the library boxes a numeric index.
  jobject Boxed(jint value);
  bool Same(jobject a, jobject b) { return env_->IsSameObject(a, b) == JNI_TRUE; }

  // Whether a call through `method` has been made.
  bool Called(jmethodID method) const { return called_.count(method) != 0; }

 private:
  // Looks at the exception state after a JNI call that may throw; true when none was pending.
  bool AfterCall();
  std::string Describe(jthrowable thrown);

  JNIEnv* env_;
  Checks& checks_;
  const char* expectedThrow_ = nullptr;
  jclass integerClass_ = nullptr;  // a global reference, made on first use
  jmethodID integerValueOf_ = nullptr;
  std::set<jmethodID> called_;
};

// A local frame for the length of a scope.
class LocalFrame {
 public:
  LocalFrame(JavaCalls& java, jint capacity);
  ~LocalFrame();
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
  bool pushed_;
};

// Readable form of UTF-16 text for messages: printable ASCII as it is, the rest as \uXXXX.
std::string Printable(const std::optional<std::u16string>& text);

}  // namespace vanu_check
