#include "java_call.h"

JavaCallScope::JavaCallScope(IJavaObject* self, bool methodsReady, bool localFrame) noexcept {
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
  if (!localFrame) return;
  if (m_env->PushLocalFrame(kLocalFrameCapacity) < 0) {
    // No frame was opened, so none is closed.
    m_status = OutOfMemory();
    return;
  }
  m_framePushed = true;
}

JavaCallScope::~JavaCallScope() {
  if (m_framePushed) m_env->PopLocalFrame(nullptr);
}

HRESULT JavaCallScope::End() noexcept {
  if (m_ended) return E_UNEXPECTED;
  m_ended = true;
  return m_host->EndJavaCall(m_env);
}

HRESULT JavaCallScope::OutOfMemory() noexcept {
  End();
  return E_OUTOFMEMORY;
}
