// The members of CCommandBarControls that do something; _NewEnum and every other member of
// CommandBarControls answer S_OK and write nothing.
#include "command_bar_controls.h"

#include "command_bar_control.h"

// Add: Java "Add"(Type, Id: optional integers, Parameter: optional string, Before: 1 for a
// true boolean and 0 for anything else, Temporary: optional boolean); a new control, whose
// parent is this collection's parent (the bar).
STDMETHODIMP CCommandBarControls::Add(VARIANT Type, VARIANT Id, VARIANT Parameter,
                                      VARIANT Before, VARIANT Temporary,
                                      CommandBarControl** ppcbc) noexcept {
  return CallJava(&CommandBarControlsMethods::Add, OptionalInt(Type), OptionalInt(Id),
                  OptionalString(Parameter), OptionalBoolAsInt(Before), OptionalBool(Temporary))
      .ForObject<CCommandBarControl>(ppcbc, m_parent);
}

// Count: Java "getCount", unchanged.
STDMETHODIMP CCommandBarControls::get_Count(int* pcToolbarControls) noexcept {
  return CallJava(&CommandBarControlsMethods::getCount).ForInt(pcToolbarControls);
}

// Item (the default member): Java "Item"(a 16-bit index; any other index makes no call and
// gives S_OK with no control); a new control, whose parent is this collection's parent.
STDMETHODIMP CCommandBarControls::get_Item(VARIANT Index, CommandBarControl** ppcbc) noexcept {
  return CallJava(&CommandBarControlsMethods::Item, ControlIndex(Index))
      .ForObject<CCommandBarControl>(ppcbc, m_parent);
}

// Parent: the bar that created this collection, with one added reference.
STDMETHODIMP CCommandBarControls::get_Parent(CommandBar** ppcb) noexcept {
  return CopyOut(m_parent, reinterpret_cast<IDispatch**>(ppcb));
}
