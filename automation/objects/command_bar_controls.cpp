// The members of CCommandBarControls; every member of CommandBarControls is implemented.
#include "command_bar_controls.h"

#include "collection_enumerator.h"
#include "command_bar_control.h"

namespace {

// The controls in order: Count, asked once, then each control as Item(1) to Item(Count)
// makes it. A failing Count or Item ends the walk with that failure.
struct EachControl {
  using Collection = CommandBarControls;
  int count = -1;  // not asked yet
  HRESULT ItemAt(CommandBarControls* controls, short index, IDispatch** item) noexcept {
    if (count < 0) {
      int counted = 0;
      const HRESULT hr = controls->get_Count(&counted);
      if (FAILED(hr)) return hr;
      count = counted < 0 ? 0 : counted;
    }
    if (index > count) return S_FALSE;
    CommandBarControl* control = nullptr;
    const HRESULT hr = controls->get_Item(CollectionIndex(index), &control);
    if (FAILED(hr)) return hr;
    if (control == nullptr) return S_FALSE;
    *item = control;
    return S_OK;
  }
};

}  // namespace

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

// _NewEnum: an enumerator of the controls (EachControl), for For Each.
STDMETHODIMP CCommandBarControls::get__NewEnum(IUnknown** ppienum) noexcept {
  return NewCollectionEnumerator<EachControl>(this, ppienum);
}

// Parent: the bar that created this collection, with one added reference.
STDMETHODIMP CCommandBarControls::get_Parent(CommandBar** ppcb) noexcept {
  return CopyOut(m_parent, reinterpret_cast<IDispatch**>(ppcb));
}
