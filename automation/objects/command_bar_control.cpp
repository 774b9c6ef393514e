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

// Parent: the parent stored at binding, with one added reference: the bar the control was
// found on or added to, or, for a control from CommandBars, the parent of CommandBars.
STDMETHODIMP CCommandBarControl::get_Parent(CommandBar** ppcb) noexcept {
  return CopyOut(m_parent, reinterpret_cast<IDispatch**>(ppcb));
}

// Visible (read): Java "getVisible".
STDMETHODIMP CCommandBarControl::get_Visible(VARIANT_BOOL* pvarfVisible) noexcept {
  return CallJava(&CommandBarControlMethods::getVisible).ForBool(pvarfVisible);
}

// Visible (write): Java "setVisible"(the flag).
STDMETHODIMP CCommandBarControl::put_Visible(VARIANT_BOOL Visible) noexcept {
  return CallJava(&CommandBarControlMethods::setVisible, JavaBool(Visible)).ForNothing();
}
