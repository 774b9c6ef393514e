/*
 * Implements the bridge's host object for the library. It maps a bridged environment's exception
 * state to an HRESULT and binds a new automation object to a Java result through IJavaObject. It
 * also pairs a bound object's reference with the calling thread's own environment, not the
 * environment recorded at binding. Unused slots only report misuse on the thread's connection.
 */
#include "bridge_host.h"

#include <string>

#include "bridge_env.h"
#include "com_owners_win.h"
#include "jni_bridge.h"

namespace vanu_bridge {

HRESULT BridgeHost::EndJavaCall(JNIEnv* env) {
  BridgeEnv* bridged = AsBridgeEnv(env);
  if (bridged == nullptr) return E_INVALIDARG;
  if (env->ExceptionCheck() == JNI_FALSE) return S_OK;
  // A broken connection keeps ExceptionCheck true whatever ExceptionClear does, so it is told
  // apart here before any clearing.
  if (bridged->connection().broken()) return kConnectionLostResult;
  env->ExceptionClear();
  return kJavaExceptionResult;
}

HRESULT BridgeHost::BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                               IDispatch* application, IDispatch* parent) {
  if (newObject == nullptr) return E_POINTER;
  ComPtr<IJavaObject> bound;
  const HRESULT query = newObject->QueryInterface(IID_IJavaObject, bound.ReceiveVoid());
  if (FAILED(query)) return query;
  const HRESULT hr = bound->SetJavaObject(env, javaResult);
  bound->SetApplication(application);
  bound->SetParent(parent);
  return hr;
}

HRESULT BridgeHost::GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) {
  if (object == nullptr || env == nullptr || javaObject == nullptr) return E_POINTER;
  JNIEnv* threadEnv = ThreadEnv();
  if (threadEnv == nullptr) return kNotConnectedResult;
  JNIEnv* boundEnv = nullptr;
  jobject bound = nullptr;
  const HRESULT hr = object->GetJavaObject(&boundEnv, &bound);
  if (FAILED(hr)) return hr;
  if (bound == nullptr) return OLE_E_BLANK;
  *env = threadEnv;
  *javaObject = bound;
  return S_OK;
}

void BridgeHost::Unexpected(int slot) {
  ReportMisuse(ThreadEnv(), "the library called the host's slot " + std::to_string(slot));
}

}  // namespace vanu_bridge
