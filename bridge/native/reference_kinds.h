// What kind a reference is, as the JNI functions that take a class, a string or a throwable
// require it: the server asks the JVM before it passes a reference on, since under -Xcheck:jni
// a reference of the wrong kind ends the JVM. The classes the kinds are told by are held as
// weak global references: they are not among the JVM's JNI global references, which the
// bridge counts for its clients, and the bootstrap classes they name are never unloaded.
#pragma once

#include <jni.h>

#include <string>

namespace vanu_bridge {

class ReferenceKinds {
 public:
  // Looks up java.lang.Class, String and Throwable with `env` (the thread's own frame, which
  // it leaves as it was). False, with `*error` set, when a class cannot be had; nothing is
  // held then.
  bool Make(JNIEnv* env, std::string* error);
  // Lets go of the classes; does nothing when Make did not succeed.
  void Delete(JNIEnv* env);

  // Each false for null. They make JNI calls that take no local reference and throw nothing.
  bool IsClass(JNIEnv* env, jobject ref) const { return IsA(env, ref, class_); }
  bool IsString(JNIEnv* env, jobject ref) const { return IsA(env, ref, string_); }
  bool IsThrowable(JNIEnv* env, jobject ref) const { return IsA(env, ref, throwable_); }
  // `cls` is a class (checked first) whose objects can be thrown.
  bool IsThrowableClass(JNIEnv* env, jobject cls) const;

 private:
  static bool IsA(JNIEnv* env, jobject ref, jweak cls) {
    return ref != nullptr && env->IsInstanceOf(ref, static_cast<jclass>(cls));
  }

  jweak class_ = nullptr;
  jweak string_ = nullptr;
  jweak throwable_ = nullptr;
};

// Whether `ref` (not null) is an object of one of the classes `weakClasses` hold
// (`static` false), or the class itself or a subclass of one (`static` true); a class that is
// gone counts as none. No local reference is made and nothing is thrown.
template <class WeakClasses>
bool FitsOneOf(JNIEnv* env, jobject ref, const WeakClasses& weakClasses, bool isStatic) {
  for (jweak weak : weakClasses) {
    if (env->IsSameObject(weak, nullptr)) continue;
    const jclass cls = static_cast<jclass>(weak);
    if (isStatic ? env->IsAssignableFrom(static_cast<jclass>(ref), cls)
                 : env->IsInstanceOf(ref, cls))
      return true;
  }
  return false;
}

}  // namespace vanu_bridge
