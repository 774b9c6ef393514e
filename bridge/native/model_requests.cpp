/*
 * Calls the two static methods of vanumodel/Application inside a local frame that OwnFrame pops on
 * every return, so the class, method lookup and the call's temporaries never outlive the request.
 * NewModelRoot carries its one result out through PopLocalFrame; DescribeModel copies the string's
 * UTF-16 units out before its frame goes.
 */
#include "model_requests.h"

namespace vanu_bridge {
namespace {

constexpr char kApplicationClass[] = "vanumodel/Application";

// A local frame of the thread's own, popped on every path; Keep() hands one reference out.
class OwnFrame {
 public:
  // Room for 8 local references; pushed_ says whether the destructor still owes a pop.
  explicit OwnFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(8) == JNI_OK) {}
  ~OwnFrame() {
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  OwnFrame(const OwnFrame&) = delete;
  OwnFrame& operator=(const OwnFrame&) = delete;
  bool pushed() const { return pushed_; }
  jobject Keep(jobject result) {
    // Cleared first so the destructor does not pop a second frame; PopLocalFrame gives back a new
    // reference to result in the enclosing frame, null for null.
    pushed_ = false;
    return env_->PopLocalFrame(result);
  }

 private:
  JNIEnv* env_;
  bool pushed_;
};

// The static method `name` of vanumodel.Application; null with the exception pending.
jmethodID ApplicationMethod(JNIEnv* env, const char* name, const char* signature, jclass* cls) {
  *cls = env->FindClass(kApplicationClass);
  if (*cls == nullptr) return nullptr;
  return env->GetStaticMethodID(*cls, name, signature);
}

}  // namespace

jobject NewModelRoot(RequestContext& context) {
  JNIEnv* env = context.env;
  OwnFrame frame(env);
  if (!frame.pushed()) return nullptr;
  jclass cls = nullptr;
  jmethodID make = ApplicationMethod(env, "newCommandBars", "()Lvuradizode/ICommandBars;", &cls);
  if (make == nullptr) return nullptr;
  jobject root = env->CallStaticObjectMethodA(cls, make, nullptr);
  // On an exception the frame is popped without keeping anything, and the exception stays pending.
  if (env->ExceptionCheck()) return nullptr;
  return frame.Keep(root);
}

bool DescribeModel(RequestContext& context, jobject root, std::u16string* text) {
  JNIEnv* env = context.env;
  OwnFrame frame(env);
  if (!frame.pushed()) return false;
  jclass cls = nullptr;
  jmethodID describe =
      ApplicationMethod(env, "describe", "(Lvuradizode/ICommandBars;)Ljava/lang/String;", &cls);
  if (describe == nullptr) return false;
  jvalue argument;
  argument.l = root;
  jstring described = static_cast<jstring>(env->CallStaticObjectMethodA(cls, describe, &argument));
  if (env->ExceptionCheck()) return false;
  std::u16string units;
  // A null result from describe gives empty text and true.
  if (described != nullptr) {
    units.resize(static_cast<size_t>(env->GetStringLength(described)));
    env->GetStringRegion(described, 0, static_cast<jsize>(units.size()),
                         reinterpret_cast<jchar*>(&units[0]));
  }
  *text = units;
  return true;
}

}  // namespace vanu_bridge
