/*
 * SimpleDispatch turns member names into DISPIDs 1 to n by position, and Invoke maps a DISPID back
 * to a zero-based index for the subclass's Call. Its count never deletes the object, whose owner
 * keeps it alive.
 */
#include "script_objects.h"

#include <oleauto.h>

STDMETHODIMP SimpleDispatch::QueryInterface(REFIID iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP SimpleDispatch::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP SimpleDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP SimpleDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                           DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Every slot is set first, so a name not recognised reads as DISPID_UNKNOWN.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (size_t index = 0; index < m_names.size(); ++index) {
    // Only names[0] names a member. The rest would be named-argument names, which no member takes,
    // so ids[0] is filled but DISP_E_UNKNOWNNAME is returned. Example: "echo" gives DISPID 1.
    if (_wcsicmp(names[0], m_names[index]) == 0) {
      ids[0] = static_cast<DISPID>(index + 1);
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // no named arguments
    }
  }
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP SimpleDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO*, UINT*) {
  // Rejects DISPID 0 (DISPID_VALUE) and negative DISPIDs, which name no member here.
  if (id < 1 || static_cast<size_t>(id) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr) return E_INVALIDARG;
  return Call(static_cast<size_t>(id - 1), flags, params, result);
}

HRESULT NameObject::Call(size_t, WORD flags, DISPPARAMS* params, VARIANT* result) {
  // A property get only, with no arguments.
  if ((flags & DISPATCH_PROPERTYGET) == 0 || params->cArgs != 0) return DISP_E_MEMBERNOTFOUND;
  if (result == nullptr) return S_OK;
  V_VT(result) = VT_BSTR;
  V_BSTR(result) = SysAllocString(m_name.c_str());
  return V_BSTR(result) != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT EchoObject::Call(size_t, WORD flags, DISPPARAMS* params, VARIANT* result) {
  if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  std::wstring line;
  // The arguments arrive last first.
  for (UINT i = params->cArgs; i-- > 0;) {
    VARIANT text;
    VariantInit(&text);
    // VARIANT_ALPHABOOL makes booleans "True" or "False". A value that cannot become text fails
    // the whole call before anything is written.
    const HRESULT hr = VariantChangeType(&text, &params->rgvarg[i], VARIANT_ALPHABOOL, VT_BSTR);
    if (FAILED(hr)) return hr;
    // A blank goes before every item but the first, even after an empty string. Example: Echo("a",
    // 1) writes "a 1".
    if (!line.empty() || i + 1 != params->cArgs) line += L' ';
    line += V_BSTR(&text) != nullptr ? V_BSTR(&text) : L"";
    VariantClear(&text);
  }
  // Zero arguments write an empty line.
  m_write(line);
  if (result != nullptr) VariantInit(result);
  return S_OK;
}
