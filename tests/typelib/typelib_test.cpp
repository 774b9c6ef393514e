// The type library of Vanu.dll against the object model: every type
// description in order, the interfaces with their members, the enumerations,
// the coclasses and the library attributes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "typelib_loader.h"
#include "vanu_versions.h"

namespace {

using vanu_test::TypeName;
using vanu_test::TypeString;

// One row of the expected listing in typelib_expected.inc; a null name marks an enumeration that
// is checked as the target of the alias just before it.
struct TypeRow { int index; TYPEKIND kind; const wchar_t* name; };
// params holds ';'-separated "flags type name" triples, with flags spelled as FlagString spells
// them; an empty string means no parameters.
struct MemberRow {
  const wchar_t* iface; const wchar_t* name; INVOKEKIND kind; MEMBERID dispid; bool hidden;
  const wchar_t* params;
};
// flags are the bits expected on top of the dual flags that both views must carry; a null help is
// compared as "".
struct InterfaceRow {
  const wchar_t* name; const wchar_t* iid; const wchar_t* base; WORD flags; const wchar_t* help;
};
struct CoclassRow { const wchar_t* name; const wchar_t* clsid; const wchar_t* def; const wchar_t* help; };
struct EnumRow { const wchar_t* alias; int count; };
// constants holds ';'-separated "name value" pairs, each value in decimal.
struct EnumConstantsRow { const wchar_t* alias; const wchar_t* constants; };

#include "typelib_expected.inc"

// IUnknown's three entries plus IDispatch's four.
constexpr int kDispatchSlots = 7;  // IUnknown and IDispatch
// Added to the first slot of every interface whose base is not IDispatch.
constexpr int kBaseSlots = 2;      // Application and Creator of _IVaNuDispObj

// Empty text gives no parts rather than one empty part, so "" params means zero parameters; a
// trailing separator adds no part ("a;" gives one).
std::vector<std::wstring> Split(const std::wstring& text, wchar_t sep) {
  std::vector<std::wstring> parts;
  if (text.empty()) return parts;
  std::wstringstream in(text);
  std::wstring part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// Fixed order i, o, p, r: an out and retval parameter is always written "or"; no flags gives "",
// and any other flag bit is ignored.
std::wstring FlagString(USHORT flags) {
  std::wstring s;
  if (flags & PARAMFLAG_FIN) s += L'i';
  if (flags & PARAMFLAG_FOUT) s += L'o';
  if (flags & PARAMFLAG_FOPT) s += L'p';
  if (flags & PARAMFLAG_FRETVAL) s += L'r';
  return s;
}

// Each test reads the library of both builds: the i686 deliverable's and the x64 one's.
class TypeLibTest : public ::testing::TestWithParam<vanu_test::TypeLibTarget> {
 protected:
  // Runs for each target; a fatal failure here skips the test body, so every test may use lib_ and
  // index_ freely.
  void SetUp() override {
    HRESULT hr = vanu_test::LoadVanuTypeLib(GetParam(), lib_.Receive());
    ASSERT_EQ(S_OK, hr) << "LoadTypeLibEx failed for "
                        << testing::PrintToString(vanu_test::VanuDllPath(GetParam()));
    for (UINT i = 0; i < lib_->GetTypeInfoCount(); ++i) {
      ComPtr<ITypeInfo> info;
      ASSERT_EQ(S_OK, lib_->GetTypeInfo(i, info.Receive()));
      // Name to library index for every type description; a duplicate name keeps its last index,
      // and a description whose name cannot be read lands under "".
      index_[TypeName(info.get())] = i;
    }
  }

  // The type description of that name; fails the test when it is missing.
  void Info(const std::wstring& name, ITypeInfo** info) {
    auto it = index_.find(name);
    ASSERT_NE(index_.end(), it) << testing::PrintToString(name);
    // The caller receives its own reference in *info.
    ASSERT_EQ(S_OK, lib_->GetTypeInfo(it->second, info));
  }

  // Filled in SetUp and kept for the whole test.
  ComPtr<ITypeLib> lib_;
  // The library index of the type that the alias at `index` names; -1 when it is no alias.
  int AliasTarget(int index) {
    ComPtr<ITypeInfo> alias, target;
    ComPtr<ITypeLib> containing;
    UINT at = 0;
    // Any failure along the chain, or an alias to a non-user-defined type such as VT_I4, yields
    // -1.
    if (FAILED(lib_->GetTypeInfo(index, alias.Receive()))) return -1;
    ScopedTypeAttr attr(alias.get());
    if (!attr || attr->typekind != TKIND_ALIAS || attr->tdescAlias.vt != VT_USERDEFINED ||
        FAILED(alias->GetRefTypeInfo(attr->tdescAlias.hreftype, target.Receive())) ||
        FAILED(target->GetContainingTypeLib(containing.Receive(), &at))) {
      return -1;
    }
    // The position GetContainingTypeLib reports, which is a position in whatever library holds the
    // target.
    return static_cast<int>(at);
  }

  std::map<std::wstring, UINT> index_;
};


TEST_P(TypeLibTest, LibraryAttributes) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(S_OK, lib_->GetLibAttr(&attr));
  GUID libid;
  // Parsing the expected LIBID is asserted, so a malformed literal fails here rather than in the
  // comparison.
  ASSERT_EQ(S_OK, CLSIDFromString(L"{CF60A685-22C5-424D-A074-24FF80932E03}", &libid));
  EXPECT_TRUE(IsEqualGUID(libid, attr->guid));
  EXPECT_EQ(0x0409u, attr->lcid);
  EXPECT_EQ(vanu_test::SysKindOf(GetParam()), attr->syskind);
  // The expected version numbers come from vanu_versions.h, so the test follows the build's
  // version.
  EXPECT_EQ(VANU_TYPELIB_VERSION_MAJOR, attr->wMajorVerNum);
  EXPECT_EQ(VANU_TYPELIB_VERSION_MINOR, attr->wMinorVerNum);
  // Wine marks every library it loaded with LIBFLAG_FHASDISKIMAGE; the file has no flags.
  EXPECT_EQ(0, attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE);
  lib_->ReleaseTLibAttr(attr);

  BSTR name = nullptr, help = nullptr, file = nullptr;
  // Preset to a non-zero value so that the zero expected below shows the call actually wrote it.
  DWORD context = 0xdeadbeef;
  ASSERT_EQ(S_OK, lib_->GetDocumentation(-1, &name, &help, &context, &file));
  EXPECT_STREQ(L"VaNu", name);
  EXPECT_STREQ(L"VaNu Duvude 2014 Object Library", help);
  // A null file means the library names no help file.
  EXPECT_EQ(nullptr, file);
  EXPECT_EQ(0u, context);
  SysFreeString(name);
  SysFreeString(help);
  SysFreeString(file);
}

TEST_P(TypeLibTest, TypeDescriptionsInOrder) {
  // Both the library and the table must hold 466 entries, so the loop covers every description
  // exactly once and in order.
  ASSERT_EQ(466u, lib_->GetTypeInfoCount());
  ASSERT_EQ(466u, sizeof(kTypes) / sizeof(kTypes[0]));
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.index);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, lib_->GetTypeInfo(row.index, info.Receive()));
    ScopedTypeAttr attr(info.get());
    ASSERT_TRUE(attr);
    EXPECT_EQ(row.kind, attr->typekind);
    if (row.name != nullptr) {
      EXPECT_EQ(std::wstring(row.name), TypeName(info.get()));
    } else {
      // An unnamed row is an enumeration: the alias one index before it must resolve to exactly
      // this index.
      EXPECT_EQ(row.index, AliasTarget(row.index - 1)) << "the enumeration its alias names";
    }
  }
}

TEST_P(TypeLibTest, InterfacesIdentifiersFlagsAndBases) {
  ASSERT_EQ(26u, sizeof(kInterfaces) / sizeof(kInterfaces[0]));
  for (const InterfaceRow& row : kInterfaces) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
    ComPtr<ITypeInfo> disp, view, base;
    Info(row.name, disp.Receive());
    // The dispatch view and its interface view must carry the same IID, checked on each.
    ASSERT_EQ(S_OK, vanu_test::InterfaceView(disp.get(), view.Receive()));
    GUID iid;
    ASSERT_EQ(S_OK, IIDFromString(row.iid, &iid));
    {
      ScopedTypeAttr a(disp.get());
      EXPECT_EQ(TKIND_DISPATCH, a->typekind);
      EXPECT_TRUE(IsEqualGUID(iid, a->guid));
      // The dispatch view must not carry FOLEAUTOMATION, unlike the interface view below; any flag
      // outside the expected set fails.
      EXPECT_EQ(TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | row.flags, a->wTypeFlags);
    }
    ScopedTypeAttr a(view.get());
    EXPECT_EQ(TKIND_INTERFACE, a->typekind);
    EXPECT_TRUE(IsEqualGUID(iid, a->guid));
    EXPECT_EQ(TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE | row.flags, a->wTypeFlags);
    // Exactly one base; its name is either IDispatch or another interface of the library.
    ASSERT_EQ(1, a->cImplTypes);
    HREFTYPE ref;
    ASSERT_EQ(S_OK, view->GetRefTypeOfImplType(0, &ref));
    ASSERT_EQ(S_OK, view->GetRefTypeInfo(ref, base.Receive()));
    EXPECT_EQ(std::wstring(row.base), TypeName(base.get()));

    BSTR help = nullptr;
    ASSERT_EQ(S_OK, disp->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr));
    // A missing and an empty help string compare equal as "".
    EXPECT_EQ(std::wstring(row.help ? row.help : L""), std::wstring(help ? help : L""));
    SysFreeString(help);
  }
}

// Every own member of every interface, read from the interface view: name,
// DISPID, invoke kind, flags, parameters and the vtable slot after the
// IUnknown, IDispatch and inherited entries.
TEST_P(TypeLibTest, MembersOfEveryInterface) {
  // Rows grouped by interface keep table order, which must match GetFuncDesc order; an interface
  // without rows gets an empty group, so its view must have no functions.
  std::map<std::wstring, std::vector<const MemberRow*>> expected;
  for (const MemberRow& row : kMembers) expected[row.iface].push_back(&row);
  for (const InterfaceRow& iface : kInterfaces) {
    ComPtr<ITypeInfo> disp, view;
    Info(iface.name, disp.Receive());
    ASSERT_EQ(S_OK, vanu_test::InterfaceView(disp.get(), view.Receive()));
    const std::vector<const MemberRow*>& rows = expected[iface.name];
    // 7 for a direct IDispatch descendant, otherwise 9.
    const int first_slot =
        kDispatchSlots + (std::wstring(iface.base) == L"IDispatch" ? 0 : kBaseSlots);
    ScopedTypeAttr attr(view.get());
    ASSERT_EQ(rows.size(), static_cast<size_t>(attr->cFuncs)) << testing::PrintToString(std::wstring(iface.name));
    // Wine reports the table size in the library's own entries: 4 bytes for the 32-bit
    // target, 8 for the 64-bit one.
    const int entry = vanu_test::SysKindOf(GetParam()) == SYS_WIN64 ? 8 : 4;
    // Example: first slot 9 and 3 functions in the 64-bit library give (9 + 3) * 8 = 96 bytes.
    EXPECT_EQ((first_slot + attr->cFuncs) * entry, attr->cbSizeVft);
    for (UINT i = 0; i < rows.size(); ++i) {
      const MemberRow& row = *rows[i];
      SCOPED_TRACE(testing::PrintToString(std::wstring(row.iface) + L"::" + row.name + L" #" + std::to_wstring(i + 1)));
      FUNCDESC* f = nullptr;
      ASSERT_EQ(S_OK, view->GetFuncDesc(i, &f));
      EXPECT_EQ(row.dispid, f->memid);
      EXPECT_EQ(row.kind, f->invkind);
      EXPECT_EQ(FUNC_PUREVIRTUAL, f->funckind);
      EXPECT_EQ(CC_STDCALL, f->callconv);
      // Exactly FHIDDEN for hidden members and no flag at all otherwise; any other function flag
      // fails.
      EXPECT_EQ(row.hidden ? FUNCFLAG_FHIDDEN : 0, f->wFuncFlags);
      EXPECT_EQ(L"HRESULT", TypeString(view.get(), f->elemdescFunc.tdesc));
      // A 64-bit process sees the member offsets of either library in its own pointer size
      // (a 32-bit library's are scaled; cbSizeVft above is not).
      EXPECT_EQ(static_cast<SHORT>((first_slot + i) * sizeof(void*)), f->oVft);

      // Room for the member name plus up to fifteen parameter names.
      BSTR names[16] = {};
      UINT count = 0;
      ASSERT_EQ(S_OK, view->GetNames(f->memid, names, 16, &count));
      EXPECT_STREQ(row.name, names[0]);
      std::vector<std::wstring> params = Split(row.params, L';');
      ASSERT_EQ(params.size(), static_cast<size_t>(f->cParams));
      for (int p = 0; p < f->cParams; ++p) {
        // A parameter with no flags is written with a leading space: " long Index" splits into "",
        // "long" and "Index".
        std::vector<std::wstring> parts = Split(params[p], L' ');
        ASSERT_EQ(3u, parts.size());
        const ELEMDESC& e = f->lprgelemdescParam[p];
        EXPECT_EQ(parts[0], FlagString(e.paramdesc.wParamFlags)) << "parameter " << p;
        EXPECT_EQ(parts[1], TypeString(view.get(), e.tdesc)) << "parameter " << p;
        // GetNames looks members up by DISPID, which a put accessor shares with its get
        // accessor: the unnamed value of a put accessor is checked by count only.
        if (row.kind != INVOKE_PROPERTYPUT) {
          // names[0] is the member itself, so parameter p's name sits at p + 1.
          ASSERT_LT(static_cast<UINT>(p + 1), count) << "parameter " << p;
          EXPECT_EQ(parts[2], std::wstring(names[p + 1])) << "parameter " << p;
        }
      }
      // Only the count names GetNames filled are freed; the rest stay null.
      for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
      view->ReleaseFuncDesc(f);
    }
  }
}

TEST_P(TypeLibTest, GetImageMsoReturnsStdole2TypeDescription36) {
  ComPtr<ITypeInfo> disp, view, ref;
  Info(L"_CommandBars", disp.Receive());
  ASSERT_EQ(S_OK, vanu_test::InterfaceView(disp.get(), view.Receive()));
  FUNCDESC* f = nullptr;
  // Function index 36 of the interface view, zero-based.
  ASSERT_EQ(S_OK, view->GetFuncDesc(36, &f));  // the 37th own member
  ASSERT_EQ(0x60030024, f->memid);
  ASSERT_EQ(4, f->cParams);
  // The fourth parameter must be a pointer to a pointer to a user-defined type.
  const TYPEDESC& t = f->lprgelemdescParam[3].tdesc;
  ASSERT_EQ(VT_PTR, t.vt);
  ASSERT_EQ(VT_PTR, t.lptdesc->vt);
  ASSERT_EQ(VT_USERDEFINED, t.lptdesc->lptdesc->vt);
  ASSERT_EQ(S_OK, view->GetRefTypeInfo(t.lptdesc->lptdesc->hreftype, ref.Receive()));
  // Released only once the TYPEDESC chain is no longer read; ref holds its own reference.
  view->ReleaseFuncDesc(f);

  ComPtr<ITypeLib> stdole;
  // Preset so that the expected index shows the call wrote it.
  UINT index = 0xdeadbeef;
  // The referenced type must come from another library: stdole, at index 36 there, with major
  // version 2.
  ASSERT_EQ(S_OK, ref->GetContainingTypeLib(stdole.Receive(), &index));
  EXPECT_EQ(36u, index);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(S_OK, stdole->GetLibAttr(&attr));
  EXPECT_TRUE(IsEqualGUID(IID_StdOle, attr->guid));
  EXPECT_EQ(2, attr->wMajorVerNum);
  stdole->ReleaseTLibAttr(attr);
}

// Late binding: names resolve to the DISPIDs of the object model on the dispatch view.
TEST_P(TypeLibTest, IDsOfNames) {
  struct Case { const wchar_t* iface; const wchar_t* name; HRESULT hr; MEMBERID id; };
  static const Case kCases[] = {
      {L"_CommandBars", L"Item", S_OK, 0},
      {L"_CommandBars", L"_NewEnum", S_OK, DISPID_NEWENUM},
      {L"CommandBarControls", L"Item", S_OK, 0},
      {L"CommandBarControls", L"_NewEnum", S_OK, DISPID_NEWENUM},
      {L"_CommandBars", L"DisplayTooltips", S_OK, 0x60030004},
      {L"_CommandBars", L"DisplayKeysInTooltips", S_OK, 0x60030006},
      {L"_CommandBars", L"Application", S_OK, 0x60020000},
      {L"CommandBar", L"Application", S_OK, 0x60020000},
      {L"CommandBarControls", L"Creator", S_OK, 0x60020001},
      {L"CommandBarControl", L"Creator", S_OK, 0x60020001},
      {L"CommandBarControl", L"Reserved7", S_OK, 0x60040034},
      {L"Assistant", L"Creator", S_OK, 0x60020001},
      {L"DocumentProperties", L"Item", DISP_E_UNKNOWNNAME, MEMBERID_NIL},
      {L"DocumentProperties", L"Application", DISP_E_UNKNOWNNAME, MEMBERID_NIL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.iface) + L"." + c.name));
    ComPtr<ITypeInfo> disp;
    Info(c.iface, disp.Receive());
    // The API takes a non-const name array; the name is only passed in.
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    // Preset to a value no case expects, so each case shows the id was written, MEMBERID_NIL
    // included on failure.
    MEMBERID id = 0x12345678;
    // Resolved on the dispatch view; a name that view does not know gives DISP_E_UNKNOWNNAME.
    EXPECT_EQ(c.hr, disp->GetIDsOfNames(&name, 1, &id));
    EXPECT_EQ(c.id, id);
  }
}

TEST_P(TypeLibTest, Coclasses) {
  for (const CoclassRow& row : kCoclasses) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
    ComPtr<ITypeInfo> info, def;
    Info(row.name, info.Receive());
    ScopedTypeAttr attr(info.get());
    GUID clsid;
    ASSERT_EQ(S_OK, CLSIDFromString(row.clsid, &clsid));
    EXPECT_TRUE(IsEqualGUID(clsid, attr->guid));
    // Exactly FCANCREATE; any other type flag fails.
    EXPECT_EQ(TYPEFLAG_FCANCREATE, attr->wTypeFlags);
    ASSERT_EQ(1, attr->cImplTypes);
    INT flags = 0;
    ASSERT_EQ(S_OK, info->GetImplTypeFlags(0, &flags));
    // The single implemented interface must be the default one and carry no other impl flag.
    EXPECT_EQ(IMPLTYPEFLAG_FDEFAULT, flags);
    HREFTYPE ref;
    ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(0, &ref));
    ASSERT_EQ(S_OK, info->GetRefTypeInfo(ref, def.Receive()));
    EXPECT_EQ(std::wstring(row.def), TypeName(def.get()));
    BSTR help = nullptr;
    ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr));
    EXPECT_EQ(std::wstring(row.help ? row.help : L""), std::wstring(help ? help : L""));
    SysFreeString(help);
  }
}

// The constants of one enumeration, in order.
struct Constant { std::wstring name; LONG value; };

// Same per-target library as TypeLibTest, plus a reader that follows an alias to its enumeration.
class EnumTest : public TypeLibTest {
 protected:
  // Reads the enumeration behind the alias; checks member ids and constant type on the way.
  void Constants(const std::wstring& alias, std::vector<Constant>* out) {
    ComPtr<ITypeInfo> info, en;
    Info(alias, info.Receive());
    ScopedTypeAttr a(info.get());
    ASSERT_EQ(TKIND_ALIAS, a->typekind);
    ASSERT_EQ(VT_USERDEFINED, a->tdescAlias.vt);
    ASSERT_EQ(S_OK, info->GetRefTypeInfo(a->tdescAlias.hreftype, en.Receive()));
    ScopedTypeAttr e(en.get());
    ASSERT_EQ(TKIND_ENUM, e->typekind);
    for (int i = 0; i < e->cVars; ++i) {
      VARDESC* v = nullptr;
      ASSERT_EQ(S_OK, en->GetVarDesc(i, &v));
      // The i-th constant must have member id 0x40000000 + i, so ids run consecutively in
      // declaration order.
      EXPECT_EQ(0x40000000 + i, v->memid);
      EXPECT_EQ(VAR_CONST, v->varkind);
      // widl stores enumeration constants as VT_I4 (a 32-bit int either way).
      EXPECT_EQ(VT_I4, V_VT(v->lpvarValue));
      BSTR name = nullptr;
      UINT n = 0;
      // With room for a single name, GetNames yields just the constant's own name.
      ASSERT_EQ(S_OK, en->GetNames(v->memid, &name, 1, &n));
      // Appends without clearing, so each caller passes an empty vector.
      out->push_back({name, V_I4(v->lpvarValue)});
      SysFreeString(name);
      en->ReleaseVarDesc(v);
    }
  }
};

TEST_P(EnumTest, EveryEnumerationHasItsNumberOfConstants) {
  ASSERT_EQ(218u, sizeof(kEnums) / sizeof(kEnums[0]));
  for (const EnumRow& row : kEnums) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.alias)));
    // The enumeration itself follows its alias.
    ASSERT_EQ(1u, index_.count(row.alias));
    // The enumeration must sit at the index right after its alias.
    EXPECT_EQ(static_cast<int>(index_[row.alias]) + 1,
              AliasTarget(static_cast<int>(index_[row.alias])));
    std::vector<Constant> constants;
    Constants(row.alias, &constants);
    EXPECT_EQ(static_cast<size_t>(row.count), constants.size());
  }
}

TEST_P(EnumTest, FixedEnumerationsExactly) {
  for (const EnumConstantsRow& row : kFixedEnums) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.alias)));
    std::vector<Constant> actual;
    Constants(row.alias, &actual);
    std::vector<std::wstring> expected = Split(row.constants, L';');
    // Equal lengths are asserted before the pairwise loop indexes both vectors.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      std::vector<std::wstring> parts = Split(expected[i], L' ');
      EXPECT_EQ(parts[0], actual[i].name);
      // Values are decimal and may be negative, as "-4105" is.
      EXPECT_EQ(std::stol(parts[1]), actual[i].value) << testing::PrintToString(parts[0]);
    }
  }
}

TEST_P(EnumTest, NamedValues) {
  std::vector<Constant> sync, language, encoding;
  Constants(L"VanuSyncStatusType", &sync);
  std::map<std::wstring, LONG> s;
  // By name; a duplicate name would keep its last value.
  for (const Constant& c : sync) s[c.name] = c.value;
  // Presence is asserted first so that a missing name fails instead of reading the 0 that
  // operator[] would insert.
  ASSERT_EQ(1u, s.count(L"vanuSyncStatusNoSharedWorkspace"));
  ASSERT_EQ(1u, s.count(L"vanuSyncStatusNotRoaming"));
  EXPECT_EQ(0, s[L"vanuSyncStatusNoSharedWorkspace"]);
  EXPECT_EQ(0, s[L"vanuSyncStatusNotRoaming"]);

  // Locale identifiers and code-page numbers.
  Constants(L"VanuLanguageID", &language);
  Constants(L"VanuEncoding", &encoding);
  auto has = [](const std::vector<Constant>& cs, LONG v) {
    for (const Constant& c : cs) if (c.value == v) return true;
    return false;
  };
  for (LONG lcid : {0x0409, 0x0407, 0x040C, 0x0411, 0x0804}) EXPECT_TRUE(has(language, lcid)) << lcid;
  for (LONG cp : {1252, 932, 936, 65001, 28591}) EXPECT_TRUE(has(encoding, cp)) << cp;

  // In the Xl enumerations "automatic" is -4105 and "none" -4142.
  int xl = 0;
  for (const EnumRow& row : kEnums) {
    std::wstring alias = row.alias;
    // A case-sensitive prefix: only aliases starting with "Xl" count.
    if (alias.compare(0, 2, L"Xl") != 0) continue;
    ++xl;
    std::vector<Constant> cs;
    Constants(alias, &cs);
    for (const Constant& c : cs) {
      // A suffix test: "xlNone" ends with "None", and a name shorter than the tail never matches.
      auto ends = [&](const wchar_t* tail) {
        std::wstring t = tail;
        return c.name.size() >= t.size() && c.name.compare(c.name.size() - t.size(), t.size(), t) == 0;
      };
      if (ends(L"Automatic")) {
        EXPECT_EQ(-4105, c.value) << testing::PrintToString(c.name);
      }
      if (ends(L"None")) {
        EXPECT_EQ(-4142, c.value) << testing::PrintToString(c.name);
      }
    }
  }
  // Guards the loop itself: a wrong count means the prefix selected other aliases than expected.
  EXPECT_EQ(39, xl);

  ComPtr<ITypeInfo> rgb;
  Info(L"VanuRGBType", rgb.Receive());
  ScopedTypeAttr a(rgb.get());
  EXPECT_EQ(TKIND_ALIAS, a->typekind);
  // This alias names a plain VT_I4 rather than an enumeration, so Constants cannot read it.
  EXPECT_EQ(VT_I4, a->tdescAlias.vt);
}

// The five forms of values, counted over all enumerations.
TEST_P(EnumTest, ValueFormTotals) {
  int zero_based = 0, one_based = 0, mixed_one = 0, mixed_zero = 0, own = 0;
  for (const EnumRow& row : kEnums) {
    std::vector<Constant> cs;
    Constants(row.alias, &cs);
    ASSERT_FALSE(cs.empty());
    // True when the values from position `from` onward run start, start + 1, and so on: from 1
    // with start 1, the values -2, 1, 2, 3 pass.
    auto sequence = [&](size_t from, LONG start) {
      for (size_t i = from; i < cs.size(); ++i)
        if (cs[i].value != start + static_cast<LONG>(i - from)) return false;
      return true;
    };
    const std::wstring& first = cs[0].name;
    // Whether the first constant's name ends in "Mixed".
    bool mixed_name = first.size() >= 5 && first.compare(first.size() - 5, 5, L"Mixed") == 0;
    // First match wins: a single constant 0 counts as zero-based, and -2, 0, 1 under a "Mixed"
    // name fails sequence(1, 1) and lands in mixed_zero.
    if (sequence(0, 0)) ++zero_based;
    else if (sequence(0, 1)) ++one_based;
    else if (cs[0].value == -2 && mixed_name && sequence(1, 1)) ++mixed_one;
    else if (cs[0].value == -2 && sequence(1, 0)) ++mixed_zero;
    else ++own;
  }
  // The five totals add up to 218, the number of rows in kEnums, so every enumeration falls into
  // exactly one form.
  EXPECT_EQ(62, zero_based);
  EXPECT_EQ(37, one_based);
  EXPECT_EQ(47, mixed_one);
  EXPECT_EQ(17, mixed_zero);
  EXPECT_EQ(55, own);
}

// Each test of TypeLibTest runs once per target, named by TargetName:
// Targets/TypeLibTest.LibraryAttributes/i686 and .../x64.
INSTANTIATE_TEST_SUITE_P(Targets, TypeLibTest,
                         ::testing::Values(vanu_test::TypeLibTarget::kI686,
                                           vanu_test::TypeLibTarget::kX64),
                         [](const auto& info) { return vanu_test::TargetName(info.param); });
// EnumTest needs its own instantiation; deriving from TypeLibTest does not carry that one over.
INSTANTIATE_TEST_SUITE_P(Targets, EnumTest,
                         ::testing::Values(vanu_test::TypeLibTarget::kI686,
                                           vanu_test::TypeLibTarget::kX64),
                         [](const auto& info) { return vanu_test::TargetName(info.param); });

}  // namespace
