// The bridge's wire format as both sides build it: values by signature letter, frames, bodies
// cut short or too long, and method signatures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "bridge_wire.h"
#include "method_signature.h"

namespace {

using vanu_bridge_wire::MethodShape;
using vanu_bridge_wire::Op;
using vanu_bridge_wire::Reader;
using vanu_bridge_wire::Writer;

// A jvalue-like union, as both sides have one (the Windows jni.h and the JDK's differ in jint).
union Value {
  uint8_t z;
  int8_t b;
  uint16_t c;
  int16_t s;
  int32_t i;
  int64_t j;
  float f;
  double d;
  const void* l;
};

// The body of a frame, without its length prefix.
std::vector<uint8_t> Body(Writer& w) {
  // Frame() holds the length prefix followed by the body. Dropping the first kLengthPrefixBytes
  // leaves the op byte at index 0, followed by the fields written after it.
  const std::vector<uint8_t>& frame = w.Frame();
  return std::vector<uint8_t>(frame.begin() + vanu_bridge_wire::kLengthPrefixBytes, frame.end());
}

// One case: a signature letter, the value to write, and how many bytes the value alone takes on
// the wire, not counting the op byte.
struct ValueRow {
  char letter;
  Value value;
  size_t wireBytes;
};

// Each maker zeroes the whole union first, so the bytes beyond the member it sets are zero.
Value Z(uint8_t v) { Value x{}; x.z = v; return x; }
Value B(int8_t v) { Value x{}; x.b = v; return x; }
Value C(uint16_t v) { Value x{}; x.c = v; return x; }
Value S(int16_t v) { Value x{}; x.s = v; return x; }
Value I(int32_t v) { Value x{}; x.i = v; return x; }
Value J(int64_t v) { Value x{}; x.j = v; return x; }
Value F(float v) { Value x{}; x.f = v; return x; }
Value D(double v) { Value x{}; x.d = v; return x; }
Value L(uintptr_t handle) { Value x{}; x.l = reinterpret_cast<const void*>(handle); return x; }

// Only the member the letter selects is compared. Floats and doubles compare by their bits, so
// -0.0f differs from 0.0f and a NaN equals itself, which == would not give. Any other letter, 'L'
// here, compares the pointer.
bool SameValue(char letter, const Value& a, const Value& b) {
  switch (letter) {
    case 'Z': return a.z == b.z;
    case 'B': return a.b == b.b;
    case 'C': return a.c == b.c;
    case 'S': return a.s == b.s;
    case 'I': return a.i == b.i;
    case 'J': return a.j == b.j;
    case 'F': return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
    case 'D': return std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
    default: return a.l == b.l;
  }
}

TEST(BridgeWire, EveryKindOfValueTravelsUnchanged) {
  const ValueRow rows[] = {
      {'Z', Z(1), 1},
      {'Z', Z(0), 1},
      {'B', B(-128), 1},
      {'C', C(0xD83D), 2},  // half of a surrogate pair, as Java strings hold them
      {'S', S(-32768), 2},
      {'I', I(std::numeric_limits<int32_t>::min()), 4},
      {'I', I(2147483647), 4},  // the value of a left-out integer argument
      {'J', J(std::numeric_limits<int64_t>::min() + 1), 8},
      {'F', F(-0.0f), 4},
      {'F', F(std::numeric_limits<float>::denorm_min()), 4},
      {'D', D(std::nan("0x5")), 8},
      {'D', D(-1e300), 8},
      {'L', L(0), 4},
      {'L', L(0xFFFFFFF5u), 4},
  };
  for (size_t row = 0; row < std::size(rows); ++row) {
    SCOPED_TRACE("row " + std::to_string(row) + " (" + rows[row].letter + ")");
    Writer w = Writer::Request(Op::kCallMethod);
    // The writer callback turns a reference into a handle by keeping the low 32 bits of its
    // address, which is why every 'L' row takes 4 bytes and why both 'L' values fit.
    ASSERT_TRUE(vanu_bridge_wire::WriteValue(w, rows[row].letter, rows[row].value,
                                             [](const void* ref) {
                                               return static_cast<uint32_t>(
                                                   reinterpret_cast<uintptr_t>(ref));
                                             }));
    const std::vector<uint8_t> body = Body(w);
    // The body starts with the request's op byte, so a 'J' value gives a body of 1 + 8 = 9 bytes.
    EXPECT_EQ(1 + rows[row].wireBytes, body.size());
    // The reader starts past the op byte, so it sees only the value.
    Reader r(body.data() + 1, body.size() - 1);
    Value read{};
    // The reader callback turns the handle straight back into a pointer, which undoes the writer's
    // mapping, and it accepts every handle.
    ASSERT_TRUE(vanu_bridge_wire::ReadValue(r, rows[row].letter, &read,
                                            [](uint32_t handle, const void** ref) {
                                              *ref = reinterpret_cast<const void*>(
                                                  static_cast<uintptr_t>(handle));
                                              return true;
                                            }));
    // Complete shows that the reader consumed exactly wireBytes and no read failed.
    EXPECT_TRUE(r.Complete());
    EXPECT_TRUE(SameValue(rows[row].letter, rows[row].value, read));
  }
}

TEST(BridgeWire, AReferenceTheReaderRefusesFailsTheValue) {
  Writer w = Writer::Request(Op::kCallMethod);
  w.U32(0x15);
  const std::vector<uint8_t> body = Body(w);
  Reader r(body.data() + 1, body.size() - 1);
  Value read{};
  // The four bytes of the handle are present, but the callback refuses the handle, and that alone
  // makes ReadValue fail.
  EXPECT_FALSE(vanu_bridge_wire::ReadValue(r, 'L', &read,
                                           [](uint32_t, const void**) { return false; }));
}

TEST(BridgeWire, TheLengthPrefixCountsTheBodyLittleEndian) {
  Writer w = Writer::Request(Op::kHello);
  w.U32(0x01020304);
  const std::vector<uint8_t> frame = w.Frame();
  // The 4-byte prefix, the op byte and the 4-byte value make 9 bytes. The prefix counts only the
  // body: 1 + 4 = 5.
  ASSERT_EQ(9u, frame.size());
  EXPECT_EQ(5u, vanu_bridge_wire::BodyLength(frame.data()));
  // Both the prefix and 0x01020304 go least significant byte first, so the value appears as 4, 3,
  // 2, 1.
  EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, static_cast<uint8_t>(Op::kHello), 4, 3, 2, 1}), frame);
}

TEST(BridgeWire, TextAndUtf16FieldsCarryTheirLengths) {
  Writer w = Writer::Request(Op::kNewString);
  const uint16_t units[] = {0x41, 0x0000, 0xD83D, 0xDE00};  // an embedded zero, a pair
  w.Utf16(units, 4);
  w.Text(std::string("a\0b", 3));
  const std::vector<uint8_t> body = Body(w);
  Reader r(body.data() + 1, body.size() - 1);
  EXPECT_EQ((std::vector<uint16_t>{0x41, 0, 0xD83D, 0xDE00}), r.Utf16());
  EXPECT_EQ(std::string("a\0b", 3), r.Text());
  EXPECT_TRUE(r.Complete());
}

// What a reader gives for bodies that do not hold what it reads.
TEST(BridgeWire, AReaderOfABodyCutShortFailsForGood) {
  // Each row gives a body and a read that runs past its end; no body here has an op byte.
  struct Row {
    const char* name;
    std::vector<uint8_t> body;
    std::function<void(Reader&)> read;
  };
  const Row rows[] = {
      {"u32 of three bytes", {1, 2, 3}, [](Reader& r) { EXPECT_EQ(0u, r.U32()); }},
      {"text longer than the body", {9, 0, 0, 0, 'a'}, [](Reader& r) { EXPECT_EQ("", r.Text()); }},
      // A count that would need gigabytes must not make the reader allocate them.
      {"utf16 count beyond the body", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0},
       [](Reader& r) { EXPECT_TRUE(r.Utf16().empty()); }},
      {"a token of fifteen bytes", std::vector<uint8_t>(15, 0xAB),
       [](Reader& r) {
         vanu_bridge_wire::Token token;
         token.fill(0x11);
         r.Bytes(token.data(), token.size());
         // Bytes asks for the token's full size from 15 bytes, so it fails. The destination is
         // then zeroed, not left at 0x11 or partly filled with 0xAB.
         EXPECT_EQ(vanu_bridge_wire::Token{}, token) << "zeros, not what was there";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reader r(row.body);
    row.read(r);
    // Failure is sticky: once a read has run short, ok() stays false, every later read gives zero
    // and the body never counts as complete.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(0u, r.U8()) << "every later read gives zero";
    EXPECT_FALSE(r.Complete());
  }
}

TEST(BridgeWire, FieldsLeftOverMakeABodyIncomplete) {
  const std::vector<uint8_t> body = {1, 0, 0, 0, 7};
  Reader r(body);
  // The u32 reads as 1 and nothing fails, but the trailing byte 7 is never read, so ok() holds
  // while Complete() does not.
  EXPECT_EQ(1u, r.U32());
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.Complete());
}

TEST(BridgeWire, AFrameLargerThanTheWireAllowsDoesNotFit) {
  Writer w = Writer::Request(Op::kNewString);
  // kMaxBodyBytes / 2 units of two bytes fill kMaxBodyBytes with the units alone. The op byte then
  // pushes the body past the limit, while ten units stay far below it.
  std::vector<uint16_t> units(vanu_bridge_wire::kMaxBodyBytes / 2, 0x20);
  w.Utf16(units.data(), units.size());
  EXPECT_FALSE(w.Fits());
  Writer small = Writer::Request(Op::kNewString);
  small.Utf16(units.data(), 10);
  EXPECT_TRUE(small.Fits());
}

// The token travels in a Hello as its bytes, and in the port file and the environment as 32
// hexadecimal digits; only exactly that many digits are read as a token.
TEST(BridgeWire, TheTokenTravelsAsBytesAndAsHexadecimalText) {
  vanu_bridge_wire::Token token;
  // The bytes rise by 0x11 from 0x0F, so byte 1 is 0x20. The last, 0x0F + 0x11 * 15 = 0x10E, wraps
  // to 0x0E, matching the end of the expected hex.
  for (size_t i = 0; i < token.size(); ++i) token[i] = static_cast<uint8_t>(0x0F + 0x11 * i);
  const std::string hex = vanu_bridge_wire::TokenToHex(token);
  EXPECT_EQ("0f2031425364758697a8b9cadbecfd0e", hex);
  Writer hello = Writer::Request(Op::kHello);
  hello.U32(vanu_bridge_wire::kProtocolVersion);
  hello.Bytes(token.data(), token.size());
  const std::vector<uint8_t> body = Body(hello);
  // A Hello body is the op byte, the protocol version as a u32 and the token's bytes, and nothing
  // else.
  EXPECT_EQ(vanu_bridge_wire::kHelloBodyBytes, body.size());
  Reader r(body);
  // The op byte and the version are skipped before the token is read.
  r.U8();
  r.U32();
  vanu_bridge_wire::Token read{};
  r.Bytes(read.data(), read.size());
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(token, read);

  struct Row {
    const char* name;
    const char* text;
    bool read;
  };
  const std::string upper = "0F2031425364758697A8B9CADBECFD0E";
  // Each variant changes one thing: one digit fewer, one digit more, or a space in place of the
  // last digit. nonHex puts a 'g' in place of the first digit.
  const std::string shorter = hex.substr(1), longer = hex + "0", spaced = hex.substr(1) + " ";
  const std::string nonHex = "g" + hex.substr(1);
  const Row rows[] = {
      {"lowercase", hex.c_str(), true},
      {"uppercase", upper.c_str(), true},
      {"31 digits", shorter.c_str(), false},
      {"33 digits", longer.c_str(), false},
      {"31 digits and a space", spaced.c_str(), false},
      {"a letter that is no digit", nonHex.c_str(), false},
      {"empty", "", false},
      {"null", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vanu_bridge_wire::Token parsed;
    // The token is pre-filled with 0xEE, so a refused text can be checked to leave it untouched.
    parsed.fill(0xEE);
    EXPECT_EQ(row.read, vanu_bridge_wire::TokenFromHex(row.text, &parsed));
    vanu_bridge_wire::Token untouched;
    untouched.fill(0xEE);
    EXPECT_EQ(row.read ? token : untouched, parsed);
  }
}

TEST(MethodSignature, ShapesAreReadLetterByLetter) {
  struct Row {
    const char* signature;
    const char* parameters;  // nullptr: malformed
    char result;
  };
  // Every class type and every array type, even an array of a primitive, counts as 'L', so
  // "([I[[Ljava/lang/Object;)[J" gives parameters "LL" and result 'L'.
  const Row rows[] = {
      {"()V", "", 'V'},
      {"(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;", "LIZZ", 'L'},
      {"(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;", "IILIZ", 'L'},
      {"(BCSJFD)Z", "BCSJFD", 'Z'},
      {"([I[[Ljava/lang/Object;)[J", "LL", 'L'},
      {"(I)Ljava/lang/Integer;", "I", 'L'},
      {"", nullptr, 0},
      {"V", nullptr, 0},
      {"(I", nullptr, 0},
      {"(V)V", nullptr, 0},     // void is no parameter type
      {"(L;)V", nullptr, 0},    // a class type needs a name
      {"(Ljava/lang/String)V", nullptr, 0},  // no ';'
      {"()", nullptr, 0},
      {"()VV", nullptr, 0},     // something after the result
      {"([V)V", nullptr, 0},
      {"(Q)V", nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.signature);
    MethodShape shape;
    // The shape is seeded with a known value, so a failed parse can be checked to leave it alone.
    shape.parameters = "untouched";
    const bool parsed = vanu_bridge_wire::ParseMethodSignature(row.signature, &shape);
    if (row.parameters == nullptr) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ("untouched", shape.parameters);
    } else {
      ASSERT_TRUE(parsed);
      EXPECT_EQ(row.parameters, shape.parameters);
      EXPECT_EQ(row.result, shape.result);
    }
  }
}

}  // namespace
