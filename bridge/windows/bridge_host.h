// BridgeHost: the host object for Vanu.dll when the JVM is reached through the bridge. It does
// what the suite's Java application does for the library: it gives each calling thread its own
// (bridged) environment, binds new automation objects through IJavaObject, and turns a Java
// exception into the member's failure.
//
// The slots the library does not call report a call as misuse on the calling thread's
// connection and do nothing else.
#pragma once

#include <windows.h>

#include "java_host.h"
#include "java_object.h"

namespace vanu_bridge {

// What EndJavaCall answers when a Java exception was pending (it has cleared it).
constexpr HRESULT kJavaExceptionResult = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0201);
// What EndJavaCall answers when the environment's connection is broken.
constexpr HRESULT kConnectionLostResult = HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED);
// What GetJavaContext answers when the calling thread cannot have an environment (no
// server to connect to).
constexpr HRESULT kNotConnectedResult = HRESULT_FROM_WIN32(ERROR_NOT_CONNECTED);

class BridgeHost final : public IJavaHost {
 public:
  // Looks at `env`'s exception state first: none pending gives S_OK; a pending Java exception
  // is cleared and gives kJavaExceptionResult; a broken connection gives
  // kConnectionLostResult. E_INVALIDARG for an environment that is not the bridge's.
  HRESULT EndJavaCall(JNIEnv* env) override;

  // Binds `newObject` as a host does: through its IJavaObject, SetJavaObject(env, javaResult)
  // (a global reference, and EndJavaCall), SetApplication and SetParent. Returns what
  // SetJavaObject returned; E_POINTER for a null `newObject`, the QueryInterface failure for
  // an object without IJavaObject (nothing is bound then).
  HRESULT BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                     IDispatch* application, IDispatch* parent) override;

  // The calling thread's bridged environment (ThreadEnv(), connecting on first use) and the
  // global reference `object` is bound to (IJavaObject::GetJavaObject). Failures leave both
  // outputs untouched: E_POINTER for a null argument, kNotConnectedResult when the thread has
  // no environment, OLE_E_BLANK for an object bound to no Java object (so neither a member nor
  // the object's destruction calls Java with a null object).
  HRESULT GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) override;

  void Reserved0() override { Unexpected(0); }
  void Reserved2() override { Unexpected(2); }
  void Reserved3() override { Unexpected(3); }
  void Reserved4() override { Unexpected(4); }
  void Reserved6() override { Unexpected(6); }
  void Reserved7() override { Unexpected(7); }
  void Reserved8() override { Unexpected(8); }

 private:
  static void Unexpected(int slot);
};

}  // namespace vanu_bridge
