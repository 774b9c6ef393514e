// The members of CCommandBar that do something; every other member of CommandBar answers S_OK
// and writes nothing.
#include "command_bar.h"

#include "command_bar_control.h"
#include "command_bar_controls.h"

// Controls: Java "getControls"; a new controls collection, whose parent is this bar.
STDMETHODIMP CCommandBar::get_Controls(CommandBarControls** ppcbcs) noexcept {
  return CallJava(&CommandBarMethods::getControls)
      .ForObject<CCommandBarControls>(ppcbcs, Itself());
}

// FindControl: Java "FindControl"(Type, Id: optional integers, Tag: optional string, passed as
// an Object, Visible, Recursive: optional booleans); a new control, whose parent is this bar.
STDMETHODIMP CCommandBar::FindControl(VARIANT Type, VARIANT Id, VARIANT Tag, VARIANT Visible,
                                      VARIANT Recursive, CommandBarControl** ppcbc) noexcept {
  return CallJava(&CommandBarMethods::FindControl, OptionalInt(Type), OptionalInt(Id),
                  OptionalString(Tag), OptionalBool(Visible), OptionalBool(Recursive))
      .ForObject<CCommandBarControl>(ppcbc, Itself());
}

// Parent: the parent stored at binding (the parent of the CommandBars that made this bar),
// with one added reference.
STDMETHODIMP CCommandBar::get_Parent(IDispatch** ppidisp) noexcept {
  return CopyOut(m_parent, ppidisp);
}

// Visible (read): Java "getVisible".
STDMETHODIMP CCommandBar::get_Visible(VARIANT_BOOL* pvarfVisible) noexcept {
  return CallJava(&CommandBarMethods::getVisible).ForBool(pvarfVisible);
}

// Visible (write): Java "setVisible"(the flag).
STDMETHODIMP CCommandBar::put_Visible(VARIANT_BOOL Visible) noexcept {
  return CallJava(&CommandBarMethods::setVisible, JavaBool(Visible)).ForNothing();
}
