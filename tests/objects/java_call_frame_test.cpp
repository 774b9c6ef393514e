// What every implemented member of the four classes shares, from the host's context to the
// member's result: the exact JNI calls of each result kind, the host's failure, null
// out-parameters, Java exceptions, a failing EndJavaCall, running out of memory, and a method
// table that did not build.
#include "object_model_fixture.h"

namespace vanu_test {
namespace {

using JavaCallFrameTest = ObjectModelTest;

// The JNI calls since the last ClearCalls, without the host's part of a binding.
Texts AllJniCalls(const FakeJvm& jvm) { return jvm.CallTexts(); }

TEST_F(JavaCallFrameTest, EachResultKindMakesExactlyItsJniCalls) {
  MakeObjectModel();
  Bstr name(L"Bar");
  const std::string bars = "global " + JavaOf(bars_.get());
  const std::string bar = "global " + JavaOf(bar_.get());
  const std::string controls = "global " + JavaOf(controls_.get());
  const std::string control = "global " + JavaOf(control_.get());

  // An object result with a string argument: one frame around the string, the call and the
  // binding (the host makes its global reference).
  jobject newBar = Answer(kJavaBars, "Add", AnswersObject(kJavaBar));
  ClearCalls();
  {
    ComPtr<CommandBar> added;
    ASSERT_EQ(kEndResult, bars_->Add(Str(name), Missing(), Missing(), Missing(), added.Receive()));
    const std::string local = "local " + jvm_.Describe(newBar, false);
    EXPECT_EQ((Texts{"PushLocalFrame(16)", "NewString(\"Bar\", 3)",
                     "CallObjectMethodA(" + bars + ", Add, local \"Bar\", 2147483647, false, false)",
                     "ExceptionCheck()", "NewGlobalRef(" + local + ")", "PopLocalFrame(null)"}),
              AllJniCalls(jvm_));
  }

  // A numeric bar index: java.lang.Integer is looked up once and kept.
  Answer(kJavaBars, "Item", AnswersNull());
  ClearCalls();
  for (int round = 0; round < 2; ++round) {
    ComPtr<CommandBar> item;
    ASSERT_EQ(S_OK, bars_->get_Item(I2(3), item.Receive()));
  }
  EXPECT_EQ((Texts{"PushLocalFrame(16)", "FindClass(java/lang/Integer)",
                   "GetStaticMethodID(local class java/lang/Integer, valueOf, (I)Ljava/lang/Integer;)",
                   "NewGlobalRef(local class java/lang/Integer)",
                   "CallStaticObjectMethodA(global class java/lang/Integer, valueOf, 3)",
                   "ExceptionCheck()",
                   "CallObjectMethodA(" + bars + ", Item, local java/lang/Integer(3))",
                   "ExceptionCheck()", "PopLocalFrame(null)",
                   "PushLocalFrame(16)",
                   "CallStaticObjectMethodA(global class java/lang/Integer, valueOf, 3)",
                   "ExceptionCheck()",
                   "CallObjectMethodA(" + bars + ", Item, local java/lang/Integer(3))",
                   "ExceptionCheck()", "PopLocalFrame(null)"}),
            AllJniCalls(jvm_));

  // A string result: the frame holds the Java string while it is copied.
  Answer(kJavaControl, "getCaption", AnswersString(u"Open"));
  ClearCalls();
  {
    BSTR caption = nullptr;
    ASSERT_EQ(kEndResult, control_->get_Caption(&caption));
    SysFreeString(caption);
  }
  EXPECT_EQ((Texts{"PushLocalFrame(16)", "CallObjectMethodA(" + control + ", getCaption)",
                   "ExceptionCheck()", "GetStringLength(local \"Open\")",
                   "GetStringRegion(local \"Open\", 0, 4)", "PopLocalFrame(null)"}),
            AllJniCalls(jvm_));

  // Booleans, integers and setters make Java no references: no frame.
  Answer(kJavaBar, "getVisible", AnswersBool(1));
  Answer(kJavaControls, "getCount", AnswersInt(2));
  ClearCalls();
  VARIANT_BOOL visible = 0;
  int count = 0;
  ASSERT_EQ(kEndResult, bar_->get_Visible(&visible));
  ASSERT_EQ(kEndResult, controls_->get_Count(&count));
  ASSERT_EQ(kEndResult, control_->put_Enabled(VARIANT_TRUE));
  EXPECT_EQ((Texts{"CallBooleanMethodA(" + bar + ", getVisible)", "ExceptionCheck()",
                   "CallIntMethodA(" + controls + ", getCount)", "ExceptionCheck()",
                   "CallVoidMethodA(" + control + ", setEnabled, true)"}),
            AllJniCalls(jvm_));
}

TEST_F(JavaCallFrameTest, TheHostsContextFailureIsReturnedBeforeAnythingElse) {
  MakeObjectModel();
  host_.getJavaContextResult = HRESULT(0x80040155);
  for (const Member& member : ImplementedMembers()) {
    for (bool nullOut : {false, true}) {
      SCOPED_TRACE(std::string(member.name) + (nullOut ? " with a null out" : ""));
      ClearCalls();
      MemberOut out;
      EXPECT_EQ(HRESULT(0x80040155), member.call(objects(), nullOut ? nullptr : &out));
      EXPECT_EQ("nothing written", WhatWasWritten(out));
      EXPECT_EQ(Texts{}, jvm_.CallTexts());
      EXPECT_EQ(Texts{"GetJavaContext"}, host_.OpNames());
    }
  }
  host_.getJavaContextResult = S_OK;  // so that the objects can let go of their Java objects
}

TEST_F(JavaCallFrameTest, ANullOutParameterCallsNoJavaAndHandsNothingBack) {
  MakeObjectModel();
  for (const Member& member : ImplementedMembers()) {
    if (member.result == ResultKind::kNone) continue;
    SCOPED_TRACE(member.name);
    ClearCalls();
    EXPECT_EQ(E_INVALIDARG, member.call(objects(), nullptr));
    EXPECT_EQ(Texts{}, JavaCalls());
    EXPECT_EQ(Texts{"GetJavaContext"}, host_.OpNames());
    EXPECT_EQ(0, jvm_.FrameDepth(jvm_.env()));
  }
}

// After a Java exception nothing is written and no JNI call but the frame's closing follows
// (the fake JVM reports any other); the host sees the exception and its result is returned.
TEST_F(JavaCallFrameTest, AJavaExceptionEndsTheMemberWithTheHostsResult) {
  MakeObjectModel();
  for (const Member& member : ImplementedMembers()) {
    SCOPED_TRACE(member.name);
    Answer(member.javaClass, member.javaMethod, Throws("java/lang/IllegalStateException"));
    ClearCalls();
    MemberOut out;
    EXPECT_EQ(kEndResult, member.call(objects(), &out));
    EXPECT_EQ(member.result == ResultKind::kObject ? "object: null" : "nothing written",
              WhatWasWritten(out));
    EXPECT_EQ(1u, JavaCalls().size());
    EXPECT_EQ(Texts{"java/lang/IllegalStateException"}, pendingAtEnd_);
    EXPECT_EQ((Texts{"GetJavaContext", "EndJavaCall"}), host_.OpNames());
  }
}

// The host's failure from EndJavaCall is the member's result. An object or a string made for
// the call is not handed out then: the caller of a failed call frees nothing.
TEST_F(JavaCallFrameTest, AFailingEndJavaCallIsReturnedAndHandsOutNoObjectOrString) {
  MakeObjectModel();
  for (const Member& member : ImplementedMembers()) {
    SCOPED_TRACE(member.name);
    switch (member.result) {
      case ResultKind::kObject:
        Answer(member.javaClass, member.javaMethod, AnswersObject(member.javaResultClass));
        break;
      case ResultKind::kBool: Answer(member.javaClass, member.javaMethod, AnswersBool(1)); break;
      case ResultKind::kInt: Answer(member.javaClass, member.javaMethod, AnswersInt(9)); break;
      case ResultKind::kString:
        Answer(member.javaClass, member.javaMethod, AnswersString(u"x"));
        break;
      case ResultKind::kNone: Answer(member.javaClass, member.javaMethod, AnswersNothing()); break;
    }
    host_.endJavaCallResult = HRESULT(0x80041111);
    ClearCalls();
    MemberOut out;
    EXPECT_EQ(HRESULT(0x80041111), member.call(objects(), &out));
    switch (member.result) {
      case ResultKind::kObject: EXPECT_EQ("object: null", WhatWasWritten(out)); break;
      case ResultKind::kBool: EXPECT_EQ("flag: VARIANT_TRUE", WhatWasWritten(out)); break;
      case ResultKind::kInt: EXPECT_EQ("number: 9", WhatWasWritten(out)); break;
      default: EXPECT_EQ("nothing written", WhatWasWritten(out)); break;
    }
    host_.endJavaCallResult = kEndResult;
  }
}

// Out of memory in the JVM: a frame that could not be opened is not closed, a string that could
// not be made is not passed; the host gets the environment with the error pending.
TEST_F(JavaCallFrameTest, OutOfMemoryStopsTheMemberBeforeItsJavaCall) {
  MakeObjectModel();
  for (const Member& member : ImplementedMembers()) {
    const bool frame = member.result == ResultKind::kObject ||
                       member.result == ResultKind::kString ||
                       member.javaMethod == std::string("setCaption");
    if (!frame) continue;
    SCOPED_TRACE(member.name);
    ClearCalls();
    jvm_.FailNextPushLocalFrame();
    MemberOut out;
    EXPECT_EQ(E_OUTOFMEMORY, member.call(objects(), &out));
    EXPECT_EQ("nothing written", WhatWasWritten(out));
    EXPECT_EQ(Texts{"PushLocalFrame(16)"}, jvm_.CallTexts());
    EXPECT_EQ(Texts{"java/lang/OutOfMemoryError"}, pendingAtEnd_);
    EXPECT_EQ((Texts{"GetJavaContext", "EndJavaCall"}), host_.OpNames());
  }

  // Members that pass a string: CommandBars.Add, CommandBars.FindControl with a tag,
  // CommandBars.Item by name, CommandBar.FindControl, CommandBarControls.Add, Caption.
  int withString = 0;
  for (const Member& member : ImplementedMembers()) {
    ClearCalls();
    jvm_.FailNextNewString();
    MemberOut out;
    const HRESULT hr = member.call(objects(), &out);
    if (jvm_.CallTexts("NewString").empty()) continue;
    SCOPED_TRACE(member.name);
    ++withString;
    EXPECT_EQ(E_OUTOFMEMORY, hr);
    EXPECT_EQ(Texts{}, JavaCalls());
    EXPECT_EQ(member.result == ResultKind::kObject ? "object: null" : "nothing written",
              WhatWasWritten(out));
    EXPECT_EQ(Texts{"java/lang/OutOfMemoryError"}, pendingAtEnd_);
    EXPECT_EQ((Texts{"GetJavaContext", "EndJavaCall"}), host_.OpNames());
  }
  EXPECT_EQ(5, withString);
}

// A numeric bar index whose boxing throws (here: no java.lang.Integer) ends like a Java
// exception, and the lookup is tried again by the next call.
TEST_F(JavaCallFrameTest, ABoxingThatThrowsEndsTheMemberAndIsTriedAgain) {
  Answer(kJavaBars, "Item", AnswersNull());
  jvm_.HideClass("java/lang/Integer");
  ClearCalls();
  MemberOut out;
  EXPECT_EQ(kEndResult, bars_->get_Item(I2(1), reinterpret_cast<CommandBar**>(&out.object)));
  EXPECT_EQ("object: null", WhatWasWritten(out));
  EXPECT_EQ(Texts{}, JavaCalls());
  EXPECT_EQ(Texts{"java/lang/NoClassDefFoundError"}, pendingAtEnd_);

  jvm_.HideClass("java/lang/Integer", false);
  ClearCalls();
  EXPECT_EQ(S_OK, bars_->get_Item(I2(1), reinterpret_cast<CommandBar**>(&out.object)));
  EXPECT_EQ(1u, jvm_.CallTexts("FindClass").size());
  EXPECT_EQ(1u, jvm_.CallTexts("CallStaticObjectMethodA").size());
  EXPECT_EQ(1u, JavaCalls().size());
}

// InitServices could not build the controls' tables: their members fail with E_UNEXPECTED
// and ask neither the host nor Java; the other classes work.
class IncompleteTablesTest : public ObjectModelTest {
 protected:
  void BeforeInitServices() override { jvm_.HideClass(kJavaControls); }
};

TEST_F(IncompleteTablesTest, MembersWithoutTheirTableFailWithoutAnyCall) {
  Answer(kJavaBars, "Add", AnswersObject(kJavaBar));
  ASSERT_EQ(kEndResult, bars_->Add(Missing(), Missing(), Missing(), Missing(), bar_.Receive()));
  Answer(kJavaBar, "getControls", AnswersObject(kJavaControls));
  ASSERT_EQ(kEndResult, bar_->get_Controls(controls_.Receive()));
  ClearCalls();
  for (const Member& member : ImplementedMembers()) {
    if (member.javaClass != std::string(kJavaControls)) continue;
    SCOPED_TRACE(member.name);
    MemberOut out;
    EXPECT_EQ(E_UNEXPECTED, member.call(objects(), &out));
    EXPECT_EQ("nothing written", WhatWasWritten(out));
  }
  EXPECT_EQ(Texts{}, jvm_.CallTexts());
  EXPECT_EQ(Texts{}, host_.OpNames());
}

// Fails every allocation of the COM task allocator while it is registered (a PreAlloc that
// answers 0 makes the allocation fail); SysAllocStringLen takes its memory there.
class FailingMallocSpy : public IMallocSpy {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMallocSpy)) {
      *ppv = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD_(SIZE_T, PreAlloc)(SIZE_T) override {
    ++failed;
    return 0;
  }
  STDMETHOD_(void*, PostAlloc)(void* p) override { return p; }
  STDMETHOD_(void*, PreFree)(void* p, BOOL) override { return p; }
  STDMETHOD_(void, PostFree)(BOOL) override {}
  STDMETHOD_(SIZE_T, PreRealloc)(void* p, SIZE_T size, void** out, BOOL) override {
    *out = p;
    return size;
  }
  STDMETHOD_(void*, PostRealloc)(void* p, BOOL) override { return p; }
  STDMETHOD_(void*, PreGetSize)(void* p, BOOL) override { return p; }
  STDMETHOD_(SIZE_T, PostGetSize)(SIZE_T size, BOOL) override { return size; }
  STDMETHOD_(void*, PreDidAlloc)(void* p, BOOL) override { return p; }
  STDMETHOD_(int, PostDidAlloc)(void*, BOOL, int actual) override { return actual; }
  STDMETHOD_(void, PreHeapMinimize)() override {}
  STDMETHOD_(void, PostHeapMinimize)() override {}
  int failed = 0;
};

// A caption whose BSTR cannot be allocated is not copied anywhere: the member hands the
// environment back and answers E_OUTOFMEMORY, and writes nothing.
TEST_F(JavaCallFrameTest, ACaptionWithoutMemoryForItsStringWritesNothing) {
  MakeObjectModel();
  // A length no string of this process had before, so that no cached block serves it.
  Answer(kJavaControl, "getCaption", AnswersString(std::u16string(777, u'x')));
  ClearCalls();
  FailingMallocSpy spy;
  ASSERT_EQ(S_OK, CoRegisterMallocSpy(&spy));
  MemberOut out;
  const HRESULT hr = control_->get_Caption(&out.text);
  CoRevokeMallocSpy();
  EXPECT_EQ(1, spy.failed);
  EXPECT_EQ(E_OUTOFMEMORY, hr);
  EXPECT_EQ("nothing written", WhatWasWritten(out));
  EXPECT_EQ((Texts{"GetJavaContext", "EndJavaCall"}), host_.OpNames());
  EXPECT_EQ(Texts{}, jvm_.CallTexts("GetStringRegion")) << "nothing copied";
}

}  // namespace
}  // namespace vanu_test
