// Exported entry points of Vanu.dll.
#include <windows.h>
#include <objbase.h>

#include <jni.h>

#include <new>

#include "java_host.h"
#include "java_method_tables.h"
#include "vanu_module.h"

namespace {

// Runs `step`: its result, or E_OUTOFMEMORY when an allocation inside it failed (the
// registrar's text and parse live in the C++ library's containers, which report that by
// throwing). Nothing unwinds past an export.
template <class Step>
HRESULT OutOfMemoryAsResult(Step step) noexcept {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Held while one thread builds the Java method tables: 1 taken, 0 free. A spin lock needs no
// set-up, so it works from the first InitServices whichever thread makes it.
LONG volatile g_tableBuildLock = 0;

// Runs the table build, one thread at a time: a thread that finds another building waits for
// it, and then builds only if the tables are still incomplete.
void BuildTablesOnce(JNIEnv* env) noexcept {
  for (unsigned spins = 0; InterlockedCompareExchange(&g_tableBuildLock, 1, 0) != 0; ++spins) {
    Sleep(spins < 64 ? 0 : 1);
  }
  if (!JavaMethodTablesComplete()) BuildJavaMethodTables(env);
  InterlockedExchange(&g_tableBuildLock, 0);
}

}  // namespace

extern "C" {

// Called by the suite's Java application with its host object and the Java environment of
// the calling thread. The host is kept on every call. The Java method tables are built with
// `env` until a call completes them; once complete, later calls leave them as they are and do
// not use `env`. A build that stopped at a missing class or method leaves its exception for
// the host's EndJavaCall, and the next call builds only what is missing. Calls of several
// threads at once build the tables once: the others wait for that build and then only keep
// their host.
void WINAPI InitServices(IJavaHost* host, JNIEnv* env) noexcept {
  g_javaHost = host;
  if (!JavaMethodTablesComplete()) BuildTablesOnce(env);
}

// S_OK when no lock on the module is held, otherwise S_FALSE.
STDAPI DllCanUnloadNow() noexcept { return _Module.GetLockCount() == 0 ? S_OK : S_FALSE; }

// The class object of `clsid`; *ppv is null on every failure, and a null ppv gives E_POINTER.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) noexcept {
  return _Module.GetClassObject(clsid, iid, ppv);
}

// Registers both classes (scripts 101 and 125) and the type library, per machine; S_OK or the
// first failure, after which the sequence stops and what was written before it stays. Out of
// memory is the exception: E_OUTOFMEMORY, after whatever was written has been removed again,
// so that no half registration is left.
STDAPI DllRegisterServer() noexcept {
  const HRESULT hr = OutOfMemoryAsResult([] { return _Module.RegisterServer(TRUE); });
  if (hr == E_OUTOFMEMORY) OutOfMemoryAsResult([] { return _Module.UnregisterServer(TRUE); });
  return hr;
}

// Removes what DllRegisterServer wrote (keys that others added below it stay); S_OK or the
// first failure (E_OUTOFMEMORY when memory ran out; a later call removes the rest). A second
// call finds the class keys gone and answers with UnRegisterTypeLib's result.
STDAPI DllUnregisterServer() noexcept {
  return OutOfMemoryAsResult([] { return _Module.UnregisterServer(TRUE); });
}

}  // extern "C"
