// The fake JVM behaves as the parts of a real JVM that the library relies on, records what
// it is asked, and reports every call that a real JVM would not accept.
#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>

#include "fake_jvm.h"

namespace {

using vanu_test::FakeJvm;
using vanu_test::JavaCallContext;
using Texts = std::vector<std::string>;

// Views a UTF-16 literal as the jchar array that NewString takes; both are 16-bit units, so the
// characters pass unchanged.
const jchar* J(const char16_t* text) { return reinterpret_cast<const jchar*>(text); }

const char* const kBars = "vuradizode/ICommandBars";
// Matches the declared Add: a String, an int and two booleans, returning an ICommandBar. The
// missing-method test drops one boolean from it to get a signature that does not exist.
const char* const kAddSig = "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;";

TEST(FakeJvmTest, EveryFunctionSlotIsFilled) {
  FakeJvm jvm;
  // The table is treated as a flat array of function pointers, which is how JNINativeInterface_ is
  // laid out.
  const void* const* slots = reinterpret_cast<const void* const*>(jvm.env()->functions);
  const int count = static_cast<int>(sizeof(JNINativeInterface_) / sizeof(void*));
  // JNINativeInterface_ begins with four reserved pointers, so the table size is the fake's slot
  // count plus four.
  EXPECT_EQ(count, 4 + vanu_test::FakeJniSlotCount());
  // The loop starts at 4 to skip the reserved entries, which a real JVM also leaves null.
  for (int i = 4; i < count; ++i) EXPECT_NE(nullptr, slots[i]) << "slot " << i;
  // 41 functions are implemented; all others record an unexpected call.
  EXPECT_EQ(vanu_test::FakeJniSlotCount() - 41, vanu_test::FakeJniUnexpectedSlotCount());
}

TEST(FakeJvmTest, UnimplementedSlotsRecordAnUnexpectedCallAndReturnZero) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  jclass cls = env->FindClass(kBars);
  // GetStaticFieldID has no implementation here: it returns null and records one problem, and the
  // test goes on.
  EXPECT_EQ(nullptr, env->GetStaticFieldID(cls, "x", "I"));
  EXPECT_EQ(nullptr, env->NewStringUTF("x"));
  // The variadic slot is reached directly with extra arguments; it still returns zero and records
  // the call as unexpected.
  EXPECT_EQ(0, env->functions->CallLongMethod(env, nullptr, nullptr, 1, 2.0));  // variadic slot
  env->CallStaticVoidMethodA(cls, nullptr, nullptr);
  env->functions->SetIntField(env, nullptr, nullptr, 5);
  // Problems keep their call order. Only FindClass, an implemented slot, appears in CallTexts:
  // unexpected calls go to Problems and not to the call log.
  EXPECT_EQ((Texts{"unexpected JNI call: GetStaticFieldID", "unexpected JNI call: NewStringUTF",
                   "unexpected JNI call: CallLongMethod", "unexpected JNI call: CallStaticVoidMethodA",
                   "unexpected JNI call: SetIntField"}),
            jvm.Problems());
  EXPECT_EQ((Texts{"FindClass(vuradizode/ICommandBars)"}), jvm.CallTexts());
}

TEST(FakeJvmTest, MissingClassesAndMethodsLeaveTheirErrorPending) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  jvm.HideClass("vuradizode/ICommandBar");
  jvm.HideMethod(kBars, "Item", "(Ljava/lang/Object;)Lvanuoffice/ICommandBar;");

  // `pending` is the exception class expected after the lookup; an empty text means the lookup
  // succeeds with nothing pending.
  struct Row { const char* cls; const char* method; const char* sig; const char* pending; };
  const Row rows[] = {
      {kBars, "Add", kAddSig, ""},
      {kBars, "Item", "(Ljava/lang/Object;)Lvanuoffice/ICommandBar;", "java/lang/NoSuchMethodError"},
      {kBars, "Add", "(Ljava/lang/String;IZ)Lvanuoffice/ICommandBar;", "java/lang/NoSuchMethodError"},
      {kBars, "getVisible", "()Z", "java/lang/NoSuchMethodError"},  // another interface's
      {"vuradizode/ICommandBar", nullptr, nullptr, "java/lang/NoClassDefFoundError"},
      {"vanuoffice/ICommandBar", nullptr, nullptr, "java/lang/NoClassDefFoundError"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cls) + " " + (row.method ? row.method : ""));
    // Rows with no method test only FindClass, for a hidden class and for one never declared.
    jclass cls = env->FindClass(row.cls);
    if (row.method == nullptr) {
      EXPECT_EQ(nullptr, cls);
    } else {
      ASSERT_NE(nullptr, cls);
      jmethodID id = env->GetMethodID(cls, row.method, row.sig);
      // A method ID comes back exactly when no exception is expected, so a failed lookup gives
      // null and a pending error.
      EXPECT_EQ(*row.pending == 0, id != nullptr);
    }
    EXPECT_EQ(row.pending, jvm.PendingException(env));
    // Clearing between rows keeps the next FindClass from running with an exception pending, which
    // the next test shows is itself a problem.
    jvm.ClearException(env);
  }
  EXPECT_TRUE(jvm.Problems().empty());
}

TEST(FakeJvmTest, CallsWithAnExceptionPendingAreProblemsExceptThoseJniAllows) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  // The failed lookup leaves NoClassDefFoundError pending for the rest of the test.
  EXPECT_EQ(nullptr, env->FindClass("no/Such"));
  // Allowed while pending:
  EXPECT_EQ(JNI_TRUE, env->ExceptionCheck());
  // PushLocalFrame and PopLocalFrame are accepted with the exception pending and add no problem.
  EXPECT_EQ(JNI_OK, env->PushLocalFrame(4));
  env->PopLocalFrame(nullptr);
  EXPECT_TRUE(jvm.Problems().empty());
  // Not allowed:
  env->FindClass(kBars);
  // Each refused call is reported with the name of the pending exception, and the exception stays
  // pending after the first one.
  env->NewString(J(u"x"), 1);
  EXPECT_EQ((Texts{"FindClass called with java/lang/NoClassDefFoundError pending",
                   "NewString called with java/lang/NoClassDefFoundError pending"}),
            jvm.Problems());
}

TEST(FakeJvmTest, LocalFramesAndReferencesBalance) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  EXPECT_EQ(0, jvm.FrameDepth(env));
  // `outer` is a local in the base frame, outside the frame pushed next, so the pop must not free
  // it.
  jclass outer = env->FindClass(kBars);
  ASSERT_EQ(JNI_OK, env->PushLocalFrame(16));
  EXPECT_EQ(1, jvm.FrameDepth(env));
  jstring inner = env->NewString(J(u"ab"), 2);
  jobject kept = env->NewString(J(u"kept"), 4);
  jobject global = env->NewGlobalRef(inner);
  // The count covers every frame: outer, inner and kept make 3. The global made from inner is not
  // counted.
  EXPECT_EQ(3, jvm.LocalRefCount(env));
  // Popping frees inner and kept. The result is a new local in the outer frame that refers to
  // kept's string.
  jobject result = env->PopLocalFrame(kept);
  EXPECT_EQ(0, jvm.FrameDepth(env));
  // The old handles are stale even though the global and the result still hold their strings.
  EXPECT_FALSE(jvm.IsLive(inner));
  EXPECT_FALSE(jvm.IsLive(kept));
  EXPECT_TRUE(jvm.IsLive(outer));
  EXPECT_EQ(JNILocalRefType, jvm.RefType(result));
  EXPECT_EQ(u"kept", jvm.StringValue(result));
  // 2 is outer plus the popped result.
  EXPECT_EQ(2, jvm.LocalRefCount(env));
  // The global made from inner keeps "ab" alive after its frame is gone.
  EXPECT_EQ((Texts{"\"ab\""}), jvm.GlobalRefs());
  env->DeleteGlobalRef(global);
  EXPECT_EQ(0, jvm.GlobalRefCount());
  EXPECT_TRUE(jvm.Problems().empty());

  // Misuse a real JVM would not survive.
  env->PopLocalFrame(nullptr);
  // `global` was already deleted above, so this is a second delete.
  env->DeleteGlobalRef(global);
  // `outer` is a local reference handed to DeleteGlobalRef.
  env->DeleteGlobalRef(outer);
  // `inner` was freed by the pop and is used again.
  env->GetStringLength(static_cast<jstring>(inner));
  JNIEnv* other = jvm.NewEnv();
  // A second environment stands for another thread; a local from the first one is not valid there.
  other->NewGlobalRef(outer);
  EXPECT_EQ((Texts{"PopLocalFrame without a matching PushLocalFrame",
                   "DeleteGlobalRef: already deleted: \"ab\"",
                   "DeleteGlobalRef: wrong kind of reference: local class vuradizode/ICommandBars",
                   "GetStringLength: stale reference to \"ab\"",
                   "NewGlobalRef: local reference of another thread"}),
            jvm.Problems());
}

// Calls CallObjectMethodV with the arguments after `id`.
jobject CallObjectV(JNIEnv* env, jobject obj, jmethodID id, ...) {
  va_list args;
  va_start(args, id);
  // Hands the va_list to the V slot, so the fake reads the arguments by the method's signature and
  // not by their C types.
  jobject result = env->CallObjectMethodV(obj, id, args);
  va_end(args);
  return result;
}

TEST(FakeJvmTest, MethodCallsDecodeTheirArgumentsBySignatureInAllThreeForms) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  // The object the handler below returns as Add's result.
  jobject bar = jvm.NewGlobalInstance("vuradizode/ICommandBar");
  std::vector<std::vector<jvalue>> seen;
  // The handler receives the arguments as decoded from each calling form; its jvalue becomes the
  // call's result.
  jvm.OnCall(kBars, "Add", [&](JavaCallContext& call) {
    seen.push_back(call.args);
    jvalue result{};
    result.l = bar;
    return result;
  });
  // Shown as #2 in the call texts because it is the second object made in this fake, after `bar`.
  jobject bars = jvm.NewGlobalInstance(kBars);
  jclass cls = env->FindClass(kBars);
  jmethodID add = env->GetMethodID(cls, "Add", kAddSig);
  jstring name = env->NewString(J(u"Bar\u00e9"), 4);
  // Clears the log so that only the calls below are compared.
  jvm.ClearCalls();

  // jni.h's C++ wrappers go through the V slot; the variadic slot is called directly.
  jobject r1 = env->functions->CallObjectMethod(env, bars, add, name, static_cast<jint>(-1), JNI_TRUE, JNI_FALSE);
  // A look at the exception state must follow each call into Java, or the next call would be
  // recorded as a problem.
  env->ExceptionCheck();
  // A null String argument is printed as null.
  jobject r2 = CallObjectV(env, bars, add, nullptr, static_cast<jint>(7), JNI_FALSE, JNI_TRUE);
  env->ExceptionCheck();
  jvalue args[4];
  args[0].l = name;
  // The largest jint is printed in full, so the decoding keeps the whole 32-bit value.
  args[1].i = 2147483647;
  args[2].z = JNI_TRUE;
  args[3].z = JNI_TRUE;
  jobject r3 = env->CallObjectMethodA(bars, add, args);

  EXPECT_EQ((Texts{
                "CallObjectMethod(global vuradizode/ICommandBars#2, Add, local \"Bar\\u00E9\", -1, true, false)",
                "ExceptionCheck()",
                "CallObjectMethodV(global vuradizode/ICommandBars#2, Add, null, 7, false, true)",
                "ExceptionCheck()",
                "CallObjectMethodA(global vuradizode/ICommandBars#2, Add, local \"Bar\\u00E9\", 2147483647, true, true)"}),
            jvm.CallTexts());
  ASSERT_EQ(3u, seen.size());
  EXPECT_EQ(name, seen[0][0].l);
  EXPECT_EQ(-1, seen[0][1].i);
  EXPECT_EQ(7, seen[1][1].i);
  // Each object result is a new local reference to the object the handler gave.
  for (jobject r : {r1, r2, r3}) {
    EXPECT_EQ(JNILocalRefType, jvm.RefType(r));
    // r1, r2 and r3 are distinct local handles, yet each refers to `bar`.
    EXPECT_TRUE(jvm.SameObject(bar, r));
  }
  EXPECT_NE(r1, r2);
  EXPECT_EQ("vuradizode/ICommandBars.Add(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;",
            jvm.DescribeMethod(add));
  EXPECT_TRUE(jvm.Problems().empty());
}

TEST(FakeJvmTest, PrimitiveResultsAndVoidCalls) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  const char* controls = "vuradizode/ICommandBarControls";
  const char* control = "vuradizode/ICommandBarControl";
  jvm.OnCall(controls, "getCount", [](JavaCallContext&) { jvalue v{}; v.i = 42; return v; });
  jvm.OnCall(control, "getEnabled", [](JavaCallContext&) { jvalue v{}; v.z = 2; return v; });
  jobject list = jvm.NewGlobalInstance(controls);
  jobject item = jvm.NewGlobalInstance(control);
  jmethodID count = env->GetMethodID(env->FindClass(controls), "getCount", "()I");
  jclass controlClass = env->FindClass(control);
  jmethodID enabled = env->GetMethodID(controlClass, "getEnabled", "()Z");
  jmethodID setEnabled = env->GetMethodID(controlClass, "setEnabled", "(Z)V");
  jvm.ClearCalls();
  // Called through the variadic slot, so the log shows CallIntMethod and not the V form.
  EXPECT_EQ(42, env->functions->CallIntMethod(env, list, count));
  env->ExceptionCheck();
  EXPECT_EQ(2, env->functions->CallBooleanMethod(env, item, enabled));
  env->ExceptionCheck();
  env->functions->CallVoidMethod(env, item, setEnabled, JNI_TRUE);
  env->ExceptionCheck();
  EXPECT_EQ((Texts{"CallIntMethod(global vuradizode/ICommandBarControls#1, getCount)",
                   "ExceptionCheck()",
                   "CallBooleanMethod(global vuradizode/ICommandBarControl#2, getEnabled)",
                   "ExceptionCheck()",
                   "CallVoidMethod(global vuradizode/ICommandBarControl#2, setEnabled, true)",
                   "ExceptionCheck()"}),
            jvm.CallTexts());
  EXPECT_TRUE(jvm.Problems().empty());

  // A method ID of another interface, or the wrong Call<Type>Method, is a problem.
  env->CallIntMethod(item, count);
  // Checks the exception state between the two misuses, so that only the two misuses are reported.
  env->ExceptionCheck();
  // getEnabled returns Z, so calling it with CallIntMethod is a type mismatch. The C++ wrapper
  // goes through CallIntMethodV, which is why the report names that slot.
  env->CallIntMethod(item, enabled);
  EXPECT_EQ((Texts{"CallIntMethodV: vuradizode/ICommandBarControls.getCount called on vuradizode/ICommandBarControl#2",
                   "CallIntMethodV used for vuradizode/ICommandBarControl.getEnabled()Z"}),
            jvm.Problems());
}

// After a call into Java, a real JVM under -Xcheck:jni accepts only the exception functions,
// reference deletion and PopLocalFrame until somebody has looked at the exception state.
TEST(FakeJvmTest, CallsAfterACallIntoJavaMustFollowALookAtItsException) {
  FakeJvm jvm;
  jvm.DeclareCommandBarInterfaces();
  const char* control = "vuradizode/ICommandBarControl";
  jobject item = jvm.NewGlobalInstance(control);
  struct Row {
    const char* name;
    std::function<void(JNIEnv*)> between;  // what runs between the call and NewString
    bool problem;
  };
  const Row rows[] = {
      {"nothing", [](JNIEnv*) {}, true},
      {"ExceptionCheck", [](JNIEnv* env) { env->ExceptionCheck(); }, false},
      {"ExceptionOccurred", [](JNIEnv* env) { env->ExceptionOccurred(); }, false},
      {"the host's EndJavaCall", [](JNIEnv* env) { vanu_test::NoteExceptionLookedAt(env); }, false},
      {"PopLocalFrame and DeleteLocalRef only",
       [](JNIEnv* env) {
         // Reference deletion and PopLocalFrame are accepted here, but they do not count as a
         // look, so the NewString that follows is still reported.
         env->DeleteLocalRef(nullptr);
         env->PopLocalFrame(nullptr);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new environment for each row, so no unchecked call carries over from an earlier row.
    JNIEnv* env = jvm.NewEnv();
    jmethodID execute = env->GetMethodID(env->FindClass(control), "Execute", "()V");
    env->PushLocalFrame(16);
    // Only problems added after this point are compared, because earlier rows add their own.
    const size_t before = jvm.Problems().size();
    env->CallVoidMethod(item, execute);
    row.between(env);
    env->NewString(J(u"x"), 1);
    const Texts problems = jvm.Problems();
    const Texts added(problems.begin() + before, problems.end());
    if (row.problem) {
      EXPECT_EQ((Texts{"NewString called after CallVoidMethodV without an exception check"}), added);
    } else {
      EXPECT_EQ(Texts{}, added);
    }
  }
}

TEST(FakeJvmTest, StaticValueOfBoxesAnInteger) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jclass integer = env->FindClass("java/lang/Integer");
  jmethodID valueOf = env->GetStaticMethodID(integer, "valueOf", "(I)Ljava/lang/Integer;");
  ASSERT_NE(nullptr, valueOf);
  // A static method cannot be found with GetMethodID. The failed lookup leaves an exception
  // pending, which is why ExceptionClear follows.
  EXPECT_EQ(nullptr, env->GetMethodID(integer, "valueOf", "(I)Ljava/lang/Integer;"))
      << "a static method is not an instance method";
  env->ExceptionClear();
  jvm.ClearCalls();
  jvalue arg;
  arg.i = -1;
  // The A form takes one jvalue for valueOf's single int.
  jobject boxed = env->CallStaticObjectMethodA(integer, valueOf, &arg);
  env->ExceptionCheck();
  jint value = 0;
  ASSERT_TRUE(jvm.IntegerValue(boxed, &value));
  EXPECT_EQ(-1, value);
  EXPECT_EQ((Texts{"CallStaticObjectMethodA(local class java/lang/Integer, valueOf, -1)",
                   "ExceptionCheck()"}),
            jvm.CallTexts());
  // The result is a fresh local reference to an Integer holding -1.
  EXPECT_EQ("local java/lang/Integer(-1)", jvm.Describe(boxed));
  EXPECT_TRUE(jvm.Problems().empty());
}

TEST(FakeJvmTest, AThrowingMethodGivesANullObjectAndLeavesItsExceptionPending) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.DeclareCommandBarInterfaces();
  jobject bar = jvm.NewGlobalInstance("vuradizode/ICommandBar");
  jvm.OnCall("vuradizode/ICommandBar", "getControls", [&](JavaCallContext& call) {
    call.jvm.Throw(call.env, "java/lang/IllegalStateException");
    jvalue v{};
    v.l = bar;
    return v;
  });
  jmethodID id = env->GetMethodID(env->FindClass("vuradizode/ICommandBar"), "getControls",
                                  "()Lvanuoffice/ICommandBarControls;");
  EXPECT_EQ(nullptr, env->CallObjectMethod(bar, id));
  EXPECT_EQ("java/lang/IllegalStateException", jvm.PendingException(env));
  jthrowable thrown = env->ExceptionOccurred();
  // #2 because the thrown object is the second one made, after `bar`.
  EXPECT_EQ("local java/lang/IllegalStateException#2", jvm.Describe(thrown));
  env->ExceptionClear();
  EXPECT_EQ(JNI_FALSE, env->ExceptionCheck());
  EXPECT_TRUE(jvm.Problems().empty());
}

TEST(FakeJvmTest, StringsCrossAsUtf16) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  // The two surrogate units together make one character, but the length counts units: 3.
  const jchar text[] = {u'A', 0xD83D, 0xDE00, 0};
  jstring s = env->NewString(text, 3);
  EXPECT_EQ(3, env->GetStringLength(s));
  jchar buffer[5] = {1, 1, 1, 1, 1};
  // Start 1 and length 2 copy just the surrogate pair into buffer[0] and buffer[1].
  env->GetStringRegion(s, 1, 2, buffer);
  EXPECT_EQ(0xD83D, buffer[0]);
  EXPECT_EQ(0xDE00, buffer[1]);
  EXPECT_EQ(1, buffer[2]);  // nothing written past the region
  // A null buffer with length 0 gives an empty string and no problem.
  jstring empty = env->NewString(nullptr, 0);
  EXPECT_EQ(0, env->GetStringLength(empty));
  EXPECT_TRUE(jvm.Problems().empty());

  // Characters lent out are counted until released, once.
  jboolean isCopy = JNI_FALSE;
  const jchar* chars = env->GetStringChars(s, &isCopy);
  const jchar* critical = env->GetStringCritical(s, nullptr);
  EXPECT_EQ(0xDE00, chars[2]);
  EXPECT_EQ(0, chars[3]);
  EXPECT_EQ(JNI_TRUE, isCopy);
  // Each Get is counted until its own Release: one from GetStringChars and one from
  // GetStringCritical.
  EXPECT_EQ(2, jvm.LentStringChars());
  env->ReleaseStringCritical(s, critical);
  env->ReleaseStringChars(s, chars);
  EXPECT_EQ(0, jvm.LentStringChars());
  EXPECT_TRUE(jvm.Problems().empty());
  // Releasing the same characters a second time is reported, and the count stays at 0.
  env->ReleaseStringChars(s, chars);
  EXPECT_EQ((Texts{"ReleaseStringChars: characters not lent or already released"}), jvm.Problems());

  // Start 2 plus length 2 reaches unit 4 of a three-unit string, so the call throws instead of
  // copying.
  env->GetStringRegion(s, 2, 2, buffer);  // past the end
  EXPECT_EQ("java/lang/StringIndexOutOfBoundsException", jvm.PendingException(env));
}

TEST(FakeJvmTest, InjectedFailuresActOnceAsOutOfMemory) {
  FakeJvm jvm;
  JNIEnv* env = jvm.env();
  jvm.FailNextPushLocalFrame();
  // The failed push adds no frame and leaves OutOfMemoryError pending.
  EXPECT_EQ(JNI_ERR, env->PushLocalFrame(16));
  EXPECT_EQ(0, jvm.FrameDepth(env));
  EXPECT_EQ("java/lang/OutOfMemoryError", jvm.PendingException(env));
  jvm.ClearException(env);
  jvm.FailNextNewString();
  EXPECT_EQ(nullptr, env->NewString(J(u"x"), 1));
  EXPECT_EQ("java/lang/OutOfMemoryError", jvm.PendingException(env));
  jvm.ClearException(env);
  jstring s = env->NewString(J(u"x"), 1);
  jvm.FailNextNewGlobalRef();
  // This failure returns null with nothing pending, unlike the two failures above.
  EXPECT_EQ(nullptr, env->NewGlobalRef(s));
  EXPECT_EQ("", jvm.PendingException(env));
  // The failure is used up by one call, so the next NewGlobalRef succeeds.
  EXPECT_NE(nullptr, env->NewGlobalRef(s));
  EXPECT_EQ(JNI_OK, env->PushLocalFrame(16));
  env->PopLocalFrame(nullptr);
  // Armed and cancelled, none of them fails.
  jvm.FailNextPushLocalFrame();
  jvm.FailNextNewString();
  jvm.FailNextNewGlobalRef();
  // Cancelling drops all three armed failures before any of them takes effect.
  jvm.CancelFailures();
  EXPECT_EQ(JNI_OK, env->PushLocalFrame(16));
  EXPECT_NE(nullptr, env->NewString(J(u"x"), 1));
  EXPECT_NE(nullptr, env->NewGlobalRef(s));
  env->PopLocalFrame(nullptr);
  EXPECT_EQ("", jvm.PendingException(env));
  EXPECT_TRUE(jvm.Problems().empty());
}

}  // namespace
