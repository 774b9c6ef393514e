/*
 * Fills a JNI function table with stubs that answer from a few static FakeObject records, and
 * builds BenchHost and FloorObject on that table. A jobject is the address of a FakeObject, and a
 * jmethodID is the address of a FakeMethod picked from the return type in the method's signature.
 * That lets CallObjectMethodA answer the caption for String-returning methods and the shared
 * object, or null, for the rest. Local frames and global references only move the static counters
 * in BenchJni. FloorObject counts its COM references by hand and holds its Java object,
 * application and parent until its last Release.
 */
#include "bench_java_side.h"

#include <cstring>

namespace vanu_bench {

// Static, because the stubs are plain function pointers with no context through which to reach an
// instance.
long BenchJni::openFrames = 0;
long BenchJni::globalRefs = 0;
bool BenchJni::objectResultsAreNull = false;

namespace {

// A Java object is the address of one of these; so is a method ID, whose answer it names.
struct FakeObject {
  // Only g_caption has characters. The other records have null text and length 0.
  const char16_t* text;  // a string's characters
  jsize length;
};
enum class Answer { kTrue, kObject, kString, kNothing };
struct FakeMethod {
  Answer answer;
};

FakeObject g_object = {nullptr, 0};
// 12 is the number of characters in "Caption text".
FakeObject g_caption = {u"Caption text", 12};
// Every NewString answers this same record, whatever characters it was given.
FakeObject g_string = {nullptr, 0};
FakeObject g_class = {nullptr, 0};

jobject Handle(FakeObject& object) { return reinterpret_cast<jobject>(&object); }

// The signature must contain ')'. The part after it picks the answer: "()Z" gives trueMethod,
// "()Ljava/lang/String;" gives stringMethod, "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;"
// gives objectMethod, and anything else, such as "()V", gives voidMethod.
jmethodID MethodFor(const char* signature) {
  static FakeMethod trueMethod{Answer::kTrue}, objectMethod{Answer::kObject},
      stringMethod{Answer::kString}, voidMethod{Answer::kNothing};
  const char* result = std::strchr(signature, ')') + 1;
  FakeMethod* method = &voidMethod;
  if (std::strcmp(result, "Z") == 0) method = &trueMethod;
  if (std::strcmp(result, "Ljava/lang/String;") == 0) method = &stringMethod;
  // The check for voidMethod keeps a String return on stringMethod, even though it also starts
  // with 'L'.
  if (result[0] == 'L' && method == &voidMethod) method = &objectMethod;
  return reinterpret_cast<jmethodID>(method);
}

jclass JNICALL FindClass(JNIEnv*, const char*) { return static_cast<jclass>(Handle(g_class)); }
jmethodID JNICALL GetMethodID(JNIEnv*, jclass, const char*, const char* signature) {
  return MethodFor(signature);
}
// Hands back the same handle and only counts it, so one handle may carry several counted
// references.
jobject JNICALL NewGlobalRef(JNIEnv*, jobject object) {
  ++BenchJni::globalRefs;
  return object;
}
void JNICALL DeleteGlobalRef(JNIEnv*, jobject) { --BenchJni::globalRefs; }
jint JNICALL PushLocalFrame(JNIEnv*, jint) {
  ++BenchJni::openFrames;
  return 0;
}
// Answers null whatever result the caller asked to keep.
jobject JNICALL PopLocalFrame(JNIEnv*, jobject) {
  --BenchJni::openFrames;
  return nullptr;
}
// Always false, so every Java call looks successful and EndJavaCall answers S_OK.
jboolean JNICALL ExceptionCheck(JNIEnv*) { return JNI_FALSE; }
jstring JNICALL NewString(JNIEnv*, const jchar*, jsize) {
  return static_cast<jstring>(Handle(g_string));
}
jsize JNICALL GetStringLength(JNIEnv*, jstring string) {
  return reinterpret_cast<FakeObject*>(string)->length;
}
// Writes no terminator. The caller must add one, as the Caption floor does at its end of string.
void JNICALL GetStringRegion(JNIEnv*, jstring string, jsize start, jsize length, jchar* out) {
  std::memcpy(out, reinterpret_cast<FakeObject*>(string)->text + start,
              static_cast<size_t>(length) * sizeof(jchar));
}
jobject JNICALL CallObjectMethodA(JNIEnv*, jobject, jmethodID id, const jvalue*) {
  // String methods answer the caption even while objectResultsAreNull is set. Only object answers
  // become null.
  if (reinterpret_cast<FakeMethod*>(id)->answer == Answer::kString) return Handle(g_caption);
  return BenchJni::objectResultsAreNull ? nullptr : Handle(g_object);
}
jboolean JNICALL CallBooleanMethodA(JNIEnv*, jobject, jmethodID, const jvalue*) { return JNI_TRUE; }
jint JNICALL CallIntMethodA(JNIEnv*, jobject, jmethodID, const jvalue*) { return 3; }
void JNICALL CallVoidMethodA(JNIEnv*, jobject, jmethodID, const jvalue*) {}

}  // namespace

// table_ is value-initialised, so every entry not set here stays null and would crash if called.
BenchJni::BenchJni() {
  table_.FindClass = &FindClass;
  table_.GetMethodID = &GetMethodID;
  table_.NewGlobalRef = &NewGlobalRef;
  table_.DeleteGlobalRef = &DeleteGlobalRef;
  table_.PushLocalFrame = &PushLocalFrame;
  table_.PopLocalFrame = &PopLocalFrame;
  table_.ExceptionCheck = &ExceptionCheck;
  table_.NewString = &NewString;
  table_.GetStringLength = &GetStringLength;
  table_.GetStringRegion = &GetStringRegion;
  table_.CallObjectMethodA = &CallObjectMethodA;
  table_.CallBooleanMethodA = &CallBooleanMethodA;
  table_.CallIntMethodA = &CallIntMethodA;
  table_.CallVoidMethodA = &CallVoidMethodA;
  // A C++ JNIEnv forwards member calls such as env->FindClass through this table.
  env_.functions = &table_;
}

// The same handle that every object-returning call answers.
jobject BenchJni::commandBars() const { return Handle(g_object); }

HRESULT BenchHost::EndJavaCall(JNIEnv* env) {
  return env->ExceptionCheck() ? E_FAIL : S_OK;
}

// Binds through IJavaObject and releases the reference its own QueryInterface took, so the
// object's count ends where it started. The Java reference, application and parent are added by
// the Set calls.
HRESULT BenchHost::BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                              IDispatch* application, IDispatch* parent) {
  IJavaObject* bound = nullptr;
  if (FAILED(newObject->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&bound))))
    return E_NOINTERFACE;
  bound->SetJavaObject(env, javaResult);
  bound->SetApplication(application);
  bound->SetParent(parent);
  bound->Release();
  return S_OK;
}

// The Java object comes from the object itself, but the environment reported is always the host's
// own.
HRESULT BenchHost::GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) {
  JNIEnv* bound = nullptr;
  object->GetJavaObject(&bound, javaObject);
  *env = env_;
  return S_OK;
}

// Deletes the global reference taken in SetJavaObject, through the environment the host reports,
// so globalRefs goes back down when the object dies.
FloorObject::~FloorObject() {
  JNIEnv* env = nullptr;
  jobject javaObject = nullptr;
  if (SUCCEEDED(host_->GetJavaContext(this, &env, &javaObject)) && javaObject != nullptr)
    env->DeleteGlobalRef(javaObject);
  if (application_ != nullptr) application_->Release();
  if (parent_ != nullptr) parent_->Release();
}

// IUnknown is answered through the IJavaObject base, so both queries give the same pointer each
// time, as COM identity requires.
STDMETHODIMP FloorObject::QueryInterface(REFIID iid, void** ppv) {
  if (IsEqualIID(iid, IID_IJavaObject) || IsEqualIID(iid, IID_IUnknown)) {
    *ppv = static_cast<IJavaObject*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch)) {
    *ppv = static_cast<IDispatch*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ++refs_;
  return S_OK;
}

STDMETHODIMP_(ULONG) FloorObject::Release() {
  // Keeps the new count in a local so that nothing reads refs_ after delete this.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP FloorObject::GetJavaObject(JNIEnv** env, jobject* javaObject) {
  *env = env_;
  *javaObject = javaObject_;
  return S_OK;
}
STDMETHODIMP FloorObject::SetJavaObject(JNIEnv* env, jobject javaObject) {
  // Takes a counted global reference of its own instead of keeping the caller's handle.
  javaObject_ = env->NewGlobalRef(javaObject);
  env_ = env;
  return host_->EndJavaCall(env);
}
STDMETHODIMP FloorObject::GetApplication(IDispatch** application) {
  // The caller gets an added reference and must release it. Null passes through unchanged.
  if (application_ != nullptr) application_->AddRef();
  *application = application_;
  return S_OK;
}
STDMETHODIMP FloorObject::SetApplication(IDispatch* application) {
  // AddRef before Release, so setting the same object again never drops it to zero in between.
  if (application != nullptr) application->AddRef();
  if (application_ != nullptr) application_->Release();
  application_ = application;
  return S_OK;
}
STDMETHODIMP FloorObject::GetParent(IDispatch** parent) {
  if (parent_ != nullptr) parent_->AddRef();
  *parent = parent_;
  return S_OK;
}
STDMETHODIMP FloorObject::SetParent(IDispatch* parent) {
  if (parent != nullptr) parent->AddRef();
  if (parent_ != nullptr) parent_->Release();
  parent_ = parent;
  return S_OK;
}

}  // namespace vanu_bench
