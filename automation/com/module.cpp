/*
 * Keeps the process-wide module: the _pAtlModule pointer and termination callbacks run by Term
 * and, in CComModule, two class sources, a static object map ended by a null pclsid and an
 * automatic list filled by AddAutoEntry. Init runs every entry's ObjectMain(true); Term releases
 * the map's cached class objects and runs ObjectMain(false), while the destructor releases those
 * of the list. GetClassObject searches the map, then the list, creating each class object once
 * under m_csObjMap. Registration walks both sources and can register the type library at the
 * module's path.
 */
#include "module.h"

#include <new>
#include <string>

#include "module_path.h"
#include "registrar.h"
#include "typelib_registration.h"

CAtlModule* _pAtlModule = nullptr;

namespace {
// Head of the automatic list; constant-initialised, so entries linked by other static
// constructors are kept whatever their order.
_ATL_OBJMAP_ENTRY* g_autoEntries = nullptr;
}  // namespace

// The most recently constructed module becomes the global one.
CAtlModule::CAtlModule() { _pAtlModule = this; }

CAtlModule::~CAtlModule() {
  Term();
  // Cleared only while it still names this module, so destroying an older module keeps a newer
  // one.
  if (_pAtlModule == this) _pAtlModule = nullptr;
}

HRESULT CAtlModule::AddTermFunc(_ATL_TERMFUNC* pFunc, DWORD_PTR dw) {
  // Allocated before the lock is taken; on failure the list is left unchanged.
  _ATL_TERMFUNC_ELEM* node = new (std::nothrow) _ATL_TERMFUNC_ELEM{pFunc, dw, nullptr};
  if (node == nullptr) return E_OUTOFMEMORY;
  CComCritSecLock lock(m_csStaticDataInitType);
  // Pushed at the front, so Term runs callbacks in reverse order of registration.
  node->pNext = m_pTermFuncs;
  m_pTermFuncs = node;
  return S_OK;
}

void CAtlModule::Term() {
  while (m_pTermFuncs != nullptr) {
    _ATL_TERMFUNC_ELEM* node = m_pTermFuncs;
    // Unlinked before its callback runs, so the list never holds a node already called.
    m_pTermFuncs = node->pNext;
    node->pFunc(node->dw);
    delete node;
  }
  // Torn down only after every callback has run.
  m_csStaticDataInitType.Term();
}

HRESULT CAtlModule::UpdateRegistryFromResource(UINT nResID, BOOL bRegister) {
  return ::UpdateRegistryFromResource(m_hInst, nResID, bRegister != FALSE);
}

CComModule::~CComModule() {
  for (_ATL_OBJMAP_ENTRY* entry = g_autoEntries; entry != nullptr; entry = entry->pNext) {
    if (entry->pCF != nullptr) {
      IUnknown* cf = entry->pCF;
      // Cleared before Release, so the entry never points at a released object.
      entry->pCF = nullptr;
      cf->Release();
    }
  }
}

void CComModule::AddAutoEntry(_ATL_OBJMAP_ENTRY* entry) {
  // Appended, so the list keeps the order in which the classes were linked.
  _ATL_OBJMAP_ENTRY** tail = &g_autoEntries;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  entry->pNext = nullptr;
  *tail = entry;
}

_ATL_OBJMAP_ENTRY* CComModule::GetAutoEntries() { return g_autoEntries; }

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* pObjMap, HINSTANCE hInst, const GUID* plibid) {
  m_pObjMap = pObjMap;
  m_hInst = hInst;
  if (plibid != nullptr) m_libid = *plibid;
  // Both sections are initialised; only m_csObjMap's failure sets m_bInitFailed, which later
  // refuses class lookups. The first failure is returned, and ObjectMain runs for every entry
  // regardless.
  HRESULT hr = m_csStaticDataInitType.Init();
  const HRESULT hrObjMap = m_csObjMap.Init();
  if (FAILED(hrObjMap)) {
    m_bInitFailed = true;
    if (SUCCEEDED(hr)) hr = hrObjMap;
  }
  if (m_pObjMap != nullptr) {
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry->pclsid != nullptr; ++entry) {
      if (entry->pfnObjectMain != nullptr) entry->pfnObjectMain(true);
    }
  }
  for (_ATL_OBJMAP_ENTRY* entry = g_autoEntries; entry != nullptr; entry = entry->pNext) {
    if (entry->pfnObjectMain != nullptr) entry->pfnObjectMain(true);
  }
  return hr;
}

void CComModule::Term() {
  if (m_pObjMap != nullptr) {
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry->pclsid != nullptr; ++entry) {
      // The map's class object is released before that entry's ObjectMain(false).
      if (entry->pCF != nullptr) {
        IUnknown* cf = entry->pCF;
        entry->pCF = nullptr;
        cf->Release();
      }
      if (entry->pfnObjectMain != nullptr) entry->pfnObjectMain(false);
    }
  }
  for (_ATL_OBJMAP_ENTRY* entry = g_autoEntries; entry != nullptr; entry = entry->pNext) {
    if (entry->pfnObjectMain != nullptr) entry->pfnObjectMain(false);
  }
  // Runs the termination callbacks, such as the type information's release, before m_csObjMap
  // goes.
  CAtlModule::Term();
  m_csObjMap.Term();
}

HRESULT CComModule::GetCachedClassObject(_ATL_OBJMAP_ENTRY* entry) {
  if (entry->pCF != nullptr) return S_OK;
  if (m_bInitFailed || !m_csObjMap.IsInitialized()) return E_UNEXPECTED;
  // Tested again under the lock, so concurrent callers create one class object; the creator gets
  // the entry's instance creator as pv.
  CComCritSecLock lock(m_csObjMap);
  if (entry->pCF != nullptr) return S_OK;
  IUnknown* cf = nullptr;
  const HRESULT hr = entry->pfnGetClassObject(reinterpret_cast<void*>(entry->pfnCreateInstance),
                                              IID_IUnknown, reinterpret_cast<void**>(&cf));
  // Kept only on S_OK, holding the one reference the creator returned.
  if (hr == S_OK) entry->pCF = cf;
  return hr;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  HRESULT hr = S_OK;
  if (m_pObjMap != nullptr) {
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry->pclsid != nullptr; ++entry) {
      if (!IsEqualCLSID(*entry->pclsid, rclsid)) continue;
      hr = GetCachedClassObject(entry);
      // Adds the caller's reference on the cached class object.
      if (entry->pCF != nullptr) hr = entry->pCF->QueryInterface(riid, ppv);
      break;
    }
  }
  // A map entry that fails stops the search with its error; only a class the map does not answer
  // goes on to the automatic list.
  if (*ppv != nullptr || hr != S_OK) return hr;

  if (m_bInitFailed) return E_UNEXPECTED;
  for (_ATL_OBJMAP_ENTRY* entry = g_autoEntries; entry != nullptr; entry = entry->pNext) {
    if (!IsEqualCLSID(*entry->pclsid, rclsid)) continue;
    hr = GetCachedClassObject(entry);
    if (entry->pCF != nullptr) hr = entry->pCF->QueryInterface(riid, ppv);
    if (hr != S_OK) return hr;
    // S_OK with no pointer is reported as CLASS_E_CLASSNOTAVAILABLE.
    return *ppv != nullptr ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::UpdateRegistryOfEachEntry(BOOL bRegister) {
  if (m_pObjMap != nullptr) {
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry->pclsid != nullptr; ++entry) {
      // Stops at the first failure; entries already updated stay updated.
      const HRESULT hr = entry->pfnUpdateRegistry(bRegister);
      if (FAILED(hr)) return hr;
    }
  }
  for (_ATL_OBJMAP_ENTRY* entry = g_autoEntries; entry != nullptr; entry = entry->pNext) {
    const HRESULT hr = entry->pfnUpdateRegistry(bRegister);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CComModule::RegisterServer(BOOL bRegTypeLib) {
  const HRESULT hr = UpdateRegistryOfEachEntry(TRUE);
  // The type library is registered only after every entry succeeded and when asked.
  if (FAILED(hr) || !bRegTypeLib) return hr;
  return RegisterTypeLibrary();
}

HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib) {
  const HRESULT hr = UpdateRegistryOfEachEntry(FALSE);
  if (FAILED(hr) || !bUnRegTypeLib) return hr;
  // Likewise, unregistered only after every entry was removed.
  return UnregisterTypeLibrary();
}

HRESULT CComModule::RegisterTypeLibrary() {
  std::u16string path;
  const HRESULT hr = GetModulePath(m_hInst, &path);
  return FAILED(hr) ? hr : RegisterTypeLibraryOf(path);
}

HRESULT CComModule::UnregisterTypeLibrary() {
  std::u16string path;
  const HRESULT hr = GetModulePath(m_hInst, &path);
  return FAILED(hr) ? hr : UnregisterTypeLibraryOf(path);
}
