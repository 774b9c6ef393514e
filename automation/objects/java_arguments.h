// The kinds of argument a command-bar member hands to its Java method, and how each becomes a
// jvalue inside the member's Java call.
//
// Plain values (jint, jboolean) are converted before the call starts (value_conversion.h).
// Strings and the Item indexes make Java objects, so they are converted inside the call, after
// the host has given the environment and the local frame is open; they are described here by
// small argument objects that hold the automation value until then.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <jni.h>

#include "value_conversion.h"

// What became of one argument.
enum class ArgStatus {
  kReady,        // the jvalue holds the Java value
  kNoCall,       // the member makes no Java call: S_OK with a null result
  kOutOfMemory,  // the JVM or the heap ran out of memory
  kJavaThrew,    // a call into Java left an exception pending
};

// A string argument: a BSTR (null gives a null Java string).
struct JavaStringArg {
  BSTR text;
};
inline JavaStringArg JavaString(BSTR text) noexcept { return {text}; }
// An optional string argument: VT_BSTR gives its string, anything else null.
inline JavaStringArg OptionalString(const VARIANT& value) noexcept { return {OptionalBstr(value)}; }

// The index of CommandBars.Item: a bar name (VT_BSTR, a null BSTR as null) or a number (VT_I2,
// sign-extended and boxed as a java.lang.Integer). Any other type tag, a missing index
// included, makes no Java call.
struct BarIndexArg {
  const VARIANT& index;
};
inline BarIndexArg BarIndex(const VARIANT& index) noexcept { return {index}; }

// The index of CommandBarControls.Item: VT_I2 only, sign-extended. Any other type tag makes no
// Java call.
struct ControlIndexArg {
  const VARIANT& index;
};
inline ControlIndexArg ControlIndex(const VARIANT& index) noexcept { return {index}; }

// Whether an argument of this kind makes a Java local reference (so the call needs a frame).
template <class Arg>
constexpr bool kMakesJavaReferences = false;
template <>
constexpr bool kMakesJavaReferences<JavaStringArg> = true;
template <>
constexpr bool kMakesJavaReferences<BarIndexArg> = true;

inline ArgStatus ToJava(JNIEnv*, jint value, jvalue& out) noexcept {
  out.i = value;
  return ArgStatus::kReady;
}
inline ArgStatus ToJava(JNIEnv*, jboolean value, jvalue& out) noexcept {
  out.z = value;
  return ArgStatus::kReady;
}
inline ArgStatus ToJava(JNIEnv* env, const JavaStringArg& arg, jvalue& out) noexcept {
  jstring text = nullptr;
  const bool made = NewJavaString(env, arg.text, &text);
  out.l = text;
  return made ? ArgStatus::kReady : ArgStatus::kOutOfMemory;
}
inline ArgStatus ToJava(JNIEnv* env, const BarIndexArg& arg, jvalue& out) noexcept {
  switch (V_VT(&arg.index)) {
    case VT_BSTR:
      return ToJava(env, JavaString(V_BSTR(&arg.index)), out);
    case VT_I2:
      switch (BoxInteger(env, OptionalInt(arg.index), &out.l)) {
        case BoxResult::kBoxed: return ArgStatus::kReady;
        case BoxResult::kOutOfMemory: return ArgStatus::kOutOfMemory;
        case BoxResult::kJavaThrew: return ArgStatus::kJavaThrew;
      }
      return ArgStatus::kJavaThrew;
    default:
      return ArgStatus::kNoCall;
  }
}
inline ArgStatus ToJava(JNIEnv*, const ControlIndexArg& arg, jvalue& out) noexcept {
  if (V_VT(&arg.index) != VT_I2) return ArgStatus::kNoCall;
  out.i = OptionalInt(arg.index);
  return ArgStatus::kReady;
}
