// Registration of a module's type library with the platform.
//
// The library is loaded from the module's own file (where LoadTypeLibEx finds resource
// TYPELIB 1) or, failing that, from the .tlb file beside it: the module path with its
// extension (from the last "." after the last "\") replaced by ".tlb", or ".tlb" added when
// the file name has none.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

// `modulePath` with its extension replaced by ".tlb" as described above.
std::u16string TypeLibraryBeside(const std::u16string& modulePath);

// Registers the type library of the module at `modulePath` with RegisterTypeLib, under the
// path it was loaded from and with no help directory (ours names no help file). The loading
// error of the .tlb file when neither loads; otherwise RegisterTypeLib's result.
HRESULT RegisterTypeLibraryOf(const std::u16string& modulePath);

// Unregisters it with UnRegisterTypeLib, given the identifier, version, locale and target
// that the loaded library reports in its attributes. Load errors as above; otherwise
// UnRegisterTypeLib's result.
HRESULT UnregisterTypeLibraryOf(const std::u16string& modulePath);
