/*
 * Checks a late-bound call against a sorted table of one interface's functions before
 * ITypeInfo::Invoke sees it. Load reads each function's identifier, kind and caller-visible
 * parameter count and sorts them; Find picks, among functions sharing an identifier, the first in
 * type-information order whose kind matches the call's flags. InvokeChecked validates DISPPARAMS
 * and every DECIMAL argument, lays named arguments out as positional ones, and splits the surplus
 * arguments of a property read between the property and its result's default member.
 */
#include "dispatch_call.h"

#include <algorithm>
#include <new>

namespace {

// The most parameters a member of the object model has is far below this; named arguments of
// a member with more are refused rather than laid out.
constexpr unsigned kMaxLaidOutParameters = 32;

// Whether `value` (or the VARIANT or DECIMAL it refers to) is a DECIMAL no conversion accepts.
bool IsMalformedDecimal(const VARIANT& value) {
  // A by-reference DECIMAL, or a VARIANT by reference that holds a DECIMAL, is followed one level;
  // a null reference leaves decimal null and the value passes.
  const DECIMAL* decimal = nullptr;
  if (V_VT(&value) == VT_DECIMAL) {
    decimal = &V_DECIMAL(&value);
  } else if (V_VT(&value) == (VT_BYREF | VT_DECIMAL)) {
    decimal = V_DECIMALREF(&value);
  } else if (V_VT(&value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&value) != nullptr &&
             V_VT(V_VARIANTREF(&value)) == VT_DECIMAL) {
    decimal = &V_DECIMAL(V_VARIANTREF(&value));
  }
  if (decimal == nullptr) return false;
  // For example a scale of 29 or a sign byte of 1 is refused, while sign 0 or DECIMAL_NEG with a
  // scale from 0 to 28 passes.
  return decimal->scale > 28 || (decimal->sign != 0 && decimal->sign != DECIMAL_NEG);
}

// The value of a left-out parameter: VT_ERROR with DISP_E_PARAMNOTFOUND, the automation form of an
// omitted optional argument. It owns nothing, so its copies need no clearing.
VARIANT Missing() {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_ERROR;
  V_ERROR(&value) = DISP_E_PARAMNOTFOUND;
  return value;
}

}  // namespace

HRESULT DispatchMembers::Load(ITypeInfo* info) {
  // Failing part way leaves the table empty, since the new entries are only swapped in at the end.
  members_.clear();
  TYPEATTR* attributes = nullptr;
  HRESULT hr = info->GetTypeAttr(&attributes);
  if (FAILED(hr)) return hr;
  const WORD count = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);
  try {
    std::vector<Member> read;
    read.reserve(count);
    for (WORD i = 0; i < count; ++i) {
      FUNCDESC* function = nullptr;
      hr = info->GetFuncDesc(i, &function);
      if (FAILED(hr)) return hr;
      unsigned params = 0;
      for (SHORT p = 0; p < function->cParams; ++p) {
        const USHORT flags = function->lprgelemdescParam[p].paramdesc.wParamFlags;
        // [retval] and [lcid] parameters are filled in by the dispatch layer, not passed by the
        // caller; e.g. (long a, [retval] BSTR* r) counts 1.
        if ((flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) == 0) ++params;
      }
      read.push_back({function->memid, function->invkind, params, i});
      info->ReleaseFuncDesc(function);
    }
    // Identifier then index lets Find search by bisection yet meet a property's get and put in
    // type-information order.
    std::sort(read.begin(), read.end(), [](const Member& a, const Member& b) {
      return a.id != b.id ? a.id < b.id : a.order < b.order;
    });
    members_.swap(read);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

const DispatchMembers::Member* DispatchMembers::Find(DISPID id, WORD flags) const {
  // lower_bound reaches the first member with the identifier; the loop walks that run. E.g. get at
  // index 3 and put at index 4: DISPATCH_PROPERTYPUT skips the get and returns the put.
  auto at = std::lower_bound(members_.begin(), members_.end(), id,
                             [](const Member& m, DISPID wanted) { return m.id < wanted; });
  for (; at != members_.end() && at->id == id; ++at) {
    if ((flags & at->kind) != 0) return &*at;
  }
  return nullptr;
}

HRESULT CheckNameLookup(const LPOLESTR* names, UINT count, const DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) {
    if (names[i] == nullptr) return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT InvokeChecked(ITypeInfo* info, const DispatchMembers& members, IDispatch* self, DISPID id,
                      LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // A null DISPPARAMS becomes an empty one, so nothing below tests for null again.
  if (params == nullptr) params = &none;
  if ((params->cArgs > 0 && params->rgvarg == nullptr) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr)) {
    return E_INVALIDARG;
  }
  for (UINT i = 0; i < params->cArgs; ++i) {
    // The reported index is the position in rgvarg, which holds arguments last first.
    if (IsMalformedDecimal(params->rgvarg[i])) {
      if (argumentError != nullptr) *argumentError = i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  // A call without arguments has nothing to lay out or split, so it goes to the type information
  // directly, as does an identifier or kind the table lacks.
  const DispatchMembers::Member* member =
      params->cArgs > 0 ? members.Find(id, flags) : nullptr;
  if (member == nullptr) return info->Invoke(self, id, flags, params, result, exception, argumentError);

  const bool write = (member->kind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) != 0;
  DISPPARAMS call = *params;
  // Must outlive the Invoke below, because call may point into it.
  VARIANT laidOut[kMaxLaidOutParameters];
  if (call.cNamedArgs > 0) {
    if (write) {
      // A property write's only named argument is the new value.
      if (call.cNamedArgs != 1 || call.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
    } else {
      // Arguments in rgvarg come last first: the unnamed ones are the array's end.
      const UINT unnamed = call.cArgs - call.cNamedArgs;
      if (member->params > kMaxLaidOutParameters || unnamed > member->params)
        return DISP_E_PARAMNOTFOUND;
      bool given[kMaxLaidOutParameters] = {};
      VARIANT positional[kMaxLaidOutParameters];
      for (UINT j = 0; j < unnamed; ++j) {
        // Unnamed argument j sits at rgvarg[cArgs-1-j]; e.g. cArgs 3 with one named: positional[0]
        // is rgvarg[2], positional[1] is rgvarg[1].
        positional[j] = call.rgvarg[call.cArgs - 1 - j];
        given[j] = true;
      }
      UINT count = unnamed;
      for (UINT i = 0; i < call.cNamedArgs; ++i) {
        const DISPID position = call.rgdispidNamedArgs[i];
        if (position < 0 || static_cast<UINT>(position) >= member->params || given[position])
          return DISP_E_PARAMNOTFOUND;
        // Named argument i is rgvarg[i], paired with rgdispidNamedArgs[i].
        positional[position] = call.rgvarg[i];
        given[position] = true;
        // count reaches the highest position given; gaps below it become Missing.
        count = std::max<UINT>(count, static_cast<UINT>(position) + 1);
      }
      // Written back last first; e.g. one unnamed and a name for position 2: count 3, laidOut is
      // {positional[2], Missing, positional[0]}.
      for (UINT j = 0; j < count; ++j) laidOut[count - 1 - j] = given[j] ? positional[j] : Missing();
      // The entries are shallow copies of the caller's VARIANTs, so none is cleared here.
      call = {laidOut, nullptr, count, 0};
    }
  }

  if (call.cArgs <= member->params) {
    return info->Invoke(self, id, flags, &call, result, exception, argumentError);
  }
  // Too many arguments are only split for a pure property read.
  if (member->kind != INVOKE_PROPERTYGET) return DISP_E_BADPARAMCOUNT;
  // A property read with arguments to spare: the property with its own (the array's end), then
  // the default member of its result with the rest (the array's start).
  const UINT surplus = call.cArgs - member->params;
  DISPPARAMS own = {call.rgvarg + surplus, call.rgdispidNamedArgs, member->params,
                    call.cNamedArgs};
  VARIANT property;
  VariantInit(&property);
  HRESULT hr = info->Invoke(self, id, flags, &own, &property, exception, argumentError);
  if (FAILED(hr)) return hr;
  if (V_VT(&property) == VT_DISPATCH && V_DISPATCH(&property) != nullptr) {
    DISPPARAMS rest = {call.rgvarg, nullptr, surplus, 0};
    hr = V_DISPATCH(&property)->Invoke(DISPID_VALUE, IID_NULL, lcid,
                                       DISPATCH_METHOD | DISPATCH_PROPERTYGET, &rest, result,
                                       exception, argumentError);
  } else {
    hr = DISP_E_MEMBERNOTFOUND;  // no object whose default member could take the rest
  }
  // Releases the property's result whatever the second call returned.
  VariantClear(&property);
  return hr;
}
