// CCollectionEnumerator: the IEnumVARIANT that _NewEnum of a command-bar collection hands out,
// so that For Each in VBScript and JScript's Enumerator walk the collection.
//
// The items are the collection's own Item results, asked for one at a time by 1-based 16-bit
// index when Next or Skip reaches them: each is the object Item makes (same Java call, same
// application, parent and binding), handed out as VT_DISPATCH. A walk (Walk below) says which
// item an index gives and where the collection ends. Indexes are 16-bit numbers, so no walk
// goes beyond 32767 items, whatever the Java side answers.
//
// The enumerator holds one reference to its collection for its whole life and releases it
// before the module is unlocked. Its reference count is interlocked; its position belongs to
// one thread at a time, as an enumerator's does.
//
// A Walk is a copyable value with:
//   using Collection = <the collection's dual interface>;
//   // The item at `index`: S_OK with *item (one reference), S_FALSE past the end (nothing
//   // written), or the failure of the member that was asked (nothing written).
//   HRESULT ItemAt(Collection* collection, short index, IDispatch** item) noexcept;
// A new (value-initialised) Walk starts afresh; Reset goes back to one.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include "com_object.h"
#include "object_root.h"

// The last index a walk asks for: the largest 16-bit index.
constexpr short kLastCollectionIndex = 0x7FFF;

// An index as the collections' Item takes it: VT_I2.
inline VARIANT CollectionIndex(short index) noexcept {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_I2;
  V_I2(&value) = index;
  return value;
}

template <class Walk>
class CCollectionEnumerator : public CComObjectRootEx<CComMultiThreadModel>, public IEnumVARIANT {
 public:
  using Collection = typename Walk::Collection;

  BEGIN_COM_MAP(CCollectionEnumerator)
    COM_INTERFACE_ENTRY(IEnumVARIANT)
  END_COM_MAP()

  // A new enumerator over `collection` at the given place of `walk`, its one reference in
  // *out. E_INVALIDARG for a null out; E_OUTOFMEMORY (out null) when it cannot be made.
  static HRESULT Create(Collection* collection, const Walk& walk, int next, bool ended,
                        IEnumVARIANT** out) noexcept {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    CComObject<CCollectionEnumerator>* made = nullptr;
    const HRESULT hr = CComObject<CCollectionEnumerator>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->m_collection = collection;
    collection->AddRef();
    made->m_walk = walk;
    made->m_next = next;
    made->m_ended = ended;
    made->AddRef();
    *out = made;
    return S_OK;
  }

  // Up to `celt` items into rgVar[0..celt). S_OK when all were fetched, S_FALSE when the
  // collection ended first (*pCeltFetched says how many; the rest of rgVar is untouched).
  // E_INVALIDARG for a null rgVar, or a null pCeltFetched with more than one item asked. A
  // failing Item (or Count) returns its failure: the items of this call are released, rgVar
  // written with VT_EMPTY for them, *pCeltFetched 0, and the position stays where it was.
  STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) noexcept override {
    if (pCeltFetched != nullptr) *pCeltFetched = 0;
    if (celt == 0) return S_OK;
    if (rgVar == nullptr || (celt > 1 && pCeltFetched == nullptr)) return E_INVALIDARG;
    const int first = m_next;
    ULONG fetched = 0;
    while (fetched < celt) {
      IDispatch* item = nullptr;
      const HRESULT hr = Advance(&item);
      if (hr == S_FALSE) break;
      if (FAILED(hr)) {
        for (ULONG i = 0; i < fetched; ++i) VariantClear(&rgVar[i]);
        m_next = first;
        return hr;
      }
      VariantInit(&rgVar[fetched]);
      V_VT(&rgVar[fetched]) = VT_DISPATCH;
      V_DISPATCH(&rgVar[fetched]) = item;
      ++fetched;
    }
    if (pCeltFetched != nullptr) *pCeltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
  }

  // Passes over `celt` items (each is made and released, since only Item tells whether it
  // exists). S_OK, S_FALSE when the collection ended first, or a failing Item's failure
  // (the items passed before it stay passed).
  STDMETHOD(Skip)(ULONG celt) noexcept override {
    for (ULONG i = 0; i < celt; ++i) {
      IDispatch* item = nullptr;
      const HRESULT hr = Advance(&item);
      if (hr != S_OK) return hr;
      item->Release();
    }
    return S_OK;
  }

  // Back to the first item; what the walk learned (a count) is asked again.
  STDMETHOD(Reset)() noexcept override {
    m_walk = Walk{};
    m_next = 1;
    m_ended = false;
    return S_OK;
  }

  // A second enumerator over the same collection, at the same place. E_INVALIDARG for a null
  // out; E_OUTOFMEMORY (out null).
  STDMETHOD(Clone)(IEnumVARIANT** ppEnum) noexcept override {
    return Create(m_collection, m_walk, m_next, m_ended, ppEnum);
  }

  // Runs before the module is unlocked (CComObject's destructor).
  void FinalRelease() noexcept {
    if (m_collection != nullptr) m_collection->Release();
    m_collection = nullptr;
  }

 private:
  // The item at the current place, and one step on: S_OK with *item, S_FALSE at the end
  // (which stays the end until Reset), or the walk's failure (the place does not move).
  HRESULT Advance(IDispatch** item) noexcept {
    if (m_ended || m_next > kLastCollectionIndex) {
      m_ended = true;
      return S_FALSE;
    }
    const HRESULT hr = m_walk.ItemAt(m_collection, static_cast<short>(m_next), item);
    if (hr == S_FALSE) {
      m_ended = true;
      return S_FALSE;
    }
    if (FAILED(hr)) return hr;
    ++m_next;
    return S_OK;
  }

  Collection* m_collection = nullptr;
  Walk m_walk{};
  int m_next = 1;  // the index of the next item
  bool m_ended = false;
};

// _NewEnum's body: a new enumerator over `collection` from its first item, as IUnknown in
// *out. E_INVALIDARG for a null out; E_OUTOFMEMORY (out null).
template <class Walk>
HRESULT NewCollectionEnumerator(typename Walk::Collection* collection, IUnknown** out) noexcept {
  if (out == nullptr) return E_INVALIDARG;
  IEnumVARIANT* made = nullptr;
  const HRESULT hr = CCollectionEnumerator<Walk>::Create(collection, Walk{}, 1, false, &made);
  *out = made;
  return hr;
}
