// Finds out what the built Vanu.dll does for every member of its type library by calling it.
//
// The library is loaded from `dllPath` and given, through InitServices, the test doubles of
// the Java side (tests/fakes): a fake JVM that declares exactly the classes and methods of the
// Java contract (automation/objects/java_contract.h), each answering a harmless value (an
// object of the contract's class of the same simple name for an object result, "Vanu", true,
// 1), and a fake host that binds new objects through IJavaObject. Then:
//   - every class of the library is asked of DllGetClassObject; a class object makes the class
//     creatable, and its new object is bound like a host binds it: to an application, a
//     parent and, when the contract has a class named "I" + its default interface's name
//     without the leading underscore, to a Java object of that class;
//   - every object at hand is asked (QueryInterface) for each interface of the library; the
//     first object that answers one is where that interface's members are called, once each,
//     through their virtual-table slots (DispCallFunc at FUNCDESC::oVft) with a 16-bit 1 for a
//     VARIANT, a string for a BSTR, VARIANT_TRUE, 1 for numbers and enumerations, null for an
//     [in] interface pointer, and every out-parameter preset to a marker;
//   - every object a member writes is one more object at hand, until no new interface answers.
// A member that made a Java call forwards to it (the calls as the fake JVM recorded them); one
// that made none but wrote an out-parameter or answered other than S_OK answers by itself; one
// that did neither has no effect. Interfaces no object answered are left not implemented.
//
// The probe refuses to guess: it fails (false, with a one-line `error`) when a member asked
// the host for its Java object but made no Java call (its arguments did not reach Java), when
// a method of the contract was called by no member, when a parameter type has no harmless
// value, or when the fake JVM or host saw misuse. `library` is then incomplete.
#pragma once

#include <string>

#include "reference_model.h"
#include "typelib_reader_win.h"

namespace object_model_reference {

bool ProbeMembers(const std::wstring& dllPath, const LibraryTypes& types, Library* library,
                  std::string* error);

}  // namespace object_model_reference
