/*
 * Reads one interface's functions, as a type library declares them, into a flat list of MemberInfo
 * records, and maps an invoke kind to the DISPATCH_ flag that calls it. ReadMembers looks up the
 * type information for the IID and uses InterfaceView to turn a dual interface's dispatch view
 * into its interface view. It then hands that view to ReadInterface, which reads the base
 * interface first (through implemented type 0) so that base functions come before derived ones,
 * and stops at IDispatch or IUnknown or past a depth of 8. Each type information obtained is
 * released before the function returns, and a failed read leaves the list empty.
 */
#include "fuzz_members.h"

#include <oleauto.h>

namespace vanu_fuzz {

namespace {

// The interface view of `info` (a dual interface's dispatch view gives it at index -1).
HRESULT InterfaceView(ITypeInfo* info, ITypeInfo** view) {
  *view = nullptr;
  // Only the type kind is needed, so the attributes are given back at once.
  TYPEATTR* attributes = nullptr;
  HRESULT hr = info->GetTypeAttr(&attributes);
  if (FAILED(hr)) return hr;
  const TYPEKIND kind = attributes->typekind;
  info->ReleaseTypeAttr(attributes);
  // Anything but a dispinterface is already the interface view; the AddRef gives *view the
  // reference that the caller releases.
  if (kind != TKIND_DISPATCH) {
    info->AddRef();
    *view = info;
    return S_OK;
  }
  HREFTYPE reference = 0;
  // Index -1, passed as the all-ones UINT, asks a dual interface's dispatch view for its interface
  // half; a failure means there is no interface half.
  hr = info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference);
  if (FAILED(hr)) {
    info->AddRef();  // a pure dispinterface
    *view = info;
    return S_OK;
  }
  return info->GetRefTypeInfo(reference, view);
}

// An argument hint for a parameter type: a pointer to a plain type becomes VT_BYREF with that
// type, so a VT_PTR to VT_I4 gives VT_BYREF | VT_I4. A pointer to a pointer or to a user-defined
// type gives VT_EMPTY, meaning no hint, and any non-pointer type passes through unchanged.
VARTYPE HintFor(const TYPEDESC& type) {
  if (type.vt == VT_PTR && type.lptdesc != nullptr) {
    const VARTYPE pointee = type.lptdesc->vt;
    if (pointee == VT_PTR || pointee == VT_USERDEFINED) return VT_EMPTY;
    return static_cast<VARTYPE>(VT_BYREF | pointee);
  }
  return type.vt;
}

// Whether an [out, retval] parameter of type `type` gives an interface pointer.
bool IsObjectResult(const TYPEDESC& type) {
  if (type.vt != VT_PTR || type.lptdesc == nullptr) return false;
  const TYPEDESC& pointee = *type.lptdesc;
  // The retval type points at the result, so a pointer to VT_DISPATCH or VT_UNKNOWN is an
  // interface-pointer result; so is a pointer to a pointer to a named (user-defined) interface.
  if (pointee.vt == VT_DISPATCH || pointee.vt == VT_UNKNOWN) return true;
  return pointee.vt == VT_PTR && pointee.lptdesc != nullptr && pointee.lptdesc->vt == VT_USERDEFINED;
}

HRESULT ReadInterface(ITypeInfo* info, std::vector<MemberInfo>* members, int depth) {
  TYPEATTR* attributes = nullptr;
  HRESULT hr = info->GetTypeAttr(&attributes);
  if (FAILED(hr)) return hr;
  // Reading stops at IDispatch and IUnknown, so their own functions never enter the list.
  const bool isBase = IsEqualIID(attributes->guid, IID_IDispatch) ||
                      IsEqualIID(attributes->guid, IID_IUnknown);
  const WORD functionCount = attributes->cFuncs;
  const WORD baseCount = attributes->cImplTypes;
  info->ReleaseTypeAttr(attributes);
  // The depth limit bounds the recursion; a deeper base adds nothing and still counts as success.
  if (isBase || depth > 8) return S_OK;

  if (baseCount > 0) {
    HREFTYPE reference = 0;
    ITypeInfo* base = nullptr;
    // A base that cannot be resolved is skipped without an error, but a failure while reading a
    // resolved base ends the whole read.
    if (SUCCEEDED(info->GetRefTypeOfImplType(0, &reference)) &&
        SUCCEEDED(info->GetRefTypeInfo(reference, &base))) {
      hr = ReadInterface(base, members, depth + 1);
      base->Release();
      if (FAILED(hr)) return hr;
    }
  }
  for (UINT i = 0; i < functionCount; ++i) {
    FUNCDESC* function = nullptr;
    // A function whose description cannot be had is left out and the loop goes on.
    if (FAILED(info->GetFuncDesc(i, &function))) continue;
    if ((function->wFuncFlags & FUNCFLAG_FRESTRICTED) == 0) {
      MemberInfo member;
      member.id = function->memid;
      member.kind = function->invkind;
      BSTR names[32] = {};
      UINT named = 0;
      // GetNames puts the function's name in names[0] and its parameters' names after it, 32 at
      // most; its result is not checked, and `named` stays 0 on failure, which leaves the name
      // empty.
      info->GetNames(function->memid, names, 32, &named);
      if (named > 0) member.name.assign(names[0], SysStringLen(names[0]));
      for (SHORT p = 0; p < function->cParams; ++p) {
        const ELEMDESC& element = function->lprgelemdescParam[p];
        // The [out, retval] parameter is not passed by callers, so it is kept out of paramTypes;
        // `p` still counts it, which keeps the later parameters' name indexes in step.
        if (element.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
          member.hasResult = true;
          member.resultIsObject = IsObjectResult(element.tdesc);
          continue;
        }
        if (element.paramdesc.wParamFlags & PARAMFLAG_FOPT) ++member.optionalCount;
        member.paramTypes.push_back(HintFor(element.tdesc));
        // The parameter names start at names[1], so for p = 2 the name is names[3]; a missing name
        // becomes an empty string, so paramNames stays as long as paramTypes.
        const UINT nameIndex = static_cast<UINT>(p) + 1;
        member.paramNames.push_back(nameIndex < named && names[nameIndex] != nullptr
                                        ? std::wstring(names[nameIndex],
                                                       SysStringLen(names[nameIndex]))
                                        : std::wstring());
      }
      // The BSTRs are freed only after they are copied into the record.
      for (UINT n = 0; n < named; ++n) SysFreeString(names[n]);
      members->push_back(std::move(member));
    }
    // Each description obtained is given back, whether or not the function was restricted.
    info->ReleaseFuncDesc(function);
  }
  return S_OK;
}

}  // namespace

HRESULT ReadMembers(ITypeLib* library, const IID& iid, std::vector<MemberInfo>* members) {
  // The list is emptied first, so a failed lookup returns with no members.
  members->clear();
  ITypeInfo* info = nullptr;
  HRESULT hr = library->GetTypeInfoOfGuid(iid, &info);
  if (FAILED(hr)) return hr;
  ITypeInfo* view = nullptr;
  hr = InterfaceView(info, &view);
  info->Release();
  if (FAILED(hr)) return hr;
  hr = ReadInterface(view, members, 0);
  view->Release();
  // A partly read list is dropped, so a failure always leaves *members empty.
  if (FAILED(hr)) members->clear();
  return hr;
}

WORD DispatchFlagFor(INVOKEKIND kind) {
  switch (kind) {
    case INVOKE_PROPERTYGET: return DISPATCH_PROPERTYGET;
    case INVOKE_PROPERTYPUT: return DISPATCH_PROPERTYPUT;
    case INVOKE_PROPERTYPUTREF: return DISPATCH_PROPERTYPUTREF;
    // INVOKE_FUNC, and any other kind, is called as a method.
    default: return DISPATCH_METHOD;
  }
}

}  // namespace vanu_fuzz
