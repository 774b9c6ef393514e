// The object-model reference as plain data: the interfaces of Vanu.dll's type library with
// every member a client can call, and what Vanu does for each member. Windows-free, so that the
// page writer (reference_writer.h) builds and is tested natively too. All text is UTF-8.
//
// typelib_reader_win.h fills everything the type library says; member_probe_win.h fills what
// the built library does (Member::behaviour, Interface::implemented, Coclass::creatable).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace object_model_reference {

enum class MemberKind { kMethod, kPropertyGet, kPropertyPut, kPropertyPutRef };

struct Parameter {
  std::string name;  // "" where the library names none (the value of a property put)
  std::string type;  // as declared: "VARIANT", "BSTR*", "CommandBar**", "VanuBarPosition"
  bool in = false;
  bool out = false;
  bool optional = false;
  bool retval = false;
  bool hasDefault = false;
  std::string defaultValue;  // hasDefault: the default value as text
};

// What Vanu does when a client calls the member.
enum class Behaviour {
  kNotProbed,       // no Vanu object implements the interface, so no client reaches the member
  kForwardsToJava,  // it calls a Java method of the contract (javaCalls)
  kAnsweredByVanu,  // it answers by itself: no Java call, but an out-parameter written or a
                    // result other than S_OK
  kNoEffect,        // S_OK, nothing written, no Java call
};

// One Java method call a member made, as the Java side received it.
struct JavaCall {
  std::string javaClass;  // slash-separated: "vuradizode/ICommandBarControl"
  std::string method;     // "getCaption"
  std::string signature;  // "()Ljava/lang/String;"
};

struct Member {
  std::string name;
  std::int32_t dispid = 0;
  MemberKind kind = MemberKind::kMethod;
  bool hidden = false;
  std::string declaredIn;  // the interface that declares it: itself, or a base interface
  std::vector<Parameter> parameters;
  std::string returns;  // the type a script receives (the [out, retval] one), "" for none
  Behaviour behaviour = Behaviour::kNotProbed;
  std::vector<JavaCall> javaCalls;  // kForwardsToJava
  std::uint32_t result = 0;         // the HRESULT the member answered the probe with
};

struct Interface {
  std::string name;
  std::string iid;   // "{3BF2E0B2-3C4B-42B8-B398-D813809AF0A8}"
  std::string help;  // the help string, "" for none
  std::string base;  // the base interface
  bool hidden = false;
  bool implemented = false;  // a Vanu object answers QueryInterface for it
  // How a client gets such an object: "class CommandBars" for a creatable class whose default
  // interface it is, "_CommandBars.Add" for a member that gave one.
  std::vector<std::string> obtainedFrom;
  // The members a client can call beyond IUnknown and IDispatch, in virtual-table order: those
  // inherited from base interfaces first, then the interface's own.
  std::vector<Member> members;
};

struct Coclass {
  std::string name;
  std::string clsid;
  std::string defaultInterface;
  bool creatable = false;  // Vanu.dll's DllGetClassObject gives a class object for it
};

struct EnumConstant {
  std::string name;
  std::int64_t value = 0;
};

// An enumeration the interfaces' members use, by the type name the members show.
struct Enumeration {
  std::string name;
  std::vector<EnumConstant> constants;
};

struct Library {
  std::string name;     // "VaNu"
  std::string help;     // the library's help string
  std::string libid;    // "{CF60A685-...}"
  std::string version;  // "1.0"
  std::string source;   // where it was read from (the DLL's path)
  std::vector<Interface> interfaces;  // in the library's order
  std::vector<Coclass> coclasses;
  std::vector<Enumeration> enumerations;
};

}  // namespace object_model_reference
