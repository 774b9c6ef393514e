// The implemented members of the four command-bar classes, each with a call that reaches its
// Java method, for tests that call every one of them (against the fake JVM, or the real one
// through the bridge); and the out-parameter sentinels those calls use (their VARIANT
// arguments come from automation_values.h).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <vector>

#include "automation_values.h"
#include "com_owners_win.h"

#include "vanu_test_support.h"
#include "vanu_typelib.h"

namespace vanu_test {

// The Java interfaces of the four classes.
extern const char* const kJavaBars;     // vuradizode/ICommandBars
extern const char* const kJavaBar;      // vuradizode/ICommandBar
extern const char* const kJavaControls; // vuradizode/ICommandBarControls
extern const char* const kJavaControl;  // vuradizode/ICommandBarControl

// What a member wrote; each field is preset to a value no member writes.
struct MemberOut {
  IDispatch* object = Sentinel<IDispatch>();
  VARIANT_BOOL flag = 0x1234;
  int number = 0x5A5A5A5A;
  BSTR text = reinterpret_cast<BSTR>(Sentinel<OLECHAR>());
  ~MemberOut();
};

// The result kinds of the implemented members.
enum class ResultKind { kObject, kBool, kInt, kString, kNone };

// The objects a member may be called on.
struct Objects {
  _CommandBars* bars;
  CommandBar* bar;
  CommandBarControls* controls;
  CommandBarControl* control;
};

// One implemented member: how it is called (with `out` null: every out-parameter null), the
// object it is called on, and its result kind.
struct Member {
  const char* name;
  const char* javaClass;  // the Java interface of the object it is called on
  const char* javaMethod;
  ResultKind result;
  const char* javaResultClass;  // kObject: the Java interface of the object it gives
  std::function<HRESULT(const Objects&, MemberOut*)> call;
};
// Every implemented member of the four classes that calls Java, with arguments that make it
// call Java.
const std::vector<Member>& ImplementedMembers();

}  // namespace vanu_test
