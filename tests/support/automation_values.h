// VARIANT arguments as automation clients pass them, for the tests, the tools and the
// benchmarks. None owns anything: a BSTR or VARIANT given stays the caller's.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

namespace automation_values_detail {
inline VARIANT Typed(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = type;
  return v;
}
}  // namespace automation_values_detail

// A left-out optional argument: VT_ERROR with DISP_E_PARAMNOTFOUND.
inline VARIANT Missing() {
  VARIANT v = automation_values_detail::Typed(VT_ERROR);
  V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
  return v;
}
inline VARIANT Empty() { return automation_values_detail::Typed(VT_EMPTY); }
inline VARIANT Null() { return automation_values_detail::Typed(VT_NULL); }
inline VARIANT I2(short value) {
  VARIANT v = automation_values_detail::Typed(VT_I2);
  V_I2(&v) = value;
  return v;
}
inline VARIANT I4(long value) {
  VARIANT v = automation_values_detail::Typed(VT_I4);
  V_I4(&v) = value;
  return v;
}
inline VARIANT R8(double value) {
  VARIANT v = automation_values_detail::Typed(VT_R8);
  V_R8(&v) = value;
  return v;
}
inline VARIANT Bool(VARIANT_BOOL value) {
  VARIANT v = automation_values_detail::Typed(VT_BOOL);
  V_BOOL(&v) = value;
  return v;
}
inline VARIANT Str(BSTR value) {
  VARIANT v = automation_values_detail::Typed(VT_BSTR);
  V_BSTR(&v) = value;
  return v;
}
inline VARIANT Object(IDispatch* value) {
  VARIANT v = automation_values_detail::Typed(VT_DISPATCH);
  V_DISPATCH(&v) = value;
  return v;
}
inline VARIANT ByRefI2(short* value) {
  VARIANT v = automation_values_detail::Typed(VT_BYREF | VT_I2);
  V_I2REF(&v) = value;
  return v;
}
inline VARIANT ByRefVariant(VARIANT* value) {
  VARIANT v = automation_values_detail::Typed(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&v) = value;
  return v;
}
