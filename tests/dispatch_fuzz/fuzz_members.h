// The members of Vanu.dll's dual interfaces as the registered type library declares them:
// what the dispatch fuzzer calls by identifier and by name.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace vanu_fuzz {

// One function of an interface (a property's get and put are two).
struct MemberInfo {
  DISPID id = DISPID_UNKNOWN;
  INVOKEKIND kind = INVOKE_FUNC;
  std::wstring name;
  // The parameters a caller passes (the [out, retval] one left out), in declaration order:
  // each one's type as an argument hint (VT_BYREF | T for a pointer to T, VT_USERDEFINED
  // for an enumeration) and name.
  std::vector<VARTYPE> paramTypes;
  std::vector<std::wstring> paramNames;
  int optionalCount = 0;
  bool hasResult = false;     // an [out, retval] parameter
  bool resultIsObject = false;  // ... that gives an object (an interface pointer)
};

// The functions of the interface `iid` of `library` and of the interfaces it derives from,
// up to (not including) IDispatch; restricted functions are left out. S_OK, or the type
// library's error with *members empty.
HRESULT ReadMembers(ITypeLib* library, const IID& iid, std::vector<MemberInfo>* members);

// The DISPATCH_ flag that calls a function of `kind`.
WORD DispatchFlagFor(INVOKEKIND kind);

}  // namespace vanu_fuzz
