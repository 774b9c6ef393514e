// The fake JVM's object model and its JNI function table.
#include "fake_jvm.h"

#include "java_contract.h"
#include "jni_slot_traps.h"

#include <cstdarg>
#include <cstdio>
#include <type_traits>
#include <unordered_set>

namespace vanu_test {

namespace {

// One fake Java value. References point at it, and it lives until the JVM is destroyed because
// Impl::objects owns it. `serial` is 0 for classes; other objects are numbered from 1 in creation
// order and appear as e.g. "Foo#3" in descriptions.
struct Object {
  enum Kind { kClass, kInstance, kString, kThrowable } kind;
  std::string className;  // the class itself for kClass, else the object's class
  std::u16string text;    // kString
  int serial = 0;
  bool boxed = false;     // a java/lang/Integer holding `value`
  jint value = 0;
};

struct Ref;

// Derives from JNIEnv_, so every JNIEnv* the fake hands out can be cast straight back. `frames` is
// the stack of local-reference frames and `pending` the single pending exception, which is
// replaced rather than queued.
struct FakeEnv : JNIEnv_ {
  FakeJvm* jvm = nullptr;
  std::vector<std::vector<Ref*>> frames;  // frames[0] is the native method's own frame
  Object* pending = nullptr;
  // The call into Java whose exception state nobody has looked at yet ("" when none).
  std::string unchecked;
};

// The environments of every live fake JVM, so that a host can say it looked at one.
std::mutex g_liveEnvsMutex;
// Filled by Impl::AddEnv and emptied by ~Impl. NoteExceptionLookedAt checks membership here before
// casting, so environments that do not belong to a live fake JVM are ignored.
std::unordered_set<const JNIEnv*> g_liveEnvs;

// What JNI allows between a call into Java and the look at its exception state.
bool AllowedBeforeExceptionCheck(const std::string& function) {
  // Record reports any other function called while FakeEnv::unchecked is set; only ExceptionCheck
  // and ExceptionOccurred themselves clear the mark.
  return function == "ExceptionCheck" || function == "ExceptionOccurred" ||
         function == "ExceptionDescribe" || function == "ExceptionClear" ||
         function == "DeleteLocalRef" || function == "DeleteGlobalRef" ||
         function == "DeleteWeakGlobalRef" || function == "PopLocalFrame";
}

// A jobject is a Ref* in disguise. `live` turns false on delete or frame pop, but the Ref is never
// freed, so a stale handle can still be recognised and described. `owner` stays null for global
// references.
struct Ref {
  Object* object;
  jobjectRefType type;
  FakeEnv* owner;  // for local references
  bool live = true;
};

// A jmethodID is a Method* cast; Impl::knownMethods is what makes such an ID valid to cast back.
struct Method {
  std::string className, name, signature;
  bool isStatic = false;
  bool hidden = false;
  JavaMethodHandler handler;
};

// Keyed by class name in Impl::classes. `object` is the single class object that FindClass and
// GetObjectClass hand out references to.
struct ClassInfo {
  Object* object = nullptr;
  bool hidden = false;
  std::vector<Method*> methods;
};

std::string Utf16Display(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// The element type after the '[' run of an array type.
bool skipTypeAfterArray(const std::string& sig, size_t* i, char* letter) {
  char c = sig[*i];
  if (c == 'L') {
    size_t end = sig.find(';', *i);
    if (end == std::string::npos) return false;
    *i = end + 1;
  } else if (std::string("ZBCSIJFD").find(c) != std::string::npos) {
    ++*i;
  } else {
    return false;
  }
  *letter = 'L';
  return true;
}

// The parameter type letters of a method signature ('L' for any reference, '[' arrays
// count as 'L'), and its return type letter.
bool ParseSignature(const std::string& sig, std::string* params, char* ret) {
  // Example: "(ILjava/lang/String;[J)Z" gives params "ILL" and ret 'Z' — 'I' stays, the class type
  // and the long array both become 'L'.
  if (sig.empty() || sig[0] != '(') return false;
  size_t i = 1;
  // Advances the shared index `i`, so parameters are read strictly left to right.
  auto skipType = [&](char* letter) {
    if (i >= sig.size()) return false;
    char c = sig[i];
    if (c == '[') {
      while (i < sig.size() && sig[i] == '[') ++i;
      char dummy;
      if (!skipTypeAfterArray(sig, &i, &dummy)) return false;
      *letter = 'L';
      return true;
    }
    if (c == 'L') {
      size_t end = sig.find(';', i);
      if (end == std::string::npos) return false;
      i = end + 1;
      *letter = 'L';
      return true;
    }
    // 'V' is accepted here only so it can serve as a return type; parameters reject it at the loop
    // below.
    if (std::string("ZBCSIJFDV").find(c) == std::string::npos) return false;
    ++i;
    *letter = c;
    return true;
  };
  params->clear();
  while (i < sig.size() && sig[i] != ')') {
    char letter;
    // A void parameter or any unknown letter makes the whole signature invalid.
    if (!skipType(&letter) || letter == 'V') return false;
    params->push_back(letter);
  }
  // The parameter list never closed, e.g. "(I".
  if (i >= sig.size()) return false;
  ++i;
  // Exactly one return type must follow ')'; trailing characters such as "()VV" fail.
  if (!skipType(ret) || i != sig.size()) return false;
  return true;
}

}  // namespace

// Holds all state of one fake JVM. Objects, refs and methods are owned by unique_ptr in deques, so
// the raw pointers used as jobject and jmethodID stay valid until the JVM is destroyed. The mutex
// is recursive because locked public methods call other locked ones (DeclareStaticMethod calls
// DeclareMethod, RefType calls IsLive).
struct FakeJvm::Impl {
  FakeJvm* self = nullptr;
  mutable std::recursive_mutex mutex;
  JNINativeInterface_ table{};
  std::deque<std::unique_ptr<FakeEnv>> envs;
  std::deque<std::unique_ptr<Object>> objects;
  std::deque<std::unique_ptr<Ref>> refs;
  // Every Ref ever made, including dead ones; membership is what allows a jobject to be cast back.
  std::unordered_set<const void*> knownRefs;
  std::deque<std::unique_ptr<Method>> methods;
  std::unordered_set<const void*> knownMethods;
  std::map<std::string, ClassInfo> classes;
  int nextSerial = 1;
  // One-shot failures: each is set by FailNext…, consumed by the next matching call and cleared by
  // CancelFailures.
  bool failPushLocalFrame = false, failNewString = false, failNewGlobalRef = false;
  std::vector<JniCall> calls;
  std::vector<std::string> problems;
  // Characters handed out by GetStringChars / GetStringCritical and not yet released.
  std::map<const jchar*, std::unique_ptr<jchar[]>> lentChars;

  // Each environment starts with one base frame, the native method's own, so `frames` is never
  // empty and FrameDepth reports size minus one. All environments share the one function table.
  FakeEnv* AddEnv() {
    auto env = std::make_unique<FakeEnv>();
    env->functions = &table;
    env->jvm = self;
    env->frames.emplace_back();
    {
      // Takes the global set's mutex while the caller holds this JVM's lock; NoteExceptionLookedAt
      // avoids nesting them the other way round.
      std::lock_guard<std::mutex> lock(g_liveEnvsMutex);
      g_liveEnvs.insert(env.get());
    }
    envs.push_back(std::move(env));
    return envs.back().get();
  }

  // Removes this JVM's environments from the global set so that later NoteExceptionLookedAt calls
  // on them return early.
  ~Impl() {
    std::lock_guard<std::mutex> lock(g_liveEnvsMutex);
    for (const auto& env : envs) g_liveEnvs.erase(env.get());
  }

  Object* NewObject(Object::Kind kind, const std::string& className) {
    auto object = std::make_unique<Object>();
    object->kind = kind;
    object->className = className;
    // Classes do not consume serial numbers, so instance numbering is unaffected by class
    // declarations.
    object->serial = kind == Object::kClass ? 0 : nextSerial++;
    objects.push_back(std::move(object));
    return objects.back().get();
  }

  jobject MakeRef(Object* object, jobjectRefType type, FakeEnv* owner) {
    // The owner is kept only for local references; globals carry none, which is why Resolve checks
    // the thread only for locals.
    auto ref = std::make_unique<Ref>(Ref{object, type, type == JNILocalRefType ? owner : nullptr});
    Ref* raw = ref.get();
    refs.push_back(std::move(ref));
    knownRefs.insert(raw);
    // A local reference joins the environment's current top frame, so the next PopLocalFrame of
    // that frame kills it.
    if (type == JNILocalRefType) owner->frames.back().push_back(raw);
    return reinterpret_cast<jobject>(raw);
  }

  // Idempotent: operator[] creates the entry on first use and the class object is made only once,
  // so repeated declarations reuse one class object.
  ClassInfo& DeclareClass(const std::string& name) {
    ClassInfo& info = classes[name];
    if (info.object == nullptr) info.object = NewObject(Object::kClass, name);
    return info;
  }

  // Problems accumulate for the JVM's lifetime; nothing here clears them.
  void Problem(const std::string& text) { problems.push_back(text); }

  // The Ref behind `object`, or null (null reference, or misuse recorded as a problem).
  Ref* Resolve(FakeEnv* env, jobject object, const std::string& where) {
    // A null reference returns null without recording anything; callers that forbid null report it
    // themselves.
    if (object == nullptr) return nullptr;
    // Checked before the cast, so arbitrary pointers are never dereferenced.
    if (knownRefs.count(object) == 0) {
      Problem(where + ": not a reference of this JVM");
      return nullptr;
    }
    Ref* ref = reinterpret_cast<Ref*>(object);
    if (!ref->live) {
      Problem(where + ": stale reference to " + DescribeObject(ref->object));
      return nullptr;
    }
    // Only local references are bound to a thread; globals are usable from any environment.
    if (ref->type == JNILocalRefType && ref->owner != env) {
      Problem(where + ": local reference of another thread");
      return nullptr;
    }
    return ref;
  }

  Method* ResolveMethod(jmethodID id, const std::string& where) {
    // Checked in order: null, then membership in knownMethods; only then is the ID cast back.
    if (id == nullptr) {
      Problem(where + ": null method ID");
      return nullptr;
    }
    if (knownMethods.count(id) == 0) {
      Problem(where + ": not a method ID of this JVM");
      return nullptr;
    }
    return reinterpret_cast<Method*>(id);
  }

  // JNI allows only a few functions while an exception is pending.
  void CheckNotPending(FakeEnv* env, const std::string& function) {
    // Only records the misuse; the calling function goes on as if nothing were pending.
    if (env->pending != nullptr)
      Problem(function + " called with " + env->pending->className + " pending");
  }

  // Overwrites any exception already pending, so only the latest one survives.
  void SetPending(FakeEnv* env, const std::string& className, const std::u16string& message) {
    Object* throwable = NewObject(Object::kThrowable, className);
    throwable->text = message;
    env->pending = throwable;
  }

  // Strings print as their quoted text, boxed integers as e.g. "java/lang/Integer(5)", other
  // instances and throwables by class and serial.
  std::string DescribeObject(const Object* object) const {
    switch (object->kind) {
      case Object::kClass: return "class " + object->className;
      case Object::kString: return "\"" + Utf16Display(object->text) + "\"";
      default:
        if (object->boxed) return object->className + "(" + std::to_string(object->value) + ")";
        return object->className + "#" + std::to_string(object->serial);
    }
  }

  // With `withKind` a prefix tells the reference's state, e.g. "local \"abc\"" or "stale Foo#2";
  // an unknown pointer prints as "unknown".
  std::string Describe(jobject object, bool withKind) const {
    if (object == nullptr) return "null";
    if (knownRefs.count(object) == 0) return "unknown";
    const Ref* ref = reinterpret_cast<const Ref*>(object);
    std::string kind;
    if (withKind) {
      if (!ref->live) kind = "stale ";
      else if (ref->type == JNILocalRefType) kind = "local ";
      else if (ref->type == JNIGlobalRefType) kind = "global ";
      else kind = "weak ";
    }
    return kind + DescribeObject(ref->object);
  }

  // Reports a missed exception check only once: after the problem is recorded the mark is cleared,
  // so later calls are not reported again. The returned reference lives only until the next call
  // is recorded.
  JniCall& Record(FakeEnv* env, const std::string& function, const std::string& args) {
    if (!env->unchecked.empty() && !AllowedBeforeExceptionCheck(function)) {
      Problem(function + " called after " + env->unchecked + " without an exception check");
      env->unchecked.clear();
    }
    // Cleared after the check above, so these two functions are themselves always allowed.
    if (function == "ExceptionCheck" || function == "ExceptionOccurred") env->unchecked.clear();
    JniCall call;
    call.function = function;
    call.env = env;
    call.text = function + "(" + args + ")";
    calls.push_back(std::move(call));
    return calls.back();
  }

  // Valid because every environment handed out comes from AddEnv and is therefore a FakeEnv.
  static FakeEnv* Env(JNIEnv* env) { return static_cast<FakeEnv*>(env); }
  static Impl& Of(JNIEnv* env) { return Env(env)->jvm->impl(); }
};

namespace {

using Impl = FakeJvm::Impl;

// ---- slots that record an unexpected call -------------------------------------------------

struct ReportUnexpected {
  // Every trap slot of the table lands here, so an unimplemented JNI function shows as a problem
  // instead of a crash.
  static void Report(JNIEnv* env, const char* slot) {
    Impl& impl = Impl::Of(env);
    std::lock_guard<std::recursive_mutex> lock(impl.mutex);
    impl.Problem(std::string("unexpected JNI call: ") + slot);
  }
};
using Traps = JniSlotTraps<ReportUnexpected>;

// ---- implemented functions ----------------------------------------------------------------

#define LOCKED(env)                 \
  FakeEnv* fenv = Impl::Env(env);   \
  Impl& impl = Impl::Of(env);       \
  std::lock_guard<std::recursive_mutex> lock(impl.mutex)

// Records the call and reports JNI 1.8; it never sets an exception.
jint JNICALL GetVersion(JNIEnv* env) {
  LOCKED(env);
  impl.Record(fenv, "GetVersion", "");
  return JNI_VERSION_1_8;
}

jclass JNICALL FindClass(JNIEnv* env, const char* name) {
  LOCKED(env);
  std::string className = name != nullptr ? name : "";
  // The call is recorded before any checks, so even a misuse appears in Calls() with the class
  // name it asked for.
  impl.Record(fenv, "FindClass", name != nullptr ? className : "null").className = className;
  impl.CheckNotPending(fenv, "FindClass");
  if (name == nullptr) {
    impl.Problem("FindClass: null name");
    return nullptr;
  }
  auto it = impl.classes.find(className);
  // A hidden class behaves as if missing: NoClassDefFoundError becomes pending with the requested
  // name as its message.
  if (it == impl.classes.end() || it->second.hidden) {
    impl.SetPending(fenv, "java/lang/NoClassDefFoundError", std::u16string(className.begin(), className.end()));
    return nullptr;
  }
  // Each FindClass makes a fresh local reference in the current frame, so repeated lookups add to
  // LocalRefCount.
  return static_cast<jclass>(impl.MakeRef(it->second.object, JNILocalRefType, fenv));
}

// GetMethodID finds instance methods, GetStaticMethodID static ones.
jmethodID LookUpMethod(JNIEnv* env, jclass cls, const char* name, const char* sig,
                       const char* function, bool isStatic) {
  // Shared by GetMethodID and GetStaticMethodID; `function` names the record and the problems.
  LOCKED(env);
  std::string methodName = name != nullptr ? name : "null";
  std::string signature = sig != nullptr ? sig : "null";
  JniCall& call = impl.Record(fenv, function,
                              impl.Describe(cls, true) + ", " + methodName + ", " + signature);
  call.methodName = methodName;
  call.signature = signature;
  impl.CheckNotPending(fenv, function);
  // Resolve is silent on null, so the null class is reported here.
  if (cls == nullptr) {
    impl.Problem(std::string(function) + ": null class");
    return nullptr;
  }
  Ref* ref = impl.Resolve(fenv, cls, function);
  if (ref == nullptr) return nullptr;
  if (ref->object->kind != Object::kClass) {
    impl.Problem(std::string(function) + ": not a class: " + impl.DescribeObject(ref->object));
    return nullptr;
  }
  // calls.back() is still the record made above; nothing between them appends a call.
  impl.calls.back().className = ref->object->className;
  ClassInfo& info = impl.classes[ref->object->className];
  // A null name or signature skips the search and ends in NoSuchMethodError.
  if (name != nullptr && sig != nullptr) {
    // A match needs the same name, the same signature, the requested static-ness and a method that
    // is not hidden; the first declared match wins.
    for (Method* method : info.methods) {
      if (method->name == methodName && method->signature == signature && !method->hidden &&
          method->isStatic == isStatic)
        return reinterpret_cast<jmethodID>(method);
    }
  }
  // The exception message is the method name alone, without the signature.
  impl.SetPending(fenv, "java/lang/NoSuchMethodError",
                  std::u16string(methodName.begin(), methodName.end()));
  return nullptr;
}

jmethodID JNICALL GetMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return LookUpMethod(env, cls, name, sig, "GetMethodID", false);
}
jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return LookUpMethod(env, cls, name, sig, "GetStaticMethodID", true);
}

// Hands out a new local reference to the pending throwable on each call and leaves the exception
// pending.
jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
  LOCKED(env);
  impl.Record(fenv, "ExceptionOccurred", "");
  if (fenv->pending == nullptr) return nullptr;
  return static_cast<jthrowable>(impl.MakeRef(fenv->pending, JNILocalRefType, fenv));
}

void JNICALL ExceptionDescribe(JNIEnv* env) {
  LOCKED(env);
  impl.Record(fenv, "ExceptionDescribe", "");
  fenv->pending = nullptr;  // as in a real JVM, describing clears it
}

// Unlike FakeJvm::ClearException, this is recorded as a JNI call.
void JNICALL ExceptionClear(JNIEnv* env) {
  LOCKED(env);
  impl.Record(fenv, "ExceptionClear", "");
  fenv->pending = nullptr;
}

// Besides answering, this call clears the unchecked-call mark through Record.
jboolean JNICALL ExceptionCheck(JNIEnv* env) {
  LOCKED(env);
  impl.Record(fenv, "ExceptionCheck", "");
  return fenv->pending != nullptr ? JNI_TRUE : JNI_FALSE;
}

// The capacity is ignored apart from its sign; a forced or negative request leaves
// OutOfMemoryError pending, pushes no frame and returns JNI_ERR.
jint JNICALL PushLocalFrame(JNIEnv* env, jint capacity) {
  LOCKED(env);
  impl.Record(fenv, "PushLocalFrame", std::to_string(capacity));
  if (impl.failPushLocalFrame || capacity < 0) {
    impl.failPushLocalFrame = false;
    impl.SetPending(fenv, "java/lang/OutOfMemoryError", u"local frame");
    return JNI_ERR;
  }
  fenv->frames.emplace_back();
  return JNI_OK;
}

// Example: after PushLocalFrame, a string made in the new frame and passed here is resolved before
// the frame dies, then returned as a fresh local in the frame below; the old handle becomes stale.
jobject JNICALL PopLocalFrame(JNIEnv* env, jobject result) {
  LOCKED(env);
  impl.Record(fenv, "PopLocalFrame", impl.Describe(result, true));
  // The base frame is never popped, so a pop without a push is a problem and returns null.
  if (fenv->frames.size() <= 1) {
    impl.Problem("PopLocalFrame without a matching PushLocalFrame");
    return nullptr;
  }
  Ref* kept = impl.Resolve(fenv, result, "PopLocalFrame");
  // Refs are marked dead rather than freed, so later use is reported as stale.
  for (Ref* ref : fenv->frames.back()) ref->live = false;
  fenv->frames.pop_back();
  if (kept == nullptr) return nullptr;
  return impl.MakeRef(kept->object, JNILocalRefType, fenv);
}

// Unlike the other forced failures, a forced NewGlobalRef failure returns null without any pending
// exception.
jobject JNICALL NewGlobalRef(JNIEnv* env, jobject object) {
  LOCKED(env);
  impl.Record(fenv, "NewGlobalRef", impl.Describe(object, true));
  impl.CheckNotPending(fenv, "NewGlobalRef");
  Ref* ref = impl.Resolve(fenv, object, "NewGlobalRef");
  if (ref == nullptr) return nullptr;
  if (impl.failNewGlobalRef) {
    impl.failNewGlobalRef = false;
    return nullptr;
  }
  // `fenv` is passed, but MakeRef keeps no owner for globals.
  return impl.MakeRef(ref->object, JNIGlobalRefType, fenv);
}

// Shared by both Delete functions. Deleting null is silently accepted; an unknown, dead,
// wrong-kind or other-thread reference is a problem and changes nothing.
void DeleteRef(JNIEnv* env, jobject object, jobjectRefType type, const char* function) {
  LOCKED(env);
  impl.Record(fenv, function, impl.Describe(object, true));
  if (object == nullptr) return;
  if (impl.knownRefs.count(object) == 0) {
    impl.Problem(std::string(function) + ": not a reference of this JVM");
    return;
  }
  Ref* ref = reinterpret_cast<Ref*>(object);
  if (!ref->live) {
    impl.Problem(std::string(function) + ": already deleted: " + impl.DescribeObject(ref->object));
    return;
  }
  // The kind must match exactly, e.g. DeleteLocalRef on a global reference is rejected.
  if (ref->type != type) {
    impl.Problem(std::string(function) + ": wrong kind of reference: " + impl.Describe(object, true));
    return;
  }
  if (type == JNILocalRefType && ref->owner != fenv) {
    impl.Problem(std::string(function) + ": local reference of another thread");
    return;
  }
  ref->live = false;
}

void JNICALL DeleteGlobalRef(JNIEnv* env, jobject object) {
  DeleteRef(env, object, JNIGlobalRefType, "DeleteGlobalRef");
}
void JNICALL DeleteLocalRef(JNIEnv* env, jobject object) {
  DeleteRef(env, object, JNILocalRefType, "DeleteLocalRef");
}

// The copy goes into the caller's current frame whether the source is local or global.
jobject JNICALL NewLocalRef(JNIEnv* env, jobject object) {
  LOCKED(env);
  impl.Record(fenv, "NewLocalRef", impl.Describe(object, true));
  Ref* ref = impl.Resolve(fenv, object, "NewLocalRef");
  if (ref == nullptr) return nullptr;
  return impl.MakeRef(ref->object, JNILocalRefType, fenv);
}

// Invalid references resolve to null here, so two invalid ones, or an invalid one and null,
// compare equal.
jboolean JNICALL IsSameObject(JNIEnv* env, jobject a, jobject b) {
  LOCKED(env);
  impl.Record(fenv, "IsSameObject", impl.Describe(a, true) + ", " + impl.Describe(b, true));
  Ref* ra = impl.Resolve(fenv, a, "IsSameObject");
  Ref* rb = impl.Resolve(fenv, b, "IsSameObject");
  Object* oa = ra != nullptr ? ra->object : nullptr;
  Object* ob = rb != nullptr ? rb->object : nullptr;
  return oa == ob ? JNI_TRUE : JNI_FALSE;
}

// No capacity is tracked; only a negative request fails.
jint JNICALL EnsureLocalCapacity(JNIEnv* env, jint capacity) {
  LOCKED(env);
  impl.Record(fenv, "EnsureLocalCapacity", std::to_string(capacity));
  return capacity < 0 ? JNI_ERR : JNI_OK;
}

// Reports unknown and stale references as invalid without recording a problem.
jobjectRefType JNICALL GetObjectRefType(JNIEnv* env, jobject object) {
  LOCKED(env);
  impl.Record(fenv, "GetObjectRefType", impl.Describe(object, true));
  if (object == nullptr || impl.knownRefs.count(object) == 0) return JNIInvalidRefType;
  Ref* ref = reinterpret_cast<Ref*>(object);
  return ref->live ? ref->type : JNIInvalidRefType;
}

// The text is captured before validation so that the record shows what was passed; null characters
// with length 0 make an empty string.
jstring JNICALL NewString(JNIEnv* env, const jchar* chars, jsize length) {
  LOCKED(env);
  std::u16string text;
  if (chars != nullptr && length > 0) text.assign(reinterpret_cast<const char16_t*>(chars), length);
  impl.Record(fenv, "NewString", "\"" + Utf16Display(text) + "\", " + std::to_string(length));
  impl.CheckNotPending(fenv, "NewString");
  if (length < 0 || (chars == nullptr && length > 0)) {
    impl.Problem("NewString: bad characters or length");
    return nullptr;
  }
  if (impl.failNewString) {
    impl.failNewString = false;
    impl.SetPending(fenv, "java/lang/OutOfMemoryError", u"string");
    return nullptr;
  }
  Object* string = impl.NewObject(Object::kString, "java/lang/String");
  string->text = text;
  return static_cast<jstring>(impl.MakeRef(string, JNILocalRefType, fenv));
}

// Resolve stays silent on null, hence the separate null check; a null or invalid string yields
// null.
Object* StringObject(Impl& impl, FakeEnv* env, jstring string, const char* function) {
  Ref* ref = impl.Resolve(env, string, function);
  if (string == nullptr) impl.Problem(std::string(function) + ": null string");
  if (ref == nullptr) return nullptr;
  if (ref->object->kind != Object::kString) {
    impl.Problem(std::string(function) + ": not a string: " + impl.DescribeObject(ref->object));
    return nullptr;
  }
  return ref->object;
}

jsize JNICALL GetStringLength(JNIEnv* env, jstring string) {
  LOCKED(env);
  impl.Record(fenv, "GetStringLength", impl.Describe(string, true));
  impl.CheckNotPending(fenv, "GetStringLength");
  Object* object = StringObject(impl, fenv, string, "GetStringLength");
  // Any failure reads as length 0.
  return object != nullptr ? static_cast<jsize>(object->text.size()) : 0;
}

void JNICALL GetStringRegion(JNIEnv* env, jstring string, jsize start, jsize length, jchar* buffer) {
  LOCKED(env);
  impl.Record(fenv, "GetStringRegion", impl.Describe(string, true) + ", " + std::to_string(start) +
                                           ", " + std::to_string(length));
  impl.CheckNotPending(fenv, "GetStringRegion");
  Object* object = StringObject(impl, fenv, string, "GetStringRegion");
  if (object == nullptr) return;
  jsize size = static_cast<jsize>(object->text.size());
  // Written as `length > size - start` so that start plus length cannot overflow; e.g. size 5,
  // start 3, length 3 gives 3 > 2, so StringIndexOutOfBoundsException becomes pending.
  if (start < 0 || length < 0 || start > size || length > size - start) {
    impl.SetPending(fenv, "java/lang/StringIndexOutOfBoundsException", u"");
    return;
  }
  if (length > 0 && buffer == nullptr) {
    impl.Problem("GetStringRegion: null buffer");
    return;
  }
  for (jsize i = 0; i < length; ++i) buffer[i] = object->text[start + i];
}

// Shared by GetStringChars and GetStringCritical. It always hands out a fresh zero-terminated copy
// and reports it as a copy; each buffer stays counted by LentStringChars until it is released.
const jchar* LendChars(JNIEnv* env, jstring string, jboolean* isCopy, const char* function) {
  LOCKED(env);
  impl.Record(fenv, function, impl.Describe(string, true));
  impl.CheckNotPending(fenv, function);
  Object* object = StringObject(impl, fenv, string, function);
  if (object == nullptr) return nullptr;
  auto copy = std::make_unique<jchar[]>(object->text.size() + 1);
  for (size_t i = 0; i < object->text.size(); ++i) copy[i] = object->text[i];
  copy[object->text.size()] = 0;
  const jchar* lent = copy.get();
  impl.lentChars[lent] = std::move(copy);
  if (isCopy != nullptr) *isCopy = JNI_TRUE;
  return lent;
}

void ReturnChars(JNIEnv* env, jstring string, const jchar* chars, const char* function) {
  LOCKED(env);
  impl.Record(fenv, function, impl.Describe(string, true));
  // The string is only validated here; the characters are not matched against the string they came
  // from.
  impl.Resolve(fenv, string, function);
  // Erasing the key frees the buffer; a pointer never lent, or released twice, is a problem.
  if (impl.lentChars.erase(chars) == 0)
    impl.Problem(std::string(function) + ": characters not lent or already released");
}

const jchar* JNICALL GetStringChars(JNIEnv* env, jstring string, jboolean* isCopy) {
  return LendChars(env, string, isCopy, "GetStringChars");
}
void JNICALL ReleaseStringChars(JNIEnv* env, jstring string, const jchar* chars) {
  ReturnChars(env, string, chars, "ReleaseStringChars");
}
const jchar* JNICALL GetStringCritical(JNIEnv* env, jstring string, jboolean* isCopy) {
  return LendChars(env, string, isCopy, "GetStringCritical");
}
void JNICALL ReleaseStringCritical(JNIEnv* env, jstring string, const jchar* chars) {
  ReturnChars(env, string, chars, "ReleaseStringCritical");
}

// For a class object the answer is java/lang/Class, declared on demand; otherwise it is the
// instance's own class.
jclass JNICALL GetObjectClass(JNIEnv* env, jobject object) {
  LOCKED(env);
  impl.Record(fenv, "GetObjectClass", impl.Describe(object, true));
  impl.CheckNotPending(fenv, "GetObjectClass");
  Ref* ref = impl.Resolve(fenv, object, "GetObjectClass");
  if (ref == nullptr) {
    if (object == nullptr) impl.Problem("GetObjectClass: null object");
    return nullptr;
  }
  ClassInfo& info = impl.DeclareClass(ref->object->kind == Object::kClass ? "java/lang/Class"
                                                                           : ref->object->className);
  return static_cast<jclass>(impl.MakeRef(info.object, JNILocalRefType, fenv));
}

// A null object counts as an instance of any class, as in JNI. Subclassing is not modelled: only
// java/lang/Object or the exact class name matches.
jboolean JNICALL IsInstanceOf(JNIEnv* env, jobject object, jclass cls) {
  LOCKED(env);
  impl.Record(fenv, "IsInstanceOf", impl.Describe(object, true) + ", " + impl.Describe(cls, true));
  impl.CheckNotPending(fenv, "IsInstanceOf");
  Ref* ref = impl.Resolve(fenv, object, "IsInstanceOf");
  Ref* clsRef = impl.Resolve(fenv, cls, "IsInstanceOf");
  if (object == nullptr) return JNI_TRUE;
  if (ref == nullptr || clsRef == nullptr || clsRef->object->kind != Object::kClass) return JNI_FALSE;
  const std::string& name = clsRef->object->className;
  return (name == "java/lang/Object" || name == ref->object->className) ? JNI_TRUE : JNI_FALSE;
}

// ---- instance method calls ----------------------------------------------------------------

// The arguments of one call, read from a va_list or a jvalue array by the signature.
struct ArgSource {
  va_list* list = nullptr;
  const jvalue* array = nullptr;
  jvalue Next(char letter) {
    jvalue value{};
    if (array != nullptr) return *array++;
    switch (letter) {
      // Variadic arguments arrive promoted, small integers as int and float as double, hence the
      // reads and casts.
      case 'Z': value.z = static_cast<jboolean>(va_arg(*list, int)); break;
      case 'B': value.b = static_cast<jbyte>(va_arg(*list, int)); break;
      case 'C': value.c = static_cast<jchar>(va_arg(*list, int)); break;
      case 'S': value.s = static_cast<jshort>(va_arg(*list, int)); break;
      case 'I': value.i = static_cast<jint>(va_arg(*list, int)); break;
      case 'J': value.j = va_arg(*list, jlong); break;
      case 'F': value.f = static_cast<jfloat>(va_arg(*list, double)); break;
      case 'D': value.d = va_arg(*list, double); break;
      default: value.l = va_arg(*list, jobject); break;
    }
    return value;
  }
};

// Booleans other than 0 and 1 print numerically; references print through Describe with their
// kind.
std::string DescribeValue(const Impl& impl, char letter, const jvalue& value) {
  switch (letter) {
    case 'Z': return value.z == JNI_TRUE ? "true" : value.z == JNI_FALSE ? "false" : std::to_string(value.z);
    case 'B': return std::to_string(value.b);
    case 'C': return std::to_string(value.c);
    case 'S': return std::to_string(value.s);
    case 'I': return std::to_string(value.i);
    case 'J': return std::to_string(value.j);
    case 'F': return std::to_string(value.f);
    case 'D': return std::to_string(value.d);
    default: return impl.Describe(value.l, true);
  }
}

// `kind` is the result letter that the Call<Type>Method family accepts: 'L', 'Z', 'I', 'V'.
// `self` is the object, or the class for a static method (`isStatic`).
jvalue CallMethodOnce(JNIEnv* env, const char* function, char kind, bool isStatic, jobject self,
                      jmethodID id, ArgSource source) {
  // Order of checks: method ID, signature, arguments (always read so they appear in the record),
  // result kind, null target, static-ness, target class; the handler runs only when all pass.
  LOCKED(env);
  jvalue result{};
  JniCall& call = impl.Record(fenv, function, "");
  // The index is kept because a handler may make JNI calls that append records and invalidate
  // `call`.
  size_t index = impl.calls.size() - 1;
  impl.CheckNotPending(fenv, function);
  Ref* target = impl.Resolve(fenv, self, function);
  Method* method = impl.ResolveMethod(id, function);
  std::string text = impl.Describe(self, true) + ", " + (method != nullptr ? method->name : "?");
  if (method == nullptr) {
    call.text = std::string(function) + "(" + text + ")";
    return result;
  }
  call.className = method->className;
  call.methodName = method->name;
  call.signature = method->signature;
  std::string params;
  char ret = 0;
  if (!ParseSignature(method->signature, &params, &ret)) {
    impl.Problem(std::string(function) + ": bad signature " + method->signature);
    return result;
  }
  std::vector<jvalue> args;
  for (char letter : params) {
    jvalue value = source.Next(letter);
    args.push_back(value);
    text += ", " + DescribeValue(impl, letter, value);
    // Reference arguments are only checked so that misuse is recorded; they are passed on
    // unchanged.
    if (letter == 'L' && value.l != nullptr) impl.Resolve(fenv, value.l, function);
  }
  impl.calls[index].text = std::string(function) + "(" + text + ")";
  impl.calls[index].args = args;
  char accepted = ret == '[' ? 'L' : ret;
  // E.g. CallIntMethod on a "()V" method is a problem, and zero is returned.
  if (accepted != kind) {
    impl.Problem(std::string(function) + " used for " + method->className + "." + method->name +
                 method->signature);
    return result;
  }
  // Checked after the arguments are consumed, so the record still lists them.
  if (self == nullptr) {
    impl.Problem(std::string(function) + ": null object");
    return result;
  }
  if (target == nullptr) return result;
  if (method->isStatic != isStatic) {
    impl.Problem(std::string(function) + " used for the " + (method->isStatic ? "static" : "instance") +
                 " method " + method->className + "." + method->name);
    return result;
  }
  const Object::Kind targetKind = isStatic ? Object::kClass : Object::kInstance;
  // A static call needs the declaring class object itself; an instance call needs an instance of
  // exactly the declaring class.
  if (target->object->kind != targetKind || target->object->className != method->className) {
    impl.Problem(std::string(function) + ": " + method->className + "." + method->name +
                 " called on " + impl.DescribeObject(target->object));
    return result;
  }
  // With no handler the call succeeds and returns a zeroed jvalue.
  if (method->handler) {
    JavaCallContext context{*fenv->jvm, env, self, method->className, method->name,
                            method->signature, args};
    result = method->handler(context);
  }
  // An object result is re-wrapped as a fresh local reference in the caller's current frame; with
  // an exception pending the result is null. The handler's own reference is left as it was.
  if (kind == 'L') {
    jobject returned = result.l;
    result.l = nullptr;
    if (fenv->pending == nullptr && returned != nullptr) {
      Ref* ref = impl.Resolve(fenv, returned, "result of " + method->name);
      if (ref != nullptr) result.l = impl.MakeRef(ref->object, JNILocalRefType, fenv);
    }
  } else if (fenv->pending != nullptr) {
    result = jvalue{};
  }
  impl.calls[index].result = result;
  return result;
}

// A call into Java: until its caller looks at the exception state, JNI allows only a few
// functions on this environment.
jvalue CallMethod(JNIEnv* env, const char* function, char kind, bool isStatic, jobject self,
                  jmethodID id, ArgSource source) {
  // The mark is set after every call, including rejected ones, so the caller must always check for
  // an exception next; the lock is taken only after the call returns.
  const jvalue result = CallMethodOnce(env, function, kind, isStatic, self, id, source);
  LOCKED(env);
  fenv->unchecked = function;
  return result;
}

// Each family has a variadic form, a V form that copies the caller's va_list instead of consuming
// it, and an A form that reads a jvalue array.
#define CALL_METHODS(Type, jtype, field, kind)                                                 \
  jtype JNICALL Call##Type##Method(JNIEnv* env, jobject obj, jmethodID id, ...) {              \
    va_list list;                                                                              \
    va_start(list, id);                                                                        \
    ArgSource source;                                                                          \
    source.list = &list;                                                                       \
    jvalue value = CallMethod(env, "Call" #Type "Method", kind, false, obj, id, source);              \
    va_end(list);                                                                              \
    return value.field;                                                                        \
  }                                                                                            \
  jtype JNICALL Call##Type##MethodV(JNIEnv* env, jobject obj, jmethodID id, va_list args) {    \
    va_list list;                                                                              \
    va_copy(list, args);                                                                       \
    ArgSource source;                                                                          \
    source.list = &list;                                                                       \
    jvalue value = CallMethod(env, "Call" #Type "MethodV", kind, false, obj, id, source);             \
    va_end(list);                                                                              \
    return value.field;                                                                        \
  }                                                                                            \
  jtype JNICALL Call##Type##MethodA(JNIEnv* env, jobject obj, jmethodID id, const jvalue* args) { \
    ArgSource source;                                                                          \
    source.array = args;                                                                       \
    return CallMethod(env, "Call" #Type "MethodA", kind, false, obj, id, source).field;               \
  }

// Only Object, Boolean and Int instance calls are implemented; the other Call…Method slots stay
// traps.
CALL_METHODS(Object, jobject, l, 'L')
CALL_METHODS(Boolean, jboolean, z, 'Z')
CALL_METHODS(Int, jint, i, 'I')
#undef CALL_METHODS

jobject JNICALL CallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  ArgSource source;
  source.list = &list;
  jvalue value = CallMethod(env, "CallStaticObjectMethod", 'L', true, cls, id, source);
  va_end(list);
  return value.l;
}
jobject JNICALL CallStaticObjectMethodV(JNIEnv* env, jclass cls, jmethodID id, va_list args) {
  va_list list;
  va_copy(list, args);
  ArgSource source;
  source.list = &list;
  jvalue value = CallMethod(env, "CallStaticObjectMethodV", 'L', true, cls, id, source);
  va_end(list);
  return value.l;
}
jobject JNICALL CallStaticObjectMethodA(JNIEnv* env, jclass cls, jmethodID id, const jvalue* args) {
  ArgSource source;
  source.array = args;
  return CallMethod(env, "CallStaticObjectMethodA", 'L', true, cls, id, source).l;
}

void JNICALL CallVoidMethod(JNIEnv* env, jobject obj, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  ArgSource source;
  source.list = &list;
  CallMethod(env, "CallVoidMethod", 'V', false, obj, id, source);
  va_end(list);
}
void JNICALL CallVoidMethodV(JNIEnv* env, jobject obj, jmethodID id, va_list args) {
  va_list list;
  va_copy(list, args);
  ArgSource source;
  source.list = &list;
  CallMethod(env, "CallVoidMethodV", 'V', false, obj, id, source);
  va_end(list);
}
void JNICALL CallVoidMethodA(JNIEnv* env, jobject obj, jmethodID id, const jvalue* args) {
  ArgSource source;
  source.array = args;
  CallMethod(env, "CallVoidMethodA", 'V', false, obj, id, source);
}

// A slot counts only while it still holds a trap.
int CountUnexpectedSlots(const JNINativeInterface_& table) {
  int count = 0;
  for (int i = 0; i < Traps::kSlotCount; ++i) count += Traps::IsTrap(table, i) ? 1 : 0;
  return count;
}

// The traps go in first and implemented functions overwrite them; in the opposite order every slot
// would stay a trap.
void FillTable(JNINativeInterface_* table) {
  Traps::Fill(table);
  table->GetVersion = &GetVersion;
  table->FindClass = &FindClass;
  table->GetMethodID = &GetMethodID;
  table->GetStaticMethodID = &GetStaticMethodID;
  table->ExceptionOccurred = &ExceptionOccurred;
  table->ExceptionDescribe = &ExceptionDescribe;
  table->ExceptionClear = &ExceptionClear;
  table->ExceptionCheck = &ExceptionCheck;
  table->PushLocalFrame = &PushLocalFrame;
  table->PopLocalFrame = &PopLocalFrame;
  table->NewGlobalRef = &NewGlobalRef;
  table->DeleteGlobalRef = &DeleteGlobalRef;
  table->DeleteLocalRef = &DeleteLocalRef;
  table->NewLocalRef = &NewLocalRef;
  table->IsSameObject = &IsSameObject;
  table->EnsureLocalCapacity = &EnsureLocalCapacity;
  table->GetObjectRefType = &GetObjectRefType;
  table->GetObjectClass = &GetObjectClass;
  table->IsInstanceOf = &IsInstanceOf;
  table->NewString = &NewString;
  table->GetStringLength = &GetStringLength;
  table->GetStringRegion = &GetStringRegion;
  table->GetStringChars = &GetStringChars;
  table->ReleaseStringChars = &ReleaseStringChars;
  table->GetStringCritical = &GetStringCritical;
  table->ReleaseStringCritical = &ReleaseStringCritical;
  table->CallObjectMethod = &CallObjectMethod;
  table->CallObjectMethodV = &CallObjectMethodV;
  table->CallObjectMethodA = &CallObjectMethodA;
  table->CallBooleanMethod = &CallBooleanMethod;
  table->CallBooleanMethodV = &CallBooleanMethodV;
  table->CallBooleanMethodA = &CallBooleanMethodA;
  table->CallIntMethod = &CallIntMethod;
  table->CallIntMethodV = &CallIntMethodV;
  table->CallIntMethodA = &CallIntMethodA;
  table->CallVoidMethod = &CallVoidMethod;
  table->CallVoidMethodV = &CallVoidMethodV;
  table->CallVoidMethodA = &CallVoidMethodA;
  table->CallStaticObjectMethod = &CallStaticObjectMethod;
  table->CallStaticObjectMethodV = &CallStaticObjectMethodV;
  table->CallStaticObjectMethodA = &CallStaticObjectMethodA;
}

}  // namespace

int FakeJniSlotCount() { return Traps::kSlotCount; }
// Fills a scratch table, so the count does not depend on any JVM instance.
int FakeJniUnexpectedSlotCount() {
  JNINativeInterface_ table{};
  FillTable(&table);
  return CountUnexpectedSlots(table);
}

// ---- FakeJvm ------------------------------------------------------------------------------

FakeJvm::FakeJvm() : impl_(std::make_unique<Impl>()) {
  // `self` is set first because AddEnv stores it in the environment.
  impl_->self = this;
  FillTable(&impl_->table);
  // This first environment is the one env() returns.
  impl_->AddEnv();
  // Every JVM has java.lang.Integer; the library boxes numeric indexes with it.
  DeclareStaticMethod("java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;",
                      [](JavaCallContext& call) {
                        // Boxes the int argument into a new local Integer in the calling
                        // environment's current frame.
                        jvalue boxed;
                        boxed.l = call.jvm.NewLocalInteger(call.env, call.args[0].i);
                        return boxed;
                      });
}

FakeJvm::~FakeJvm() = default;

// Always the first environment made by the constructor.
JNIEnv* FakeJvm::env() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->envs.front().get();
}

JNIEnv* FakeJvm::NewEnv() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->AddEnv();
}

void FakeJvm::DeclareClass(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->DeclareClass(name);
}

// Methods are instance methods unless changed afterwards. Declaring the same name and signature
// again appends a second entry that lookup never finds, because the first match wins.
void FakeJvm::DeclareMethod(const std::string& className, const std::string& name,
                            const std::string& signature, JavaMethodHandler handler) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  ClassInfo& info = impl_->DeclareClass(className);
  auto method = std::make_unique<Method>();
  method->className = className;
  method->name = name;
  method->signature = signature;
  method->handler = std::move(handler);
  info.methods.push_back(method.get());
  impl_->knownMethods.insert(method.get());
  impl_->methods.push_back(std::move(method));
}

void FakeJvm::DeclareStaticMethod(const std::string& className, const std::string& name,
                                  const std::string& signature, JavaMethodHandler handler) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  DeclareMethod(className, name, signature, std::move(handler));
  // back() is the method DeclareMethod just added; the recursive lock keeps other threads from
  // adding one in between.
  impl_->methods.back()->isStatic = true;
}

// An empty signature replaces the handler of every overload with that name; when nothing matches,
// nothing changes.
void FakeJvm::OnCall(const std::string& className, const std::string& name,
                     JavaMethodHandler handler, const std::string& signature) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  for (Method* method : impl_->DeclareClass(className).methods) {
    if (method->name == name && (signature.empty() || method->signature == signature))
      method->handler = handler;
  }
}

// Declares every method of the contract tables without handlers, so calls to them return zero
// until OnCall installs one.
void FakeJvm::DeclareCommandBarInterfaces() {
  for (const vanu_java_contract::InterfaceContract& contract : vanu_java_contract::kInterfaces) {
    for (std::size_t i = 0; i < contract.methodCount; ++i)
      DeclareMethod(contract.className, contract.methods[i].name, contract.methods[i].signature);
  }
}

// Declares the class if needed; a hidden class makes FindClass fail while references to it keep
// working.
void FakeJvm::HideClass(const std::string& name, bool hidden) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->DeclareClass(name).hidden = hidden;
}

// Every method with exactly that name and signature is affected, static or not.
void FakeJvm::HideMethod(const std::string& className, const std::string& name,
                         const std::string& signature, bool hidden) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  for (Method* method : impl_->DeclareClass(className).methods) {
    if (method->name == name && method->signature == signature) method->hidden = hidden;
  }
}

// Global references carry no owner, so they can be used from any environment.
jobject FakeJvm::NewGlobalInstance(const std::string& className) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->DeclareClass(className);
  return impl_->MakeRef(impl_->NewObject(Object::kInstance, className), JNIGlobalRefType, nullptr);
}

// The reference goes into `env`'s current top frame.
jobject FakeJvm::NewLocalInstance(JNIEnv* env, const std::string& className) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->DeclareClass(className);
  return impl_->MakeRef(impl_->NewObject(Object::kInstance, className), JNILocalRefType,
                        Impl::Env(env));
}

// A boxed Integer, which DescribeObject prints as java/lang/Integer(value) and IntegerValue reads
// back.
jobject FakeJvm::NewLocalInteger(JNIEnv* env, jint value) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->DeclareClass("java/lang/Integer");
  Object* boxed = impl_->NewObject(Object::kInstance, "java/lang/Integer");
  boxed->boxed = true;
  boxed->value = value;
  return impl_->MakeRef(boxed, JNILocalRefType, Impl::Env(env));
}

jstring FakeJvm::NewLocalString(JNIEnv* env, const std::u16string& text) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  Object* string = impl_->NewObject(Object::kString, "java/lang/String");
  string->text = text;
  return static_cast<jstring>(impl_->MakeRef(string, JNILocalRefType, Impl::Env(env)));
}

// Overwrites any pending exception and leaves an empty message.
void FakeJvm::Throw(JNIEnv* env, const std::string& className) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->SetPending(Impl::Env(env), className, u"");
}

// Locks and defers to the internal Describe, so tests see the same text as the call records.
std::string FakeJvm::Describe(jobject ref, bool withKind) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->Describe(ref, withKind);
}

// A valid ID prints as class, name and signature, e.g. "Foo.bar(I)V".
std::string FakeJvm::DescribeMethod(jmethodID id) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (id == nullptr) return "null";
  if (impl_->knownMethods.count(id) == 0) return "unknown";
  const Method* method = reinterpret_cast<const Method*>(id);
  return method->className + "." + method->name + method->signature;
}

// False for null, foreign and deleted references alike.
bool FakeJvm::IsLive(jobject ref) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return ref != nullptr && impl_->knownRefs.count(ref) != 0 && reinterpret_cast<Ref*>(ref)->live;
}

jobjectRefType FakeJvm::RefType(jobject ref) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  // IsLive takes the same recursive lock again.
  if (!IsLive(ref)) return JNIInvalidRefType;
  return reinterpret_cast<Ref*>(ref)->type;
}

// Unlike the JNI IsSameObject, this records nothing and compares stale references by the object
// they pointed to.
bool FakeJvm::SameObject(jobject a, jobject b) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  auto object = [&](jobject r) -> const Object* {
    if (r == nullptr || impl_->knownRefs.count(r) == 0) return nullptr;
    return reinterpret_cast<Ref*>(r)->object;
  };
  return object(a) == object(b);
}

// Reads the text without checking liveness or kind; non-string objects give empty text.
std::u16string FakeJvm::StringValue(jobject ref) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (ref == nullptr || impl_->knownRefs.count(ref) == 0) return u"";
  return reinterpret_cast<Ref*>(ref)->object->text;
}

// `*value` is left untouched when false is returned.
bool FakeJvm::IntegerValue(jobject ref, jint* value) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (ref == nullptr || impl_->knownRefs.count(ref) == 0) return false;
  const Object* object = reinterpret_cast<Ref*>(ref)->object;
  if (!object->boxed) return false;
  *value = object->value;
  return true;
}

// An empty string means nothing is pending.
std::string FakeJvm::PendingException(JNIEnv* env) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  const Object* pending = Impl::Env(env)->pending;
  return pending != nullptr ? pending->className : "";
}

void FakeJvm::ClearException(JNIEnv* env) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  Impl::Env(env)->pending = nullptr;
}

// Counts the live global references, i.e. those GlobalRefs lists.
int FakeJvm::GlobalRefCount() const { return static_cast<int>(GlobalRefs().size()); }

std::vector<std::string> FakeJvm::GlobalRefs() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  std::vector<std::string> out;
  for (const auto& ref : impl_->refs) {
    if (ref->live && ref->type == JNIGlobalRefType) out.push_back(impl_->DescribeObject(ref->object));
  }
  return out;
}

// 0 when only the native method's own frame exists.
int FakeJvm::FrameDepth(JNIEnv* env) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return static_cast<int>(Impl::Env(env)->frames.size()) - 1;
}

// Counts live locals across all frames of this environment, not just the top one.
int FakeJvm::LocalRefCount(JNIEnv* env) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  int count = 0;
  for (const auto& frame : Impl::Env(env)->frames) {
    for (const Ref* ref : frame) count += ref->live ? 1 : 0;
  }
  return count;
}

// Buffers lent by GetStringChars or GetStringCritical and not yet released.
int FakeJvm::LentStringChars() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return static_cast<int>(impl_->lentChars.size());
}

// Consumed by the next PushLocalFrame only.
void FakeJvm::FailNextPushLocalFrame() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->failPushLocalFrame = true;
}
void FakeJvm::FailNextNewString() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->failNewString = true;
}
void FakeJvm::FailNextNewGlobalRef() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->failNewGlobalRef = true;
}

// Resets all three one-shot flags at once.
void FakeJvm::CancelFailures() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->failPushLocalFrame = impl_->failNewString = impl_->failNewGlobalRef = false;
}

std::vector<JniCall> FakeJvm::Calls() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->calls;
}

std::vector<std::string> FakeJvm::CallTexts() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  std::vector<std::string> out;
  for (const JniCall& call : impl_->calls) out.push_back(call.text);
  return out;
}

std::vector<std::string> FakeJvm::CallTexts(const std::string& function) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  std::vector<std::string> out;
  for (const JniCall& call : impl_->calls) {
    if (call.function == function) out.push_back(call.text);
  }
  return out;
}

// Clears the recorded calls only; problems and references remain.
void FakeJvm::ClearCalls() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->calls.clear();
}

// Called by a host for any environment. It releases the set's mutex before taking the JVM's, so
// the two locks are never held in the order opposite to NewEnv, which holds the JVM's lock while
// AddEnv takes the set's.
void NoteExceptionLookedAt(JNIEnv* env) {
  {
    std::lock_guard<std::mutex> lock(g_liveEnvsMutex);
    if (g_liveEnvs.count(env) == 0) return;
  }
  Impl& impl = Impl::Of(env);
  std::lock_guard<std::recursive_mutex> lock(impl.mutex);
  Impl::Env(env)->unchecked.clear();
}

// Returns a copy; the internal list keeps growing across calls.
std::vector<std::string> FakeJvm::Problems() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->problems;
}

}  // namespace vanu_test
