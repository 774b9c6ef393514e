// The value conversion on its own: automation values to Java values and back, with the fake
// JVM for strings and boxing. No VARIANT is coerced, changed or freed.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_jvm.h"
#include "object_model_fixture.h"
#include "value_conversion.h"
#include "value_conversion_testing.h"

namespace vanu_test {
namespace {

// Only a VT_I2 value counts as an int, only VT_BOOL as a boolean and only VT_BSTR as a string.
// Every other type, including VT_I4 and the byref forms, gives MISSING_INT, JNI_FALSE or null.
// OptionalBoolAsInt must give 1 exactly when the boolean is JNI_TRUE.
TEST(ValueConversionTest, OptionalArgumentsTakeTheirDefaultUnlessOfTheAcceptedType) {
  short i2 = 5;
  VARIANT inner = I2(7);
  Bstr text(L"x");
  struct Row {
    const char* name;
    VARIANT value;
    jint asInt;
    jboolean asBool;
    BSTR asString;
  };
  const Row rows[] = {
      {"VT_I2 -1", I2(-1), -1, JNI_FALSE, nullptr},
      {"VT_I2 32767", I2(32767), 32767, JNI_FALSE, nullptr},
      {"VT_I2 1 (not a boolean)", I2(1), 1, JNI_FALSE, nullptr},
      {"VT_I4", I4(2147483647), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_I4 small", I4(3), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_R8", R8(1.0), MISSING_INT, JNI_FALSE, nullptr},
      {"missing", Missing(), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_EMPTY", Empty(), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_NULL", Null(), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_BYREF|VT_I2", ByRefI2(&i2), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_BYREF|VT_VARIANT", ByRefVariant(&inner), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_BOOL true", Bool(VARIANT_TRUE), MISSING_INT, JNI_TRUE, nullptr},
      {"VT_BOOL 1", Bool(1), MISSING_INT, JNI_TRUE, nullptr},
      {"VT_BOOL false", Bool(VARIANT_FALSE), MISSING_INT, JNI_FALSE, nullptr},
      {"VT_BSTR", Str(text), MISSING_INT, JNI_FALSE, text},
      {"VT_BSTR null", Str(nullptr), MISSING_INT, JNI_FALSE, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VARIANT before;
    // A byte copy of the VARIANT, compared after all four conversions to show that none of them
    // coerced, changed or freed it.
    std::memcpy(&before, &row.value, sizeof before);
    EXPECT_EQ(row.asInt, OptionalInt(row.value));
    EXPECT_EQ(row.asBool, OptionalBool(row.value));
    EXPECT_EQ(row.asBool == JNI_TRUE ? 1 : 0, OptionalBoolAsInt(row.value));
    EXPECT_EQ(row.asString, OptionalBstr(row.value));
    EXPECT_EQ(0, std::memcmp(&before, &row.value, sizeof before)) << "the VARIANT is unchanged";
  }
  // The byref targets must also be left as they were.
  EXPECT_EQ(5, i2);
  EXPECT_EQ(7, V_I2(&inner));
}

// Any nonzero VARIANT_BOOL, such as 0x7FFF, becomes JNI_TRUE. Any nonzero jboolean, such as 255,
// becomes VARIANT_TRUE.
TEST(ValueConversionTest, BooleansBothWays) {
  EXPECT_EQ(JNI_FALSE, JavaBool(VARIANT_FALSE));
  for (VARIANT_BOOL value : {VARIANT_BOOL(1), VARIANT_TRUE, VARIANT_BOOL(0x7FFF)})
    EXPECT_EQ(JNI_TRUE, JavaBool(value)) << value;
  EXPECT_EQ(VARIANT_FALSE, VariantBool(JNI_FALSE));
  for (jboolean value : {jboolean(1), jboolean(2), jboolean(255)})
    EXPECT_EQ(VARIANT_TRUE, VariantBool(value)) << int(value);
}

// The cached Integer boxing is forgotten before and after each test, so one test's lookup never
// carries into the next.
class JavaStringsTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetIntegerBoxingForTesting(); }
  void TearDown() override {
    EXPECT_EQ(Texts{}, jvm_.Problems());
    ForgetIntegerBoxingForTesting();
  }
  FakeJvm jvm_;
  // env_ can be taken from jvm_ here only because jvm_ is declared first and so is constructed
  // first.
  JNIEnv* env_ = jvm_.env();
};

// A null BSTR gives a null jstring without any JNI call. The length is taken from the BSTR, so the
// inner zero and the surrogate pair both reach Java.
TEST_F(JavaStringsTest, BstrsBecomeJavaStringsOfTheSameCodeUnits) {
  const wchar_t kUnits[] = {L'a', 0, 0xD83D, 0xDE00, L'z'};  // an inner zero and a pair
  Bstr units(kUnits, 5), empty(L"");
  struct Row {
    const char* name;
    BSTR text;
    std::string expected;  // the JVM's description of the result
  };
  const Row rows[] = {
      {"null", nullptr, "null"},
      {"empty", empty, "local \"\""},
      {"inner zero and surrogate pair", units, "local \"a\\u0000\\uD83D\\uDE00z\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    jvm_.ClearCalls();
    // The sentinel shows whether NewJavaString actually wrote `made`.
    jstring made = reinterpret_cast<jstring>(Sentinel<_jobject>());
    EXPECT_TRUE(NewJavaString(env_, row.text, &made));
    EXPECT_EQ(row.expected, jvm_.Describe(made));
    EXPECT_EQ(row.text == nullptr ? 0u : 1u, jvm_.CallTexts().size()) << "no JNI call for null";
  }
  // When NewString fails, NewJavaString returns false and sets `made` to null. The pending
  // exception is cleared before the test ends.
  jvm_.FailNextNewString();
  jstring made = reinterpret_cast<jstring>(Sentinel<_jobject>());
  EXPECT_FALSE(NewJavaString(env_, units, &made));
  EXPECT_EQ(nullptr, made);
  jvm_.ClearException(env_);
}

// A null jstring gives a null BSTR, while an empty one gives a non-null BSTR of length 0. The
// emoji plus " ok" is five code units, compared as bytes at two bytes each.
TEST_F(JavaStringsTest, JavaStringsBecomeBstrsOfTheSameCodeUnits) {
  struct Row {
    const char* name;
    bool null;
    std::u16string text;
  };
  const Row rows[] = {
      {"null", true, u""},
      {"empty", false, u""},
      {"surrogate pair", false, u"\U0001F600 ok"},
  };
  // One holder is reused across the rows, and Detach empties it each time.
  JavaBstr holder(env_);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    jstring text = row.null ? nullptr : jvm_.NewLocalString(env_, row.text);
    ASSERT_TRUE(holder.Assign(text));
    // Detach hands the BSTR to the caller, who frees it below.
    BSTR out = holder.Detach();
    if (row.null) {
      EXPECT_EQ(nullptr, out);
    } else {
      ASSERT_NE(nullptr, out) << "an empty string is not a null BSTR";
      ASSERT_EQ(row.text.size(), SysStringLen(out));
      EXPECT_EQ(0, std::memcmp(row.text.data(), out, row.text.size() * 2));
      EXPECT_EQ(0, out[row.text.size()]) << "terminated";
    }
    EXPECT_EQ(nullptr, holder.Detach()) << "ownership was given up";
    SysFreeString(out);
  }
}

// Boxing two values costs one FindClass and one GetStaticMethodID, so the lookup is cached and
// keeps a single global class reference.
TEST_F(JavaStringsTest, NumbersAreBoxedThroughIntegerValueOfLookedUpOnce) {
  for (jint value : {-1, 32767}) {
    jobject boxed = nullptr;
    ASSERT_EQ(BoxResult::kBoxed, BoxInteger(env_, value, &boxed));
    jint held = 0;
    ASSERT_TRUE(jvm_.IntegerValue(boxed, &held));
    EXPECT_EQ(value, held);
  }
  EXPECT_EQ(1u, jvm_.CallTexts("FindClass").size());
  EXPECT_EQ(1u, jvm_.CallTexts("GetStaticMethodID").size());
  EXPECT_EQ((Texts{"class java/lang/Integer"}), jvm_.GlobalRefs()) << "one kept reference";

  // A lookup that fails is tried again.
  ForgetIntegerBoxingForTesting();
  // With the class hidden, the lookup fails, nothing is boxed and NoClassDefFoundError is left
  // pending.
  jvm_.HideClass("java/lang/Integer");
  jobject boxed = Sentinel<_jobject>();
  EXPECT_EQ(BoxResult::kJavaThrew, BoxInteger(env_, 1, &boxed));
  EXPECT_EQ(nullptr, boxed);
  EXPECT_EQ("java/lang/NoClassDefFoundError", jvm_.PendingException(env_));
  jvm_.ClearException(env_);
  jvm_.HideClass("java/lang/Integer", false);
  // A failed lookup is not cached, so once the class is visible again the same call succeeds.
  EXPECT_EQ(BoxResult::kBoxed, BoxInteger(env_, 1, &boxed));
}

}  // namespace
}  // namespace vanu_test
