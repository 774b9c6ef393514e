// Reads the type library that a built Vanu.dll carries, through oleaut32's ITypeLib and
// ITypeInfo as every client sees it, into the reference's plain model (reference_model.h):
// the library's attributes, every interface with every member beyond IUnknown and IDispatch
// (inherited ones first, in virtual-table order), the classes, and the enumerations the
// members use. What Vanu does per member is left to member_probe_win.h.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>
#include <vector>

#include "com_owners_win.h"
#include "reference_model.h"

namespace object_model_reference {

// The Windows side of what was read, parallel to the model, for the probe.
struct LibraryTypes {
  // Per Library::interfaces entry: its identifier and its interface view (the TKIND_INTERFACE
  // description of the dual interface).
  std::vector<IID> interfaceIds;
  std::vector<ComPtr<ITypeInfo>> interfaceViews;
  // Per Library::coclasses entry: its class identifier.
  std::vector<CLSID> classIds;
};

// LoadTypeLibEx(REGKIND_NONE) on the DLL at `dllPath` (a Windows path): the library is read
// from the file and registered nowhere. The load's HRESULT; *lib untouched on failure.
HRESULT LoadTypeLibOfDll(const std::wstring& dllPath, ITypeLib** lib);

// Fills `library` (all but the probe's fields: behaviour, implemented, obtainedFrom,
// creatable) and `types` from `lib`. `source` is recorded as where the library was read from.
// false with a one-line `error` when the library holds something the reference cannot show
// (a dispinterface that is not dual, a call that fails); the outputs are then incomplete.
bool ReadLibrary(ITypeLib* lib, const std::string& source, Library* library, LibraryTypes* types,
                 std::string* error);

// Calls `visit` for every member of the interface whose view is `view` beyond IUnknown and
// IDispatch, in virtual-table order (the bases' members first), with the view that declares
// the member. Stops at the first `visit` that returns false. S_OK, or the failing call's
// HRESULT.
using MemberVisitor = std::function<bool(ITypeInfo* declaringView, const FUNCDESC& func)>;
HRESULT ForEachMember(ITypeInfo* view, const MemberVisitor& visit);

// A wide string as UTF-8 ("" for null).
std::string Utf8(const wchar_t* text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidText(const GUID& guid);
// The name of a type description; "" on failure.
std::string TypeNameOf(ITypeInfo* info);
// A type as a declaration writes it: "int", "BSTR*", "CommandBar**", "VanuBarPosition",
// "IDispatch*"; "VT_<n>" for a type tag it does not know.
std::string TypeText(ITypeInfo* owner, const TYPEDESC& desc);

}  // namespace object_model_reference
