// Value conversion between the automation values that clients pass to the command-bar members
// (optional VARIANT arguments, BSTR strings, VARIANT_BOOL flags) and the Java values that the
// Java methods take and give.
//
// Only the type tag and the value field of a VARIANT are read: nothing is coerced, changed or
// freed. A missing argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND and so takes the
// default of its kind, as do VT_I4, VT_EMPTY, VT_NULL and every by-reference VARIANT.
// Strings cross as UTF-16 code units in both directions; no code page is involved.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <jni.h>

#include "com_owners_win.h"

// The integer passed to Java for an integer argument that is missing or not a 16-bit integer.
constexpr jint MISSING_INT = 0x7FFFFFFF;

// An optional integer argument: the 16-bit value of VT_I2, sign-extended; MISSING_INT for any
// other type tag.
jint OptionalInt(const VARIANT& value) noexcept;

// An optional boolean argument: JNI_TRUE only for VT_BOOL with a non-zero value.
jboolean OptionalBool(const VARIANT& value) noexcept;

// An optional boolean argument whose Java parameter is an integer: 1 where OptionalBool gives
// JNI_TRUE, otherwise 0 (a number, a missing argument included).
jint OptionalBoolAsInt(const VARIANT& value) noexcept;

// An optional string argument: the BSTR of VT_BSTR (which may be null); null for any other
// type tag. The string stays the caller's.
BSTR OptionalBstr(const VARIANT& value) noexcept;

// A VARIANT_BOOL argument: 0 gives JNI_FALSE, any other value JNI_TRUE.
inline jboolean JavaBool(VARIANT_BOOL value) noexcept {
  return value != 0 ? JNI_TRUE : JNI_FALSE;
}

// A Java boolean result: VARIANT_TRUE (-1) for any non-zero value, VARIANT_FALSE for zero.
inline VARIANT_BOOL VariantBool(jboolean value) noexcept {
  return value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
}

// A new Java string (a local reference of `env`'s current frame) with the characters of `text`
// and the length that SysStringLen gives: an empty BSTR gives the empty string. A null BSTR
// gives a null *out and true, with no JNI call. False when the JVM could not make the string
// (out of memory; an exception is then pending), with *out null.
bool NewJavaString(JNIEnv* env, BSTR text, jstring* out) noexcept;

// The result of turning a 16-bit index into a java.lang.Integer.
enum class BoxResult {
  kBoxed,        // *out holds the new Integer (a local reference)
  kJavaThrew,    // a lookup or Integer.valueOf threw: an exception is pending, *out null
  kOutOfMemory,  // no memory for the cached lookup, *out null
};

// A java.lang.Integer holding `value`, made with Integer.valueOf(int). The class and the method
// are looked up on first use and kept for the life of the process (one global reference to the
// class, never deleted); they are published so that any thread sees them complete. A lookup
// that fails is tried again by the next call.
BoxResult BoxInteger(JNIEnv* env, jint value, jobject* out) noexcept;

// Holds the BSTR made from one Java string result, for the JNIEnv of the current call.
class JavaBstr {
 public:
  explicit JavaBstr(JNIEnv* env) noexcept : m_env(env) {}
  JavaBstr(const JavaBstr&) = delete;
  JavaBstr& operator=(const JavaBstr&) = delete;

  // Frees the BSTR held so far and holds a copy of `text`: a null BSTR for a null Java string,
  // otherwise a BSTR of the string's length with its UTF-16 code units and a terminating zero.
  // False when the BSTR could not be allocated; nothing is held then and nothing was copied.
  bool Assign(jstring text) noexcept;

  // Gives up the BSTR held (the caller frees it) and holds null again.
  [[nodiscard]] BSTR Detach() noexcept { return m_bstr.Detach(); }

 private:
  Bstr m_bstr;
  JNIEnv* m_env;
};
