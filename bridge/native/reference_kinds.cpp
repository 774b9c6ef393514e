/*
 * Holds weak global references to java.lang.Class, String and Throwable, looked up once by Make,
 * and answers kind questions with IsInstanceOf and IsAssignableFrom against them.
 */
#include "reference_kinds.h"

namespace vanu_bridge {
namespace {

// A weak global reference to the class `name`; null (no exception left pending) when it
// cannot be had.
jweak WeakClass(JNIEnv* env, const char* name) {
  jclass local = env->FindClass(name);
  if (local == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  jweak weak = env->NewWeakGlobalRef(local);
  // Only the weak reference is kept, so the thread's frame is left as it was.
  env->DeleteLocalRef(local);
  if (weak == nullptr) env->ExceptionClear();
  return weak;
}

}  // namespace

bool ReferenceKinds::Make(JNIEnv* env, std::string* error) {
  class_ = WeakClass(env, "java/lang/Class");
  string_ = WeakClass(env, "java/lang/String");
  throwable_ = WeakClass(env, "java/lang/Throwable");
  if (class_ == nullptr || string_ == nullptr || throwable_ == nullptr) {
    // Releases whichever lookups succeeded, so a failed Make holds nothing.
    Delete(env);
    *error = "the classes that tell a reference's kind cannot be had";
    return false;
  }
  return true;
}

void ReferenceKinds::Delete(JNIEnv* env) {
  for (jweak* weak : {&class_, &string_, &throwable_}) {
    if (*weak != nullptr) env->DeleteWeakGlobalRef(*weak);
    *weak = nullptr;
  }
}

bool ReferenceKinds::IsThrowableClass(JNIEnv* env, jobject cls) const {
  // IsAssignableFrom(cls, Throwable) is true when cls is Throwable or a subclass of it.
  return IsClass(env, cls) &&
         env->IsAssignableFrom(static_cast<jclass>(cls), static_cast<jclass>(throwable_));
}

}  // namespace vanu_bridge
