// Exported entry points of Vanu.dll.
#include <windows.h>
#include <objbase.h>

#include <jni.h>

#include "java_host.h"
#include "java_method_tables.h"
#include "vanu_module.h"

extern "C" {

// Called by the suite's Java application with its host object and the Java environment of
// the calling thread. The host is kept on every call. The Java method tables are built with
// `env` until a call completes them; once complete, later calls leave them as they are and do
// not use `env`. A build that stopped at a missing class or method leaves its exception for
// the host's EndJavaCall, and the next call builds only what is missing.
void WINAPI InitServices(IJavaHost* host, JNIEnv* env) {
  g_javaHost = host;
  if (!g_servicesStarted) g_servicesStarted = BuildJavaMethodTables(env);
}

// S_OK when no lock on the module is held, otherwise S_FALSE.
STDAPI DllCanUnloadNow() { return _Module.GetLockCount() == 0 ? S_OK : S_FALSE; }

// The class object of `clsid`; *ppv is null on every failure, and a null ppv gives E_POINTER.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  return _Module.GetClassObject(clsid, iid, ppv);
}

// Registers both classes (scripts 101 and 125) and the type library below
// HKEY_CLASSES_ROOT; S_OK or the first failure, after which the sequence stops and what was
// written before it stays.
STDAPI DllRegisterServer() { return _Module.RegisterServer(TRUE); }

// Removes what DllRegisterServer wrote (keys that others added below it stay); S_OK or the
// first failure. A second call finds the class keys gone and answers with UnRegisterTypeLib's
// result.
STDAPI DllUnregisterServer() { return _Module.UnregisterServer(TRUE); }

}  // extern "C"
