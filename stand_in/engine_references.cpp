#include "engine_references.h"

#include <algorithm>
#include <new>
#include <vector>

// The engine's side of one Vanu object: every call passes through to the object.
class EngineReferences::Forwarder final : public IDispatch, public IEnumVARIANT {
 public:
  // Takes over one reference to each of `identity`, `dispatch` (may be null) and
  // `enumerator` (may be null); its own count starts at 1, for the caller.
  Forwarder(EngineReferences* owner, IUnknown* identity, IDispatch* dispatch,
            IEnumVARIANT* enumerator)
      : m_owner(owner), m_identity(identity), m_dispatch(dispatch), m_enumerator(enumerator) {
    m_what = Describe();
  }
  Forwarder(const Forwarder&) = delete;
  Forwarder& operator=(const Forwarder&) = delete;

  IUnknown* identity() const { return m_identity; }
  IDispatch* dispatch() const { return m_dispatch; }
  const std::wstring& what() const { return m_what; }
  // The interface the engine receives: IDispatch when the object has it.
  IUnknown* Primary() {
    return m_dispatch != nullptr ? static_cast<IUnknown*>(static_cast<IDispatch*>(this))
                                 : static_cast<IUnknown*>(static_cast<IEnumVARIANT*>(this));
  }
  bool Is(const IUnknown* pointer) const {
    return pointer != nullptr &&
           (pointer == static_cast<const IDispatch*>(this) ||
            pointer == static_cast<const IEnumVARIANT*>(this));
  }

  // Releases the object; calls answer E_UNEXPECTED from then on.
  void Drop() {
    if (m_dispatch != nullptr) m_dispatch->Release();
    if (m_enumerator != nullptr) m_enumerator->Release();
    if (m_identity != nullptr) m_identity->Release();
    m_dispatch = nullptr;
    m_enumerator = nullptr;
    m_identity = nullptr;
  }
  // The owner goes away (or let go): a later last Release must not reach it.
  void Orphan() { m_owner = nullptr; }

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *ppv = Primary();
    } else if (IsEqualIID(iid, IID_IDispatch) && m_dispatch != nullptr) {
      *ppv = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IEnumVARIANT) && m_enumerator != nullptr) {
      *ppv = static_cast<IEnumVARIANT*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG left = --m_refs;
    if (left == 0) {
      if (m_owner != nullptr) m_owner->Forget(this);
      Drop();
      delete this;
    }
    return left;
  }

  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    return m_dispatch != nullptr ? m_dispatch->GetTypeInfoCount(count) : E_UNEXPECTED;
  }
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override {
    return m_dispatch != nullptr ? m_dispatch->GetTypeInfo(index, lcid, info) : E_UNEXPECTED;
  }
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                           DISPID* ids) override {
    return m_dispatch != nullptr ? m_dispatch->GetIDsOfNames(iid, names, count, lcid, ids)
                                 : E_UNEXPECTED;
  }
  // The call as the engine made it, except that forwarding objects among the arguments are
  // replaced by their objects; an object result is handed back through a forwarding object.
  STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    if (m_dispatch == nullptr) return E_UNEXPECTED;
    DISPPARAMS passed = params != nullptr ? *params : DISPPARAMS{};
    std::vector<VARIANT> arguments;
    if (params != nullptr && params->rgvarg != nullptr && params->cArgs > 0) {
      arguments.assign(params->rgvarg, params->rgvarg + params->cArgs);
      for (VARIANT& argument : arguments) {
        if ((V_VT(&argument) == VT_DISPATCH || V_VT(&argument) == VT_UNKNOWN) &&
            m_owner != nullptr) {
          IUnknown* object = m_owner->ObjectBehind(V_UNKNOWN(&argument), V_VT(&argument));
          if (object != nullptr) V_UNKNOWN(&argument) = object;
        }
      }
      passed.rgvarg = arguments.data();
    }
    const HRESULT hr = m_dispatch->Invoke(id, iid, lcid, flags, params != nullptr ? &passed : nullptr,
                                          result, exception, argError);
    if (SUCCEEDED(hr) && result != nullptr) HandOver(result);
    return hr;
  }

  STDMETHOD(Next)(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (m_enumerator == nullptr) return E_UNEXPECTED;
    ULONG got = 0;
    const HRESULT hr = m_enumerator->Next(count, items, fetched != nullptr ? fetched : &got);
    if (fetched != nullptr) got = *fetched;
    if (SUCCEEDED(hr) && items != nullptr) {
      for (ULONG i = 0; i < got && i < count; ++i) HandOver(&items[i]);
    }
    return hr;
  }
  STDMETHOD(Skip)(ULONG count) override {
    return m_enumerator != nullptr ? m_enumerator->Skip(count) : E_UNEXPECTED;
  }
  STDMETHOD(Reset)() override {
    return m_enumerator != nullptr ? m_enumerator->Reset() : E_UNEXPECTED;
  }
  STDMETHOD(Clone)(IEnumVARIANT** clone) override {
    if (m_enumerator == nullptr) return E_UNEXPECTED;
    const HRESULT hr = m_enumerator->Clone(clone);
    if (SUCCEEDED(hr) && clone != nullptr && *clone != nullptr && m_owner != nullptr) {
      IUnknown* made = m_owner->ForwarderOf(*clone, false);
      (*clone)->Release();
      *clone = nullptr;
      if (made == nullptr) return E_OUTOFMEMORY;
      const HRESULT asked = made->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(clone));
      made->Release();
      return asked;
    }
    return hr;
  }

 private:
  ~Forwarder() = default;

  // An object in `value` goes to the engine through its forwarding object.
  void HandOver(VARIANT* value) {
    const VARTYPE type = V_VT(value);
    if ((type != VT_DISPATCH && type != VT_UNKNOWN) || V_UNKNOWN(value) == nullptr ||
        m_owner == nullptr) {
      return;
    }
    IUnknown* object = V_UNKNOWN(value);
    IUnknown* forwarder = m_owner->ForwarderOf(object, type == VT_DISPATCH);
    if (forwarder == nullptr) return;  // the engine gets the object itself
    object->Release();
    V_UNKNOWN(value) = forwarder;
  }

  // "an enumerator", "a CommandBar" (the name of the object's type information), "an object".
  std::wstring Describe() const {
    if (m_dispatch == nullptr) return m_enumerator != nullptr ? L"an enumerator" : L"an object";
    ITypeInfo* info = nullptr;
    std::wstring text = L"an object";
    if (SUCCEEDED(m_dispatch->GetTypeInfo(0, LOCALE_NEUTRAL, &info)) && info != nullptr) {
      BSTR name = nullptr;
      if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)) &&
          name != nullptr) {
        std::wstring type(name, SysStringLen(name));
        if (!type.empty() && (type[0] == L'_')) type.erase(0, 1);
        text = L"a " + type;
      }
      SysFreeString(name);
      info->Release();
    }
    return text;
  }

  EngineReferences* m_owner;
  IUnknown* m_identity;
  IDispatch* m_dispatch;
  IEnumVARIANT* m_enumerator;
  ULONG m_refs = 1;
  std::wstring m_what;
};

EngineReferences::~EngineReferences() { LetGo(); }

IDispatch* EngineReferences::Hand(IDispatch* object) {
  if (object == nullptr) return nullptr;
  IUnknown* forwarder = ForwarderOf(object, true);
  if (forwarder == nullptr) return nullptr;
  IDispatch* dispatch = nullptr;
  forwarder->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  forwarder->Release();
  return dispatch;
}

IUnknown* EngineReferences::ForwarderOf(IUnknown* object, bool asDispatch) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) ||
      identity == nullptr) {
    return nullptr;
  }
  const auto known = m_forwarders.find(identity);
  if (known != m_forwarders.end()) {
    identity->Release();
    IUnknown* given = nullptr;
    known->second->QueryInterface(asDispatch ? IID_IDispatch : IID_IUnknown,
                                  reinterpret_cast<void**>(&given));
    return given;
  }
  IDispatch* dispatch = nullptr;
  IEnumVARIANT* enumerator = nullptr;
  if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
    dispatch = nullptr;
  if (FAILED(object->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&enumerator))))
    enumerator = nullptr;
  if ((dispatch == nullptr && enumerator == nullptr) || (asDispatch && dispatch == nullptr)) {
    if (dispatch != nullptr) dispatch->Release();
    if (enumerator != nullptr) enumerator->Release();
    identity->Release();
    return nullptr;
  }
  Forwarder* made = new (std::nothrow) Forwarder(this, identity, dispatch, enumerator);
  if (made == nullptr) {
    if (dispatch != nullptr) dispatch->Release();
    if (enumerator != nullptr) enumerator->Release();
    identity->Release();
    return nullptr;
  }
  m_forwarders[identity] = made;
  m_order.push_back(made);
  return made->Primary();
}

IUnknown* EngineReferences::ObjectBehind(IUnknown* pointer, VARTYPE type) const {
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
  m_order.erase(std::remove(m_order.begin(), m_order.end(), forwarder), m_order.end());
}

std::vector<std::wstring> EngineReferences::Kept() const {
  std::vector<std::wstring> kept;
  for (const Forwarder* forwarder : m_order) kept.push_back(forwarder->what());
  return kept;
}

void EngineReferences::LetGo() {
  for (Forwarder* forwarder : m_order) {
    forwarder->Orphan();
    forwarder->Drop();
  }
  m_order.clear();
  m_forwarders.clear();
}
