// The members of CCommandBars that do something; every other member of _CommandBars answers
// S_OK and writes nothing.
#include "command_bars.h"

#include "collection_enumerator.h"
#include "command_bar.h"
#include "command_bar_control.h"

namespace {

// The bars in order, each as Item(1), Item(2), ... makes it. The Java side has no count of
// bars: a number past the last bar ends the walk, whether Java answers it with null or with
// an exception (or Item fails otherwise).
struct EachBar {
  using Collection = _CommandBars;
  HRESULT ItemAt(_CommandBars* bars, short index, IDispatch** item) noexcept {
    CommandBar* bar = nullptr;
    if (FAILED(bars->get_Item(CollectionIndex(index), &bar)) || bar == nullptr) return S_FALSE;
    *item = bar;
    return S_OK;
  }
};

}  // namespace

extern "C" const IID IID_CommandBarsCompat = {
    0x000c0302, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ActionControl: Java "getActionControl"; a new control, whose parent is this collection's.
STDMETHODIMP CCommandBars::get_ActionControl(CommandBarControl** ppcbc) noexcept {
  return CallJava(&CommandBarsMethods::getActionControl)
      .ForObject<CCommandBarControl>(ppcbc, m_parent);
}

// Add: Java "Add"(Name: optional string, Position: optional integer, MenuBar and Temporary:
// optional booleans); a new bar, whose parent is this collection's.
STDMETHODIMP CCommandBars::Add(VARIANT Name, VARIANT Position, VARIANT MenuBar,
                               VARIANT Temporary, CommandBar** ppcb) noexcept {
  return CallJava(&CommandBarsMethods::Add, OptionalString(Name), OptionalInt(Position),
                  OptionalBool(MenuBar), OptionalBool(Temporary))
      .ForObject<CCommandBar>(ppcb, m_parent);
}

// FindControl: Java "FindControl"(Type, Id: optional integers, Tag: optional string, Visible:
// optional boolean); a new control, whose parent is this collection's.
STDMETHODIMP CCommandBars::FindControl(VARIANT Type, VARIANT Id, VARIANT Tag, VARIANT Visible,
                                       CommandBarControl** ppcbc) noexcept {
  return CallJava(&CommandBarsMethods::FindControl, OptionalInt(Type), OptionalInt(Id),
                  OptionalString(Tag), OptionalBool(Visible))
      .ForObject<CCommandBarControl>(ppcbc, m_parent);
}

// Item (the default member): Java "Item"(a bar name, or a number boxed as an Integer; any
// other index makes no call and gives S_OK with no bar); a new bar, whose parent is this
// collection's.
STDMETHODIMP CCommandBars::get_Item(VARIANT Index, CommandBar** ppcb) noexcept {
  return CallJava(&CommandBarsMethods::Item, BarIndex(Index))
      .ForObject<CCommandBar>(ppcb, m_parent);
}

// _NewEnum: an enumerator of the bars (EachBar), for For Each.
STDMETHODIMP CCommandBars::get__NewEnum(IUnknown** ppienum) noexcept {
  return NewCollectionEnumerator<EachBar>(this, ppienum);
}

// Parent: the parent stored at binding, with one added reference.
STDMETHODIMP CCommandBars::get_Parent(IDispatch** ppidisp) noexcept {
  return CopyOut(m_parent, ppidisp);
}

// AdaptiveMenus (read): Java "getAdaptiveMenus".
STDMETHODIMP CCommandBars::get_AdaptiveMenus(VARIANT_BOOL* pvarfAdaptiveMenus) noexcept {
  return CallJava(&CommandBarsMethods::getAdaptiveMenus).ForBool(pvarfAdaptiveMenus);
}

// AdaptiveMenus (write): Java "setAdaptiveMenus"(the flag).
STDMETHODIMP CCommandBars::put_AdaptiveMenus(VARIANT_BOOL AdaptiveMenus) noexcept {
  return CallJava(&CommandBarsMethods::setAdaptiveMenus, JavaBool(AdaptiveMenus)).ForNothing();
}
