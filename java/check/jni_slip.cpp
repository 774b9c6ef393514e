// A deliberate JNI slip, so that a run shows -Xcheck:jni's warnings reach the capture.
#include "check_cases.h"

namespace vanu_check {

void MakeOneJniSlip(JavaCalls& java, Checks& checks) {
  JNIEnv* env = java.env();
  LocalFrame frame(java, 16);
  checks.Step("a JNI call with an exception pending");
  jclass integer = java.Class("java/lang/Integer");
  jmethodID parseInt = java.StaticMethod(integer, "parseInt", "(Ljava/lang/String;)I");
  jstring notANumber = java.String(u"not a number");
  if (parseInt == nullptr || notANumber == nullptr) return;
  env->CallStaticIntMethod(integer, parseInt, notANumber);  // throws NumberFormatException
  // The slip: a call that JNI does not allow while an exception is pending.
  jclass cls = env->GetObjectClass(notANumber);
  checks.Expect(env->ExceptionCheck() == JNI_TRUE, "parseInt threw nothing");
  env->ExceptionClear();
  env->DeleteLocalRef(cls);
}

}  // namespace vanu_check
