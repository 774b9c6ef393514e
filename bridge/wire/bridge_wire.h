// The wire format of the JNI bridge: how a Windows program's JNI calls travel over a loopback
// connection to the Linux process that runs the JVM, and how the answers come back. Plain C++
// with no Windows or JNI header, so both sides are built from this one file.
//
// One request is outstanding per connection at any time: the client writes a request frame and
// reads the answer frame before it writes the next.
//
//   frame    = u32 bodyLength, then bodyLength bytes (at most kMaxBodyBytes)
//   request  = u8 Op, then the operation's fields
//   answer   = u8 Status, then the operation's result fields (kAnswered), or a text saying why
//              the request was refused (kRefused; the server then closes the connection)
//
// Numbers are little-endian; f32 and f64 are IEEE-754 bit patterns. `text` is u32 byteCount
// and the bytes (modified UTF-8 for JNI names, without a terminator); `utf16` is u32 unitCount
// and the UTF-16 code units; `token` is the kTokenBytes bytes of the token as they are.
//
// References cross as u32 handles: 0 is null; the low two bits tell a local reference
// (kLocalKind, valid on its own connection until its frame is popped) from a global one
// (kGlobalKind, valid on every connection to the same server until it is deleted). Method IDs
// cross as u32 handles of their own, also valid on every connection; one Java method has one
// handle. Handles are never reused by a server.
//
// A connection is served only once it has shown that it was invited: its first request must
// be a Hello carrying the server's token (kTokenBytes random bytes, which the server writes to
// its port file as 32 lowercase hexadecimal digits after the port). The server closes a
// connection whose first request is anything else, without an answer; a later Hello is
// refused.
//
// Operations and their fields (request -> answer):
//   Hello              u32 protocolVersion, token               -> u32 protocolVersion
//   FindClass          text name                                -> u32 local
//   GetMethodID        u32 class, text name, text signature     -> u32 method
//   GetStaticMethodID  u32 class, text name, text signature     -> u32 method
//   NewGlobalRef       u32 ref                                  -> u32 global
//   DeleteGlobalRef    u32 global                               -> (nothing)
//   DeleteLocalRef     u32 local                                -> (nothing)
//   PushLocalFrame     i32 capacity                             -> i32 result
//   PopLocalFrame      u32 result                               -> u32 local (in the outer frame)
//   CallMethod         u8 kind, u32 object, u32 method, args    -> value of `kind`
//   CallStaticMethod   u8 kind, u32 class, u32 method, args     -> value of `kind`
//   NewString          utf16 text                               -> u32 local
//   GetStringLength    u32 string                               -> i32 length
//   GetStringRegion    u32 string, i32 start, i32 length        -> utf16 (exactly `length` units)
//   ExceptionCheck                                              -> u8 pending
//   ExceptionOccurred                                           -> u32 local
//   ExceptionDescribe, ExceptionClear                           -> (nothing)
//   Throw              u32 throwable                            -> i32 result
//   ThrowNew           u32 class, text message                  -> i32 result
// A call's `kind` is the result letter of the Call<Type>Method function the client used (L, Z,
// I or V; only L for CallStaticMethod); `args` are the method's parameters in order, each in
// the form of its signature letter (see WriteValue). The server performs the A form of the
// same function.
//
// Services of the bridge itself (not JNI functions):
//   NewModelRoot                 -> u32 local: vanumodel.Application.newCommandBars(), made as
//                                   a Java call is (null with the exception pending)
//   DescribeModel  u32 root      -> u8 described, utf16 text: vanumodel.Application.describe
//                                   (described 0 with the exception pending)
//   CountGlobalRefs              -> i64: the JVM's JNI global references, counted in the JVM
//                                   (-1 when it cannot count them)
//   JvmOutput      u64 offset    -> u64 next, u64 end, text: what the JVM wrote to its
//                                   standard output from `offset` (clamped to the end) to
//                                   `next`; everything written before the request arrived is
//                                   in it up to `end`
//   ReportMisuse   text          -> (nothing): the server writes the text as a warning line to
//                                   the JVM's captured output
//   ArmFault       u8 Fault      -> (nothing): for tests, the next request is not answered
//   SessionCount                 -> u32: connections the server is serving now
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vanu_bridge_wire {

constexpr uint32_t kProtocolVersion = 2;
constexpr uint32_t kMaxBodyBytes = 16u << 20;
constexpr size_t kLengthPrefixBytes = 4;

// The token that invites a client: random bytes made by the server when it starts.
constexpr size_t kTokenBytes = 16;
using Token = std::array<uint8_t, kTokenBytes>;
// The most connections a server serves at once; one more is closed as soon as it is made.
constexpr uint32_t kMaxConnections = 16;

// The body of a Hello: the operation, the protocol version and the token.
constexpr size_t kHelloBodyBytes = 1 + 4 + kTokenBytes;

enum class Op : uint8_t {
  kHello = 1,
  kFindClass,
  kGetMethodID,
  kGetStaticMethodID,
  kNewGlobalRef,
  kDeleteGlobalRef,
  kDeleteLocalRef,
  kPushLocalFrame,
  kPopLocalFrame,
  kCallMethod,
  kCallStaticMethod,
  kNewString,
  kGetStringLength,
  kGetStringRegion,
  kExceptionCheck,
  kExceptionOccurred,
  kExceptionDescribe,
  kExceptionClear,
  kThrow,
  kThrowNew,
  kNewModelRoot = 64,
  kDescribeModel,
  kCountGlobalRefs,
  kJvmOutput,
  kReportMisuse,
  kArmFault,
  kSessionCount,
};

// The readable name of an operation, for messages; "unknown" for a value of no operation.
inline const char* OpName(uint8_t op) {
  switch (static_cast<Op>(op)) {
    case Op::kHello: return "Hello";
    case Op::kFindClass: return "FindClass";
    case Op::kGetMethodID: return "GetMethodID";
    case Op::kGetStaticMethodID: return "GetStaticMethodID";
    case Op::kNewGlobalRef: return "NewGlobalRef";
    case Op::kDeleteGlobalRef: return "DeleteGlobalRef";
    case Op::kDeleteLocalRef: return "DeleteLocalRef";
    case Op::kPushLocalFrame: return "PushLocalFrame";
    case Op::kPopLocalFrame: return "PopLocalFrame";
    case Op::kCallMethod: return "CallMethod";
    case Op::kCallStaticMethod: return "CallStaticMethod";
    case Op::kNewString: return "NewString";
    case Op::kGetStringLength: return "GetStringLength";
    case Op::kGetStringRegion: return "GetStringRegion";
    case Op::kExceptionCheck: return "ExceptionCheck";
    case Op::kExceptionOccurred: return "ExceptionOccurred";
    case Op::kExceptionDescribe: return "ExceptionDescribe";
    case Op::kExceptionClear: return "ExceptionClear";
    case Op::kThrow: return "Throw";
    case Op::kThrowNew: return "ThrowNew";
    case Op::kNewModelRoot: return "NewModelRoot";
    case Op::kDescribeModel: return "DescribeModel";
    case Op::kCountGlobalRefs: return "CountGlobalRefs";
    case Op::kJvmOutput: return "JvmOutput";
    case Op::kReportMisuse: return "ReportMisuse";
    case Op::kArmFault: return "ArmFault";
    case Op::kSessionCount: return "SessionCount";
  }
  return "unknown";
}

enum class Status : uint8_t { kAnswered = 0, kRefused = 1 };

// What a server does with the request after ArmFault (tests of broken connections).
enum class Fault : uint8_t {
  kNone = 0,
  kDropAfterRequest = 1,   // reads it, then closes the connection without answering
  kStallAfterRequest = 2,  // reads it, then never answers; closes once the client has
};

// --- handles ---------------------------------------------------------------------------------

constexpr uint32_t kLocalKind = 1;
constexpr uint32_t kGlobalKind = 2;
constexpr uint32_t kHandleKindMask = 3;
// Serials above this do not fit a handle; a server refuses to make more.
constexpr uint32_t kMaxHandleSerial = (1u << 30) - 1;

inline uint32_t MakeHandle(uint32_t serial, uint32_t kind) { return serial << 2 | kind; }
inline uint32_t HandleKind(uint32_t handle) { return handle & kHandleKindMask; }

// --- frames ----------------------------------------------------------------------------------

// Builds one frame: the length prefix is filled in by Frame().
class Writer {
 public:
  static Writer Request(Op op) {
    Writer w;
    w.U8(static_cast<uint8_t>(op));
    return w;
  }
  static Writer Answer(Status status) {
    Writer w;
    w.U8(static_cast<uint8_t>(status));
    return w;
  }

  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void I32(int32_t v) { Little(static_cast<uint32_t>(v), 4); }
  void U64(uint64_t v) { Little(v, 8); }
  void I64(int64_t v) { Little(static_cast<uint64_t>(v), 8); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
  }
  void Bytes(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
  void Text(const char* data, size_t size) {
    U32(static_cast<uint32_t>(size));
    bytes_.insert(bytes_.end(), data, data + size);
  }
  void Text(const std::string& text) { Text(text.data(), text.size()); }
  void Utf16(const uint16_t* units, size_t count) {
    U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) U16(units[i]);
  }

  // The body written so far (without the length prefix).
  size_t BodySize() const { return bytes_.size() - kLengthPrefixBytes; }
  // The whole frame, its length prefix set to the body's size. False from Fits() means the
  // body is larger than kMaxBodyBytes and must not be sent.
  bool Fits() const { return BodySize() <= kMaxBodyBytes; }
  const std::vector<uint8_t>& Frame() {
    const uint32_t size = static_cast<uint32_t>(BodySize());
    for (size_t i = 0; i < 4; ++i) bytes_[i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes_;
  }

 private:
  Writer() : bytes_(kLengthPrefixBytes, 0) {}
  void Little(uint64_t v, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint8_t> bytes_;
};

// The body length a frame's four-byte prefix announces.
inline uint32_t BodyLength(const uint8_t prefix[kLengthPrefixBytes]) {
  return static_cast<uint32_t>(prefix[0]) | static_cast<uint32_t>(prefix[1]) << 8 |
         static_cast<uint32_t>(prefix[2]) << 16 | static_cast<uint32_t>(prefix[3]) << 24;
}

// Reads the fields of one body. A read past the end gives zero (an empty text) and makes ok()
// false for good, so a caller reads every field and tests ok() once at the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
  explicit Reader(const std::vector<uint8_t>& body) : Reader(body.data(), body.size()) {}

  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() { return Little(8); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  double F64() {
    const uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // Exactly `size` raw bytes into `out` (zeros, and ok() false, when the body is cut short).
  void Bytes(uint8_t* out, size_t size) {
    const uint8_t* start = data_;
    if (!Take(size)) {
      std::memset(out, 0, size);
      return;
    }
    std::memcpy(out, start, size);
  }
  std::string Text() {
    const uint32_t size = U32();
    const uint8_t* start = data_;
    if (!Take(size)) return std::string();
    return std::string(reinterpret_cast<const char*>(start), size);
  }
  // The code units of a utf16 field; empty (and ok() false) when the field is cut short.
  std::vector<uint16_t> Utf16() {
    const uint32_t count = U32();
    std::vector<uint16_t> units;
    if (count > left_ / 2) {
      Fail();
      return units;
    }
    units.reserve(count);
    for (uint32_t i = 0; i < count; ++i) units.push_back(U16());
    return units;
  }

  bool ok() const { return ok_; }
  // Every field was there and nothing follows them.
  bool Complete() const { return ok_ && left_ == 0; }

 private:
  void Fail() {
    ok_ = false;
    left_ = 0;
  }
  bool Take(size_t size) {
    if (!ok_ || size > left_) {
      Fail();
      return false;
    }
    data_ += size;
    left_ -= size;
    return true;
  }
  uint64_t Little(size_t size) {
    const uint8_t* start = data_;
    if (!Take(size)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v |= static_cast<uint64_t>(start[i]) << (8 * i);
    return v;
  }

  const uint8_t* data_;
  size_t left_;
  bool ok_ = true;
};

// --- the token as text ----------------------------------------------------------------------

// The token as 32 lowercase hexadecimal digits (the form of the port file and the environment).
inline std::string TokenToHex(const Token& token) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : token) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

// Reads exactly 32 hexadecimal digits (either case) into `*token`; false, with `*token`
// untouched, for any other text.
inline bool TokenFromHex(const char* text, Token* token) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text == nullptr) return false;
  Token read{};
  for (size_t i = 0; i < 2 * kTokenBytes; ++i) {
    const int value = digit(text[i]);  // a shorter text stops here, at its terminator
    if (value < 0) return false;
    read[i / 2] = static_cast<uint8_t>(read[i / 2] << 4 | value);
  }
  if (text[2 * kTokenBytes] != '\0') return false;
  *token = read;
  return true;
}

// --- values ----------------------------------------------------------------------------------

// Writes one parameter or result of JNI type `letter` from a jvalue-like union `v` (fields z,
// b, c, s, i, j, f, d, l): Z and B as u8, C and S as u16, I as i32, J as i64, F as f32, D as
// f64, L as the u32 handle that `handleOf(v.l)` gives. False for any other letter (V has no
// value and writes nothing, successfully).
template <class JValue, class HandleOf>
bool WriteValue(Writer& w, char letter, const JValue& v, HandleOf handleOf) {
  switch (letter) {
    case 'Z': w.U8(static_cast<uint8_t>(v.z)); return true;
    case 'B': w.U8(static_cast<uint8_t>(v.b)); return true;
    case 'C': w.U16(static_cast<uint16_t>(v.c)); return true;
    case 'S': w.U16(static_cast<uint16_t>(v.s)); return true;
    case 'I': w.I32(static_cast<int32_t>(v.i)); return true;
    case 'J': w.I64(static_cast<int64_t>(v.j)); return true;
    case 'F': w.F32(v.f); return true;
    case 'D': w.F64(v.d); return true;
    case 'L': w.U32(handleOf(v.l)); return true;
    case 'V': return true;
    default: return false;
  }
}

// Reads what WriteValue wrote into `*v`; for L, `refOf(handle, &v->l)` turns the handle into a
// reference and may refuse it (returns false). False for another letter, a refused handle or
// a field cut short.
template <class JValue, class RefOf>
bool ReadValue(Reader& r, char letter, JValue* v, RefOf refOf) {
  using Z = decltype(v->z);
  using B = decltype(v->b);
  using C = decltype(v->c);
  using S = decltype(v->s);
  using I = decltype(v->i);
  using J = decltype(v->j);
  switch (letter) {
    case 'Z': v->z = static_cast<Z>(r.U8()); break;
    case 'B': v->b = static_cast<B>(static_cast<int8_t>(r.U8())); break;
    case 'C': v->c = static_cast<C>(r.U16()); break;
    case 'S': v->s = static_cast<S>(static_cast<int16_t>(r.U16())); break;
    case 'I': v->i = static_cast<I>(r.I32()); break;
    case 'J': v->j = static_cast<J>(r.I64()); break;
    case 'F': v->f = r.F32(); break;
    case 'D': v->d = r.F64(); break;
    case 'L': {
      const uint32_t handle = r.U32();
      if (!r.ok()) return false;
      return refOf(handle, &v->l);
    }
    case 'V': return true;
    default: return false;
  }
  return r.ok();
}

}  // namespace vanu_bridge_wire
