/*
 * Converts optional VARIANT arguments and BSTRs into Java ints, booleans and strings, turns
 * indexes into java.lang.Integer objects, and copies Java string results into BSTRs. The VARIANT
 * readers test only the type tag, so any tag other than the expected one takes the default.
 * BoxInteger gets the class and valueOf through IntegerBoxingFor. That function publishes one
 * lookup table with a compare-exchange, so concurrent first calls end up using the same table.
 * ForgetIntegerBoxingForTesting clears that published pointer.
 */
#include "value_conversion.h"

#include <utility>
#include "value_conversion_testing.h"

#include <atomic>
#include <new>

jint OptionalInt(const VARIANT& value) noexcept {
  // A VT_I2 of -1 gives -1 after sign extension. A VT_I4 of 5 gives MISSING_INT, since only the
  // tag VT_I2 is accepted.
  return V_VT(&value) == VT_I2 ? static_cast<jint>(V_I2(&value)) : MISSING_INT;
}

jboolean OptionalBool(const VARIANT& value) noexcept {
  return V_VT(&value) == VT_BOOL && V_BOOL(&value) != 0 ? JNI_TRUE : JNI_FALSE;
}

jint OptionalBoolAsInt(const VARIANT& value) noexcept {
  return OptionalBool(value) == JNI_TRUE ? 1 : 0;
}

BSTR OptionalBstr(const VARIANT& value) noexcept {
  return V_VT(&value) == VT_BSTR ? V_BSTR(&value) : nullptr;
}

bool NewJavaString(JNIEnv* env, BSTR text, jstring* out) noexcept {
  *out = nullptr;
  if (text == nullptr) return true;
  static_assert(sizeof(jchar) == sizeof(OLECHAR), "UTF-16 code units on both sides");
  *out = env->NewString(reinterpret_cast<const jchar*>(text),
                        static_cast<jsize>(SysStringLen(text)));
  return *out != nullptr;
}

namespace {

// java.lang.Integer and its valueOf(int), looked up once.
struct IntegerBoxing {
  jclass cls;  // a global reference, kept for the life of the process
  jmethodID valueOf;
};

std::atomic<const IntegerBoxing*> g_integerBoxing{nullptr};

// The published lookup, made now if there is none yet. Two threads may both look it up; the
// first to publish wins and the other drops its own global reference.
BoxResult IntegerBoxingFor(JNIEnv* env, const IntegerBoxing** out) noexcept {
  *out = g_integerBoxing.load(std::memory_order_acquire);
  // Once a table is published, boxing makes no lookup JNI calls at all.
  if (*out != nullptr) return BoxResult::kBoxed;
  // The local class reference dies with the member's local frame.
  jclass found = env->FindClass("java/lang/Integer");
  if (found == nullptr) return BoxResult::kJavaThrew;
  jmethodID valueOf = env->GetStaticMethodID(found, "valueOf", "(I)Ljava/lang/Integer;");
  if (valueOf == nullptr) return BoxResult::kJavaThrew;
  jclass global = static_cast<jclass>(env->NewGlobalRef(found));
  // Only this global reference would outlive the call. Failing here caches nothing, so the next
  // call repeats the whole lookup.
  if (global == nullptr) return BoxResult::kOutOfMemory;
  IntegerBoxing* fresh = new (std::nothrow) IntegerBoxing{global, valueOf};
  if (fresh == nullptr) {
    env->DeleteGlobalRef(global);
    return BoxResult::kOutOfMemory;
  }
  const IntegerBoxing* published = nullptr;
  // published starts null. On success, fresh becomes the cached table. On failure,
  // compare_exchange writes the winner's pointer into published, and that pointer is handed out
  // after this thread's copy and its global reference are dropped.
  if (g_integerBoxing.compare_exchange_strong(published, fresh, std::memory_order_acq_rel)) {
    *out = fresh;
  } else {
    env->DeleteGlobalRef(global);
    delete fresh;
    *out = published;
  }
  return BoxResult::kBoxed;
}

}  // namespace

BoxResult BoxInteger(JNIEnv* env, jint value, jobject* out) noexcept {
  *out = nullptr;
  const IntegerBoxing* boxing = nullptr;
  const BoxResult lookup = IntegerBoxingFor(env, &boxing);
  if (lookup != BoxResult::kBoxed) return lookup;
  jvalue argument;
  argument.i = value;
  // Integer.valueOf takes one int, so a single jvalue is the whole argument array.
  jobject boxed = env->CallStaticObjectMethodA(boxing->cls, boxing->valueOf, &argument);
  // The pending exception is checked before anything is written, so *out stays null when valueOf
  // throws.
  if (env->ExceptionCheck()) return BoxResult::kJavaThrew;
  *out = boxed;
  return BoxResult::kBoxed;
}

bool JavaBstr::Assign(jstring text) noexcept {
  // The previous BSTR is freed first, so a failed allocation below leaves nothing held.
  m_bstr.Close();
  if (text == nullptr) return true;
  const jsize length = m_env->GetStringLength(text);
  // With a null source, SysAllocStringLen allocates without copying, and GetStringRegion then
  // fills it. For example, a five-unit string fills indexes 0 to 4, and the zero goes at index 5.
  Bstr copy = Bstr::Adopt(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
  if (!copy) return false;
  m_env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(copy.get()));
  copy.get()[length] = 0;
  m_bstr = std::move(copy);
  return true;
}

void ForgetIntegerBoxingForTesting() noexcept {
  delete g_integerBoxing.exchange(nullptr, std::memory_order_acq_rel);
}
