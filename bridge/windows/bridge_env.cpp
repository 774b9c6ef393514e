/*
 * Builds the JNIEnv function table a client process uses in place of a JVM. Each forwarded
 * function creates a BridgeRequest on the env, writes its fields and calls Run, reads the answer
 * fields, and then calls Finish. A false from Run or Finish yields a fixed value: null, zero,
 * JNI_ERR, or JNI_TRUE for ExceptionCheck. References and method IDs are the server's 32-bit
 * handles cast to pointers. GetMethod records each method's parsed signature so the call functions
 * can encode arguments, and every slot that is not forwarded reports misuse.
 */
#include "bridge_env.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "bridge_request.h"
#include "bridge_wire.h"
#include "jni_slot_traps.h"
#include "method_shapes.h"
#include "method_signature.h"

namespace vanu_bridge {

using vanu_bridge_wire::MethodShape;
using vanu_bridge_wire::Op;
using vanu_bridge_wire::Reader;
using vanu_bridge_wire::Writer;

namespace {

// A handle that no server makes live (its kind bits are neither local nor global).
constexpr uint32_t kNoServerHandle = 3;

// References and method IDs are the server's u32 handles, carried in pointer-sized values.
uint32_t HandleOf(const void* ref) {
  // On a 64-bit build, an ordinary pointer mistakenly passed as a reference is wider than a
  // handle, so it becomes kNoServerHandle and the server refuses it.
  const uintptr_t value = reinterpret_cast<uintptr_t>(ref);
  // Anything wider than a handle is not the bridge's; the server refuses it.
  return value > UINT32_MAX ? kNoServerHandle : static_cast<uint32_t>(value);
}
template <class T>
T RefOf(uint32_t handle) {
  return reinterpret_cast<T>(static_cast<uintptr_t>(handle));
}

// A function whose answer is one reference handle (null on a broken connection).
template <class T>
T AnswerRef(BridgeRequest& forward) {
  // The handle is returned only after Finish succeeds, so an answer that fails its final check
  // gives null rather than a value read from a bad answer.
  if (!forward.Run()) return nullptr;
  const uint32_t handle = forward.answer().U32();
  return forward.Finish() ? RefOf<T>(handle) : nullptr;
}

// A function with no answer fields.
void AnswerNothing(BridgeRequest& forward) {
  if (forward.Run()) forward.Finish();
}

// A function whose answer is one i32 (`broken` on a broken connection).
jint AnswerInt(BridgeRequest& forward, jint broken) {
  if (!forward.Run()) return broken;
  const int32_t value = forward.answer().I32();
  return forward.Finish() ? static_cast<jint>(value) : broken;
}

// A JNI name or message, without its terminator (a null one as empty).
void WriteName(Writer& request, const char* text) {
  // A null message, such as one passed to ThrowNew, is sent as empty text.
  request.Text(text, text != nullptr ? std::strlen(text) : 0);
}

// ---- functions that reach the JVM ---------------------------------------------------------

jclass JNICALL FindClass(JNIEnv* env, const char* name) {
  // Null arguments are caught here, so no request is sent for them.
  if (name == nullptr) {
    ReportMisuse(env, "FindClass with a null name");
    return nullptr;
  }
  BridgeRequest forward(env, Op::kFindClass);
  WriteName(forward.request(), name);
  return AnswerRef<jclass>(forward);
}

jmethodID GetMethod(JNIEnv* env, Op op, jclass cls, const char* name, const char* signature) {
  if (name == nullptr || signature == nullptr) {
    // The misuse text names the JNI function by its op name.
    ReportMisuse(env, std::string(vanu_bridge_wire::OpName(static_cast<uint8_t>(op))) +
                          " with a null name or signature");
    return nullptr;
  }
  BridgeRequest forward(env, op);
  forward.request().U32(HandleOf(cls));
  WriteName(forward.request(), name);
  WriteName(forward.request(), signature);
  jmethodID id = AnswerRef<jmethodID>(forward);
  // A null id means the connection broke or the server answered handle 0; either way nothing is
  // remembered.
  if (id == nullptr) return nullptr;
  // The server gives a handle only for a signature it could read; so can we.
  MethodShape shape;
  // The signature is parsed locally to keep its shape. If the server accepted a signature this
  // side cannot parse, the two sides disagree, so the connection is broken.
  if (!vanu_bridge_wire::ParseMethodSignature(signature, &shape)) {
    AsBridgeEnv(env)->connection().Break("a method ID for a signature the client cannot read");
    return nullptr;
  }
  // The shape is stored under the handle, so the Call functions can later find it from the
  // jmethodID alone.
  RememberMethodShape(HandleOf(id), shape);
  return id;
}
jmethodID JNICALL GetMethodID(JNIEnv* env, jclass cls, const char* name, const char* signature) {
  return GetMethod(env, Op::kGetMethodID, cls, name, signature);
}
jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass cls, const char* name,
                                    const char* signature) {
  return GetMethod(env, Op::kGetStaticMethodID, cls, name, signature);
}

jobject JNICALL NewGlobalRef(JNIEnv* env, jobject ref) {
  BridgeRequest forward(env, Op::kNewGlobalRef);
  forward.request().U32(HandleOf(ref));
  return AnswerRef<jobject>(forward);
}
void JNICALL DeleteGlobalRef(JNIEnv* env, jobject global) {
  BridgeRequest forward(env, Op::kDeleteGlobalRef);
  forward.request().U32(HandleOf(global));
  AnswerNothing(forward);
}
void JNICALL DeleteLocalRef(JNIEnv* env, jobject local) {
  // ExceptionOccurred returns this handle when the connection is lost. It was never a server
  // reference, so deleting it sends nothing.
  if (local == ConnectionLostThrowable()) return;
  BridgeRequest forward(env, Op::kDeleteLocalRef);
  forward.request().U32(HandleOf(local));
  AnswerNothing(forward);
}

jint JNICALL PushLocalFrame(JNIEnv* env, jint capacity) {
  BridgeRequest forward(env, Op::kPushLocalFrame);
  forward.request().I32(static_cast<int32_t>(capacity));
  return AnswerInt(forward, JNI_ERR);
}
jobject JNICALL PopLocalFrame(JNIEnv* env, jobject result) {
  BridgeRequest forward(env, Op::kPopLocalFrame);
  forward.request().U32(HandleOf(result));
  return AnswerRef<jobject>(forward);
}

jstring JNICALL NewString(JNIEnv* env, const jchar* units, jsize length) {
  // A null units pointer is accepted only when length is 0, which sends an empty string.
  if (length < 0 || (units == nullptr && length > 0)) {
    ReportMisuse(env, "NewString with a negative length or without characters");
    return nullptr;
  }
  static_assert(sizeof(jchar) == sizeof(uint16_t), "UTF-16 code units");
  BridgeRequest forward(env, Op::kNewString);
  forward.request().Utf16(reinterpret_cast<const uint16_t*>(units), static_cast<size_t>(length));
  return AnswerRef<jstring>(forward);
}
jsize JNICALL GetStringLength(JNIEnv* env, jstring text) {
  BridgeRequest forward(env, Op::kGetStringLength);
  forward.request().U32(HandleOf(text));
  return AnswerInt(forward, 0);
}
void JNICALL GetStringRegion(JNIEnv* env, jstring text, jsize start, jsize length, jchar* buffer) {
  BridgeRequest forward(env, Op::kGetStringRegion);
  forward.request().U32(HandleOf(text));
  forward.request().I32(static_cast<int32_t>(start));
  forward.request().I32(static_cast<int32_t>(length));
  if (!forward.Run()) return;
  const std::vector<uint16_t> units = forward.answer().Utf16();
  // A negative length expects zero units back.
  const size_t expected = length > 0 ? static_cast<size_t>(length) : 0;
  if (!forward.Finish()) return;
  // If the server returns a different count of units, the connection is broken rather than copying
  // a wrong amount, and the buffer is left as it was.
  if (units.size() != expected) {
    AsBridgeEnv(env)->connection().Break("a string region of another length");
    return;
  }
  // The buffer is written only when at least one unit is expected, so a null buffer with zero
  // length is never touched.
  if (expected > 0) std::memcpy(buffer, units.data(), expected * sizeof(jchar));
}

jboolean JNICALL ExceptionCheck(JNIEnv* env) {
  BridgeRequest forward(env, Op::kExceptionCheck);
  // A broken connection stands for an exception that stays pending.
  if (!forward.Run()) return JNI_TRUE;
  const uint8_t pending = forward.answer().U8();
  if (!forward.Finish()) return JNI_TRUE;
  return pending != 0 ? JNI_TRUE : JNI_FALSE;
}
jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
  BridgeRequest forward(env, Op::kExceptionOccurred);
  if (!forward.Run()) return ConnectionLostThrowable();
  const uint32_t handle = forward.answer().U32();
  if (!forward.Finish()) return ConnectionLostThrowable();
  // The server's handle 0 becomes a null throwable, meaning no exception is pending.
  return RefOf<jthrowable>(handle);
}
void JNICALL ExceptionDescribe(JNIEnv* env) {
  BridgeRequest forward(env, Op::kExceptionDescribe);
  if (!forward.Run()) {
    // With no connection there is no exception to describe, so only the loss is reported on
    // standard error.
    std::fprintf(stderr, "vanu jni bridge: the connection to the JVM is lost\n");
    return;
  }
  forward.Finish();
}
void JNICALL ExceptionClear(JNIEnv* env) {
  BridgeRequest forward(env, Op::kExceptionClear);
  AnswerNothing(forward);
}
jint JNICALL Throw(JNIEnv* env, jthrowable thrown) {
  BridgeRequest forward(env, Op::kThrow);
  forward.request().U32(HandleOf(thrown));
  return AnswerInt(forward, JNI_ERR);
}
jint JNICALL ThrowNew(JNIEnv* env, jclass cls, const char* message) {
  BridgeRequest forward(env, Op::kThrowNew);
  forward.request().U32(HandleOf(cls));
  WriteName(forward.request(), message);
  return AnswerInt(forward, JNI_ERR);
}

// ---- calls into Java ----------------------------------------------------------------------

// The arguments of a variadic call, read by the parameter letters as C passes them (the small
// integer types promoted to int, float to double).
std::vector<jvalue> ArgumentsOf(const MethodShape& shape, va_list list) {
  // Arguments are read from the va_list in parameter order, one per letter, so the shape must list
  // the parameters in signature order.
  std::vector<jvalue> args(shape.parameters.size());
  for (size_t i = 0; i < args.size(); ++i) {
    jvalue& v = args[i];
    switch (shape.parameters[i]) {
      case 'Z': v.z = static_cast<jboolean>(va_arg(list, int)); break;
      case 'B': v.b = static_cast<jbyte>(va_arg(list, int)); break;
      case 'C': v.c = static_cast<jchar>(va_arg(list, int)); break;
      case 'S': v.s = static_cast<jshort>(va_arg(list, int)); break;
      case 'I': v.i = static_cast<jint>(va_arg(list, int)); break;
      // jlong and double are not promoted, so they are read at their own type.
      case 'J': v.j = va_arg(list, jlong); break;
      case 'F': v.f = static_cast<jfloat>(va_arg(list, double)); break;
      case 'D': v.d = va_arg(list, double); break;
      // Every letter not listed above is read as a reference.
      default: v.l = va_arg(list, jobject); break;
    }
  }
  return args;
}

// The shape of the method `id`; a method ID the bridge never gave is reported as misuse.
bool ShapeOf(JNIEnv* env, const char* function, jmethodID id, MethodShape* shape) {
  // FindMethodShape finds only shapes that GetMethod stored, so a method ID from elsewhere fails
  // here.
  if (FindMethodShape(HandleOf(id), shape)) return true;
  ReportMisuse(env, std::string(function) + " with a method ID the bridge did not give");
  return false;
}

// Performs Call<kind>Method (or CallStaticObjectMethod for Op::kCallStaticMethod) with the
// arguments in `args`, one per parameter of `shape`; zero on a broken connection.
jvalue CallJava(JNIEnv* env, Op op, char kind, jobject target, jmethodID id,
                const MethodShape& shape, const jvalue* args) {
  BridgeRequest forward(env, op);
  Writer& request = forward.request();
  // The kind byte tells the server which Call function to perform and so which result type to
  // encode.
  request.U8(static_cast<uint8_t>(kind));
  request.U32(HandleOf(target));
  request.U32(HandleOf(id));
  for (size_t i = 0; i < shape.parameters.size(); ++i) {
    // Each argument is encoded by its parameter letter, and references are written as handles
    // through HandleOf.
    vanu_bridge_wire::WriteValue(request, shape.parameters[i], args[i],
                                 [](jobject ref) { return HandleOf(ref); });
  }
  jvalue result{};
  if (!forward.Run()) return result;
  Reader& answer = forward.answer();
  // Only the 'L', 'Z' and 'I' results carry a field; 'V' reads nothing. A new return kind needs a
  // case here that matches what the server writes.
  switch (kind) {
    case 'L': result.l = RefOf<jobject>(answer.U32()); break;
    case 'Z': result.z = static_cast<jboolean>(answer.U8()); break;
    case 'I': result.i = static_cast<jint>(answer.I32()); break;
    default: break;
  }
  // If Finish fails, the zeroed jvalue is returned instead of the fields just read.
  if (!forward.Finish()) return jvalue{};
  return result;
}

jvalue CallA(JNIEnv* env, const char* function, Op op, char kind, jobject target, jmethodID id,
             const jvalue* args) {
  MethodShape shape;
  if (!ShapeOf(env, function, id, &shape)) return jvalue{};
  // A null args array is accepted only for a method with no parameters.
  if (args == nullptr && !shape.parameters.empty()) {
    ReportMisuse(env, std::string(function) + " without its arguments");
    return jvalue{};
  }
  return CallJava(env, op, kind, target, id, shape, args);
}

jvalue CallV(JNIEnv* env, const char* function, Op op, char kind, jobject target, jmethodID id,
             va_list list) {
  MethodShape shape;
  if (!ShapeOf(env, function, id, &shape)) return jvalue{};
  // Shape lookup and argument decoding both happen before any request is built, so an unknown
  // method ID sends nothing.
  const std::vector<jvalue> args = ArgumentsOf(shape, list);
  return CallJava(env, op, kind, target, id, shape, args.data());
}

// The macro defines the variadic, V and A forms for one return type. The V form reads from its own
// va_copy of the caller's list and ends that copy itself.
#define VANU_BRIDGE_CALLS(Type, jtype, field, kind)                                              \
  jtype JNICALL Call##Type##Method(JNIEnv* env, jobject obj, jmethodID id, ...) {                \
    va_list list;                                                                                \
    va_start(list, id);                                                                          \
    const jvalue v = CallV(env, "Call" #Type "Method", Op::kCallMethod, kind, obj, id, list);    \
    va_end(list);                                                                                \
    return static_cast<jtype>(v.field);                                                          \
  }                                                                                              \
  jtype JNICALL Call##Type##MethodV(JNIEnv* env, jobject obj, jmethodID id, va_list args) {      \
    va_list list;                                                                                \
    va_copy(list, args);                                                                         \
    const jvalue v = CallV(env, "Call" #Type "MethodV", Op::kCallMethod, kind, obj, id, list);   \
    va_end(list);                                                                                \
    return static_cast<jtype>(v.field);                                                          \
  }                                                                                              \
  jtype JNICALL Call##Type##MethodA(JNIEnv* env, jobject obj, jmethodID id, const jvalue* args) { \
    return static_cast<jtype>(                                                                   \
        CallA(env, "Call" #Type "MethodA", Op::kCallMethod, kind, obj, id, args).field);        \
  }
// The object, boolean and int forms each return the matching jvalue member cast to the JNI type,
// which is zero or null on failure.
VANU_BRIDGE_CALLS(Object, jobject, l, 'L')
VANU_BRIDGE_CALLS(Boolean, jboolean, z, 'Z')
VANU_BRIDGE_CALLS(Int, jint, i, 'I')
#undef VANU_BRIDGE_CALLS

void JNICALL CallVoidMethod(JNIEnv* env, jobject obj, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  CallV(env, "CallVoidMethod", Op::kCallMethod, 'V', obj, id, list);
  va_end(list);
}
void JNICALL CallVoidMethodV(JNIEnv* env, jobject obj, jmethodID id, va_list args) {
  va_list list;
  va_copy(list, args);
  CallV(env, "CallVoidMethodV", Op::kCallMethod, 'V', obj, id, list);
  va_end(list);
}
void JNICALL CallVoidMethodA(JNIEnv* env, jobject obj, jmethodID id, const jvalue* args) {
  CallA(env, "CallVoidMethodA", Op::kCallMethod, 'V', obj, id, args);
}

// For static calls the class takes the place of the target object, under Op::kCallStaticMethod
// with an object result.
jobject JNICALL CallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  const jvalue v =
      CallV(env, "CallStaticObjectMethod", Op::kCallStaticMethod, 'L', cls, id, list);
  va_end(list);
  return v.l;
}
jobject JNICALL CallStaticObjectMethodV(JNIEnv* env, jclass cls, jmethodID id, va_list args) {
  va_list list;
  va_copy(list, args);
  const jvalue v =
      CallV(env, "CallStaticObjectMethodV", Op::kCallStaticMethod, 'L', cls, id, list);
  va_end(list);
  return v.l;
}
jobject JNICALL CallStaticObjectMethodA(JNIEnv* env, jclass cls, jmethodID id,
                                        const jvalue* args) {
  return CallA(env, "CallStaticObjectMethodA", Op::kCallStaticMethod, 'L', cls, id, args).l;
}

// ---- every other function -----------------------------------------------------------------

// A function the bridge does not forward: reports the call, returns zero or null.
struct ReportUnforwarded {
  // `slot` is the name of the JNI function that was called, so the misuse report names it.
  static void Report(JNIEnv* env, const char* slot) {
    ReportMisuse(env, std::string("unexpected JNI call: ") + slot);
  }
};

// The table starts zeroed and Fill installs the reporting functions. The assignments after Fill
// overwrite those slots, so every slot not assigned below reports misuse.
JNINativeInterface_ MakeTable() {
  JNINativeInterface_ table{};
  JniSlotTraps<ReportUnforwarded>::Fill(&table);
  table.FindClass = &FindClass;
  table.GetMethodID = &GetMethodID;
  table.GetStaticMethodID = &GetStaticMethodID;
  table.NewGlobalRef = &NewGlobalRef;
  table.DeleteGlobalRef = &DeleteGlobalRef;
  table.DeleteLocalRef = &DeleteLocalRef;
  table.PushLocalFrame = &PushLocalFrame;
  table.PopLocalFrame = &PopLocalFrame;
  table.NewString = &NewString;
  table.GetStringLength = &GetStringLength;
  table.GetStringRegion = &GetStringRegion;
  table.ExceptionCheck = &ExceptionCheck;
  table.ExceptionOccurred = &ExceptionOccurred;
  table.ExceptionDescribe = &ExceptionDescribe;
  table.ExceptionClear = &ExceptionClear;
  table.Throw = &Throw;
  table.ThrowNew = &ThrowNew;
  table.CallObjectMethod = &CallObjectMethod;
  table.CallObjectMethodV = &CallObjectMethodV;
  table.CallObjectMethodA = &CallObjectMethodA;
  table.CallBooleanMethod = &CallBooleanMethod;
  table.CallBooleanMethodV = &CallBooleanMethodV;
  table.CallBooleanMethodA = &CallBooleanMethodA;
  table.CallIntMethod = &CallIntMethod;
  table.CallIntMethodV = &CallIntMethodV;
  table.CallIntMethodA = &CallIntMethodA;
  table.CallVoidMethod = &CallVoidMethod;
  table.CallVoidMethodV = &CallVoidMethodV;
  table.CallVoidMethodA = &CallVoidMethodA;
  table.CallStaticObjectMethod = &CallStaticObjectMethod;
  table.CallStaticObjectMethodV = &CallStaticObjectMethodV;
  table.CallStaticObjectMethodA = &CallStaticObjectMethodA;
  return table;
}

const JNINativeInterface_* BridgeTable() {
  // The table is built once. Its fixed address is the mark AsBridgeEnv uses to recognize a bridge
  // env.
  static const JNINativeInterface_ table = MakeTable();
  return &table;
}

}  // namespace

BridgeEnv::BridgeEnv(std::unique_ptr<BridgeConnection> connection)
    : connection_(std::move(connection)) {
  // Setting `functions` to the bridge table is what makes this env pass AsBridgeEnv.
  functions = BridgeTable();
}

BridgeEnv* AsBridgeEnv(JNIEnv* env) {
  // Any other env, including a real JVM's, and a null env both give null.
  return env != nullptr && env->functions == BridgeTable() ? static_cast<BridgeEnv*>(env) : nullptr;
}

// Handle 3 has neither the local nor the global kind bits, so the server never treats it as live.
jthrowable ConnectionLostThrowable() { return RefOf<jthrowable>(kNoServerHandle); }

void ReportMisuse(JNIEnv* env, const std::string& text) {
  // The message is printed locally first, so it still appears when the connection is broken; it is
  // then forwarded to the server.
  std::fprintf(stderr, "vanu jni bridge: misuse: %s\n", text.c_str());
  BridgeRequest forward(env, Op::kReportMisuse);
  forward.request().Text(text);
  AnswerNothing(forward);
}

}  // namespace vanu_bridge
