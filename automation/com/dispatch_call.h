// A late-bound call checked before the type information carries it out.
//
// IDispatchImpl answers Invoke through the platform's ITypeInfo::Invoke, which must never see
// a call it mishandles: whatever a client passes, the host process must not crash and no
// reference may leak. So a call is checked, and rewritten where that keeps its meaning:
//   - DISPPARAMS must be consistent: arguments where cArgs says, named identifiers where
//     cNamedArgs says, no more names than arguments (E_INVALIDARG otherwise; a null DISPPARAMS
//     is a call without arguments);
//   - no argument may be a malformed DECIMAL (a scale above 28 or a sign other than 0 and
//     0x80), which the platform's conversions read out of bounds (DISP_E_TYPEMISMATCH);
//   - named arguments of a method or property read become positional ones (parameter i is the
//     i-th argument; a parameter left out gets the "missing" value), so the platform never
//     copies an argument it then forgets to release; a name that is no parameter position, is
//     given twice or collides with a positional argument answers DISP_E_PARAMNOTFOUND, and so
//     does any name but DISPID_PROPERTYPUT (alone) for a property write;
//   - more arguments than the member declares: DISP_E_BADPARAMCOUNT for a method or property
//     write; for a property read, the surplus goes to the default member (DISPID_VALUE) of the
//     property's result, as automation clients expect (bar.Controls(1)), and when that result
//     is no object (Nothing) the call answers DISP_E_MEMBERNOTFOUND instead of calling it.
// A call the member table cannot place (an unknown identifier) goes to the type information
// as it is, which answers it without touching its arguments.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

// The functions of one interface's type information, as the checks need them.
class DispatchMembers {
 public:
  // Reads the functions of `info`. S_OK, or the failure of reading it (the table is then
  // empty, and every call with arguments goes to the type information unchecked).
  HRESULT Load(ITypeInfo* info);

  struct Member {
    MEMBERID id;
    INVOKEKIND kind;
    unsigned params;  // the parameters a caller passes: neither [retval] nor [lcid] ones
    unsigned order;   // the function's index in the type information
  };
  // The member a call with `id` and `flags` reaches: of those with that identifier whose kind
  // is among `flags`, the first in the type information (as ITypeInfo::Invoke chooses); null
  // for none.
  const Member* Find(DISPID id, WORD flags) const;

 private:
  std::vector<Member> members_;  // sorted by identifier, then order
};

// Invoke of `self` through `info` with the checks above; the result as IDispatch::Invoke's.
HRESULT InvokeChecked(ITypeInfo* info, const DispatchMembers& members, IDispatch* self, DISPID id,
                      LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError);

// GetIDsOfNames' arguments before the type information sees them: E_INVALIDARG for a null
// array, no names or a null name; S_OK otherwise.
HRESULT CheckNameLookup(const LPOLESTR* names, UINT count, const DISPID* ids);
