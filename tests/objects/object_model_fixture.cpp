/*
 * Implements the ObjectModelTest fixture around the loaded library, the fake JVM and the fake
 * host. SetUp binds the host, calls InitServices and makes a bound CommandBars, and TearDown
 * releases the objects before checking that nothing is left behind. Answer registers how a Java
 * method replies and records each object it makes in answered_, so that
 * JavaObjectsHeldByTheLibrary can discount those references later. CheckMember ties these
 * together: it registers an answer, runs one member through MemberRow::call and compares the JVM's
 * calls, the written outputs, the result and the host's operations. pendingAtEnd_ is shared
 * between the host callback and ClearCalls, so both lock pendingAtEndMutex_.
 */
#include "object_model_fixture.h"

#include <algorithm>
#include <cstdio>

namespace vanu_test {

// A default JavaAnswer has kind kNothing, so the handler Answer installs returns a zeroed jvalue.
JavaAnswer AnswersNothing() { return {}; }
// For kObject, Answer makes the Java object once, when the answer is registered, and then hands
// out that same object on every call.
JavaAnswer AnswersObject(const char* javaClass) {
  JavaAnswer a;
  a.kind = JavaAnswer::kObject;
  a.javaClass = javaClass;
  return a;
}
JavaAnswer AnswersNull() {
  JavaAnswer a;
  a.kind = JavaAnswer::kNull;
  return a;
}
JavaAnswer AnswersBool(jboolean value) {
  JavaAnswer a;
  a.kind = JavaAnswer::kBool;
  a.value = value;
  return a;
}
JavaAnswer AnswersInt(jint value) {
  JavaAnswer a;
  a.kind = JavaAnswer::kInt;
  a.value = value;
  return a;
}
JavaAnswer AnswersString(const std::u16string& text) {
  JavaAnswer a;
  a.kind = JavaAnswer::kString;
  a.text = text;
  return a;
}
JavaAnswer AnswersNullString() {
  JavaAnswer a;
  a.kind = JavaAnswer::kNullString;
  return a;
}
// The handler raises this exception and still returns a zeroed jvalue.
JavaAnswer Throws(const char* exceptionClass) {
  JavaAnswer a;
  a.kind = JavaAnswer::kThrow;
  a.javaClass = exceptionClass;
  return a;
}

// The steps run in order: COM, then the library, then the JVM's interfaces and the host binding,
// then InitServices. BeforeInitServices runs just before InitServices so that a test can hide a
// class first, and ClearCalls at the end keeps the setup's calls out of every test's records.
void ObjectModelTest::SetUp() {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  module_ = LoadLibraryW(VanuDllPathBesideProgram().c_str());
  ASSERT_NE(nullptr, module_) << "Vanu.dll beside the test program, error " << GetLastError();
  jvm_.DeclareCommandBarInterfaces();
  BindThroughJavaObject(host_);
  host_.endJavaCallResult = kEndResult;
  // As a host does: it looks at the exception state and clears what is pending.
  // Threads of a test hand environments back at the same time, so the record is locked.
  host_.onEndJavaCall = [this](JNIEnv* env) {
    std::lock_guard<std::mutex> lock(pendingAtEndMutex_);
    pendingAtEnd_.push_back(jvm_.PendingException(env));
    jvm_.ClearException(env);
  };
  // The assertion stops SetUp if no function comes back for the export.
  auto initServices = ExportOf<InitServicesFn>(module_, "InitServices");
  ASSERT_NE(nullptr, initServices);
  BeforeInitServices();
  initServices(&host_, jvm_.env());
  CreateBoundCommandBars(bars_);
  ClearCalls();
}

// Gets the class factory straight from the library's exported DllGetClassObject. The Java object
// is passed as a local reference, and any global reference the library makes from it must be
// released by the time TearDown runs. Setting application_ and parent_ adds references that
// TearDown expects to be released.
void ObjectModelTest::CreateBoundCommandBars(ComPtr<_CommandBars>& bars) {
  auto getClassObject = ExportOf<DllGetClassObjectFn>(module_, "DllGetClassObject");
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, getClassObject(CLSID_CommandBars, IID_IClassFactory, factory.ReceiveVoid()));
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID__CommandBars, bars.ReceiveVoid()));
  ComPtr<IJavaObject> binding;
  ASSERT_EQ(S_OK, bars->QueryInterface(IID_IJavaObject, binding.ReceiveVoid()));
  binding->SetJavaObject(jvm_.env(), jvm_.NewLocalInstance(jvm_.env(), kJavaBars));
  binding->SetApplication(&application_);
  binding->SetParent(&parent_);
}

// Looks the export up again on every call and returns its HRESULT unchanged.
HRESULT ObjectModelTest::CanUnloadNow() const {
  return ExportOf<DllCanUnloadNowFn>(module_, "DllCanUnloadNow")();
}

// Drops the kept "class ..." references, then removes one matching entry for each answered object.
// For example, GlobalRefs {"class X", "obj#1", "obj#1"} with answered_ {"obj#1"} leaves {"obj#1"},
// a reference the library still holds.
Texts ObjectModelTest::JavaObjectsHeldByTheLibrary() const {
  Texts held;
  for (const std::string& ref : jvm_.GlobalRefs()) {
    if (ref.compare(0, 6, "class ") != 0) held.push_back(ref);
  }
  // One reference per answer is the test's own.
  for (const std::string& own : answered_) {
    auto it = std::find(held.begin(), held.end(), own);
    if (it != held.end()) held.erase(it);
  }
  return held;
}

// Releases the control, the controls collection, the bar and then the bars, so every check below
// sees all automation objects gone. If SetUp failed before the library loaded, module_ is null,
// and both the unload check and FreeLibrary are skipped.
void ObjectModelTest::TearDown() {
  control_.Close();
  controls_.Close();
  bar_.Close();
  bars_.Close();
  EXPECT_EQ(Texts{}, jvm_.Problems());
  EXPECT_EQ(0, jvm_.FrameDepth(jvm_.env()));
  EXPECT_EQ(Texts{}, host_.Unexpected());
  EXPECT_EQ(1, application_.refs) << "every reference to the application was released";
  EXPECT_EQ(1, parent_.refs) << "every reference to the parent was released";
  EXPECT_EQ(Texts{}, JavaObjectsHeldByTheLibrary())
      << "the automation objects deleted their global references";
  if (module_ != nullptr) {
    EXPECT_EQ(S_OK, CanUnloadNow());
    FreeLibrary(module_);
  }
  CoUninitialize();
}

// Each answer is registered before the call that needs it. Each call must return kEndResult, which
// shows that the result came from the host's EndJavaCall.
void ObjectModelTest::MakeObjectModel() {
  Answer(kJavaBars, "Add", AnswersObject(kJavaBar));
  ASSERT_EQ(kEndResult, bars_->Add(Missing(), Missing(), Missing(), Missing(), bar_.Receive()));
  Answer(kJavaBar, "getControls", AnswersObject(kJavaControls));
  ASSERT_EQ(kEndResult, bar_->get_Controls(controls_.Receive()));
  Answer(kJavaControls, "Item", AnswersObject(kJavaControl));
  ASSERT_EQ(kEndResult, controls_->get_Item(I2(1), control_.Receive()));
  ASSERT_TRUE(bar_ && controls_ && control_);
  ClearCalls();
}

// Describes the object and records it in answered_, so that its one global reference is not
// counted against the library. The handler copies `answer` and `made`, so the caller's JavaAnswer
// may go away. A kString answer makes a new local string on the calling environment each time,
// while kNull, kNullString and kNothing fall to the zeroed jvalue.
jobject ObjectModelTest::Answer(const char* javaClass, const char* method,
                                const JavaAnswer& answer) {
  jobject made = nullptr;
  if (answer.kind == JavaAnswer::kObject) {
    made = jvm_.NewGlobalInstance(answer.javaClass);
    answered_.push_back(jvm_.Describe(made, false));
  }
  jvm_.OnCall(javaClass, method, [answer, made](JavaCallContext& call) {
    jvalue v{};
    switch (answer.kind) {
      case JavaAnswer::kObject: v.l = made; break;
      case JavaAnswer::kBool: v.z = static_cast<jboolean>(answer.value); break;
      case JavaAnswer::kInt: v.i = answer.value; break;
      case JavaAnswer::kString: v.l = call.jvm.NewLocalString(call.env, answer.text); break;
      case JavaAnswer::kThrow: call.jvm.Throw(call.env, answer.javaClass); break;
      default: break;
    }
    return v;
  });
  return made;
}

// Keeps a call only if its name starts with "Call" but not "CallStatic". For example,
// "CallObjectMethod" is kept, while "CallStaticObjectMethod" and "NewString" are dropped.
Texts ObjectModelTest::JavaCalls() const {
  Texts out;
  for (const JniCall& call : jvm_.Calls()) {
    // A member's own call; the boxing of a numeric index (CallStatic...) is not one.
    if (call.function.compare(0, 4, "Call") == 0 && call.function.compare(0, 10, "CallStatic") != 0)
      out.push_back(call.text);
  }
  return out;
}

// Only pendingAtEnd_ needs the lock, because the host's onEndJavaCall callback may write to it
// from other threads.
void ObjectModelTest::ClearCalls() {
  jvm_.ClearCalls();
  host_.ClearCalls();
  std::lock_guard<std::mutex> lock(pendingAtEndMutex_);
  pendingAtEnd_.clear();
}

// Returns "not bound" for null or for an object without IJavaObject. Otherwise it returns the
// JVM's description of the bound object, without the local/global prefix.
std::string ObjectModelTest::JavaOf(IUnknown* object) const {
  ComPtr<IJavaObject> binding;
  if (object == nullptr || FAILED(object->QueryInterface(IID_IJavaObject, binding.ReceiveVoid())))
    return "not bound";
  JNIEnv* env = nullptr;
  jobject javaObject = nullptr;
  binding->GetJavaObject(&env, &javaObject);
  return jvm_.Describe(javaObject, false);
}

// The TestDispatch checks compare identity through IDispatch*. The kinds are probed in order and
// the first interface that matches names the object; "unknown" remains if none matches. With
// `binding`, the application and parent are described without their own binding, giving for
// example "CommandBar <java> (application: application, parent: parent)".
std::string ObjectModelTest::Describe(IUnknown* object, bool binding) const {
  if (object == nullptr) return "null";
  if (object == static_cast<IDispatch*>(const_cast<TestDispatch*>(&application_)))
    return application_.name;
  if (object == static_cast<IDispatch*>(const_cast<TestDispatch*>(&parent_))) return parent_.name;
  const struct {
    const IID* iid;
    const char* name;
  } kinds[] = {{&IID__CommandBars, "CommandBars"},
               {&IID_CommandBar, "CommandBar"},
               {&IID_CommandBarControls, "CommandBarControls"},
               {&IID_CommandBarControl, "CommandBarControl"}};
  std::string text = "unknown";
  for (const auto& kind : kinds) {
    ComPtr<IUnknown> probe;
    if (SUCCEEDED(object->QueryInterface(*kind.iid, probe.ReceiveVoid()))) {
      text = std::string(kind.name) + " " + JavaOf(object);
      break;
    }
  }
  if (!binding) return text;
  ComPtr<IJavaObject> bound;
  if (FAILED(object->QueryInterface(IID_IJavaObject, bound.ReceiveVoid()))) return text;
  ComPtr<IDispatch> application, parent;
  bound->GetApplication(application.Receive());
  bound->GetParent(parent.Receive());
  return text + " (application: " + Describe(application.get()) +
         ", parent: " + Describe(parent.get()) + ")";
}

namespace {
// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again. For example, replacing "{self}" in "{self}({self})" swaps both occurrences once
// each.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string Utf16ToDisplay(const OLECHAR* text, UINT length) {
  std::string out;
  for (UINT i = 0; i < length; ++i) {
    const unsigned c = text[i];
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    }
  }
  return out;
}
}  // namespace

// Returns null for any other class, and also for the bar, controls or control before
// MakeObjectModel.
IUnknown* ObjectModelTest::ObjectOfClass(const std::string& javaClass) const {
  if (javaClass == kJavaBars) return bars_.get();
  if (javaClass == kJavaBar) return bar_.get();
  if (javaClass == kJavaControls) return controls_.get();
  if (javaClass == kJavaControl) return control_.get();
  return nullptr;
}

// Reports a field only when it differs from the fixed value it is compared with here. The parts
// follow in the order object, flag, number, text and are joined by "; ".
std::string ObjectModelTest::WhatWasWritten(const MemberOut& out) const {
  Texts parts;
  if (out.object != Sentinel<IDispatch>()) parts.push_back("object: " + Describe(out.object, true));
  if (out.flag != 0x1234) {
    parts.push_back(std::string("flag: ") +
                    (out.flag == VARIANT_TRUE    ? "VARIANT_TRUE"
                     : out.flag == VARIANT_FALSE ? "VARIANT_FALSE"
                                                 : std::to_string(out.flag)));
  }
  if (out.number != 0x5A5A5A5A) parts.push_back("number: " + std::to_string(out.number));
  if (out.text != reinterpret_cast<BSTR>(Sentinel<OLECHAR>())) {
    parts.push_back(out.text == nullptr
                        ? std::string("text: null")
                        : "text: \"" + Utf16ToDisplay(out.text, SysStringLen(out.text)) + "\"");
  }
  if (parts.empty()) return "nothing written";
  std::string joined = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) joined += "; " + parts[i];
  return joined;
}

// The answer is registered before ClearCalls, so making an answered object is not counted as a
// member's call. {result} is substituted before {self}, and "?" stands in when no object was
// answered. The expected host operations are GetJavaContext, then BindObject and EndJavaCall if a
// non-null object was written, then EndJavaCall if hr is kEndResult. For a getter that returns a
// new object, that gives four operations.
void ObjectModelTest::CheckMember(const MemberRow& row) {
  SCOPED_TRACE(row.name);
  IUnknown* self = ObjectOfClass(row.javaClass);
  ASSERT_NE(nullptr, self) << "MakeObjectModel first";
  const jobject answered = Answer(row.javaClass, row.javaMethod, row.answer);
  ClearCalls();
  MemberOut out;
  const HRESULT hr = row.call(objects(), out);

  std::string javaCall = row.javaCall;
  std::string written = row.written;
  ReplaceAll(javaCall, "{self}", "global " + JavaOf(self));
  ReplaceAll(written, "{result}", answered != nullptr ? jvm_.Describe(answered, false) : "?");
  ReplaceAll(written, "{self}", JavaOf(self));
  EXPECT_EQ(row.javaCall.empty() ? Texts{} : Texts{javaCall}, JavaCalls());
  EXPECT_EQ(written, WhatWasWritten(out));
  EXPECT_EQ(row.result, hr);

  Texts ops = {"GetJavaContext"};
  const bool bound = out.object != Sentinel<IDispatch>() && out.object != nullptr;
  if (bound) ops.insert(ops.end(), {"BindObject", "EndJavaCall"});
  if (hr == kEndResult) ops.push_back("EndJavaCall");
  EXPECT_EQ(ops, host_.OpNames());
  EXPECT_EQ(0, jvm_.FrameDepth(jvm_.env()));
}

}  // namespace vanu_test
