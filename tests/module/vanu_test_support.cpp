#include "vanu_test_support.h"

#include <cstring>

#include "jni_slot_traps.h"

namespace vanu_test {

namespace {

// Every function but the two the recorder implements counts a call.
struct CountUnexpected {
  static void Report(JNIEnv*, const char*) { ++RecordingEnv::unexpectedCalls; }
};

jobject JNICALL NewGlobalRef(JNIEnv* env, jobject local) {
  OwnerOf(env)->newGlobalRefs.push_back(local);
  return local == nullptr ? nullptr : RecordingEnv::GlobalFor(local);
}

void JNICALL DeleteGlobalRef(JNIEnv* env, jobject global) {
  OwnerOf(env)->deletedGlobalRefs.push_back(global);
}

}  // namespace

int RecordingEnv::unexpectedCalls = 0;

RecordingEnv* OwnerOf(JNIEnv* env) { return reinterpret_cast<RecordingEnv::Box*>(env)->owner; }

std::wstring VanuDllPathBesideProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path);
  return s.substr(0, s.rfind(L'\\')) + L"\\Vanu.dll";
}

namespace {
// Loads the library at `dllPath`, calls its export `name` and unloads it again. E_FAIL when
// the library or the export cannot be found.
HRESULT CallRegistrationExport(const std::wstring& dllPath, const char* name) {
  const HMODULE module = LoadLibraryW(dllPath.c_str());
  if (module == nullptr) return E_FAIL;
  const auto function = ExportOf<DllRegisterServerFn>(module, name);
  const HRESULT hr = function != nullptr ? function() : E_FAIL;
  FreeLibrary(module);
  return hr;
}
}  // namespace

// Wine (8.0) does not merge HKEY_CURRENT_USER\Software\Classes into HKEY_CLASSES_ROOT, so
// per-machine registration (the library's only kind) is what COM and LoadRegTypeLib see.
void UnregisterServer(const std::wstring& dllPath) {
  CallRegistrationExport(dllPath, "DllUnregisterServer");
}

ServerRegistration::ServerRegistration(const std::wstring& dllPath) : dllPath_(dllPath) {
  UnregisterServer(dllPath_);
  result_ = CallRegistrationExport(dllPath_, "DllRegisterServer");
}

ServerRegistration::~ServerRegistration() { UnregisterServer(dllPath_); }

STDMETHODIMP TestDispatch::QueryInterface(REFIID iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP CountingOuter::QueryInterface(REFIID iid, void** ppv) {
  queried.push_back(iid);
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown)) {
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

RecordingEnv::RecordingEnv() {
  table_ = JNINativeInterface_{};
  JniSlotTraps<CountUnexpected>::Fill(&table_);
  table_.NewGlobalRef = &NewGlobalRef;
  table_.DeleteGlobalRef = &DeleteGlobalRef;
  box_.env.functions = &table_;
  box_.owner = this;
}

}  // namespace vanu_test
