// The members of CCommandBarControl that do something; every other member of
// CommandBarControl answers S_OK and writes nothing.
#include "command_bar_control.h"

// Caption (read): Java "getCaption", copied into a new BSTR (null for a null string).
STDMETHODIMP CCommandBarControl::get_Caption(BSTR* pbstrCaption) noexcept {
  return CallJava(&CommandBarControlMethods::getCaption).ForString(pbstrCaption);
}

// Caption (write): Java "setCaption"(the string; null for a null BSTR, "" for an empty one).
STDMETHODIMP CCommandBarControl::put_Caption(BSTR Caption) noexcept {
  return CallJava(&CommandBarControlMethods::setCaption, JavaString(Caption)).ForNothing();
}

// Enabled (read): Java "getEnabled".
STDMETHODIMP CCommandBarControl::get_Enabled(VARIANT_BOOL* pvarfEnabled) noexcept {
  return CallJava(&CommandBarControlMethods::getEnabled).ForBool(pvarfEnabled);
}

// Enabled (write): Java "setEnabled"(the flag).
STDMETHODIMP CCommandBarControl::put_Enabled(VARIANT_BOOL Enabled) noexcept {
  return CallJava(&CommandBarControlMethods::setEnabled, JavaBool(Enabled)).ForNothing();
}

// Execute: Java "Execute".
STDMETHODIMP CCommandBarControl::Execute() noexcept {
  return CallJava(&CommandBarControlMethods::Execute).ForNothing();
}

// Index: Java "getIndex", unchanged.
STDMETHODIMP CCommandBarControl::get_Index(int* pi) noexcept {
  return CallJava(&CommandBarControlMethods::getIndex).ForInt(pi);
}

// Parent: the bar the control was found on or added to, with one added reference. The stored
// parent is handed out as a CommandBar only when it is one (a control from CommandBars has
// CommandBars' parent, which may be any object): otherwise null, with S_OK.
STDMETHODIMP CCommandBarControl::get_Parent(CommandBar** ppcb) noexcept {
  if (ppcb == nullptr) return E_INVALIDARG;
  *ppcb = nullptr;
  if (m_parent != nullptr &&
      FAILED(m_parent->QueryInterface(IID_CommandBar, reinterpret_cast<void**>(ppcb)))) {
    *ppcb = nullptr;
  }
  return S_OK;
}

// The dispatch identifier of CommandBarControl.Parent in the type library.
constexpr DISPID kParentDispid = 0x6004001C;

STDMETHODIMP CCommandBarControl::Invoke(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags,
                                        DISPPARAMS* pdispparams, VARIANT* pvarResult,
                                        EXCEPINFO* pexcepinfo, UINT* puArgErr) noexcept {
  const bool parentRead = dispidMember == kParentDispid && (wFlags & DISPATCH_PROPERTYGET) != 0 &&
                          (pdispparams == nullptr || pdispparams->cArgs == 0);
  if (!parentRead) {
    return CJavaBackedObject::Invoke(dispidMember, riid, lcid, wFlags, pdispparams, pvarResult,
                                     pexcepinfo, puArgErr);
  }
  if (pvarResult == nullptr) return S_OK;
  VariantInit(pvarResult);
  V_VT(pvarResult) = VT_DISPATCH;
  return CopyOut(m_parent, &V_DISPATCH(pvarResult));
}

// Visible (read): Java "getVisible".
STDMETHODIMP CCommandBarControl::get_Visible(VARIANT_BOOL* pvarfVisible) noexcept {
  return CallJava(&CommandBarControlMethods::getVisible).ForBool(pvarfVisible);
}

// Visible (write): Java "setVisible"(the flag).
STDMETHODIMP CCommandBarControl::put_Visible(VARIANT_BOOL Visible) noexcept {
  return CallJava(&CommandBarControlMethods::setVisible, JavaBool(Visible)).ForNothing();
}
