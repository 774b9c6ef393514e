/*
 * Reads an already loaded type library into the reference model. ReadLibrary takes the library's
 * attributes and then walks each type description: coclasses record their default, non-source
 * interface; a dual dispinterface is swapped for its virtual-table interface view; other
 * interfaces are their own view. Members are visited base-first through ForEachMember and read one
 * at a time by ReadMember. Each enumeration that a parameter type names is collected along the way
 * and read only after every interface is done. The first failure stops the read with a one-line
 * error.
 */
#include "typelib_reader_win.h"

#include <oleauto.h>

#include "com_owners_win.h"

#include <cstdio>
#include <map>

namespace object_model_reference {


namespace {



// Ten characters and a terminator fit in 16 bytes, for example E_FAIL gives "0x80004005".
std::string HexText(HRESULT hr) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// The user-defined type behind `desc`, with aliases followed to what they name: the
// enumeration (TKIND_ENUM) for an enumeration's alias. Null for a built-in type.
HRESULT ResolveUserDefined(ITypeInfo* owner, const TYPEDESC& desc, ITypeInfo** resolved) {
  *resolved = nullptr;
  // A built-in type has no referenced description, so the result is S_OK with a null `resolved`.
  if (desc.vt != VT_USERDEFINED) return S_OK;
  ComPtr<ITypeInfo> ref;
  HRESULT hr = owner->GetRefTypeInfo(desc.hreftype, ref.Receive());
  if (FAILED(hr)) return hr;
  ScopedTypeAttr attr(ref.get());
  if (!attr) return E_FAIL;
  // The alias's own TYPEDESC is resolved against the alias (`ref`), whose hreftypes it uses. An
  // alias of a built-in type ends with a null result.
  if (attr->typekind == TKIND_ALIAS) return ResolveUserDefined(ref.get(), attr->tdescAlias, resolved);
  *resolved = ref.Detach();
  return S_OK;
}

// The enumeration that `desc` names (through any pointers and aliases), or null.
HRESULT EnumerationOf(ITypeInfo* owner, const TYPEDESC& desc, ITypeInfo** enumeration) {
  *enumeration = nullptr;
  // Strips every pointer level, so both `T*` and `T**` reach the same enumeration.
  const TYPEDESC* t = &desc;
  while (t->vt == VT_PTR) t = t->lptdesc;
  ComPtr<ITypeInfo> resolved;
  HRESULT hr = ResolveUserDefined(owner, *t, resolved.Receive());
  // S_OK with a null result for a built-in type.
  if (FAILED(hr) || !resolved) return hr;
  ScopedTypeAttr attr(resolved.get());
  if (!attr) return E_FAIL;
  // Interfaces, records and other kinds leave `*enumeration` null; the ComPtr releases them.
  if (attr->typekind == TKIND_ENUM) *enumeration = resolved.Detach();
  return S_OK;
}

// Gives "?" when there is no PARAMDESCEX or the default value cannot become text.
// VARIANT_ALPHABOOL makes booleans read True or False. A string default is quoted, so abc is shown
// as "abc" in quotes.
std::string DefaultValueText(const PARAMDESC& desc) {
  if (desc.pparamdescex == nullptr) return "?";
  VARIANT text;
  VariantInit(&text);
  VARIANT value = desc.pparamdescex->varDefaultValue;
  if (FAILED(VariantChangeType(&text, &value, VARIANT_ALPHABOOL, VT_BSTR))) return "?";
  std::string shown = Utf8(V_BSTR(&text));
  if (V_VT(&value) == VT_BSTR) shown = "\"" + shown + "\"";
  VariantClear(&text);
  return shown;
}

// INVOKE_FUNC and any other kind count as methods.
MemberKind KindOf(INVOKEKIND kind) {
  switch (kind) {
    case INVOKE_PROPERTYGET: return MemberKind::kPropertyGet;
    case INVOKE_PROPERTYPUT: return MemberKind::kPropertyPut;
    case INVOKE_PROPERTYPUTREF: return MemberKind::kPropertyPutRef;
    default: return MemberKind::kMethod;
  }
}

// One member as the model holds it. Parameter names come from GetNames, which finds members by
// identifier: a put accessor shares its get accessor's, so its value parameter (which the
// library names nowhere) stays unnamed.
bool ReadMember(ITypeInfo* view, const FUNCDESC& f, Member* member, std::string* error) {
  // Holds the member's name and up to 63 parameter names. A parameter whose index plus one is not
  // below `count` stays unnamed.
  BSTR names[64] = {};
  UINT count = 0;
  HRESULT hr = view->GetNames(f.memid, names, 64, &count);
  // A count of zero also fails, because names[0] is the member's own name.
  if (FAILED(hr) || count == 0) {
    *error = "GetNames failed for a member of " + TypeNameOf(view) + ": " + HexText(hr);
    return false;
  }
  member->name = Utf8(names[0]);
  member->dispid = f.memid;
  member->kind = KindOf(f.invkind);
  member->hidden = (f.wFuncFlags & FUNCFLAG_FHIDDEN) != 0;
  member->declaredIn = TypeNameOf(view);
  const bool put = f.invkind == INVOKE_PROPERTYPUT || f.invkind == INVOKE_PROPERTYPUTREF;
  for (SHORT i = 0; i < f.cParams; ++i) {
    const ELEMDESC& e = f.lprgelemdescParam[i];
    const USHORT flags = e.paramdesc.wParamFlags;
    Parameter p;
    // Example: a put with cParams 2 (index, value) where GetNames returns 2 names. The index takes
    // names[1] and the value stays unnamed.
    const bool valueOfPut = put && i == f.cParams - 1;
    if (!valueOfPut && static_cast<UINT>(i + 1) < count) p.name = Utf8(names[i + 1]);
    p.type = TypeText(view, e.tdesc);
    p.in = (flags & PARAMFLAG_FIN) != 0;
    p.out = (flags & PARAMFLAG_FOUT) != 0;
    p.optional = (flags & PARAMFLAG_FOPT) != 0;
    p.retval = (flags & PARAMFLAG_FRETVAL) != 0;
    p.hasDefault = (flags & PARAMFLAG_FHASDEFAULT) != 0;
    if (p.hasDefault) p.defaultValue = DefaultValueText(e.paramdesc);
    if (p.retval) {
      // A retval parameter is a pointer to the result, so BSTR* gives the return type "BSTR".
      member->returns = e.tdesc.vt == VT_PTR ? TypeText(view, *e.tdesc.lptdesc) : p.type;
    }
    member->parameters.push_back(p);
  }
  // Freed only after the loop, because every parameter may read from `names`.
  for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
  // A member that returns a value directly, rather than an HRESULT, takes that as its return type,
  // unless a retval parameter already set one.
  if (f.elemdescFunc.tdesc.vt != VT_HRESULT && f.elemdescFunc.tdesc.vt != VT_VOID &&
      member->returns.empty()) {
    member->returns = TypeText(view, f.elemdescFunc.tdesc);
  }
  return true;
}

// The constants of an enumeration, in order.
bool ReadEnumeration(ITypeInfo* info, const std::string& name, Enumeration* out,
                     std::string* error) {
  ScopedTypeAttr attr(info);
  if (!attr) {
    *error = "GetTypeAttr failed for the enumeration " + name;
    return false;
  }
  out->name = name;
  // Constants keep the order of their indices in the description.
  for (WORD i = 0; i < attr->cVars; ++i) {
    VARDESC* v = nullptr;
    HRESULT hr = info->GetVarDesc(i, &v);
    if (FAILED(hr)) {
      *error = "GetVarDesc failed for the enumeration " + name + ": " + HexText(hr);
      return false;
    }
    EnumConstant constant;
    Bstr constantName;
    // A failed lookup leaves the constant's name empty.
    info->GetDocumentation(v->memid, constantName.Receive(), nullptr, nullptr, nullptr);
    constant.name = Utf8(constantName.get());
    VARIANT number;
    VariantInit(&number);
    // Only constants whose value converts to a 64-bit integer get a value; any other leaves
    // `constant.value` as it was default-built.
    if (v->varkind == VAR_CONST && v->lpvarValue != nullptr &&
        SUCCEEDED(VariantChangeType(&number, v->lpvarValue, 0, VT_I8))) {
      constant.value = V_I8(&number);
    }
    // Released before the next GetVarDesc; `constant` already holds copies.
    info->ReleaseVarDesc(v);
    out->constants.push_back(constant);
  }
  return true;
}

}  // namespace

std::string Utf8(const wchar_t* text) {
  if (text == nullptr || *text == 0) return "";
  // The first call only measures, counting the terminator because the length is -1. For L"Abc",
  // size is 4, the buffer holds 4, and the resize keeps 3.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // A size of 0 means the conversion failed; 1 would be the terminator alone.
  if (size <= 1) return "";
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

std::string GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  // The braced form is 38 characters plus the terminator; StringFromGUID2 returns 0 when the
  // buffer is too small.
  if (StringFromGUID2(guid, text, 40) == 0) return "";
  return Utf8(text);
}

std::string TypeNameOf(ITypeInfo* info) {
  Bstr name;
  if (FAILED(info->GetDocumentation(MEMBERID_NIL, name.Receive(), nullptr, nullptr, nullptr)))
    return "";
  return Utf8(name.get());
}

std::string TypeText(ITypeInfo* owner, const TYPEDESC& desc) {
  switch (desc.vt) {
    // The pointee is written first, so a pointer to a pointer to BSTR reads "BSTR**".
    case VT_PTR: return TypeText(owner, *desc.lptdesc) + "*";
    case VT_SAFEARRAY: return "SAFEARRAY(" + TypeText(owner, *desc.lptdesc) + ")";
    case VT_I1: return "char";
    case VT_UI1: return "unsigned char";
    case VT_I2: return "short";
    case VT_UI2: return "unsigned short";
    case VT_I4: return "long";
    case VT_UI4: return "unsigned long";
    case VT_I8: return "hyper";
    case VT_UI8: return "unsigned hyper";
    case VT_INT: return "int";
    case VT_UINT: return "unsigned int";
    case VT_R4: return "float";
    case VT_R8: return "double";
    case VT_CY: return "CURRENCY";
    case VT_DATE: return "DATE";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_BSTR: return "BSTR";
    case VT_LPSTR: return "LPSTR";
    case VT_LPWSTR: return "LPWSTR";
    case VT_VARIANT: return "VARIANT";
    case VT_DECIMAL: return "DECIMAL";
    case VT_DISPATCH: return "IDispatch*";  // the type itself is a pointer
    case VT_UNKNOWN: return "IUnknown*";
    case VT_ERROR: return "SCODE";
    case VT_HRESULT: return "HRESULT";
    case VT_VOID: return "void";
    case VT_USERDEFINED: {
      ComPtr<ITypeInfo> ref;
      // The referenced type's own name is shown and aliases are not followed, so an alias appears
      // under its alias name.
      if (FAILED(owner->GetRefTypeInfo(desc.hreftype, ref.Receive()))) return "?";
      return TypeNameOf(ref.get());
    }
    default: return "VT_" + std::to_string(desc.vt);
  }
}

HRESULT LoadTypeLibOfDll(const std::wstring& dllPath, ITypeLib** lib) {
  return LoadTypeLibEx(dllPath.c_str(), REGKIND_NONE, lib);
}

// Two passes. The first climbs implemented type 0 from `view`, stopping before IDispatch or
// IUnknown so their seven functions are never visited. The second visits the chain from its far
// end, so base members come first.
HRESULT ForEachMember(ITypeInfo* view, const MemberVisitor& visit) {
  // The chain from `view` to the interface based directly on IDispatch (or IUnknown).
  std::vector<ComPtr<ITypeInfo>> chain;
  // The AddRef balances the release that `current` makes, so the caller keeps its own reference.
  view->AddRef();
  ComPtr<ITypeInfo> current;
  *current.Receive() = view;
  // The depth cap bounds the climb. Bases beyond 32 levels are left out, and so are their members.
  for (int depth = 0; depth < 32 && current; ++depth) {
    ScopedTypeAttr attr(current.get());
    if (!attr) return E_FAIL;
    if (IsEqualGUID(attr->guid, IID_IDispatch) || IsEqualGUID(attr->guid, IID_IUnknown)) break;
    ComPtr<ITypeInfo> base;
    // With no implemented type, `base` stays null and the loop ends after this interface.
    if (attr->cImplTypes > 0) {
      HREFTYPE ref = 0;
      HRESULT hr = current->GetRefTypeOfImplType(0, &ref);
      if (SUCCEEDED(hr)) hr = current->GetRefTypeInfo(ref, base.Receive());
      if (FAILED(hr)) return hr;
    }
    chain.push_back(std::move(current));
    current = std::move(base);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    ITypeInfo* declaring = it->get();
    ScopedTypeAttr attr(declaring);
    if (!attr) return E_FAIL;
    for (WORD i = 0; i < attr->cFuncs; ++i) {
      FUNCDESC* f = nullptr;
      HRESULT hr = declaring->GetFuncDesc(i, &f);
      if (FAILED(hr)) return hr;
      const bool more = visit(declaring, *f);
      declaring->ReleaseFuncDesc(f);
      // A visitor that returns false ends the whole walk with S_OK, so callers need their own flag
      // to tell it from success.
      if (!more) return S_OK;
    }
  }
  return S_OK;
}

bool ReadLibrary(ITypeLib* lib, const std::string& source, Library* library, LibraryTypes* types,
                 std::string* error) {
  TLIBATTR* libAttr = nullptr;
  HRESULT hr = lib->GetLibAttr(&libAttr);
  if (FAILED(hr)) {
    *error = "GetLibAttr failed: " + HexText(hr);
    return false;
  }
  library->libid = GuidText(libAttr->guid);
  library->version =
      std::to_string(libAttr->wMajorVerNum) + "." + std::to_string(libAttr->wMinorVerNum);
  lib->ReleaseTLibAttr(libAttr);
  Bstr name, help;
  // -1 names the library itself; a failed call leaves name and help empty.
  lib->GetDocumentation(-1, name.Receive(), help.Receive(), nullptr, nullptr);
  library->name = Utf8(name.get());
  library->help = Utf8(help.get());
  library->source = source;

  // The enumerations the members use, by the name they show.
  std::map<std::string, ComPtr<ITypeInfo>> usedEnums;
  // Keyed by the name the member shows: an alias of an enumeration is keyed by the alias's name
  // but holds the enumeration. The first entry under a name is kept. The map's order becomes the
  // output order of the enumerations.
  auto noteEnumeration = [&](ITypeInfo* owner, const TYPEDESC& desc) {
    ComPtr<ITypeInfo> enumeration;
    if (FAILED(EnumerationOf(owner, desc, enumeration.Receive())) || !enumeration) return;
    const TYPEDESC* named = &desc;
    while (named->vt == VT_PTR) named = named->lptdesc;
    const std::string shown = TypeText(owner, *named);
    if (!usedEnums.count(shown)) usedEnums[shown] = std::move(enumeration);
  };

  const UINT count = lib->GetTypeInfoCount();
  for (UINT index = 0; index < count; ++index) {
    ComPtr<ITypeInfo> info;
    hr = lib->GetTypeInfo(index, info.Receive());
    if (FAILED(hr)) {
      *error = "GetTypeInfo(" + std::to_string(index) + ") failed: " + HexText(hr);
      return false;
    }
    ScopedTypeAttr attr(info.get());
    if (!attr) {
      *error = "GetTypeAttr failed for type " + std::to_string(index);
      return false;
    }
    const std::string typeName = TypeNameOf(info.get());

    if (attr->typekind == TKIND_COCLASS) {
      Coclass coclass;
      coclass.name = typeName;
      coclass.clsid = GuidText(attr->guid);
      for (WORD i = 0; i < attr->cImplTypes; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        ComPtr<ITypeInfo> implemented;
        // Each default, non-source interface overwrites the last one, so the last such entry wins.
        // A coclass with none is still recorded, with an empty default.
        if (SUCCEEDED(info->GetImplTypeFlags(i, &flags)) && (flags & IMPLTYPEFLAG_FDEFAULT) &&
            !(flags & IMPLTYPEFLAG_FSOURCE) && SUCCEEDED(info->GetRefTypeOfImplType(i, &ref)) &&
            SUCCEEDED(info->GetRefTypeInfo(ref, implemented.Receive()))) {
          coclass.defaultInterface = TypeNameOf(implemented.get());
        }
      }
      library->coclasses.push_back(coclass);
      types->classIds.push_back(attr->guid);
      continue;
    }
    // Enumerations, records, aliases and modules are not listed here. An enumeration appears only
    // if a parameter uses it.
    if (attr->typekind != TKIND_DISPATCH && attr->typekind != TKIND_INTERFACE) continue;

    ComPtr<ITypeInfo> view;
    if (attr->typekind == TKIND_DISPATCH) {
      if (!(attr->wTypeFlags & TYPEFLAG_FDUAL)) {
        *error = typeName + " is a dispinterface that is not dual: the reference calls members "
                            "through the virtual table";
        return false;
      }
      HREFTYPE ref = 0;
      // On a dual dispinterface, implemented type -1 is its TKIND_INTERFACE half, which carries
      // the virtual-table layout.
      hr = info->GetRefTypeOfImplType(-1, &ref);
      if (SUCCEEDED(hr)) hr = info->GetRefTypeInfo(ref, view.Receive());
      if (FAILED(hr)) {
        *error = "the interface view of " + typeName + " cannot be read: " + HexText(hr);
        return false;
      }
    } else {
      // The AddRef balances the release that `view` makes.
      info->AddRef();
      *view.Receive() = info.get();
    }

    Interface iface;
    iface.name = typeName;
    iface.iid = GuidText(attr->guid);
    Bstr ifaceHelp;
    info->GetDocumentation(MEMBERID_NIL, nullptr, ifaceHelp.Receive(), nullptr, nullptr);
    iface.help = Utf8(ifaceHelp.get());
    iface.hidden = (attr->wTypeFlags & TYPEFLAG_FHIDDEN) != 0;
    {
      ScopedTypeAttr viewAttr(view.get());
      HREFTYPE ref = 0;
      ComPtr<ITypeInfo> base;
      // A view based directly on IDispatch shows "IDispatch" as its base. The base stays empty
      // when it cannot be read.
      if (viewAttr && viewAttr->cImplTypes > 0 &&
          SUCCEEDED(view->GetRefTypeOfImplType(0, &ref)) &&
          SUCCEEDED(view->GetRefTypeInfo(ref, base.Receive()))) {
        iface.base = TypeNameOf(base.get());
      }
    }
    bool ok = true;
    // `ok` separates a ReadMember failure, whose error is already set, from a failing call,
    // because a visitor returning false still yields S_OK.
    hr = ForEachMember(view.get(), [&](ITypeInfo* declaring, const FUNCDESC& f) {
      Member member;
      if (!ReadMember(declaring, f, &member, error)) return ok = false;
      // Only parameter types are noted; return types reach the map through their retval
      // parameters.
      for (SHORT i = 0; i < f.cParams; ++i) noteEnumeration(declaring, f.lprgelemdescParam[i].tdesc);
      iface.members.push_back(std::move(member));
      return true;
    });
    if (!ok) return false;
    if (FAILED(hr)) {
      *error = "the members of " + typeName + " cannot be read: " + HexText(hr);
      return false;
    }
    library->interfaces.push_back(std::move(iface));
    // Both are pushed together, so they stay index-parallel with library->interfaces.
    types->interfaceIds.push_back(attr->guid);
    types->interfaceViews.push_back(std::move(view));
  }

  // Read only after every interface has been seen, so each enumeration is read once, in name
  // order.
  for (auto& used : usedEnums) {
    Enumeration e;
    if (!ReadEnumeration(used.second.get(), used.first, &e, error)) return false;
    library->enumerations.push_back(std::move(e));
  }
  return true;
}

}  // namespace object_model_reference
