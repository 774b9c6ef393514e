// EngineReferences: which of Vanu.dll's objects a script engine still holds once it is closed.
//
// Every Vanu object the engine receives (the named object CommandBars, and every object that
// a call on such an object returns, enumerators and their items included) reaches the engine
// behind a small forwarding object of ours that counts the engine's references. The forwarding
// object passes every call through unchanged (IDispatch and, where the object has it,
// IEnumVARIANT), hands the engine one forwarding object per Vanu object (so identity
// comparisons hold) and gives Vanu its own objects back where the engine passes them as
// arguments.
//
// After the engine is closed, a forwarding object the engine still references is a reference
// the platform kept (Wine's JScript Enumerator, for one, never releases its IEnumVARIANT).
// LetGo then drops the Vanu objects on the engine's behalf, so that whatever stays alive in
// Vanu.dll afterwards is alive for a reason of the library's own.
//
// One thread (the script's), one set of objects at a time.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

class EngineReferences {
 public:
  EngineReferences() = default;
  EngineReferences(const EngineReferences&) = delete;
  EngineReferences& operator=(const EngineReferences&) = delete;
  // Lets go of whatever is still held.
  ~EngineReferences();

  // What the engine receives for `object` (which stays the caller's): a forwarding object with
  // one reference for the caller, or null for a null object or when none can be made.
  IDispatch* Hand(IDispatch* object);

  // What the engine still holds: one text per forwarding object it references, naming the
  // object's type ("an enumerator", "a CommandBar"), in the order they were made.
  std::vector<std::wstring> Kept() const;

  // Releases every Vanu object still behind a forwarding object; the forwarding objects the
  // engine keeps answer E_UNEXPECTED from then on.
  void LetGo();

  class Forwarder;

 private:
  friend class Forwarder;
  // The forwarding object for `object` (one new reference), made if there is none yet.
  // VT_DISPATCH and VT_UNKNOWN results are handed over through it.
  IUnknown* ForwarderOf(IUnknown* object, bool asDispatch);
  // The object behind `pointer` when it is one of our forwarding objects (the interface the
  // type `type` asks for), otherwise null.
  IUnknown* ObjectBehind(IUnknown* pointer, VARTYPE type) const;
  void Forget(Forwarder* forwarder);

  // The object's identity (its IUnknown) -> its forwarding object.
  std::map<IUnknown*, Forwarder*> m_forwarders;
  std::vector<Forwarder*> m_order;
};
