#include "dispatch_impl.h"

namespace {

// The locale type libraries are built for (US English), under which RegisterTypeLib
// registers them.
const LCID kTypeLibraryLocale = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

// The registered library `libid` in the first locale that loads: the caller's, then the
// library's own, then the neutral one. A library registered under one locale is not found
// under another, and script engines ask with locale 0 or the user's. S_OK with *lib, or
// the error for the caller's locale.
HRESULT LoadRegisteredLibrary(const GUID& libid, WORD major, WORD minor, LCID lcid,
                              ITypeLib** lib) {
  const LCID locales[] = {lcid, kTypeLibraryLocale, LOCALE_NEUTRAL};
  HRESULT first = S_OK;
  for (size_t i = 0; i < sizeof(locales) / sizeof(locales[0]); ++i) {
    if ((i >= 1 && locales[i] == locales[0]) || (i == 2 && locales[2] == locales[1])) continue;
    const HRESULT hr = LoadRegTypeLib(libid, major, minor, locales[i], lib);
    if (SUCCEEDED(hr)) return hr;
    *lib = nullptr;
    if (i == 0) first = hr;
  }
  return first;
}

}  // namespace

HRESULT CComTypeInfoHolder::EnsureTI(LCID lcid) {
  if (m_pInfo != nullptr) return S_OK;
  if (_pAtlModule == nullptr || !_pAtlModule->m_csStaticDataInitType.IsInitialized()) {
    return E_UNEXPECTED;
  }
  CComCritSecLock lock(_pAtlModule->m_csStaticDataInitType);
  if (m_pInfo != nullptr) return S_OK;

  ITypeLib* lib = nullptr;
  HRESULT hr = LoadRegisteredLibrary(*m_plibid, m_wMajor, m_wMinor, lcid, &lib);
  if (FAILED(hr)) return hr;
  ITypeInfo* info = nullptr;
  hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
  lib->Release();
  if (FAILED(hr)) return hr;
  hr = m_members.Load(info);
  if (FAILED(hr)) {
    info->Release();
    return hr;
  }
  // Kept only once its release is arranged, so that nothing outlives the module.
  hr = _pAtlModule->AddTermFunc(&CComTypeInfoHolder::Cleanup, reinterpret_cast<DWORD_PTR>(this));
  if (FAILED(hr)) {
    info->Release();
    return hr;
  }
  m_pInfo = info;
  return S_OK;
}

HRESULT CComTypeInfoHolder::GetTI(LCID lcid, ITypeInfo** ppInfo) {
  if (ppInfo == nullptr) return E_POINTER;
  *ppInfo = nullptr;
  const HRESULT hr = EnsureTI(lcid);
  if (FAILED(hr)) return hr;
  m_pInfo->AddRef();
  *ppInfo = m_pInfo;
  return S_OK;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(REFIID /*riid*/, LPOLESTR* rgszNames, UINT cNames,
                                          LCID lcid, DISPID* rgdispid) {
  HRESULT hr = CheckNameLookup(rgszNames, cNames, rgdispid);
  if (FAILED(hr)) return hr;
  hr = EnsureTI(lcid);
  if (FAILED(hr)) return hr;
  return m_pInfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* p, DISPID dispidMember, REFIID /*riid*/,
                                   LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) {
  const HRESULT hr = EnsureTI(lcid);
  if (FAILED(hr)) return hr;
  // A collection's enumerator is a property read (_NewEnum), but JScript's Enumerator asks
  // for it as a method only, which the type information alone would not match.
  if (dispidMember == DISPID_NEWENUM && (wFlags & DISPATCH_METHOD) != 0)
    wFlags |= DISPATCH_PROPERTYGET;
  return InvokeChecked(m_pInfo, m_members, p, dispidMember, lcid, wFlags, pdispparams, pvarResult,
                       pexcepinfo, puArgErr);
}

void WINAPI CComTypeInfoHolder::Cleanup(DWORD_PTR dw) {
  CComTypeInfoHolder* holder = reinterpret_cast<CComTypeInfoHolder*>(dw);
  if (holder->m_pInfo != nullptr) holder->m_pInfo->Release();
  holder->m_pInfo = nullptr;
  holder->m_members = DispatchMembers();
}
