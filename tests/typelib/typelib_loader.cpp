/*
 * Maps each of the two targets to a display name, a SYSKIND and the Z:-drive path of its built
 * DLL, and loads that DLL's type library without registering it. The remaining helpers read the
 * loaded library: TypeName fetches a description's own name, TypeString renders a TYPEDESC as
 * text, and InterfaceView steps from a dual dispinterface to its vtable interface description.
 */
#include "typelib_loader.h"

namespace vanu_test {

const char* TargetName(TypeLibTarget target) {
  return target == TypeLibTarget::kI686 ? "i686" : "x64";
}

SYSKIND SysKindOf(TypeLibTarget target) {
  return target == TypeLibTarget::kI686 ? SYS_WIN32 : SYS_WIN64;
}

std::wstring VanuDllPath(TypeLibTarget target) {
  std::string unix_path = std::string(target == TypeLibTarget::kI686 ? VANU_WIN32_BIN_DIR
                                                                      : VANU_WIN64_BIN_DIR) +
                          "/Vanu.dll";
  std::wstring path = L"Z:";
  // The build directory is a Unix path, so it is rewritten character by character after the Z:
  // prefix, each '/' becoming '\': /a/b gives Z:\a\b.
  for (char c : unix_path) path += (c == '/') ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

HRESULT LoadVanuTypeLib(TypeLibTarget target, ITypeLib** lib) {
  return LoadTypeLibEx(VanuDllPath(target).c_str(), REGKIND_NONE, lib);
}

std::wstring TypeName(ITypeInfo* info) {
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return L"";
  // A successful call may still leave the name null; that yields an empty string, and
  // SysFreeString accepts null.
  std::wstring result = name ? name : L"";
  SysFreeString(name);
  return result;
}

std::wstring TypeString(ITypeInfo* owner, const TYPEDESC& desc) {
  switch (desc.vt) {
    // Pointers recurse on the pointee and add a '*' per level: VT_PTR to VT_PTR to a user-defined
    // CommandBar gives "CommandBar**".
    case VT_PTR: return TypeString(owner, *desc.lptdesc) + L"*";
    case VT_INT: return L"int";
    case VT_I4: return L"long";
    case VT_BOOL: return L"VARIANT_BOOL";
    case VT_BSTR: return L"BSTR";
    case VT_VARIANT: return L"VARIANT";
    case VT_DISPATCH: return L"IDispatch*";  // the type itself is a pointer
    case VT_UNKNOWN: return L"IUnknown*";
    case VT_HRESULT: return L"HRESULT";
    case VT_VOID: return L"void";
    case VT_USERDEFINED: {
      ComPtr<ITypeInfo> ref;
      // User-defined types are resolved through the description that holds the reference, since an
      // hreftype only means something to its owner.
      if (FAILED(owner->GetRefTypeInfo(desc.hreftype, ref.Receive()))) return L"?ref";
      return TypeName(ref.get());
    }
    default: return L"?" + std::to_wstring(desc.vt);
  }
}

HRESULT InterfaceView(ITypeInfo* dispatch, ITypeInfo** view) {
  HREFTYPE ref = 0;
  // Impl type -1 of a dual dispinterface is its paired TKIND_INTERFACE description; a failing
  // HRESULT from either step is passed back as is.
  HRESULT hr = dispatch->GetRefTypeOfImplType(-1, &ref);
  if (FAILED(hr)) return hr;
  return dispatch->GetRefTypeInfo(ref, view);
}

}  // namespace vanu_test
