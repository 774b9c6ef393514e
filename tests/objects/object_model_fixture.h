// The command-bar object model of the built Vanu.dll under Wine, driven with the fake JVM and
// the fake host: InitServices with both, a CommandBars bound the way a host binds it, and the
// bar, controls collection and control reached from it through the object model itself.
//
// Every test ends with the JVM's problem list empty, every local frame closed, no unexpected
// host call, nothing left locking the module (DllCanUnloadNow S_OK) and no global reference
// but the kept classes'.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "com_owners_win.h"
#include "fake_java_host.h"
#include "fake_jvm.h"
#include "implemented_members.h"
#include "vanu_test_support.h"
#include "vanu_typelib.h"

namespace vanu_test {

using Texts = std::vector<std::string>;

// What EndJavaCall answers in the tests: a success other than S_OK, so that a member's result
// shows whether it came from the host.
constexpr HRESULT kEndResult = 0x00041234;


// How a Java method answers in a test.
struct JavaAnswer {
  enum Kind { kNothing, kObject, kNull, kBool, kInt, kString, kNullString, kThrow } kind = kNothing;
  std::string javaClass;  // kObject: the class of the new object; kThrow: the exception's
  jint value = 0;         // kBool, kInt
  std::u16string text;    // kString
};
JavaAnswer AnswersNothing();
JavaAnswer AnswersObject(const char* javaClass);
JavaAnswer AnswersNull();
JavaAnswer AnswersBool(jboolean value);
JavaAnswer AnswersInt(jint value);
JavaAnswer AnswersString(const std::u16string& text);
JavaAnswer AnswersNullString();
JavaAnswer Throws(const char* exceptionClass);

// One call of an implemented member and what it must do: the Java method it calls and how Java
// answers; the exact Java call expected ("" for none), with {self} standing for the Java object
// of the object called; what the member writes (MemberOut described by WhatWasWritten, with
// {result} standing for the Java object answered); and its result.
struct MemberRow {
  const char* name;
  std::function<HRESULT(const Objects&, MemberOut&)> call;
  const char* javaClass;  // the Java interface of the object called
  const char* javaMethod;
  JavaAnswer answer;
  std::string javaCall;
  std::string written;
  HRESULT result = kEndResult;
};

class ObjectModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs in SetUp just before InitServices (a test may hide a class there).
  virtual void BeforeInitServices() {}

  // The bar, controls collection and control, made through CommandBars.Add, CommandBar.Controls
  // and CommandBarControls.Item with Java answering new objects; calls are cleared afterwards.
  void MakeObjectModel();
  Objects objects() const { return {bars_.get(), bar_.get(), controls_.get(), control_.get()}; }

  // Makes `method` of `javaClass` answer `answer` from now on. For an object answer, the
  // object is made now and returned each time (a global reference the JVM keeps).
  jobject Answer(const char* javaClass, const char* method, const JavaAnswer& answer);

  // The Java calls of members (Call...Method, not the static boxing of an index) since the
  // last ClearCalls, as the JVM recorded them.
  Texts JavaCalls() const;
  // Forgets the JVM's and the host's records.
  void ClearCalls();

  // A new CommandBars bound to a new Java object, application_ and parent_, as a host binds
  // the one it hands to a client.
  void CreateBoundCommandBars(ComPtr<_CommandBars>& bars);
  // What the library's DllCanUnloadNow answers.
  HRESULT CanUnloadNow() const;
  // The Java objects that global references still hold, beside the kept classes and the
  // objects the test's answers hold: those that automation objects did not let go.
  Texts JavaObjectsHeldByTheLibrary() const;

  // Runs `row` on the object model (MakeObjectModel first) and checks the Java call, what was
  // written, the result and the host's calls: GetJavaContext, BindObject (and the binding's
  // own EndJavaCall) for a new object, and EndJavaCall when the result is the host's.
  void CheckMember(const MemberRow& row);
  // "nothing written", or what changed in `out`: "object: <Describe with binding>",
  // "flag: VARIANT_TRUE", "number: 42", "text: \"abc\"" or "text: null", joined by "; ".
  std::string WhatWasWritten(const MemberOut& out) const;
  // The object of the model whose Java interface is `javaClass`.
  IUnknown* ObjectOfClass(const std::string& javaClass) const;

  // "CommandBar vuradizode/ICommandBar#3" for an object of the model, the name for a
  // TestDispatch, "null" for null; with `binding`, its application and parent follow.
  std::string Describe(IUnknown* object, bool binding = false) const;
  // The description of the Java object `object` stands for ("vuradizode/ICommandBars#1").
  std::string JavaOf(IUnknown* object) const;

  FakeJvm jvm_;
  FakeJavaHost host_;
  TestDispatch application_{"application"};
  TestDispatch parent_{"parent"};
  // The exceptions pending when the host got the environment back, in order.
  Texts pendingAtEnd_;
  std::mutex pendingAtEndMutex_;
  // The Java objects that answers hold (global references the JVM keeps).
  Texts answered_;
  HMODULE module_ = nullptr;
  ComPtr<_CommandBars> bars_;
  ComPtr<CommandBar> bar_;
  ComPtr<CommandBarControls> controls_;
  ComPtr<CommandBarControl> control_;
};

}  // namespace vanu_test
