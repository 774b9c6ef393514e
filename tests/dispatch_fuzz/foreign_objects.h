// Objects of the fuzzer's own that it passes to Vanu.dll as arguments, the way a client
// passes objects of other servers: an IDispatch whose default property answers a value (so
// that the automation library's coercion of an object argument calls it) and a bare IUnknown.
// Both live on the stack of a round and count their references; the round checks that every
// reference Vanu.dll or the automation library took was given back.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

namespace vanu_fuzz {

class ForeignUnknown : public IUnknown {
 public:
  // IUnknown only; *ppv null and E_NOINTERFACE for anything else, E_POINTER for a null ppv.
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }

  LONG refs = 1;
};

class ForeignDispatch : public IDispatch {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  // The default property read gives, in turn, the 16-bit integer 1 and the string "7";
  // everything else is DISP_E_MEMBERNOTFOUND.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    ++invoked;
    if (id != DISPID_VALUE || (flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (result == nullptr) return S_OK;
    VariantInit(result);
    if (invoked % 2 == 0) {
      V_VT(result) = VT_I2;
      V_I2(result) = 1;
    } else {
      V_VT(result) = VT_BSTR;
      V_BSTR(result) = SysAllocString(L"7");
    }
    return S_OK;
  }

  LONG refs = 1;
  long invoked = 0;
};

}  // namespace vanu_fuzz
