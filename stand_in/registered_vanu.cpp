/*
 * Finds the library registered for the ProgID (CLSIDFromProgID, then the registry's InprocServer32
 * default value), loads it with LoadLibraryW and calls its InitServices export. Start must succeed
 * first: the other methods use the m_clsid and m_module it stores. CreateCommandBars goes through
 * CoCreateInstance with the same CLSID. LetGoOfKeptClassObjects calls DllGetClassObject directly
 * and trims each class object's count to the expected baseline.
 */
#include "registered_vanu.h"

#include <objbase.h>

#include "com_owners_win.h"
#include "scoped_handles_win.h"

namespace {

constexpr wchar_t kProgId[] = L"VaNu.CommandBars";

typedef void(WINAPI* InitServicesFn)(IJavaHost*, JNIEnv*);
typedef HRESULT(WINAPI* DllCanUnloadNowFn)();
typedef HRESULT(WINAPI* DllGetClassObjectFn)(REFCLSID, REFIID, void**);

// The library's creatable classes, by the ProgIDs a macro uses with CreateObject.
constexpr const wchar_t* kCreatableClasses[] = {L"VaNu.CommandBars", L"Vanu.DocumentProperties.1"};

// The default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, or "".
std::wstring InprocServerOf(const CLSID& clsid) {
  // A braced GUID takes 38 characters plus the terminator, so 64 fits. StringFromGUID2 answers 0
  // only when the buffer is too small.
  wchar_t text[64] = {};
  if (StringFromGUID2(clsid, text, 64) == 0) return L"";
  const std::wstring key = std::wstring(L"CLSID\\") + text + L"\\InprocServer32";
  ScopedRegistryKey opened;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS)
    return L"";
  wchar_t value[MAX_PATH + 1] = {};  // one more than fits, so the text stays terminated
  // A size in bytes that leaves out the last wchar_t. Example: 261 characters are 522 bytes, so
  // 520 are offered and value[260] stays zero.
  DWORD type = 0, size = sizeof(value) - sizeof(wchar_t);
  const LONG rc = RegQueryValueExW(opened.get(), nullptr, nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
  // Only REG_SZ is read, so a REG_EXPAND_SZ entry gives "" and Start reports that the ProgID names
  // no library.
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring();
}

template <class Function>
Function ExportOf(HMODULE module, const char* name) {
  // GetProcAddress yields a FARPROC; going through void* converts it to the exported function's
  // type. Null when the export is missing.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool RegisteredVanu::Start(IJavaHost* host, JNIEnv* env, std::wstring* error) {
  if (FAILED(CLSIDFromProgID(kProgId, &m_clsid))) {
    *error = std::wstring(L"\"") + kProgId +
             L"\" is not registered: register Vanu.dll first (regsvr32 Vanu.dll)";
    return false;
  }
  m_path = InprocServerOf(m_clsid);
  if (m_path.empty()) {
    *error = std::wstring(L"\"") + kProgId + L"\" names no library (InprocServer32)";
    return false;
  }
  // Never freed: the destructor is defaulted, so the library stays loaded.
  m_module = LoadLibraryW(m_path.c_str());
  if (m_module == nullptr) {
    *error = L"the registered library " + m_path + L" cannot be loaded (error " +
             std::to_wstring(GetLastError()) + L")";
    return false;
  }
  const auto initServices = ExportOf<InitServicesFn>(m_module, "InitServices");
  if (initServices == nullptr) {
    *error = L"the registered library " + m_path + L" has no InitServices";
    return false;
  }
  // Called before any object is created, so the CommandBars CoCreateInstance makes come from a
  // started library.
  initServices(host, env);
  return true;
}

HRESULT RegisteredVanu::CreateCommandBars(IDispatch** bars) const {
  return CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(bars));
}

HRESULT RegisteredVanu::CanUnloadNow() const {
  const auto canUnloadNow = ExportOf<DllCanUnloadNowFn>(m_module, "DllCanUnloadNow");
  // E_UNEXPECTED when the library has no DllCanUnloadNow.
  return canUnloadNow != nullptr ? canUnloadNow() : E_UNEXPECTED;
}

std::vector<std::wstring> RegisteredVanu::LetGoOfKeptClassObjects() const {
  std::vector<std::wstring> kept;
  const auto getClassObject = ExportOf<DllGetClassObjectFn>(m_module, "DllGetClassObject");
  if (getClassObject == nullptr) return kept;
  for (const wchar_t* progId : kCreatableClasses) {
    CLSID clsid = CLSID_NULL;
    ComPtr<IUnknown> classObject;
    // A class whose ProgID is not registered, or whose object the library refuses, is skipped.
    if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
        FAILED(getClassObject(clsid, IID_IUnknown, classObject.ReceiveVoid())) || !classObject) {
      continue;
    }
    // The library's cache holds one reference, this call one and the AddRef one more.
    const ULONG count = classObject->AddRef();
    // Undoes the AddRef just made; the ComPtr releases this call's reference at the end of the
    // iteration.
    classObject->Release();
    const ULONG others = count > 3 ? count - 3 : 0;
    for (ULONG i = 0; i < others; ++i) classObject->Release();
    if (others > 0) kept.push_back(std::wstring(L"the class object of ") + progId);
  }
  return kept;
}
