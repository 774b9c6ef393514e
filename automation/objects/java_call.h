// JavaCallScope: what one member of a command-bar object holds while it calls into Java.
//
// It asks the host for the calling thread's environment and the object's Java object, opens a
// local frame of 16 references when the member makes Java references, and closes that frame
// when it goes out of scope, on every path. The member hands the environment back to the host
// through End() exactly once, where the call's result is decided; a member that ends early
// (the host's failure, a null out-parameter) does not hand it back.
//
// With an exception pending after a call into Java, only End() and the scope's own frame
// closing may follow: the host owns Java exceptions and turns them into an HRESULT.
#pragma once

#include <windows.h>

#include <jni.h>

#include "java_host.h"
#include "java_object.h"

class JavaCallScope {
 public:
  // The frame capacity every member asks for.
  static constexpr jint kLocalFrameCapacity = 16;

  // `methodsReady` tells whether the Java method table that the member calls through is
  // complete. Without a host or a table nothing is asked of anybody and status() is
  // E_UNEXPECTED. Otherwise GetJavaContext(self, ...) is asked; its failure is status(), with
  // nothing else done. Then, when `localFrame`, a frame is opened; if that fails the
  // environment is handed back at once (the host can clear the OutOfMemoryError) and status()
  // is E_OUTOFMEMORY.
  JavaCallScope(IJavaObject* self, bool methodsReady, bool localFrame) noexcept {
    m_host = g_javaHost;
    if (m_host == nullptr || !methodsReady) {
      m_status = E_UNEXPECTED;
      return;
    }
    m_status = m_host->GetJavaContext(self, &m_env, &m_javaObject);
    if (FAILED(m_status)) return;
    m_status = S_OK;
    if (m_env == nullptr) {
      // A host that reports success owes an environment; without one nothing can be called.
      m_status = E_UNEXPECTED;
      return;
    }
    if (localFrame) OpenFrame();
  }
  ~JavaCallScope() {
    if (m_framePushed) m_env->PopLocalFrame(nullptr);
  }
  JavaCallScope(const JavaCallScope&) = delete;
  JavaCallScope& operator=(const JavaCallScope&) = delete;

  // S_OK when the member may go on; otherwise what it returns at once.
  HRESULT status() const { return m_status; }
  JNIEnv* env() const { return m_env; }
  jobject javaObject() const { return m_javaObject; }
  IJavaHost* host() const { return m_host; }

  // After a call into Java: whether it left an exception pending (ExceptionCheck).
  bool ExceptionPending() noexcept { return m_env->ExceptionCheck() != JNI_FALSE; }

  // Hands the environment to the host's EndJavaCall and returns its result. Once per scope:
  // a second call hands nothing back and returns E_UNEXPECTED.
  HRESULT End() noexcept {
    if (m_ended) return E_UNEXPECTED;
    m_ended = true;
    return m_host->EndJavaCall(m_env);
  }

  // An allocation of the member failed: hands the environment back (the host may clear a
  // pending OutOfMemoryError; its result is not used) and returns E_OUTOFMEMORY.
  HRESULT OutOfMemory() noexcept {
    End();
    return E_OUTOFMEMORY;
  }

 private:
  // Opens the local frame; when that fails, hands the environment back at once (no frame was
  // opened, so none is closed) and sets status() to E_OUTOFMEMORY.
  void OpenFrame() noexcept {
    if (m_env->PushLocalFrame(kLocalFrameCapacity) < 0) {
      m_status = OutOfMemory();
      return;
    }
    m_framePushed = true;
  }

  IJavaHost* m_host = nullptr;
  JNIEnv* m_env = nullptr;
  jobject m_javaObject = nullptr;
  HRESULT m_status = S_OK;
  bool m_framePushed = false;
  bool m_ended = false;
};
