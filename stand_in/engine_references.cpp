/*
 * Puts each object the engine receives behind a Forwarder that counts the engine's references,
 * registering it by the object's IUnknown identity in m_forwarders and by creation order in
 * m_order. Hand and ForwarderOf make or reuse forwarders. A forwarder's Invoke, Next and Clone
 * send object results back through ForwarderOf, and Invoke swaps forwarders among its arguments
 * for their objects via ObjectBehind. A forwarder's last Release calls Forget before deleting
 * itself, so both containers list exactly the forwarders someone still references. LetGo instead
 * orphans and drops every listed forwarder, leaving the shells to whoever still holds them.
 */
#include "engine_references.h"

#include "com_owners_win.h"

#include <algorithm>
#include <utility>
#include <new>
#include <vector>

// The engine's side of one Vanu object: every call passes through to the object.
class EngineReferences::Forwarder final : public IDispatch, public IEnumVARIANT {
 public:
  // Holds `identity`, `dispatch` (may be empty) and `enumerator` (may be empty); its own
  // count starts at 1, for the caller.
  Forwarder(EngineReferences* owner, ComPtr<IUnknown> identity, ComPtr<IDispatch> dispatch,
            ComPtr<IEnumVARIANT> enumerator)
      : m_owner(owner),
        m_identity(std::move(identity)),
        m_dispatch(std::move(dispatch)),
        m_enumerator(std::move(enumerator)) {
    // Computed once here, while m_dispatch is still set, so Kept reads a stored text and makes no
    // call into the object.
    m_what = Describe();
  }
  Forwarder(const Forwarder&) = delete;
  Forwarder& operator=(const Forwarder&) = delete;

  IUnknown* identity() const { return m_identity.get(); }
  IDispatch* dispatch() const { return m_dispatch.get(); }
  const std::wstring& what() const { return m_what; }
  // The interface the engine receives: IDispatch when the object has it.
  IUnknown* Primary() {
    // Both bases derive from IUnknown, so the cast must name one; choosing by m_dispatch gives
    // every IID_IUnknown query the same pointer while the object is held, which identity
    // comparisons need.
    return m_dispatch ? static_cast<IUnknown*>(static_cast<IDispatch*>(this))
                      : static_cast<IUnknown*>(static_cast<IEnumVARIANT*>(this));
  }
  bool Is(const IUnknown* pointer) const {
    // The engine may pass either interface of ours, so both subobject addresses count as this
    // forwarder.
    return pointer != nullptr &&
           (pointer == static_cast<const IDispatch*>(this) ||
            pointer == static_cast<const IEnumVARIANT*>(this));
  }

  // Releases the object; calls answer E_UNEXPECTED from then on.
  void Drop() {
    m_dispatch.Close();
    m_enumerator.Close();
    m_identity.Close();
  }
  // The owner goes away (or let go): a later last Release must not reach it.
  void Orphan() { m_owner = nullptr; }

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *ppv = Primary();
    } else if (IsEqualIID(iid, IID_IDispatch) && m_dispatch) {
      *ppv = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IEnumVARIANT) && m_enumerator) {
      *ppv = static_cast<IEnumVARIANT*>(this);
    } else {
      // *ppv was cleared above, so a refused interface leaves the caller null.
      return E_NOINTERFACE;
    }
    // One count serves both interfaces, whichever one was handed out.
    AddRef();
    return S_OK;
  }
  // A plain, non-atomic count, which holds because the header limits use to the script's one
  // thread.
  STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG left = --m_refs;
    if (left == 0) {
      // Forget must run before Drop: it erases by identity(), which Drop empties. After LetGo,
      // m_owner is null and the owner is skipped.
      if (m_owner != nullptr) m_owner->Forget(this);
      Drop();
      delete this;
    }
    // `left` is a local, so returning it after `delete this` reads no member.
    return left;
  }

  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    // Each pass-through checks its pointer first, so after Drop, or when the object lacks the
    // interface, the call answers E_UNEXPECTED.
    return m_dispatch ? m_dispatch->GetTypeInfoCount(count) : E_UNEXPECTED;
  }
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override {
    return m_dispatch ? m_dispatch->GetTypeInfo(index, lcid, info) : E_UNEXPECTED;
  }
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                           DISPID* ids) override {
    return m_dispatch ? m_dispatch->GetIDsOfNames(iid, names, count, lcid, ids)
                                 : E_UNEXPECTED;
  }
  // The call as the engine made it, except that forwarding objects among the arguments are
  // replaced by their objects; an object result is handed back through a forwarding object.
  STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    if (!m_dispatch) return E_UNEXPECTED;
    // A copy, so the engine's own DISPPARAMS and argument array stay as the engine made them.
    DISPPARAMS passed = params != nullptr ? *params : DISPPARAMS{};
    std::vector<VARIANT> arguments;
    if (params != nullptr && params->rgvarg != nullptr && params->cArgs > 0) {
      // The VARIANTs are copied bit for bit (no VariantCopy), so swapping a pointer here changes
      // no reference count, and the engine's array keeps its own references.
      arguments.assign(params->rgvarg, params->rgvarg + params->cArgs);
      for (VARIANT& argument : arguments) {
        if ((V_VT(&argument) == VT_DISPATCH || V_VT(&argument) == VT_UNKNOWN) &&
            m_owner != nullptr) {
          // Borrowed, with no AddRef, which matches the copy owning no reference; null for a
          // pointer that is not ours, which is then passed unchanged.
          IUnknown* object = m_owner->ObjectBehind(V_UNKNOWN(&argument), V_VT(&argument));
          if (object != nullptr) V_UNKNOWN(&argument) = object;
        }
      }
      passed.rgvarg = arguments.data();
    }
    // Null params stay null for the callee rather than becoming an empty DISPPARAMS.
    const HRESULT hr = m_dispatch->Invoke(id, iid, lcid, flags, params != nullptr ? &passed : nullptr,
                                          result, exception, argError);
    if (SUCCEEDED(hr) && result != nullptr) HandOver(result);
    return hr;
  }

  STDMETHOD(Next)(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (!m_enumerator) return E_UNEXPECTED;
    ULONG got = 0;
    // pcFetched may be null, so a local stands in; with count 1 the caller still gets its item.
    const HRESULT hr = m_enumerator->Next(count, items, fetched != nullptr ? fetched : &got);
    if (fetched != nullptr) got = *fetched;
    if (SUCCEEDED(hr) && items != nullptr) {
      // SUCCEEDED includes S_FALSE. Example: Next(3) fetching 2 wraps items[0] and items[1]. The
      // `i < count` bound ignores a fetched count larger than the request.
      for (ULONG i = 0; i < got && i < count; ++i) HandOver(&items[i]);
    }
    return hr;
  }
  STDMETHOD(Skip)(ULONG count) override {
    return m_enumerator ? m_enumerator->Skip(count) : E_UNEXPECTED;
  }
  STDMETHOD(Reset)() override {
    return m_enumerator ? m_enumerator->Reset() : E_UNEXPECTED;
  }
  STDMETHOD(Clone)(IEnumVARIANT** clone) override {
    if (!m_enumerator) return E_UNEXPECTED;
    const HRESULT hr = m_enumerator->Clone(clone);
    if (SUCCEEDED(hr) && clone != nullptr && *clone != nullptr && m_owner != nullptr) {
      // `cloned` takes over the clone's reference, and clearing *clone makes the early
      // E_OUTOFMEMORY return leave the caller null.
      const ComPtr<IEnumVARIANT> cloned(*clone);
      *clone = nullptr;
      // asDispatch is false, so a clone without IDispatch is still wrapped. `made` holds
      // ForwarderOf's reference, and the QueryInterface below adds the caller's before `made` lets
      // go.
      const ComPtr<IUnknown> made(m_owner->ForwarderOf(cloned.get(), false));
      if (!made) return E_OUTOFMEMORY;
      return made->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(clone));
    }
    return hr;
  }

 private:
  // Private, so only Release's `delete this` can end a forwarder, and forwarders live on the heap.
  ~Forwarder() = default;

  // An object in `value` goes to the engine through its forwarding object.
  void HandOver(VARIANT* value) {
    const VARTYPE type = V_VT(value);
    if ((type != VT_DISPATCH && type != VT_UNKNOWN) || V_UNKNOWN(value) == nullptr ||
        m_owner == nullptr) {
      return;
    }
    // Returns one new reference. For VT_DISPATCH it is an IDispatch, so the VARIANT's type stays
    // true.
    IUnknown* forwarder = m_owner->ForwarderOf(V_UNKNOWN(value), type == VT_DISPATCH);
    if (forwarder == nullptr) return;  // the engine gets the object itself
    // The ComPtr takes over the reference the result carried and releases it at scope end; the
    // forwarder keeps its own references to the object.
    const ComPtr<IUnknown> object(V_UNKNOWN(value));  // the engine's reference, now let go
    V_UNKNOWN(value) = forwarder;
  }

  // "an enumerator", "a CommandBar" (the name of the object's type information), "an object".
  std::wstring Describe() const {
    if (!m_dispatch) return m_enumerator ? L"an enumerator" : L"an object";
    ComPtr<ITypeInfo> info;
    Bstr name;
    // MEMBERID_NIL asks GetDocumentation for the name of the type itself, not of a member.
    if (FAILED(m_dispatch->GetTypeInfo(0, LOCALE_NEUTRAL, info.Receive())) || !info ||
        FAILED(info->GetDocumentation(MEMBERID_NIL, name.Receive(), nullptr, nullptr, nullptr)) ||
        !name) {
      return L"an object";
    }
    std::wstring type(name.get(), SysStringLen(name.get()));
    // Example: a type name "_CommandBar" gives "a CommandBar".
    if (!type.empty() && type[0] == L'_') type.erase(0, 1);
    return L"a " + type;
  }

  // Not owning. Null after Orphan, from then on every use of the owner is skipped.
  EngineReferences* m_owner;
  ComPtr<IUnknown> m_identity;
  ComPtr<IDispatch> m_dispatch;
  ComPtr<IEnumVARIANT> m_enumerator;
  // The creator's reference, which ForwarderOf returns to its caller. The containers hold none.
  ULONG m_refs = 1;
  std::wstring m_what;
};

// Orphans every forwarder still alive, so none reaches this object after it is gone.
EngineReferences::~EngineReferences() { LetGo(); }

IDispatch* EngineReferences::Hand(IDispatch* object) {
  if (object == nullptr) return nullptr;
  // The ComPtr takes over ForwarderOf's reference, QueryInterface adds the caller's, and leaving
  // scope drops the first, so the caller ends with exactly one. Null when the known forwarder has
  // no IDispatch.
  const ComPtr<IUnknown> forwarder(ForwarderOf(object, true));
  ComPtr<IDispatch> dispatch;
  if (forwarder) forwarder->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid());
  return dispatch.Detach();
}

IUnknown* EngineReferences::ForwarderOf(IUnknown* object, bool asDispatch) {
  ComPtr<IUnknown> identity;
  // By COM's identity rule, every interface of one object answers IID_IUnknown with the same
  // pointer, so this is the key that gives one forwarder per object.
  if (FAILED(object->QueryInterface(IID_IUnknown, identity.ReceiveVoid())) || !identity) {
    return nullptr;
  }
  const auto known = m_forwarders.find(identity.get());
  if (known != m_forwarders.end()) {
    ComPtr<IUnknown> given;
    // Asking for IID_IDispatch fails on a forwarder that has none, and the null `given` then makes
    // HandOver pass the object itself.
    known->second->QueryInterface(asDispatch ? IID_IDispatch : IID_IUnknown, given.ReceiveVoid());
    return given.Detach();
  }
  ComPtr<IDispatch> dispatch;
  ComPtr<IEnumVARIANT> enumerator;
  if (FAILED(object->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid()))) dispatch.Close();
  if (FAILED(object->QueryInterface(IID_IEnumVARIANT, enumerator.ReceiveVoid()))) enumerator.Close();
  // A forwarder needs at least one interface to pass on, and a VT_DISPATCH result needs IDispatch.
  if ((!dispatch && !enumerator) || (asDispatch && !dispatch)) return nullptr;
  // The key is taken before the move; m_identity then holds the reference that keeps it valid.
  IUnknown* const key = identity.get();
  // nothrow new, so a failed allocation gives null instead of throwing.
  Forwarder* made = new (std::nothrow)
      Forwarder(this, std::move(identity), std::move(dispatch), std::move(enumerator));
  if (made == nullptr) return nullptr;
  m_forwarders[key] = made;
  m_order.push_back(made);
  return made->Primary();
}

IUnknown* EngineReferences::ObjectBehind(IUnknown* pointer, VARTYPE type) const {
  // A linear scan, because the map is keyed by the objects' identities, not by our pointers.
  for (Forwarder* forwarder : m_order) {
    if (!forwarder->Is(pointer)) continue;
    // The same interface the engine passed: IDispatch for VT_DISPATCH.
    return type == VT_DISPATCH ? static_cast<IUnknown*>(forwarder->dispatch())
                               : forwarder->identity();
  }
  return nullptr;
}

void EngineReferences::Forget(Forwarder* forwarder) {
  m_forwarders.erase(forwarder->identity());
  // Called only from Release at zero, so both containers drop the forwarder before it is deleted.
  m_order.erase(std::remove(m_order.begin(), m_order.end(), forwarder), m_order.end());
}

std::vector<std::wstring> EngineReferences::Kept() const {
  std::vector<std::wstring> kept;
  // Every listed forwarder still has a reference, since Release removes it at zero.
  for (const Forwarder* forwarder : m_order) kept.push_back(forwarder->what());
  return kept;
}

void EngineReferences::LetGo() {
  for (Forwarder* forwarder : m_order) {
    forwarder->Orphan();
    // Orphan comes first, so a Release after this does not call Forget. The forwarders are not
    // deleted, since their counts belong to whoever holds them.
    forwarder->Drop();
  }
  m_order.clear();
  // Cleared, so Kept is then empty and a later Hand makes new forwarders.
  m_forwarders.clear();
}
