/*
 * Stands in for the Java side behind the library's calls. For every method in the contract tables
 * it registers a handler on the fake JVM, and each handler checks boolean arguments and then
 * answers with a value, a null or a thrown exception, as the current mood says. FuzzHost wraps the
 * fake host: a pending exception becomes the call's result, an object with no Java counterpart is
 * reported as blank, and objects the library returns get bound to their Java objects. BeginCall
 * sets the moods and one-shot failures before a fuzzed call; EndCall must follow it to reset them
 * all; ClearRecords empties both call logs.
 */
#include "fuzz_java_side.h"

#include <climits>

#include "java_contract.h"
#include "java_object.h"

namespace vanu_fuzz {

namespace {

// A method's parameter letters ('L' for any reference) and result letter, from its signature.
void SplitSignature(const std::string& signature, std::string* params, char* result,
                    std::string* resultClass) {
  // For "(ILjava/lang/String;[Z)Lvanuoffice/Foo;" this gives params "ILZ", result 'L' and class
  // "vanuoffice/Foo". Array brackets are skipped, so an array counts by its element letter.
  params->clear();
  size_t i = 1;
  while (i < signature.size() && signature[i] != ')') {
    while (signature[i] == '[') ++i;
    if (signature[i] == 'L') {
      params->push_back('L');
      i = signature.find(';', i) + 1;
    } else {
      params->push_back(signature[i++]);
    }
  }
  ++i;  // ')'
  *result = signature[i];
  resultClass->clear();
  // The class name runs from after the 'L' up to, but not including, the final ';'.
  if (*result == 'L') resultClass->assign(signature, i + 1, signature.size() - i - 2);
}

// The class of the object a Java method answers: the library calls a vanuoffice result
// through the vuradizode interface of the same simple name.
std::string ObjectClassFor(const std::string& resultClass) {
  const std::string prefix = "vanuoffice/";
  // For example, "vanuoffice/Foo" becomes "vuradizode/Foo". Classes without that prefix come back
  // unchanged.
  if (resultClass.compare(0, prefix.size(), prefix) == 0)
    return "vuradizode/" + resultClass.substr(prefix.size());
  return resultClass;
}

}  // namespace

const char* MoodName(JavaMood mood) {
  switch (mood) {
    case JavaMood::kNormal: return "normal";
    case JavaMood::kNull: return "null";
    case JavaMood::kThrows: return "throws";
    case JavaMood::kMixed: return "mixed";
    case JavaMood::kFailFrame: return "fail-frame";
    case JavaMood::kFailString: return "fail-string";
    case JavaMood::kFailGlobalRef: return "fail-globalref";
  }
  // A value outside the enumeration gives "?" rather than no text.
  return "?";
}

const char* MoodName(HostMood mood) {
  switch (mood) {
    case HostMood::kNormal: return "normal";
    case HostMood::kContextFails: return "context-fails";
    case HostMood::kEndFails: return "end-fails";
    case HostMood::kEndOddSuccess: return "end-odd-success";
    case HostMood::kBindNothing: return "bind-nothing";
  }
  return "?";
}

FuzzHost::FuzzHost(vanu_test::FakeJvm& jvm) : jvm_(jvm) {
  onBindObject = [this](JNIEnv* env, jobject javaResult, IDispatch* newObject,
                        IDispatch* application, IDispatch* parent) {
    // With binds false, the library's new objects are left without a Java object, which
    // GetJavaContext below then reports as OLE_E_BLANK.
    if (!binds || newObject == nullptr) return;
    IJavaObject* bound = nullptr;
    if (FAILED(newObject->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&bound))) ||
        bound == nullptr)
      return;
    bound->SetJavaObject(env, javaResult);
    bound->SetApplication(application);
    bound->SetParent(parent);
    // Releases the reference that QueryInterface added; the library still holds its own.
    bound->Release();
  };
}

HRESULT FuzzHost::EndJavaCall(JNIEnv* env) {
  // The pending state is read before the base call runs, and the exception is then cleared so the
  // next call starts without one; a pending exception overrides any forced end result.
  const bool pending = !jvm_.PendingException(env).empty();
  FakeJavaHost::EndJavaCall(env);
  jvm_.ClearException(env);
  return pending ? kJavaExceptionResult : endResult;
}

HRESULT FuzzHost::GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) {
  const HRESULT hr = FakeJavaHost::GetJavaContext(object, env, javaObject);
  // A context that succeeds with a null Java object is turned into OLE_E_BLANK.
  if (SUCCEEDED(hr) && javaObject != nullptr && *javaObject == nullptr) return OLE_E_BLANK;
  return hr;
}

FuzzJavaSide::FuzzJavaSide(FuzzRandom& random) : host(jvm), random_(random) {
  jvm.DeclareCommandBarInterfaces();
  host.contextEnv = jvm.env();
  for (const vanu_java_contract::InterfaceContract& contract : vanu_java_contract::kInterfaces) {
    for (size_t i = 0; i < contract.methodCount; ++i) {
      const vanu_java_contract::MethodRow& row = contract.methods[i];
      std::string params, resultClass;
      char result = 0;
      SplitSignature(row.signature, &params, &result, &resultClass);
      const std::string method = std::string(contract.className) + "." + row.name;
      jvm.OnCall(contract.className, row.name,
                 [this, params, result, resultClass, method](vanu_test::JavaCallContext& call) {
                   // A boolean must arrive as exactly JNI_FALSE or JNI_TRUE; any other byte, such
                   // as 255, is recorded, e.g. "Foo.bar: boolean argument 1 is 255".
                   for (size_t p = 0; p < params.size() && p < call.args.size(); ++p) {
                     if (params[p] == 'Z' && call.args[p].z != JNI_FALSE &&
                         call.args[p].z != JNI_TRUE) {
                       argumentProblems_.push_back(method + ": boolean argument " +
                                                   std::to_string(p + 1) + " is " +
                                                   std::to_string(call.args[p].z));
                     }
                   }
                   return AnswerCall(call, result, ObjectClassFor(resultClass));
                 },
                 row.signature);
    }
  }
}

void FuzzJavaSide::BeginCall(JavaMood java, HostMood hostMood) {
  mood_ = java;
  switch (java) {
    // Each of these failures hits only the next matching JVM operation; EndCall cancels any that
    // were not used.
    case JavaMood::kFailFrame: jvm.FailNextPushLocalFrame(); break;
    case JavaMood::kFailString: jvm.FailNextNewString(); break;
    case JavaMood::kFailGlobalRef: jvm.FailNextNewGlobalRef(); break;
    default: break;
  }
  switch (hostMood) {
    case HostMood::kNormal: break;
    case HostMood::kContextFails: {
      const HRESULT failures[] = {E_FAIL, OLE_E_BLANK, E_OUTOFMEMORY,
                                  HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED)};
      host.getJavaContextResult = random_.Pick(failures);
      break;
    }
    case HostMood::kEndFails: {
      const HRESULT failures[] = {E_FAIL, E_OUTOFMEMORY, kJavaExceptionResult,
                                  HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED)};
      host.endResult = random_.Pick(failures);
      break;
    }
    case HostMood::kEndOddSuccess: {
      const HRESULT successes[] = {S_FALSE, static_cast<HRESULT>(0x00041234)};
      host.endResult = random_.Pick(successes);
      break;
    }
    // This flag stays off until EndCall sets it back.
    case HostMood::kBindNothing: host.binds = false; break;
  }
}

void FuzzJavaSide::EndCall() {
  mood_ = JavaMood::kNormal;
  jvm.CancelFailures();
  host.getJavaContextResult = S_OK;
  host.endResult = S_OK;
  host.binds = true;
}

void FuzzJavaSide::ClearRecords() {
  jvm.ClearCalls();
  host.ClearCalls();
}

FuzzJavaSide::Answer FuzzJavaSide::DrawAnswer() {
  switch (mood_) {
    case JavaMood::kNull: return Answer::kNull;
    case JavaMood::kThrows: return Answer::kThrow;
    case JavaMood::kMixed: {
      const uint32_t draw = random_.Below(10);
      // In mixed mood, draws 0 to 5 give a value, 6 to 7 a null, and 8 to 9 a throw.
      return draw < 6 ? Answer::kValue : draw < 8 ? Answer::kNull : Answer::kThrow;
    }
    default: return Answer::kValue;
  }
}

jstring FuzzJavaSide::AnswerString(vanu_test::JavaCallContext& call) {
  // One answer in 200 is a string of 100000 units with a NUL at unit 50000.
  if (random_.OneIn(200)) {
    std::u16string longText(100000, u'x');
    longText[50000] = u'\0';
    return call.jvm.NewLocalString(call.env, longText);
  }
  static const std::u16string kTexts[] = {
      u"", u"Caption", u"&File", std::u16string(u"A\0B", 3), u"\xD83D\xDE00 smile",
      u"\xD800 lone", u"\xFFFF\xFFFE"};
  return call.jvm.NewLocalString(call.env, random_.Pick(kTexts));
}

jvalue FuzzJavaSide::AnswerCall(vanu_test::JavaCallContext& call, char resultLetter,
                                const std::string& resultClass) {
  ++javaCalls_;
  jvalue value{};
  const Answer answer = DrawAnswer();
  // A thrown answer returns a zeroed value, so the library has to tell the exception from the
  // value by checking for it.
  if (answer == Answer::kThrow) {
    static const char* const kExceptions[] = {
        "java/lang/IllegalArgumentException", "java/lang/IndexOutOfBoundsException",
        "java/lang/IllegalStateException", "java/lang/NullPointerException",
        "java/lang/OutOfMemoryError"};
    call.jvm.Throw(call.env, random_.Pick(kExceptions));
    return value;
  }
  const bool null = answer == Answer::kNull;
  switch (resultLetter) {
    // The null answer is false for booleans and 0 for integers.
    case 'Z': value.z = null ? JNI_FALSE : static_cast<jboolean>(random_.Below(2)); break;
    case 'I': {
      static const jint kExtremes[] = {-1, INT_MIN, INT_MAX, 32767, 32768, 65536, -32768};
      // Three answers in four fall between 0 and 8; the rest are edge values around the 16-bit and
      // 32-bit limits.
      value.i = null ? 0 : random_.Percent(75) ? random_.Between(0, 8) : random_.Pick(kExtremes);
      break;
    }
    case 'L':
      if (resultClass == "java/lang/String") {
        value.l = null ? nullptr : AnswerString(call);
      } else if (!null && (alwaysObjects_ || !random_.OneIn(7))) {
        value.l = call.jvm.NewLocalInstance(call.env, resultClass);
      }
      break;
    // Other result letters, such as void, get the zeroed value.
    default: break;
  }
  return value;
}

}  // namespace vanu_fuzz
