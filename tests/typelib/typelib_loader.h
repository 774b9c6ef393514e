// Loads the type library embedded in a built Vanu.dll, by path and without registering it:
// the i686 deliverable's (a library for the 32-bit target) or this build's x86_64 one (for the
// 64-bit target); and small helpers to read it in tests.
#ifndef VANU_TESTS_TYPELIB_LOADER_H
#define VANU_TESTS_TYPELIB_LOADER_H

#include <windows.h>
#include <oleauto.h>

#include <ostream>
#include <string>

#include "com_owners_win.h"

namespace vanu_test {

// The two builds of Vanu.dll whose type libraries the tests read.
enum class TypeLibTarget { kI686, kX64 };

// "i686" or "x64", for test names.
const char* TargetName(TypeLibTarget target);
// How GoogleTest prints a target in test names.
inline void PrintTo(TypeLibTarget target, std::ostream* out) { *out << TargetName(target); }
// The target the library describes: SYS_WIN32 for the i686 DLL, SYS_WIN64 for the x64 one.
SYSKIND SysKindOf(TypeLibTarget target);

// The Windows path of the DLL (Wine maps drive Z: to /): build/win32/bin/Vanu.dll or
// build/win64/bin/Vanu.dll.
std::wstring VanuDllPath(TypeLibTarget target);

// LoadTypeLibEx(REGKIND_NONE) on VanuDllPath(target); the HRESULT of the load.
HRESULT LoadVanuTypeLib(TypeLibTarget target, ITypeLib** lib);

// The name of a type description (its GetDocumentation name); "" on failure.
std::wstring TypeName(ITypeInfo* info);

// A type as the expected tables write it: "int", "BSTR*", "CommandBar**",
// user-defined types by name; "?<vt>" for anything else.
std::wstring TypeString(ITypeInfo* owner, const TYPEDESC& desc);

// The interface view of a dual interface (GetRefTypeOfImplType(-1)).
HRESULT InterfaceView(ITypeInfo* dispatch, ITypeInfo** view);

}  // namespace vanu_test

#endif  // VANU_TESTS_TYPELIB_LOADER_H
