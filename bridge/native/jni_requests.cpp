/*
 * Performs one JNI request from a client. A Request reads the fields from the wire Reader, turns
 * the client's handles into JVM references through the RequestContext, calls the JNI function and
 * writes the answer into the Writer. Each failed check sets the refusal text, prefixed with the
 * request's name, and returns false. New local references get handles from the context's frames,
 * and global references and method IDs get handles from its shared tables, so answers carry
 * handles rather than references.
 */
#include "jni_requests.h"

#include <cstdio>
#include <string>
#include <vector>

#include "method_signature.h"

namespace vanu_bridge {

using vanu_bridge_wire::MethodShape;
using vanu_bridge_wire::Op;
using vanu_bridge_wire::Reader;
using vanu_bridge_wire::Writer;

namespace {

// One request being performed: its fields, its answer and the reason it is refused.
class Request {
 public:
  Request(Op op, Reader& in, RequestContext& context, Writer& out, std::string* refusal)
      : op_(op), in_(in), c_(context), out_(out), refusal_(refusal) {}

  bool Perform();

 private:
  // Returns false so that checks chain with ||; the refusal reads as the op's name, a colon and
  // the reason.
  bool Refuse(const std::string& why) {
    *refusal_ = std::string(vanu_bridge_wire::OpName(static_cast<uint8_t>(op_))) + ": " + why;
    return false;
  }
  // Every field has been read and nothing is left over.
  bool FieldsComplete() { return in_.Complete() || Refuse("malformed request"); }
  // A JNI name or message: its bytes up to a terminator must not hold one.
  bool Name(std::string* text) {
    *text = in_.Text();
    // A zero byte inside would cut the name short once it is passed to JNI as a C string, so such
    // a name is refused.
    return text->find('\0') == std::string::npos || Refuse("a name holds a zero byte");
  }
  bool Ref(uint32_t handle, jobject* ref) {
    // A handle that resolves may still give null; RefOfKind is the check that refuses null.
    return c_.Resolve(handle, ref) || Refuse("no live reference " + Hex(handle));
  }
  // A live reference of the kind a JNI function requires (never null), asked of the JVM.
  enum class Kind { kObject, kClass, kString, kThrowable, kThrowableClass };
  bool RefOfKind(uint32_t handle, Kind kind, jobject* ref) {
    static const char* const kNames[] = {"an object", "a class", "a string", "a throwable",
                                         "a throwable class"};
    // kNames follows the order of Kind and is indexed by its value.
    const char* name = kNames[static_cast<int>(kind)];
    if (!Ref(handle, ref)) return false;
    if (*ref == nullptr) return Refuse(std::string("null where ") + name + " is required");
    JNIEnv* env = c_.env;
    const ReferenceKinds& k = c_.kinds;
    bool fits = true;
    // kObject needs only a non-null reference; the other kinds are tested in the JVM through
    // ReferenceKinds.
    switch (kind) {
      case Kind::kObject: break;
      case Kind::kClass: fits = k.IsClass(env, *ref); break;
      case Kind::kString: fits = k.IsString(env, *ref); break;
      case Kind::kThrowable: fits = k.IsThrowable(env, *ref); break;
      case Kind::kThrowableClass: fits = k.IsThrowableClass(env, *ref); break;
    }
    return fits || Refuse(Hex(handle) + " is not " + name);
  }
  // Answers with the handle of a new local reference (0 for null).
  bool AnswerLocal(jobject local) {
    const uint32_t handle = c_.frames.Add(local);
    // Add gives 0 both for null and when no handle is left; only a non-null local that got 0 is
    // refused.
    if (local != nullptr && handle == 0) return Refuse("no local handle left");
    out_.U32(handle);
    return true;
  }
  static std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "0x%x", value);
    return text;
  }

  bool GetMethod(bool isStatic);
  bool Call(bool isStatic);
  bool ReadArguments(const MethodShape& shape, std::vector<jvalue>* args);

  Op op_;
  Reader& in_;
  RequestContext& c_;
  Writer& out_;
  std::string* refusal_;
};

bool Request::Perform() {
  JNIEnv* env = c_.env;
  switch (op_) {
    case Op::kFindClass: {
      std::string name;
      if (!Name(&name) || !FieldsComplete()) return false;
      // A class that is not found answers 0, and the JVM's exception is left pending for the
      // client.
      return AnswerLocal(env->FindClass(name.c_str()));
    }
    case Op::kGetMethodID: return GetMethod(false);
    case Op::kGetStaticMethodID: return GetMethod(true);
    case Op::kNewGlobalRef: {
      jobject ref = nullptr;
      const uint32_t handle = in_.U32();
      if (!FieldsComplete() || !Ref(handle, &ref)) return false;
      jobject global = env->NewGlobalRef(ref);
      uint32_t globalHandle = 0;
      // A null reference answers handle 0 with no table entry.
      if (global != nullptr) {
        globalHandle = c_.shared.AddGlobal(global);
        if (globalHandle == 0) {
          // A full table deletes the new global again, so none is left without a handle.
          env->DeleteGlobalRef(global);
          return Refuse("no global handle left");
        }
      }
      out_.U32(globalHandle);
      return true;
    }
    case Op::kDeleteGlobalRef: {
      const uint32_t handle = in_.U32();
      if (!FieldsComplete()) return false;
      jobject global = nullptr;
      // Handle 0 goes to JNI as null. A nonzero handle must carry the global kind and still be in
      // the table, and TakeGlobal removes it, so a second delete of one handle is refused.
      if (handle != 0 && (vanu_bridge_wire::HandleKind(handle) != vanu_bridge_wire::kGlobalKind ||
                          !c_.shared.TakeGlobal(handle, &global)))
        return Refuse("no live global reference " + Hex(handle));
      env->DeleteGlobalRef(global);
      return true;
    }
    case Op::kDeleteLocalRef: {
      const uint32_t handle = in_.U32();
      if (!FieldsComplete()) return false;
      jobject local = nullptr;
      // The same rule as for globals, with Take dropping the handle from the session's frames.
      if (handle != 0 && (vanu_bridge_wire::HandleKind(handle) != vanu_bridge_wire::kLocalKind ||
                          !c_.frames.Take(handle, &local)))
        return Refuse("no live local reference " + Hex(handle));
      env->DeleteLocalRef(local);
      return true;
    }
    case Op::kPushLocalFrame: {
      const int32_t capacity = in_.I32();
      if (!FieldsComplete()) return false;
      const jint result = env->PushLocalFrame(capacity);
      // The frames mirror JNI's own, so only a push that JNI accepted is noted; the result code
      // goes back either way.
      if (result == JNI_OK) c_.frames.Push();
      out_.I32(result);
      return true;
    }
    case Op::kPopLocalFrame: {
      const uint32_t handle = in_.U32();
      jobject result = nullptr;
      if (!FieldsComplete() || !Ref(handle, &result)) return false;
      // A pop with no frame pushed by the client is refused before JNI is called.
      if (c_.frames.PushedDepth() == 0) return Refuse("no local frame was pushed");
      jobject survivor = env->PopLocalFrame(result);
      // Pop comes before AnswerLocal, so the survivor's handle is entered in the frame that the
      // survivor now lives in.
      c_.frames.Pop();
      return AnswerLocal(survivor);
    }
    case Op::kCallMethod: return Call(false);
    case Op::kCallStaticMethod: return Call(true);
    case Op::kNewString: {
      const std::vector<uint16_t> units = in_.Utf16();
      if (!FieldsComplete()) return false;
      static_assert(sizeof(jchar) == sizeof(uint16_t), "UTF-16 code units");
      return AnswerLocal(env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                        static_cast<jsize>(units.size())));
    }
    case Op::kGetStringLength: {
      jobject text = nullptr;
      const uint32_t handle = in_.U32();
      if (!FieldsComplete() || !RefOfKind(handle, Kind::kString, &text)) return false;
      out_.I32(env->GetStringLength(static_cast<jstring>(text)));
      return true;
    }
    case Op::kGetStringRegion: {
      jobject text = nullptr;
      const uint32_t handle = in_.U32();
      const int32_t start = in_.I32();
      const int32_t length = in_.I32();
      if (!FieldsComplete() || !RefOfKind(handle, Kind::kString, &text)) return false;
      // At two bytes per unit, a region is capped at a quarter of kMaxBodyBytes in units, which is
      // half of it in bytes.
      if (length > static_cast<int32_t>(vanu_bridge_wire::kMaxBodyBytes / 4))
        return Refuse("a region longer than an answer can carry");
      // Where the JVM writes nothing (a range outside the string), zeros travel back.
      std::vector<uint16_t> units(length > 0 ? static_cast<size_t>(length) : 0, 0);
      // A range outside the string makes the JVM throw StringIndexOutOfBoundsException, which
      // stays pending for the client.
      env->GetStringRegion(static_cast<jstring>(text), start, length,
                           reinterpret_cast<jchar*>(units.data()));
      out_.Utf16(units.data(), units.size());
      return true;
    }
    case Op::kExceptionCheck:
      if (!FieldsComplete()) return false;
      out_.U8(env->ExceptionCheck() ? 1 : 0);
      return true;
    case Op::kExceptionOccurred:
      if (!FieldsComplete()) return false;
      // Answers 0 when no exception is pending.
      return AnswerLocal(env->ExceptionOccurred());
    case Op::kExceptionDescribe:
      if (!FieldsComplete()) return false;
      env->ExceptionDescribe();
      return true;
    case Op::kExceptionClear:
      if (!FieldsComplete()) return false;
      env->ExceptionClear();
      return true;
    case Op::kThrow: {
      jobject thrown = nullptr;
      const uint32_t handle = in_.U32();
      if (!FieldsComplete() || !RefOfKind(handle, Kind::kThrowable, &thrown)) return false;
      out_.I32(env->Throw(static_cast<jthrowable>(thrown)));
      return true;
    }
    case Op::kThrowNew: {
      jobject cls = nullptr;
      const uint32_t handle = in_.U32();
      std::string message;
      if (!Name(&message) || !FieldsComplete() || !RefOfKind(handle, Kind::kThrowableClass, &cls))
        return false;
      out_.I32(env->ThrowNew(static_cast<jclass>(cls), message.c_str()));
      return true;
    }
    default:
      return Refuse("not a JNI request");
  }
}

bool Request::GetMethod(bool isStatic) {
  jobject cls = nullptr;
  const uint32_t handle = in_.U32();
  std::string name, signature;
  if (!Name(&name) || !Name(&signature) || !FieldsComplete() ||
      !RefOfKind(handle, Kind::kClass, &cls))
    return false;
  // The shape is needed to read the calls' arguments; JNI is asked in any case, so that a
  // malformed signature gets the JVM's own answer.
  MethodShape shape;
  // The parse is kept for later rather than used to refuse, since JNI is asked first.
  const bool parsed = vanu_bridge_wire::ParseMethodSignature(signature, &shape);
  JNIEnv* env = c_.env;
  jmethodID id = isStatic ? env->GetStaticMethodID(static_cast<jclass>(cls), name.c_str(),
                                                   signature.c_str())
                          : env->GetMethodID(static_cast<jclass>(cls), name.c_str(),
                                             signature.c_str());
  uint32_t methodHandle = 0;
  if (id != nullptr) {
    // The bridge could not read a call's arguments for this signature, so it gets no method
    // handle.
    if (!parsed) return Refuse("the JVM found a method for a signature the bridge cannot read");
    // The class is noted only when no exception is pending (one the client left pending must
    // stay its own); a method with no class noted is not called.
    const bool noteClass = !env->ExceptionCheck();
    methodHandle = c_.shared.AddMethod(env, id, shape, isStatic,
                                       noteClass ? static_cast<jclass>(cls) : nullptr);
    if (methodHandle == 0) return Refuse("no method handle left");
  }
  // A method that is not found answers 0, with the JVM's NoSuchMethodError pending.
  out_.U32(methodHandle);
  return true;
}

bool Request::ReadArguments(const MethodShape& shape, std::vector<jvalue>* args) {
  // Each parameter gets one zeroed jvalue, filled in the signature's order.
  args->assign(shape.parameters.size(), jvalue{});
  for (size_t i = 0; i < shape.parameters.size(); ++i) {
    uint32_t refused = 0;
    const bool read = vanu_bridge_wire::ReadValue(
        in_, shape.parameters[i], &(*args)[i], [&](uint32_t handle, jobject* ref) {
          if (c_.Resolve(handle, ref)) return true;
          refused = handle;
          return false;
        });
    if (refused != 0) return Refuse("no live reference " + Hex(refused));
    if (!read) return Refuse("arguments do not fit the method's signature");
  }
  // After the last parameter, nothing may remain in the request.
  return FieldsComplete();
}

bool Request::Call(bool isStatic) {
  const char kind = static_cast<char>(in_.U8());
  const uint32_t targetHandle = in_.U32();
  const uint32_t methodHandle = in_.U32();
  MethodEntry method;
  // This is checked before any lookup, so a short request is not taken for method handle 0.
  if (!in_.ok()) return Refuse("malformed request");
  if (!c_.shared.FindMethod(methodHandle, &method)) return Refuse("no method " + Hex(methodHandle));
  // What the wire alone tells: the call's form must fit the method, as JNI requires.
  if (method.isStatic != isStatic)
    return Refuse(isStatic ? "the method ID of an instance method (GetMethodID)"
                           : "the method ID of a static method (GetStaticMethodID)");
  if (isStatic && kind != 'L') return Refuse("only CallStaticObjectMethod is forwarded");
  if (!isStatic && std::string("LZIV").find(kind) == std::string::npos)
    return Refuse(std::string("Call<") + kind + ">Method is not forwarded");
  if (kind != method.shape.result)
    return Refuse(std::string("Call<") + kind + ">Method for a method whose result is " +
                  method.shape.result);
  jobject target = nullptr;
  // The target is resolved here so that a dead handle is refused on the wire alone. Its kind is
  // asked of the JVM only after every argument is read, so all wire checks come before any JNI
  // call.
  if (!Ref(targetHandle, &target)) return false;
  std::vector<jvalue> args;
  if (!ReadArguments(method.shape, &args)) return false;
  // What the JVM tells: the target is a class the static method belongs to, or an object the
  // instance method can be called on.
  if (!RefOfKind(targetHandle, isStatic ? Kind::kClass : Kind::kObject, &target)) return false;
  JNIEnv* env = c_.env;
  // The target is checked against method.classes, which GetMethod noted for this method ID.
  if (!FitsOneOf(env, target, method.classes, isStatic))
    return Refuse(Hex(targetHandle) + (isStatic ? " is not a class the method belongs to"
                                                : " is not an object of the method's class"));
  const jvalue* a = args.data();
  if (isStatic)
    return AnswerLocal(env->CallStaticObjectMethodA(static_cast<jclass>(target), method.id, a));
  switch (kind) {
    case 'L': return AnswerLocal(env->CallObjectMethodA(target, method.id, a));
    case 'Z':
      // A boolean travels as one byte and an int as four.
      out_.U8(env->CallBooleanMethodA(target, method.id, a));
      return true;
    case 'I':
      out_.I32(env->CallIntMethodA(target, method.id, a));
      return true;
    default:  // 'V'
      env->CallVoidMethodA(target, method.id, a);
      return true;
  }
}

}  // namespace

bool IsJniRequest(Op op) {
  // The JNI ops form one unbroken range of Op values, from FindClass through ThrowNew.
  return static_cast<uint8_t>(op) >= static_cast<uint8_t>(Op::kFindClass) &&
         static_cast<uint8_t>(op) <= static_cast<uint8_t>(Op::kThrowNew);
}

bool PerformJniRequest(Op op, Reader& in, RequestContext& context, Writer& out,
                       std::string* refusal) {
  // A fresh Request is made for each call; it holds only references to the caller's reader,
  // context, writer and refusal.
  return Request(op, in, context, out, refusal).Perform();
}

}  // namespace vanu_bridge
