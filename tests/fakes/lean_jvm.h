// LeanJvm and LeanHost: a Java side for long runs and measurements, where the recording fake
// JVM would measure itself. It records nothing, frees every reference that is deleted or whose
// frame is popped, and counts what is live.
//
// The JNI table implements what the library calls: FindClass, GetMethodID, GetStaticMethodID,
// New/DeleteGlobalRef, DeleteLocalRef, Push/PopLocalFrame, ExceptionCheck/Occurred/Clear,
// NewString, GetStringLength, GetStringRegion, and the A forms of Call{Object,Boolean,Int,Void}
// Method and CallStaticObjectMethod. Every other slot is null: calling one crashes the test.
//
// Its Java model: one CommandBars with one bar named "Standard" (any other name: null), whose
// controls collection holds kControlCount controls; each control keeps its caption and enabled
// flag. Object results are new local references to the model's objects; strings are new.
#pragma once

#include <jni.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "java_host.h"
#include "java_object.h"

namespace vanu_test {

class LeanJvm {
 public:
  static constexpr int kControlCount = 3;

  LeanJvm();
  ~LeanJvm();
  LeanJvm(const LeanJvm&) = delete;
  LeanJvm& operator=(const LeanJvm&) = delete;

  // A new environment, for one thread.
  JNIEnv* NewEnv();
  // A new local reference of `env` to the model's CommandBars.
  jobject CommandBars(JNIEnv* env);

  long GlobalRefCount() const { return globals_.load(); }
  // Local references alive in all of `env`'s frames, and the frames pushed and not popped.
  long LocalRefCount(JNIEnv* env) const;
  int FrameDepth(JNIEnv* env) const;
  // Java strings alive (made and still referenced).
  long LiveStrings() const { return strings_.load(); }
  // Misuse seen (a stale reference, a pop without a push, a call with an exception pending
  // that JNI does not allow); empty when none.
  std::string FirstProblem() const;

  struct Impl;

 private:
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<long> globals_{0};
  std::atomic<long> strings_{0};
};

// A host for LeanJvm: the calling thread's environment (set with UseOnThisThread), binding
// through the new object's IJavaObject, and an EndJavaCall that turns a pending exception
// into E_FAIL and clears it. It counts its calls.
class LeanHost : public IJavaHost {
 public:
  // The environment GetJavaContext gives on the calling thread from now on.
  static void UseOnThisThread(JNIEnv* env);

  HRESULT EndJavaCall(JNIEnv* env) override;
  HRESULT BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                     IDispatch* application, IDispatch* parent) override;
  HRESULT GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) override;
  void Reserved0() override {}
  void Reserved2() override {}
  void Reserved3() override {}
  void Reserved4() override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}

  std::atomic<long> calls{0};
};

}  // namespace vanu_test
