/*
 * Wraps JNI lookups, calls and string conversions so that each one ends in AfterCall. AfterCall
 * turns a pending exception into a failure on the shared Checks, unless ExpectThrow named it just
 * before. Lookups return null after a failure, and every call method returns at once on a null
 * method ID, so one missing method gives one failure rather than a chain of them. Each call made
 * through an ID is recorded for Called. LocalFrame and Printable help the callers: local
 * references tied to a scope, and readable message text.
 */
#include "java_calls.h"

#include <cstdio>

namespace vanu_check {

jclass JavaCalls::Class(const char* name) {
  jclass cls = env_->FindClass(name);
  // AfterCall runs first so that a pending exception is cleared before anything else. A null class
  // with no exception pending still counts as a failure.
  if (!AfterCall() || cls == nullptr) {
    checks_.Fail(std::string("no class ") + name);
    return nullptr;
  }
  return cls;
}

jmethodID JavaCalls::Method(jclass cls, const char* name, const char* signature) {
  jmethodID method = env_->GetMethodID(cls, name, signature);
  if (!AfterCall() || method == nullptr) {
    checks_.Fail(std::string("no method ") + name + " " + signature);
    return nullptr;
  }
  return method;
}

jmethodID JavaCalls::StaticMethod(jclass cls, const char* name, const char* signature) {
  jmethodID method = env_->GetStaticMethodID(cls, name, signature);
  if (!AfterCall() || method == nullptr) {
    checks_.Fail(std::string("no static method ") + name + " " + signature);
    return nullptr;
  }
  return method;
}

// A call through a method that was not found is never made: the lookup failed already.
jobject JavaCalls::Object(jobject self, jmethodID method, JArgs args) {
  if (method == nullptr) return nullptr;
  // Recorded before the call, so a call that throws still counts as made.
  called_.insert(method);
  jobject result = env_->CallObjectMethodA(self, method, args.begin());
  return AfterCall() ? result : nullptr;
}

bool JavaCalls::Boolean(jobject self, jmethodID method, JArgs args) {
  if (method == nullptr) return false;
  called_.insert(method);
  jboolean result = env_->CallBooleanMethodA(self, method, args.begin());
  return AfterCall() && result != JNI_FALSE;
}

jint JavaCalls::Int(jobject self, jmethodID method, JArgs args) {
  if (method == nullptr) return 0;
  called_.insert(method);
  jint result = env_->CallIntMethodA(self, method, args.begin());
  return AfterCall() ? result : 0;
}

void JavaCalls::Void(jobject self, jmethodID method, JArgs args) {
  if (method == nullptr) return;
  called_.insert(method);
  env_->CallVoidMethodA(self, method, args.begin());
  AfterCall();
}

jobject JavaCalls::StaticObject(jclass cls, jmethodID method, JArgs args) {
  if (method == nullptr) return nullptr;
  called_.insert(method);
  jobject result = env_->CallStaticObjectMethodA(cls, method, args.begin());
  return AfterCall() ? result : nullptr;
}

jstring JavaCalls::String(const std::u16string& text) {
  jstring result = env_->NewString(reinterpret_cast<const jchar*>(text.data()),
                                   static_cast<jsize>(text.size()));
  return AfterCall() ? result : nullptr;
}

std::optional<std::u16string> JavaCalls::Text(jstring text) {
  if (text == nullptr) return std::nullopt;
  jsize length = env_->GetStringLength(text);
  if (!AfterCall()) return std::nullopt;
  // Sized first so GetStringRegion can write straight into the buffer. A zero length gives an
  // empty string, not an absent one.
  std::u16string out(static_cast<size_t>(length), u'\0');
  env_->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(out.data()));
  if (!AfterCall()) return std::nullopt;
  return out;
}

jobject JavaCalls::Boxed(jint value) {
  if (integerClass_ == nullptr) {
    jclass local = Class("java/lang/Integer");
    if (local == nullptr) return nullptr;
    // Once integerClass_ is set, this block never runs again. A failed valueOf lookup therefore
    // stays null, and each later Boxed returns null through StaticObject's null-ID check.
    integerValueOf_ = StaticMethod(local, "valueOf", "(I)Ljava/lang/Integer;");
    // Kept for the rest of the run, like the library's own reference to the class.
    integerClass_ = static_cast<jclass>(env_->NewGlobalRef(local));
    env_->DeleteLocalRef(local);
  }
  return StaticObject(integerClass_, integerValueOf_, {JInt(value)});
}

bool JavaCalls::AfterCall() {
  // The expectation is taken and cleared first, so it applies to exactly one AfterCall. Any
  // lookup, string creation or boxing made between ExpectThrow and the intended call would use it
  // up.
  const char* expected = expectedThrow_;
  expectedThrow_ = nullptr;
  if (!env_->ExceptionCheck()) {
    if (expected != nullptr) checks_.Fail(std::string("no ") + expected + " thrown");
    return true;
  }
  jthrowable thrown = env_->ExceptionOccurred();
  env_->ExceptionClear();
  bool wasExpected = false;
  if (expected != nullptr) {
    // Resolving the expected class can itself throw, for example on an unknown name. That
    // exception is cleared, and the pending one then counts as unexpected.
    jclass expectedClass = env_->FindClass(expected);
    if (env_->ExceptionCheck()) {
      env_->ExceptionClear();
    } else {
      wasExpected = env_->IsInstanceOf(thrown, expectedClass) == JNI_TRUE;
      env_->DeleteLocalRef(expectedClass);
    }
  }
  if (!wasExpected) {
    std::string message = "unexpected exception " + Describe(thrown);
    if (expected != nullptr) message += " instead of " + std::string(expected);
    checks_.Fail(message);
  }
  env_->DeleteLocalRef(thrown);
  // False even for an expected exception, so the wrapped call still yields null, false or 0.
  return false;
}

// The exception's toString(), or its class name when that fails too.
std::string JavaCalls::Describe(jthrowable thrown) {
  jclass throwable = env_->GetObjectClass(thrown);
  jmethodID toString = env_->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
  env_->DeleteLocalRef(throwable);
  if (env_->ExceptionCheck() || toString == nullptr) {
    env_->ExceptionClear();
    return "(no description)";
  }
  auto text = static_cast<jstring>(env_->CallObjectMethod(thrown, toString));
  if (env_->ExceptionCheck() || text == nullptr) {
    env_->ExceptionClear();
    return "(no description)";
  }
  const char* utf = env_->GetStringUTFChars(text, nullptr);
  std::string out = utf != nullptr ? utf : "(no description)";
  if (utf != nullptr) env_->ReleaseStringUTFChars(text, utf);
  env_->DeleteLocalRef(text);
  return out;
}

LocalFrame::LocalFrame(JavaCalls& java, jint capacity) : env_(java.env()) {
  // Local references made inside the scope are freed when the destructor pops the frame, so
  // nothing created there may be used after the scope ends.
  pushed_ = env_->PushLocalFrame(capacity) == JNI_OK;
  if (!pushed_) env_->ExceptionClear();  // an OutOfMemoryError; the calls then fail on their own
}

LocalFrame::~LocalFrame() {
  if (pushed_) env_->PopLocalFrame(nullptr);
}

std::string Printable(const std::optional<std::u16string>& text) {
  if (!text) return "null";
  std::string out = "\"";
  for (char16_t c : *text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace vanu_check
