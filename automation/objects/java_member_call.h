// JavaMemberCall: one member of a command-bar object calling its Java method, from the host's
// context to the member's HRESULT. A member names the Java method and its arguments, then
// the kind of result it gives:
//
//   return CallJava(&CommandBarsMethods::Add, OptionalString(Name), OptionalInt(Position),
//                   OptionalBool(MenuBar), OptionalBool(Temporary))
//       .ForObject<CCommandBar>(ppcb, m_parent);
//
// Every result kind runs the same steps:
//   1. the host's context (JavaCallScope): E_UNEXPECTED before InitServices or while the
//      method's table is incomplete, the host's GetJavaContext failure unchanged;
//   2. a local frame of 16 when the member makes Java references (an object or string result,
//      or an argument that makes a Java object), closed on every path;
//   3. a null out-parameter: E_INVALIDARG, nothing handed back to the host;
//   4. the arguments converted in order, then the Java call through the table's method ID;
//   5. the result written (an object result is bound to a new automation object);
//   6. the environment handed to the host's EndJavaCall, whose result is the member's.
// A Java exception stops the member right after the call: nothing is written (an object
// out-parameter is null) and the member returns what EndJavaCall makes of the exception. A
// failed allocation stops it before the Java call or before the binding with E_OUTOFMEMORY,
// after the environment has been handed back. A null object result gives S_OK and a null
// object without EndJavaCall. An object or string result that EndJavaCall answers with a
// failure is not handed out: a caller frees nothing when a call fails.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <jni.h>

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "com_object.h"
#include "java_arguments.h"
#include "java_call.h"
#include "java_host.h"
#include "java_method_tables.h"
#include "java_object.h"
#include "value_conversion.h"

namespace java_member_call_detail {
// The JNI call (the A form) that answers a JavaValue.
template <class JavaValue>
JavaValue CallMethodA(JNIEnv* env, jobject self, jmethodID method, const jvalue* args) noexcept;
template <>
inline jboolean CallMethodA<jboolean>(JNIEnv* env, jobject self, jmethodID method,
                                      const jvalue* args) noexcept {
  return env->CallBooleanMethodA(self, method, args);
}
template <>
inline jint CallMethodA<jint>(JNIEnv* env, jobject self, jmethodID method,
                              const jvalue* args) noexcept {
  return env->CallIntMethodA(self, method, args);
}
}  // namespace java_member_call_detail

template <class Table, class... Args>
class JavaMemberCall {
 public:
  JavaMemberCall(IJavaObject* self, IDispatch* application, jmethodID Table::*method,
                 Args... args) noexcept
      : m_self(self),
        m_application(application),
        m_table(JavaMethods<Table>()),
        m_method(method),
        m_args(args...) {}

  // A setter or a command (CallVoidMethod).
  HRESULT ForNothing() noexcept {
    JavaCallScope scope(m_self, m_table != nullptr, kArgumentsMakeReferences);
    if (scope.status() != S_OK) return scope.status();
    std::array<jvalue, kArgumentCount> values{};
    HRESULT ended = S_OK;
    if (!ConvertArguments(scope, values, &ended)) return ended;
    scope.env()->CallVoidMethodA(scope.javaObject(), Method(), values.data());
    return scope.End();
  }

  // A boolean (CallBooleanMethod), written as VARIANT_TRUE or VARIANT_FALSE.
  HRESULT ForBool(VARIANT_BOOL* out) noexcept {
    return ForValue<jboolean>(out, VariantBool);
  }

  // An integer (CallIntMethod), written unchanged.
  HRESULT ForInt(int* out) noexcept {
    return ForValue<jint>(out, [](jint value) { return static_cast<int>(value); });
  }

  // A string (CallObjectMethod), copied into a new BSTR that the caller frees; a null Java
  // string gives a null BSTR.
  HRESULT ForString(BSTR* out) noexcept {
    JavaCallScope scope(m_self, m_table != nullptr, /*localFrame=*/true);
    if (scope.status() != S_OK) return scope.status();
    if (out == nullptr) return E_INVALIDARG;
    std::array<jvalue, kArgumentCount> values{};
    HRESULT ended = S_OK;
    if (!ConvertArguments(scope, values, &ended)) return ended;
    const jobject result =
        scope.env()->CallObjectMethodA(scope.javaObject(), Method(), values.data());
    if (scope.ExceptionPending()) return scope.End();
    JavaBstr text(scope.env());
    if (!text.Assign(static_cast<jstring>(result))) return scope.OutOfMemory();
    const HRESULT hr = scope.End();
    if (SUCCEEDED(hr)) *out = text.Detach();
    return hr;
  }

  // A Java object (CallObjectMethod), wrapped in a new automation object of class `Result`
  // whose dual interface is `Out`. The host binds it to the Java object, to this object's
  // application and to `parent`; the caller receives its one reference.
  template <class Result, class Out>
  HRESULT ForObject(Out** out, IDispatch* parent) noexcept {
    static_assert(std::is_base_of<Out, Result>::value, "the result class implements Out");
    JavaCallScope scope(m_self, m_table != nullptr, /*localFrame=*/true);
    if (scope.status() != S_OK) return scope.status();
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    std::array<jvalue, kArgumentCount> values{};
    HRESULT ended = S_OK;
    if (!ConvertArguments(scope, values, &ended)) return ended;
    const jobject result =
        scope.env()->CallObjectMethodA(scope.javaObject(), Method(), values.data());
    if (scope.ExceptionPending()) return scope.End();
    if (result == nullptr) return S_OK;

    CComObject<Result>* created = nullptr;
    if (FAILED(CComObject<Result>::CreateInstance(&created))) return scope.OutOfMemory();
    const HRESULT query = created->QueryInterface(__uuidof(Out), reinterpret_cast<void**>(out));
    if (FAILED(query)) {
      delete created;
      scope.End();
      return query;
    }
    scope.host()->BindObject(scope.env(), result, *out, m_application, parent);
    const HRESULT hr = scope.End();
    if (FAILED(hr)) {
      (*out)->Release();
      *out = nullptr;
    }
    return hr;
  }

 private:
  static constexpr size_t kArgumentCount = sizeof...(Args);
  static constexpr bool kArgumentsMakeReferences = (false || ... || kMakesJavaReferences<Args>);

  jmethodID Method() const noexcept { return m_table->*m_method; }

  // A value result: the Java call that answers a JavaValue, its result written through
  // `convert` unless an exception is pending.
  template <class JavaValue, class Out, class Convert>
  HRESULT ForValue(Out* out, Convert convert) noexcept {
    JavaCallScope scope(m_self, m_table != nullptr, kArgumentsMakeReferences);
    if (scope.status() != S_OK) return scope.status();
    if (out == nullptr) return E_INVALIDARG;
    std::array<jvalue, kArgumentCount> values{};
    HRESULT ended = S_OK;
    if (!ConvertArguments(scope, values, &ended)) return ended;
    const JavaValue result = java_member_call_detail::CallMethodA<JavaValue>(
        scope.env(), scope.javaObject(), Method(), values.data());
    if (scope.ExceptionPending()) return scope.End();
    *out = convert(result);
    return scope.End();
  }

  // Converts the arguments in order. False when the member ends here, with its result in
  // *ended: S_OK when an argument makes no call, otherwise the out-of-memory or exception path.
  bool ConvertArguments(JavaCallScope& scope, std::array<jvalue, kArgumentCount>& values,
                        HRESULT* ended) noexcept {
    ArgStatus status = ArgStatus::kReady;
    size_t index = 0;
    std::apply(
        [&](const Args&... args) {
          ((status = status == ArgStatus::kReady ? ToJava(scope.env(), args, values[index++])
                                                 : status),
           ...);
        },
        m_args);
    switch (status) {
      case ArgStatus::kReady: return true;
      case ArgStatus::kNoCall: *ended = S_OK; return false;
      case ArgStatus::kOutOfMemory: *ended = scope.OutOfMemory(); return false;
      case ArgStatus::kJavaThrew: *ended = scope.End(); return false;
    }
    *ended = E_UNEXPECTED;
    return false;
  }

  IJavaObject* m_self;
  IDispatch* m_application;
  const Table* m_table;
  jmethodID Table::*m_method;
  std::tuple<Args...> m_args;
};
