// What Wine's script engines keep of the objects a macro used, shown with objects of this
// program's own (no Vanu.dll), and how the stand-in application tells those references apart
// from objects that are alive for a reason of their own (EngineReferences).
//
// Wine 8's engines keep one reference to the class object behind every CreateObject (VBScript)
// and new ActiveXObject (JScript), and JScript's Enumerator never releases the IEnumVARIANT it
// took; VBScript's For Each releases its enumerator. These rows pin that: if a later Wine stops
// keeping them, the row fails and the README's note on it can go.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "engine_references.h"
#include "script_runner.h"

namespace {

// {6A1E4C52-8D2B-4F3A-9B61-0C7D2E5F4A19}
const CLSID kProbeClass = {0x6a1e4c52, 0x8d2b, 0x4f3a, {0x9b, 0x61, 0x0c, 0x7d, 0x2e, 0x5f, 0x4a, 0x19}};
constexpr wchar_t kProbeProgId[] = L"VanuTest.CountedProbe";

// Counts its references; deletes nothing (it lives on the test's stack).
template <class Interface>
class Counted : public Interface {
 public:
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
  LONG refs = 1;  // the test's own
};

// An enumerator of nothing.
class ProbeEnumerator : public Counted<IEnumVARIANT> {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumVARIANT)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD(Next)(ULONG, VARIANT*, ULONG* fetched) override {
    if (fetched != nullptr) *fetched = 0;
    return S_FALSE;
  }
  STDMETHOD(Skip)(ULONG) override { return S_FALSE; }
  STDMETHOD(Reset)() override { return S_OK; }
  STDMETHOD(Clone)(IEnumVARIANT**) override { return E_NOTIMPL; }
};

// A collection: _NewEnum gives `enumerator`; Self gives the collection itself; Take(object)
// records the object it was given.
class ProbeCollection : public Counted<IDispatch> {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    if (_wcsicmp(names[0], L"Self") == 0) {
      *ids = 1;
    } else if (_wcsicmp(names[0], L"Take") == 0) {
      *ids = 2;
    } else {
      *ids = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
  }
  STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO*, UINT*) override {
    if (id == DISPID_NEWENUM || id == 1) {
      if (result == nullptr) return E_INVALIDARG;
      IUnknown* given = id == 1 ? static_cast<IUnknown*>(this) : &enumerator;
      given->AddRef();
      V_VT(result) = id == 1 ? VT_DISPATCH : VT_UNKNOWN;
      V_UNKNOWN(result) = given;
      return S_OK;
    }
    if (id == 2 && params != nullptr && params->cArgs == 1) {
      taken = V_VT(&params->rgvarg[0]) == VT_DISPATCH ? V_UNKNOWN(&params->rgvarg[0]) : nullptr;
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  ProbeEnumerator enumerator;
  IUnknown* taken = nullptr;
};

// The class object of kProbeClass, registered in this process under kProbeProgId; its
// instances are `instance`.
class ProbeFactory : public Counted<IClassFactory> {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return instance.QueryInterface(iid, ppv);
  }
  STDMETHOD(LockServer)(BOOL) override { return S_OK; }
  ProbeCollection instance;
};

class EngineReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // The ProgID in a key of this test's own (Wine 8 looks ProgIDs up per machine only); the
    // class object, in this process.
    wchar_t clsid[64] = {};
    ASSERT_NE(0, StringFromGUID2(kProbeClass, clsid, 64));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, ClsidKey().c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, &key, nullptr));
    const LONG written =
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                       static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, written);
    ASSERT_EQ(S_OK, CoRegisterClassObject(kProbeClass, &factory_, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie_));
  }
  void TearDown() override {
    CoRevokeClassObject(cookie_);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, ClsidKey().c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, ProgIdKey().c_str());
    CoUninitialize();
  }

  static std::wstring ProgIdKey() { return kProbeProgId; }
  static std::wstring ClsidKey() { return ProgIdKey() + L"\\CLSID"; }

  ProbeFactory factory_;
  ProbeCollection collection_;
  DWORD cookie_ = 0;
};

TEST_F(EngineReferencesTest, WineScriptEnginesKeepAClassObjectPerCreateAndJScriptsEnumerator) {
  const struct {
    const char* name;
    ScriptLanguage language;
    const wchar_t* source;
    LONG classObjectKept;  // references to the class object the closed engine still holds
    LONG enumeratorKept;   // and to the collection's enumerator
  } rows[] = {
      {"VBScript CreateObject", ScriptLanguage::kVBScript,
       L"Set o = CreateObject(\"VanuTest.CountedProbe\")\nSet o = Nothing\n", 1, 0},
      {"JScript new ActiveXObject", ScriptLanguage::kJScript,
       L"var o = new ActiveXObject(\"VanuTest.CountedProbe\");\no = null;\n", 1, 0},
      {"VBScript For Each", ScriptLanguage::kVBScript, L"For Each x In Probe\nNext\n", 0, 0},
      {"JScript Enumerator", ScriptLanguage::kJScript,
       L"for (var e = new Enumerator(Probe); !e.atEnd(); e.moveNext()) {}\n", 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const LONG factoryBefore = factory_.refs;
    const LONG enumeratorBefore = collection_.enumerator.refs;
    const ScriptOutcome outcome = RunScript(row.language, row.source, {{L"Probe", &collection_}});
    EXPECT_EQ(ScriptOutcome::kCompleted, outcome.kind) << outcome.code;
    EXPECT_EQ(row.classObjectKept, factory_.refs - factoryBefore);
    EXPECT_EQ(row.enumeratorKept, collection_.enumerator.refs - enumeratorBefore);
    EXPECT_EQ(1, factory_.instance.refs) << "the object made was released";
    EXPECT_EQ(1, collection_.refs) << "the named object was released";
  }
  // What the engines kept is never given back; the counts are reset for the fixture's end.
  factory_.refs = 1;
}

TEST_F(EngineReferencesTest, TellsWhatTheEngineKeptAndLetsItGo) {
  EngineReferences references;
  IDispatch* handed = references.Hand(&collection_);
  ASSERT_NE(nullptr, handed);
  EXPECT_NE(static_cast<IDispatch*>(&collection_), handed);
  std::vector<std::wstring> echoed;
  const ScriptOutcome outcome = RunScript(
      ScriptLanguage::kJScript,
      L"Probe.Take(Probe.Self);\n"
      L"if (Probe.Self !== Probe) throw new Error(\"one forwarding object per object\");\n"
      L"for (var e = new Enumerator(Probe); !e.atEnd(); e.moveNext()) {}\n",
      {{L"Probe", handed}});
  handed->Release();
  EXPECT_EQ(ScriptOutcome::kCompleted, outcome.kind) << outcome.code;
  EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDispatch*>(&collection_)), collection_.taken)
      << "the object itself, not its forwarding object, was passed to it";
  EXPECT_EQ(std::vector<std::wstring>{L"an enumerator"}, references.Kept());
  EXPECT_LT(1, collection_.enumerator.refs) << "still held through the kept forwarding object";
  references.LetGo();
  EXPECT_EQ(1, collection_.enumerator.refs);
  EXPECT_EQ(1, collection_.refs);
  EXPECT_EQ(std::vector<std::wstring>{}, references.Kept());
}

}  // namespace
