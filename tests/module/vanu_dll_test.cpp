// Vanu.dll as a client and the Java side see it: loaded with LoadLibrary, its exports called
// directly, its classes also reached through COM once its own DllRegisterServer has
// registered them. Each case runs in a process of its own, so the module starts fresh every
// time.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <functional>
#include <string>

#include "vanu_test_support.h"
#include "vanu_typelib.h"

namespace {

using vanu_test::CountingOuter;
using vanu_test::RecordingEnv;
using vanu_test::RecordingHost;
using vanu_test::Sentinel;

using vanu_test::DllCanUnloadNowFn;
using vanu_test::DllGetClassObjectFn;
using vanu_test::ExportOf;
using vanu_test::InitServicesFn;

// An interface identifier used only by the CommandBars tests below: a CommandBars instance must
// answer it with its own `_CommandBars` pointer, and a CDocumentProperties instance must refuse it
// with E_NOINTERFACE.
const IID kIID_CommandBarsCompat = {
    0x000c0302, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A fixture that loads Vanu.dll straight from disk and keeps the three exports every test calls.
// Tests reach the classes through `getClassObject_` rather than through COM unless they register
// the server first. At the end of each test, TearDown requires that `DllCanUnloadNow` reports
// S_OK.
class VanuDllTest : public ::testing::Test {
 protected:
  // COM is initialised before the library is loaded, because later tests call CoCreateInstance and
  // load type libraries. Any failed ASSERT here ends the test before its body runs, so the body
  // can rely on all three function pointers being non-null.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    module_ = LoadLibraryW(vanu_test::VanuDllPathBesideProgram().c_str());
    ASSERT_NE(nullptr, module_) << "Vanu.dll beside the test program, error " << GetLastError();
    initServices_ = ExportOf<InitServicesFn>(module_, "InitServices");
    canUnloadNow_ =
        ExportOf<DllCanUnloadNowFn>(module_, "DllCanUnloadNow");
    getClassObject_ =
        ExportOf<DllGetClassObjectFn>(module_, "DllGetClassObject");
    ASSERT_NE(nullptr, initServices_);
    ASSERT_NE(nullptr, canUnloadNow_);
    ASSERT_NE(nullptr, getClassObject_);
  }
  // The S_OK check holds only if every object, class object and LockServer(TRUE) of the test has
  // been balanced by now. Objects held in the test body's ComPtrs are already released when
  // TearDown runs. A test that frees the library itself sets `module_` to nullptr, so both the
  // unload check and the second FreeLibrary are skipped.
  void TearDown() override {
    if (module_ != nullptr && canUnloadNow_ != nullptr) {
      EXPECT_EQ(S_OK, canUnloadNow_()) << "the test released every object it got";
    }
    if (module_ != nullptr) FreeLibrary(module_);
    CoUninitialize();
  }

  // The class object of `clsid` as IClassFactory (asserting success).
  void ClassFactory(REFCLSID clsid, ComPtr<IClassFactory>& factory) {
    // The helpers return void so that ASSERT_ macros can be used inside them; a failure returns
    // from the helper and leaves `factory` or `out` empty.
    ASSERT_EQ(S_OK, getClassObject_(clsid, IID_IClassFactory, factory.ReceiveVoid()));
    ASSERT_TRUE(factory);
  }
  // A new plain instance of `clsid`, asked for `iid` (asserting success).
  template <class T>
  void Create(REFCLSID clsid, REFIID iid, ComPtr<T>& out) {
    // A fresh class object is fetched for each creation and released when this helper returns. The
    // only reference left afterwards is the one `out` holds on the new instance.
    ComPtr<IClassFactory> factory;
    ClassFactory(clsid, factory);
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, iid, out.ReceiveVoid()));
    ASSERT_TRUE(out);
  }

  // The module handle and the three exports, all filled by SetUp and read by TearDown. `module_`
  // is reset to nullptr by a test that unloads the library on its own.
  HMODULE module_ = nullptr;
  InitServicesFn initServices_ = nullptr;
  DllCanUnloadNowFn canUnloadNow_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
};

// One row per class in the module's object map. `primary` is the interface an instance must also
// answer as IDispatch, and the interface whose GUID its type information carries.
struct ClassRow {
  const char* name;
  const CLSID* clsid;
  const IID* primary;  // the dual interface
};
// Both creatable classes. Every test that loops over this table expects the same lock, identity
// and error behaviour from each of them.
const ClassRow kClasses[] = {
    {"CommandBars", &CLSID_CommandBars, &IID__CommandBars},
    {"CDocumentProperties", &CLSID_CDocumentProperties, &IID_DocumentProperties},
};

// --- Exports and resources ---------------------------------------------------------------

TEST_F(VanuDllTest, ExportsTheFiveEntryPointsByNameAndOrdinal) {
  // Each export must exist by name and must have the given fixed ordinal, because the name lookup
  // and the ordinal lookup have to return the same address.
  const struct {
    const char* name;
    WORD ordinal;
  } rows[] = {{"InitServices", 1},
              {"DllCanUnloadNow", 2},
              {"DllGetClassObject", 3},
              {"DllRegisterServer", 4},
              {"DllUnregisterServer", 5}};
  for (const auto& row : rows) {
    FARPROC byName = GetProcAddress(module_, row.name);
    // MAKEINTRESOURCEA puts the ordinal in the low word of the name pointer, which makes
    // GetProcAddress look the function up by ordinal instead of by name.
    FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(row.ordinal));
    EXPECT_NE(nullptr, byName) << row.name;
    EXPECT_EQ(byName, byOrdinal) << row.name;
  }
}

TEST_F(VanuDllTest, CarriesItsVersionBlockStringAndManifest) {
  wchar_t text[32] = {};
  // LoadStringW returns the number of characters copied without the terminator. For "VaNu" that is
  // 4, so the string must be exactly these four characters.
  EXPECT_EQ(4, LoadStringW(module_, 100, text, 32));
  EXPECT_STREQ(L"VaNu", text);

  // Type 24 is RT_MANIFEST and type 16 is RT_VERSION. Manifest id 2 is the id Windows reads for a
  // DLL's isolation-aware manifest, and version id 1 is the module's version block.
  HRSRC manifest = FindResourceW(module_, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24));
  ASSERT_NE(nullptr, manifest);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module_, manifest)));
  const std::string xml(bytes, SizeofResource(module_, manifest));
  EXPECT_NE(std::string::npos, xml.find("level=\"asInvoker\"")) << xml;
  EXPECT_NE(std::string::npos, xml.find("uiAccess=\"false\"")) << xml;

  HRSRC version = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
  ASSERT_NE(nullptr, version);
  const DWORD size = SizeofResource(module_, version);
  // The version block is copied into a buffer the test owns, and VerQueryValueW then walks that
  // copy. `size` bounds the copy to exactly the resource's bytes.
  std::string block(static_cast<const char*>(LockResource(LoadResource(module_, version))), size);
  UINT length = 0;
  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(&block[0], L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
  EXPECT_EQ(0x00000001u, fixed->dwFileVersionLS);
  EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
  EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(&block[0], L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The Translation value is one pair of WORDs, language then code page, so its length is 2 × 2 =
  // 4 bytes.
  ASSERT_EQ(4u, length);
  EXPECT_EQ(0x0409, translation[0]);
  EXPECT_EQ(1200, translation[1]);
  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } strings[] = {{L"FileDescription", L"VaNu Module"},
                 {L"ProductName", L"VaNu Module"},
                 {L"InternalName", L"VaNu"},
                 {L"OriginalFilename", L"VaNu.DLL"}};
  for (const auto& row : strings) {
    // The path segment is made from the translation pair above: language 0x0409 followed by code
    // page 1200, written in hex as 04B0, gives "040904B0".
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.key;
    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(&block[0], path.c_str(), reinterpret_cast<void**>(&value),
                               &length))
        << path;
    EXPECT_STREQ(row.value, value) << path;
  }
}

// --- Lock count and unloading ------------------------------------------------------------

TEST_F(VanuDllTest, UnloadAnswerFollowsInstancesAndLockServer) {
  // Loading the module alone takes no lock.
  EXPECT_EQ(S_OK, canUnloadNow_()) << "right after loading";
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    ComPtr<IClassFactory> factory;
    ClassFactory(*row.clsid, factory);
    // Holding a class object counts against unloading, even before any instance exists.
    EXPECT_EQ(S_FALSE, canUnloadNow_()) << "while the class object is held";

    ComPtr<IUnknown> instance;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, instance.ReceiveVoid()));
    // From here, three things keep the module loaded at once: the factory, the instance and the
    // server lock. The checks that follow drop them one at a time, and S_FALSE must remain until
    // the last one is gone.
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Close();
    EXPECT_EQ(S_FALSE, canUnloadNow_()) << "instance alive and server locked";
    instance.Close();
    EXPECT_EQ(S_FALSE, canUnloadNow_()) << "server still locked";

    // The lock may be released through a newly fetched class object. Because the class object is
    // cached (next test), this is the same object that took the lock.
    ClassFactory(*row.clsid, factory);
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    EXPECT_EQ(S_FALSE, canUnloadNow_()) << "class object still held";
    factory.Close();
    EXPECT_EQ(S_OK, canUnloadNow_()) << "after the last release";
  }
}

// The class object stays in the module's map after every client has released it, while only client
// references count against unloading.
TEST_F(VanuDllTest, ClassObjectIsCachedAndOnlyClientReferencesLockTheModule) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    ComPtr<IClassFactory> first, second;
    ClassFactory(*row.clsid, first);
    ClassFactory(*row.clsid, second);
    EXPECT_EQ(first.get(), second.get());
    IClassFactory* const cached = first.get();

    // The map holds one reference; each client reference above it counts, and the module is
    // locked once for all of them (count 1 -> 2 locks, 2 -> 1 unlocks).
    EXPECT_EQ(4u, first->AddRef());
    EXPECT_EQ(3u, first->Release());
    second.Close();
    EXPECT_EQ(S_FALSE, canUnloadNow_());
    first.Close();
    // Reaching S_OK here while the map still holds its reference shows that this reference keeps
    // no module lock.
    EXPECT_EQ(S_OK, canUnloadNow_()) << "the cached class object alone holds no lock";

    // The object fetched after all clients have released it must be the same cached pointer. Its
    // IUnknown must be that same pointer too, cast to IUnknown.
    ClassFactory(*row.clsid, first);
    EXPECT_EQ(cached, first.get()) << "still the cached class object";
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, first->QueryInterface(IID_IUnknown, unknown.ReceiveVoid()));
    EXPECT_EQ(static_cast<IUnknown*>(cached), unknown.get());
    unknown.Close();
    first.Close();
    EXPECT_EQ(S_OK, canUnloadNow_());
  }
}

// --- Class objects: every error ----------------------------------------------------------

TEST_F(VanuDllTest, ClassesOutsideTheObjectMapAreNotAvailable) {
  // Every row must be refused, including a class that the type library describes and an interface
  // identifier used in place of a class. This shows that the lookup compares class identifiers
  // against the object map only.
  const CLSID rows[] = {
      CLSID_NULL,
      // The classes of the registration scripts that no class applies.
      {0x212C3FCF, 0x09FA, 0x4B72, {0x80, 0x2A, 0x26, 0xBF, 0x2D, 0xC7, 0x50, 0xF8}},
      {0xB54623E3, 0xB6FC, 0x4759, {0x9E, 0x5F, 0xC8, 0x66, 0x5F, 0x26, 0x04, 0x03}},
      {0x7D187C3E, 0xF073, 0x42F9, {0xBB, 0xFA, 0x65, 0x1A, 0x71, 0x86, 0x5C, 0xAF}},
      {0xF8942A66, 0xC609, 0x4680, {0xBE, 0x98, 0xFE, 0xB2, 0x63, 0x6F, 0x10, 0xAE}},
      CLSID_MsoEnvelope,  // a coclass of the type library, without a class here
      {0xDB39F62D, 0x61BA, 0x429E, {0x86, 0x87, 0x64, 0xC7, 0x55, 0x8A, 0x5A, 0x19}},
      // The interface identifier of the creatable class's interface is no class.
      IID__CommandBars,
  };
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    // The same refusal is expected whichever interface is asked for. The class check therefore
    // comes before the interface check.
    for (const IID* iid : {&IID_IClassFactory, &IID_IUnknown}) {
      // The out pointer starts at Sentinel's value. The check below then needs the refused call to
      // overwrite it with nullptr.
      void* out = Sentinel<void>();
      EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject_(rows[i], *iid, &out)) << "row " << i;
      EXPECT_EQ(nullptr, out) << "row " << i;
    }
  }
  EXPECT_EQ(S_OK, canUnloadNow_());
}

TEST_F(VanuDllTest, ClassObjectRequestErrors) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    // A null out pointer is refused with E_POINTER before the interface is looked at.
    EXPECT_EQ(E_POINTER, getClassObject_(*row.clsid, IID_IClassFactory, nullptr));

    // A class object answers IClassFactory and IUnknown (see the cached test) and none of these.
    // That includes the instance's own primary interface and IJavaObject.
    const IID* unsupported[] = {&IID_IDispatch, &IID_IClassFactory2, row.primary,
                                &IID_IJavaObject};
    for (const IID* iid : unsupported) {
      void* out = Sentinel<void>();
      EXPECT_EQ(E_NOINTERFACE, getClassObject_(*row.clsid, *iid, &out));
      EXPECT_EQ(nullptr, out);
    }
    EXPECT_EQ(S_OK, canUnloadNow_()) << "a refused request leaves no lock";
  }
}

TEST_F(VanuDllTest, CreateInstanceErrorsLeaveNothingBehind) {
  // One outer object serves every aggregated row. Its count and its query log are checked after
  // the loop to show that refused aggregation never touched it.
  CountingOuter outer;
  const struct {
    const CLSID* clsid;
    bool aggregated;
    const IID* iid;
    HRESULT expected;
  } rows[] = {
      {&CLSID_CommandBars, true, &IID_IDispatch, CLASS_E_NOAGGREGATION},
      {&CLSID_CommandBars, true, &IID__CommandBars, CLASS_E_NOAGGREGATION},
      {&CLSID_CommandBars, true, &IID_IJavaObject, CLASS_E_NOAGGREGATION},
      {&CLSID_CDocumentProperties, true, &IID_IDispatch, CLASS_E_NOAGGREGATION},
      {&CLSID_CDocumentProperties, true, &IID_DocumentProperties, CLASS_E_NOAGGREGATION},
      {&CLSID_CommandBars, false, &IID_IClassFactory, E_NOINTERFACE},
      {&CLSID_CommandBars, false, &IID_CommandBar, E_NOINTERFACE},
      {&CLSID_CDocumentProperties, false, &IID__IVaNuDispObj, E_NOINTERFACE},
      {&CLSID_CDocumentProperties, false, &IID__CommandBars, E_NOINTERFACE},
      // The aggregated form answers everything but IUnknown through its contained object.
      {&CLSID_CommandBars, false, &IID_IPersist, E_NOINTERFACE},
  };
  // Each row fetches and releases its own factory. The S_OK unload check after each row shows that
  // an object refused after creation started leaves no instance and no lock behind.
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    ComPtr<IClassFactory> factory;
    ClassFactory(*rows[i].clsid, factory);
    // Any row whose aggregated flag is set asks for an interface other than IUnknown, which COM
    // forbids for aggregated creation; those rows must fail with CLASS_E_NOAGGREGATION.
    void* out = Sentinel<void>();
    EXPECT_EQ(rows[i].expected,
              factory->CreateInstance(rows[i].aggregated ? &outer : nullptr, *rows[i].iid, &out))
        << "row " << i;
    EXPECT_EQ(nullptr, out) << "row " << i;
    factory.Close();
    EXPECT_EQ(S_OK, canUnloadNow_()) << "row " << i << ": the refused object is gone";
  }
  EXPECT_EQ(1, outer.refs) << "the outer object was never counted";
  EXPECT_TRUE(outer.queried.empty());

  for (const ClassRow& row : kClasses) {
    ComPtr<IClassFactory> factory;
    ClassFactory(*row.clsid, factory);
    EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IUnknown, nullptr)) << row.name;
    // A null out pointer gives E_POINTER in both the plain and the aggregated form, before any
    // object is built.
    EXPECT_EQ(E_POINTER, factory->CreateInstance(&outer, IID_IUnknown, nullptr)) << row.name;
  }
  EXPECT_EQ(S_OK, canUnloadNow_());
}

// --- Instances: identity and aggregation ------------------------------------------------

TEST_F(VanuDllTest, IdentityIsTheJavaObjectInterface) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    ComPtr<IUnknown> instance;
    // The instance is asked for IDispatch but held as IUnknown. Create's template type only sets
    // how the ComPtr stores the pointer.
    Create(*row.clsid, IID_IDispatch, instance);
    EXPECT_EQ(S_FALSE, canUnloadNow_()) << "an instance locks the module";

    ComPtr<IUnknown> unknown, javaObject, dispatch, primary;
    ASSERT_EQ(S_OK, instance->QueryInterface(IID_IUnknown, unknown.ReceiveVoid()));
    ASSERT_EQ(S_OK, instance->QueryInterface(IID_IJavaObject, javaObject.ReceiveVoid()));
    ASSERT_EQ(S_OK, instance->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid()));
    ASSERT_EQ(S_OK, instance->QueryInterface(*row.primary, primary.ReceiveVoid()));
    // Identity rules: IUnknown and IJavaObject are the same pointer, IDispatch and the primary
    // dual interface are the same pointer, and the two pointers differ. COM identity therefore
    // rests on the IJavaObject interface.
    EXPECT_EQ(unknown.get(), javaObject.get());
    EXPECT_EQ(dispatch.get(), primary.get());
    EXPECT_NE(unknown.get(), dispatch.get());
    // Asked through any interface, IUnknown is the same pointer.
    ComPtr<IUnknown> again;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_IUnknown, again.ReceiveVoid()));
    EXPECT_EQ(unknown.get(), again.get());

    void* out = Sentinel<void>();
    EXPECT_EQ(E_NOINTERFACE, instance->QueryInterface(IID_IPersist, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, instance->QueryInterface(IID_IUnknown, nullptr));

    // The comma operator releases the five references in order. `again` is released on its own
    // line, and the S_OK check then shows that no reference was left over.
    instance.Close(), unknown.Close(), javaObject.Close(), dispatch.Close(), primary.Close();
    again.Close();
    EXPECT_EQ(S_OK, canUnloadNow_()) << "the last release destroys the instance";
  }
}

TEST_F(VanuDllTest, CommandBarsAnswersItsExtraInterfaces) {
  ComPtr<_CommandBars> bars;
  Create(CLSID_CommandBars, IID__CommandBars, bars);
  ComPtr<IUnknown> base, compat;
  ASSERT_EQ(S_OK, bars->QueryInterface(IID__IVaNuDispObj, base.ReceiveVoid()));
  ASSERT_EQ(S_OK, bars->QueryInterface(kIID_CommandBarsCompat, compat.ReceiveVoid()));
  // Both extra interfaces of CommandBars resolve to the same pointer as `_CommandBars`, so they
  // share its interface table.
  EXPECT_EQ(static_cast<IUnknown*>(bars.get()), base.get());
  EXPECT_EQ(static_cast<IUnknown*>(bars.get()), compat.get());

  ComPtr<IUnknown> docProps;
  Create(CLSID_CDocumentProperties, IID_IUnknown, docProps);
  void* out = Sentinel<void>();
  EXPECT_EQ(E_NOINTERFACE, docProps->QueryInterface(IID__IVaNuDispObj, &out));
  EXPECT_EQ(nullptr, out);
  out = Sentinel<void>();
  EXPECT_EQ(E_NOINTERFACE, docProps->QueryInterface(kIID_CommandBarsCompat, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(VanuDllTest, AggregatedInstanceCountsOnTheOuterObject) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    CountingOuter outer;
    ComPtr<IClassFactory> factory;
    ClassFactory(*row.clsid, factory);
    IUnknown* inner = nullptr;
    // A raw pointer is used so the test can read the exact counts returned by each Release. The
    // inner object's last reference is dropped by hand at the end of the loop.
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    factory.Close();
    EXPECT_EQ(1, outer.refs) << "creation does not count on the outer object";
    EXPECT_EQ(S_FALSE, canUnloadNow_());

    // The inner IUnknown answers IUnknown with itself and counts its own life.
    IUnknown* self = nullptr;
    ASSERT_EQ(S_OK, inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)));
    EXPECT_EQ(inner, self);
    // The query raised the inner object's own count to 2, so Release returns 1. The outer object's
    // count stays at 1.
    EXPECT_EQ(1u, self->Release());
    EXPECT_EQ(1, outer.refs);

    // Every other interface counts on the outer object.
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(S_OK, inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    // Querying for IDispatch through the inner object adds a reference to the outer object: 1
    // becomes 2. AddRef and Release on `dispatch` forward to the outer object too, so they return
    // 3 and then 2.
    EXPECT_EQ(2, outer.refs);
    EXPECT_EQ(3u, dispatch->AddRef());
    EXPECT_EQ(2u, dispatch->Release());
    IJavaObject* javaObject = nullptr;
    EXPECT_EQ(E_NOINTERFACE,
              dispatch->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&javaObject)));
    ASSERT_EQ(1u, outer.queried.size()) << "a query through the interface goes to the outer object";
    EXPECT_TRUE(IsEqualIID(IID_IJavaObject, outer.queried[0]));
    EXPECT_EQ(nullptr, javaObject) << "the outer object answers only IUnknown";
    IUnknown* identity = nullptr;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    // The identity reached through an aggregated interface is the outer object.
    // `identity->Release()` takes the outer object's count from 3 back to 2, and releasing
    // `dispatch` then returns 1.
    EXPECT_EQ(static_cast<IUnknown*>(&outer), identity);
    identity->Release();
    EXPECT_EQ(1u, dispatch->Release());
    EXPECT_EQ(1, outer.refs);

    EXPECT_EQ(S_FALSE, canUnloadNow_());
    // The inner IUnknown holds the one reference that keeps the aggregated object alive. Its
    // Release reaches 0 and frees it, and that is what lets the module unload.
    EXPECT_EQ(0u, inner->Release());
    EXPECT_EQ(S_OK, canUnloadNow_()) << "the inner object is gone";
  }
}

// --- DocumentProperties as an automation object ------------------------------------------

TEST_F(VanuDllTest, DocumentPropertiesTypeInformation) {
  // The server must be registered, because type information is loaded from the registered library.
  vanu_test::ServerRegistration registration(vanu_test::VanuDllPathBesideProgram());
  ASSERT_EQ(S_OK, registration.result());
  ComPtr<IDispatch> first, second;
  Create(CLSID_CDocumentProperties, IID_IDispatch, first);
  Create(CLSID_CDocumentProperties, IID_IDispatch, second);

  // The count is preset to a value other than 1, so the check below shows that GetTypeInfoCount
  // really wrote 1.
  UINT count = 0xdeadbeef;
  EXPECT_EQ(S_OK, first->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(E_POINTER, first->GetTypeInfoCount(nullptr));

  // Loaded first for a Chinese caller, although the library is registered for 0x0409 only.
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(S_OK, first->GetTypeInfo(0, 0x0804, info.Receive()));
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
  EXPECT_TRUE(IsEqualGUID(IID_DocumentProperties, attr->guid));
  info->ReleaseTypeAttr(attr);
  BSTR name = nullptr;
  ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
  EXPECT_STREQ(L"DocumentProperties", name);
  SysFreeString(name);
  // Its interface view declares no member of its own.
  HREFTYPE ref = 0;
  ComPtr<ITypeInfo> view;
  // Index -1 (0xFFFFFFFF) is the dual-interface convention for getting the interface (vtable) half
  // of a dispatch description. The check therefore expects TKIND_INTERFACE.
  ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref));
  ASSERT_EQ(S_OK, info->GetRefTypeInfo(ref, view.Receive()));
  ASSERT_EQ(S_OK, view->GetTypeAttr(&attr));
  EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
  EXPECT_EQ(0, attr->cFuncs);
  view->ReleaseTypeAttr(attr);

  ComPtr<ITypeInfo> shared;
  // A second instance asking with a different locale gets back the very same ITypeInfo pointer
  // that the first call loaded.
  ASSERT_EQ(S_OK, second->GetTypeInfo(0, 0x0409, shared.Receive()));
  EXPECT_EQ(info.get(), shared.get()) << "one cached description for every instance";

  // With a count of 1, only index 0 is valid. Every other index, the largest unsigned value
  // included, gives DISP_E_BADINDEX.
  for (UINT index : {1u, 2u, 0xFFFFFFFFu}) {
    ITypeInfo* out = Sentinel<ITypeInfo>();
    EXPECT_EQ(DISP_E_BADINDEX, first->GetTypeInfo(index, 0, &out)) << index;
  }
  EXPECT_EQ(E_POINTER, first->GetTypeInfo(0, 0, nullptr));
  // The aggregated form answers from the same description.
  CountingOuter outer;
  ComPtr<IClassFactory> factory;
  ClassFactory(CLSID_CDocumentProperties, factory);
  ComPtr<IUnknown> inner;
  // For the aggregated form, the inner IUnknown is held in a ComPtr. IDispatch is reached through
  // it, so its reference is counted on `outer`.
  ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()));
  IDispatch* aggregated = nullptr;
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&aggregated)));
  count = 0;
  EXPECT_EQ(S_OK, aggregated->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  ComPtr<ITypeInfo> fromAggregate;
  EXPECT_EQ(S_OK, aggregated->GetTypeInfo(0, 0, fromAggregate.Receive()));
  EXPECT_EQ(info.get(), fromAggregate.get());
  aggregated->Release();  // counted on the outer object
  // Releasing the aggregated IDispatch takes the outer object's count back to 1. This shows the
  // reference taken by the query was counted there.
  EXPECT_EQ(1, outer.refs);
}

TEST_F(VanuDllTest, DocumentPropertiesKnowsNoCommandBarMember) {
  vanu_test::ServerRegistration registration(vanu_test::VanuDllPathBesideProgram());
  ASSERT_EQ(S_OK, registration.result());
  ComPtr<IDispatch> docProps;
  Create(CLSID_CDocumentProperties, IID_IDispatch, docProps);

  const wchar_t* names[] = {L"Add",    L"Item",     L"Count",       L"FindControl",
                            L"Parent", L"Creator",  L"Application", L"ActionControl",
                            L"Caption", L"Execute", L"Controls",    L"Visible"};
  // Each name belongs to the command-bar or application model. The lookup must fail with
  // DISP_E_UNKNOWNNAME, and the test fails if any of these names resolves.
  for (const wchar_t* name : names) {
    LPOLESTR n = const_cast<LPOLESTR>(name);
    DISPID id = 0x12345;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, docProps->GetIDsOfNames(IID_NULL, &n, 1, 0x0409, &id)) << name;
  }
  // Dispatch identifiers of command-bar members (Application, Creator, CommandBars.Add,
  // CommandBars.Item) and the default member find nothing.
  for (DISPID id : {0x60020000, 0x60020001, 0x60030002, 0x60030009, 0}) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, docProps->Invoke(id, IID_NULL, 0x0409, DISPATCH_PROPERTYGET,
                                                       &none, &result, nullptr, nullptr))
        << std::hex << id;
    VariantClear(&result);
  }
}

TEST_F(VanuDllTest, TypeInformationNeedsTheRegisteredLibraryAndIsLoadedOnceItIs) {
  // With the library unregistered, GetTypeInfo must fail with TYPE_E_LIBNOTREGISTERED and leave
  // the out pointer null.
  vanu_test::UnregisterServer(vanu_test::VanuDllPathBesideProgram());
  ComPtr<IDispatch> docProps;
  Create(CLSID_CDocumentProperties, IID_IDispatch, docProps);
  ITypeInfo* out = Sentinel<ITypeInfo>();
  const HRESULT unregistered = docProps->GetTypeInfo(0, 0, &out);
  EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, unregistered);
  EXPECT_EQ(nullptr, out);
  LPOLESTR name = const_cast<LPOLESTR>(L"Add");
  DISPID id = 0;
  // GetIDsOfNames reports the same failure as GetTypeInfo, so name lookup depends on the same type
  // information load.
  EXPECT_EQ(unregistered, docProps->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));

  // A failed load is not kept: once the library is registered it loads.
  vanu_test::ServerRegistration registration(vanu_test::VanuDllPathBesideProgram());
  ASSERT_EQ(S_OK, registration.result());
  ComPtr<ITypeInfo> info;
  // The same instance succeeds after registration, with no new object. A failed load therefore has
  // not been cached.
  EXPECT_EQ(S_OK, docProps->GetTypeInfo(0, 0, info.Receive()));
}

TEST_F(VanuDllTest, DocumentPropertiesThroughComAndTheRegistry) {
  vanu_test::ServerRegistration registration(vanu_test::VanuDllPathBesideProgram());
  ASSERT_EQ(S_OK, registration.result());
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    ComPtr<IDispatch> dispatch;
    // CoCreateInstance finds the class through the registry entries made by DllRegisterServer.
    ASSERT_EQ(S_OK, CoCreateInstance(*row.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                     dispatch.ReceiveVoid()));
    // S_FALSE from the test's own DllCanUnloadNow shows that COM used the same loaded image rather
    // than a separate copy.
    EXPECT_EQ(S_FALSE, canUnloadNow_()) << "COM created it in the library the test loaded";
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, 0, info.Receive()));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(*row.primary, attr->guid));
    info->ReleaseTypeAttr(attr);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, CoGetClassObject(*row.clsid, CLSCTX_INPROC_SERVER, nullptr,
                                     IID_IClassFactory, factory.ReceiveVoid()));
    ComPtr<IUnknown> aggregated;
    CountingOuter outer;
    // Aggregated creation through COM's class object succeeds, just as it does through
    // DllGetClassObject directly.
    EXPECT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, aggregated.ReceiveVoid()));
  }
}

// --- IJavaObject without Java ---------------------------------------------------------------

TEST_F(VanuDllTest, DocumentPropertiesBindsWithoutAnyJavaCall) {
  // `unexpectedCalls` is static and shared by every RecordingEnv, so it is reset before the rows
  // run and checked once after them.
  RecordingEnv env;
  RecordingEnv::unexpectedCalls = 0;
  const struct {
    JNIEnv* env;
    jobject object;
  } rows[] = {
      {env.env(), reinterpret_cast<jobject>(0x1234)},
      {nullptr, nullptr},
      {env.env(), nullptr},
      {reinterpret_cast<JNIEnv*>(0x10), reinterpret_cast<jobject>(0x20)},  // not even an env
  };
  for (bool aggregated : {false, true}) {
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
      SCOPED_TRACE(testing::Message() << (aggregated ? "aggregated" : "plain") << " row " << i);
      CountingOuter outer;
      ComPtr<IClassFactory> factory;
      ClassFactory(CLSID_CDocumentProperties, factory);
      ComPtr<IUnknown> instance;
      ASSERT_EQ(S_OK, factory->CreateInstance(aggregated ? &outer : nullptr, IID_IUnknown,
                                              instance.ReceiveVoid()));
      IJavaObject* javaObject = nullptr;
      ASSERT_EQ(S_OK, instance->QueryInterface(IID_IJavaObject,
                                               reinterpret_cast<void**>(&javaObject)));
      JNIEnv* gotEnv = Sentinel<JNIEnv>();
      jobject gotObject = Sentinel<_jobject>();
      EXPECT_EQ(S_OK, javaObject->GetJavaObject(&gotEnv, &gotObject));
      // A new instance reports both values as null before anything is set.
      EXPECT_EQ(nullptr, gotEnv) << "unbound after creation";
      EXPECT_EQ(nullptr, gotObject);

      EXPECT_EQ(S_OK, javaObject->SetJavaObject(rows[i].env, rows[i].object));
      EXPECT_EQ(S_OK, javaObject->GetJavaObject(&gotEnv, &gotObject));
      EXPECT_EQ(rows[i].env, gotEnv);
      EXPECT_EQ(rows[i].object, gotObject);
      javaObject->Release();
      // The object is destroyed with a Java object still stored. The empty reference lists checked
      // after the loops show that neither binding nor destruction made or deleted a global
      // reference.
      instance.Close();  // destruction with a Java object stored
      factory.Close();
      EXPECT_EQ(S_OK, canUnloadNow_());
    }
  }
  EXPECT_EQ(0, RecordingEnv::unexpectedCalls);
  EXPECT_TRUE(env.newGlobalRefs.empty());
  EXPECT_TRUE(env.deletedGlobalRefs.empty());
}

TEST_F(VanuDllTest, DocumentPropertiesNeverCallsTheHost) {
  RecordingHost host;
  RecordingEnv startEnv, env;
  // InitServices records host calls of its own while it runs. The log is cleared so that only
  // calls caused by the DocumentProperties object remain.
  initServices_(&host, startEnv.env());
  host.calls.clear();
  RecordingEnv::unexpectedCalls = 0;

  ComPtr<IJavaObject> javaObject;
  Create(CLSID_CDocumentProperties, IID_IJavaObject, javaObject);
  EXPECT_EQ(S_OK, javaObject->SetJavaObject(env.env(), reinterpret_cast<jobject>(0x40)));
  javaObject.Close();
  EXPECT_EQ(S_OK, canUnloadNow_());
  // The message reads the first call only when the expectation fails, which is when the log is
  // non-empty.
  EXPECT_TRUE(host.calls.empty()) << host.calls.front().op;
  EXPECT_EQ(0, RecordingEnv::unexpectedCalls);
  EXPECT_TRUE(env.newGlobalRefs.empty());
  EXPECT_TRUE(env.deletedGlobalRefs.empty());
}

// The stored application and parent each hold the one reference that their Set... took, until
// a later Set... replaces them or the object is destroyed.
TEST_F(VanuDllTest, ApplicationAndParentHoldOneReferenceWhileStored) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    ComPtr<IJavaObject> javaObject;
    Create(*row.clsid, IID_IJavaObject, javaObject);
    ComPtr<IDispatch> application, parent, other;
    // Three extra DocumentProperties instances serve as plain IDispatch objects whose reference
    // counts the test can read.
    Create(CLSID_CDocumentProperties, IID_IDispatch, application);
    Create(CLSID_CDocumentProperties, IID_IDispatch, parent);
    Create(CLSID_CDocumentProperties, IID_IDispatch, other);
    // The reference count of `p` as AddRef reports it, the test's probe taken back.
    auto refs = [](IDispatch* p) {
      const ULONG count = p->AddRef();
      p->Release();
      // AddRef reports the count including the probe, and the probe is taken back at once. For
      // example, AddRef returning 3 gives a count of 2.
      return count - 1;
    };

    IDispatch* out = Sentinel<IDispatch>();
    EXPECT_EQ(S_OK, javaObject->GetApplication(&out));
    EXPECT_EQ(nullptr, out) << "unset";
    out = Sentinel<IDispatch>();
    EXPECT_EQ(S_OK, javaObject->GetParent(&out));
    EXPECT_EQ(nullptr, out) << "unset";
    // A null out pointer gives E_INVALIDARG here, not E_POINTER.
    EXPECT_EQ(E_INVALIDARG, javaObject->GetApplication(nullptr));
    EXPECT_EQ(E_INVALIDARG, javaObject->GetParent(nullptr));

    EXPECT_EQ(S_OK, javaObject->SetApplication(application.get()));
    EXPECT_EQ(S_OK, javaObject->SetParent(parent.get()));
    EXPECT_EQ(2u, refs(application.get())) << "the test's and the stored one";
    ASSERT_EQ(S_OK, javaObject->GetApplication(&out));
    EXPECT_EQ(application.get(), out);
    // Before the Get there were two references, the test's and the stored one. GetApplication
    // added a third, so Release returns 2.
    EXPECT_EQ(2u, out->Release()) << "GetApplication added one";
    ASSERT_EQ(S_OK, javaObject->GetParent(&out));
    EXPECT_EQ(parent.get(), out);
    EXPECT_EQ(2u, out->Release());

    // Storing the same pointer again keeps one reference; another pointer replaces it.
    EXPECT_EQ(S_OK, javaObject->SetApplication(application.get()));
    EXPECT_EQ(2u, refs(application.get()));
    EXPECT_EQ(S_OK, javaObject->SetParent(other.get()));
    // `other` now has 2 references, the test's and the stored one, and `parent` is back to the
    // test's single reference.
    EXPECT_EQ(1u, refs(parent.get())) << "the replaced parent is released";
    EXPECT_EQ(2u, refs(other.get()));
    EXPECT_EQ(S_OK, javaObject->SetParent(nullptr));
    // Setting the parent to nullptr releases `other`, leaving only the test's reference.
    EXPECT_EQ(1u, refs(other.get()));
    EXPECT_EQ(S_OK, javaObject->SetParent(other.get()));

    javaObject.Close();
    // Destroying the object releases both stored references. `application` and `other` each drop
    // back to 1, and `parent` was already at 1 since it was replaced.
    EXPECT_EQ(1u, refs(application.get())) << "released with the object";
    EXPECT_EQ(1u, refs(other.get()));
  }
}

// --- CommandBars, InitServices and the host ------------------------------------------------

TEST_F(VanuDllTest, CommandBarsCommonAndNotImplementedMembers) {
  ComPtr<_CommandBars> bars;
  Create(CLSID_CommandBars, IID__CommandBars, bars);

  // get_Creator returns a fixed constant. The late-bound test below expects the same value through
  // Invoke.
  long creator = 0;
  EXPECT_EQ(S_OK, bars->get_Creator(&creator));
  EXPECT_EQ(0x4D535744, creator);
  EXPECT_EQ(E_INVALIDARG, bars->get_Creator(nullptr));
  IDispatch* out = Sentinel<IDispatch>();
  EXPECT_EQ(S_OK, bars->get_Application(&out));
  EXPECT_EQ(nullptr, out);
  out = Sentinel<IDispatch>();
  EXPECT_EQ(S_OK, bars->get_Parent(&out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(E_INVALIDARG, bars->get_Application(nullptr));
  EXPECT_EQ(E_INVALIDARG, bars->get_Parent(nullptr));

  // Not implemented: S_OK, and the result variable keeps what it held.
  int count = 77;
  // `count` keeps 77, so get_Count wrote nothing even though it returned S_OK.
  EXPECT_EQ(S_OK, bars->get_Count(&count));
  EXPECT_EQ(77, count);
  VARIANT_BOOL flag = 0x1234;
  // The lambdas capture by reference, so each one writes to the shared `flag`. The loop can then
  // check that `flag` still holds 0x1234 after every call.
  const std::function<HRESULT()> flagReaders[] = {
      [&] { return bars->get_DisplayTooltips(&flag); },
      [&] { return bars->get_DisplayKeysInTooltips(&flag); },
      [&] { return bars->get_LargeButtons(&flag); },
      [&] { return bars->get_DisplayFonts(&flag); },
      [&] { return bars->get_DisableCustomize(&flag); },
      [&] { return bars->get_DisableAskAQuestionDropdown(&flag); },
      [&] { return bars->GetEnabledMso(nullptr, &flag); },
      [&] { return bars->GetVisibleMso(nullptr, &flag); },
      [&] { return bars->GetPressedMso(nullptr, &flag); },
  };
  for (size_t i = 0; i < sizeof(flagReaders) / sizeof(flagReaders[0]); ++i) {
    EXPECT_EQ(S_OK, flagReaders[i]()) << "row " << i;
    EXPECT_EQ(0x1234, flag) << "row " << i;
  }
  CommandBar* bar = Sentinel<CommandBar>();
  VARIANT missing;
  VariantInit(&missing);
  EXPECT_EQ(S_OK, bars->get_ActiveMenuBar(&bar));
  EXPECT_EQ(S_OK, bars->AddEx(missing, missing, missing, missing, missing, &bar));
  // Neither get_ActiveMenuBar nor AddEx changed `bar`, which still holds Sentinel's value.
  EXPECT_EQ(Sentinel<CommandBar>(), bar);
  BSTR text = reinterpret_cast<BSTR>(Sentinel<OLECHAR>());
  int length = 5;
  // get_IdsString and GetLabelMso must leave both `text` and `length` unchanged, as the two checks
  // after them show.
  EXPECT_EQ(S_OK, bars->get_IdsString(1, &text, &length));
  EXPECT_EQ(S_OK, bars->GetLabelMso(nullptr, &text));
  EXPECT_EQ(reinterpret_cast<BSTR>(Sentinel<OLECHAR>()), text);
  EXPECT_EQ(5, length);
  VanuMenuAnimation animation = static_cast<VanuMenuAnimation>(3);
  EXPECT_EQ(S_OK, bars->get_MenuAnimationStyle(&animation));
  EXPECT_EQ(3, animation);
  EXPECT_EQ(S_OK, bars->ReleaseFocus());
  EXPECT_EQ(S_OK, bars->put_LargeButtons(VARIANT_TRUE));

  // Members that call Java have no host before InitServices.
  EXPECT_EQ(E_UNEXPECTED, bars->Add(missing, missing, missing, missing, &bar));
  EXPECT_EQ(E_UNEXPECTED, bars->get_Item(missing, &bar));
  EXPECT_EQ(E_UNEXPECTED, bars->put_AdaptiveMenus(VARIANT_TRUE));
  EXPECT_EQ(Sentinel<CommandBar>(), bar);
}

// The type information is loaded once, by the first caller, and shared by all. Script
// engines ask with locale 0 (JScript always, VBScript for names) or with the user's locale
// (VBScript's calls, TypeName), while the library is registered for 0x0409 only. Each row
// loads the library afresh, so its first locale is the one that loads the description.
TEST_F(VanuDllTest, CreatorLateBoundWhicheverLocaleComesFirst) {
  vanu_test::ServerRegistration registration(vanu_test::VanuDllPathBesideProgram());
  ASSERT_EQ(S_OK, registration.result());
  // The fixture's copy of the library is freed, and `module_` is set to nullptr so TearDown skips
  // its unload check and FreeLibrary. Each row then loads and frees the library itself.
  FreeLibrary(module_);
  module_ = nullptr;
  const struct {
    LCID first;  // GetTypeInfo, the first call (VBScript's TypeName)
    LCID names;  // GetIDsOfNames
    LCID call;   // Invoke
  } rows[] = {
      {0, 0, 0},                 // JScript
      {0x0804, 0, 0x0804},       // VBScript for a Chinese user
      {0x0804, 0x0804, 0x0804},
      {0x0409, 0, 0x0804},
      {0x0411, 0x0C04, 0},       // locales the library was never registered for
  };
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // The check requires that the previous row's FreeLibrary dropped the last reference. A
    // reference still held elsewhere would keep the previous row's cached description alive.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"Vanu.dll")) << "unloaded, so its cache starts empty";
    const HMODULE module = LoadLibraryW(vanu_test::VanuDllPathBesideProgram().c_str());
    ASSERT_NE(nullptr, module);
    const auto getClassObject = ExportOf<DllGetClassObjectFn>(module, "DllGetClassObject");
    {
      // The inner block releases `factory`, `bars` and `info` before the FreeLibrary below.
      // Objects still alive at that point would be released after their code was unloaded.
      ComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, getClassObject(CLSID_CommandBars, IID_IClassFactory, factory.ReceiveVoid()));
      ComPtr<IDispatch> bars;
      ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, bars.ReceiveVoid()));

      ComPtr<ITypeInfo> info;
      ASSERT_EQ(S_OK, bars->GetTypeInfo(0, rows[i].first, info.Receive()));
      BSTR name = nullptr;
      ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
      EXPECT_STREQ(L"_CommandBars", name);
      SysFreeString(name);

      LPOLESTR creator = const_cast<LPOLESTR>(L"Creator");
      DISPID id = 0;
      ASSERT_EQ(S_OK, bars->GetIDsOfNames(IID_NULL, &creator, 1, rows[i].names, &id));
      // Whichever locale loaded the description first, the name lookup must give the Creator
      // identifier. The example in the fixture comments lists 0x60020001 as Creator.
      EXPECT_EQ(0x60020001, id);
      DISPPARAMS none = {nullptr, nullptr, 0, 0};
      VARIANT result;
      VariantInit(&result);
      ASSERT_EQ(S_OK, bars->Invoke(id, IID_NULL, rows[i].call, DISPATCH_PROPERTYGET, &none,
                                   &result, nullptr, nullptr));
      EXPECT_EQ(VT_I4, V_VT(&result));
      // Invoke returns the same constant as the direct get_Creator call in the test above, as
      // VT_I4.
      EXPECT_EQ(0x4D535744, V_I4(&result));
    }
    FreeLibrary(module);
  }
}

// The table build itself, with a JVM that has the classes, is in init_services_test.cpp.
// Here the environment has no class at all, so every call tries the build again.
TEST_F(VanuDllTest, InitServicesKeepsTheLatestHost) {
  RecordingHost first, second;
  RecordingEnv firstEnv, secondEnv, bindEnv;
  // `endResult` sets what the host's EndJavaCall returns. A failing value is chosen so the later
  // checks show that InitServices still records its env.
  first.endResult = 0x80041234;
  initServices_(&first, firstEnv.env());
  ASSERT_FALSE(first.calls.empty());
  EXPECT_EQ("EndJavaCall", first.calls.back().op) << "the build ends by handing back its env";
  EXPECT_EQ(firstEnv.env(), first.calls.back().env);
  first.calls.clear();

  initServices_(&second, secondEnv.env());
  ASSERT_FALSE(second.calls.empty());
  // The second call goes to the second host, and the first host's log stays empty.
  EXPECT_EQ(secondEnv.env(), second.calls.back().env) << "the incomplete build was retried";
  EXPECT_TRUE(first.calls.empty());
  second.calls.clear();

  // Binding a CommandBars object goes to the second host.
  second.endResult = 0x80045678;
  ComPtr<IJavaObject> javaObject;
  Create(CLSID_CommandBars, IID_IJavaObject, javaObject);
  const jobject local = reinterpret_cast<jobject>(0x7000);
  // SetJavaObject passes on the HRESULT from the host's EndJavaCall. The global reference is still
  // created from `local` and stored, as the checks below show.
  EXPECT_EQ(HRESULT(0x80045678), javaObject->SetJavaObject(bindEnv.env(), local));
  ASSERT_EQ(1u, bindEnv.newGlobalRefs.size());
  EXPECT_EQ(local, bindEnv.newGlobalRefs[0]);
  ASSERT_EQ(1u, second.calls.size());
  EXPECT_EQ("EndJavaCall", second.calls[0].op);
  EXPECT_EQ(bindEnv.env(), second.calls[0].env);
  JNIEnv* gotEnv = nullptr;
  jobject gotObject = nullptr;
  EXPECT_EQ(S_OK, javaObject->GetJavaObject(&gotEnv, &gotObject));
  EXPECT_EQ(bindEnv.env(), gotEnv);
  // `GlobalFor(local)` is the global reference the recording env made for `local`. The object
  // keeps that global reference, not the local one it was given.
  EXPECT_EQ(RecordingEnv::GlobalFor(local), gotObject) << "the global reference is kept";

  // Destruction asks the host for the object's context and deletes that global reference.
  second.calls.clear();
  // The host is set up to report the bound env and the global reference as the object's context.
  // Destruction must delete exactly that reference through that env.
  second.contextEnv = bindEnv.env();
  second.contextObject = RecordingEnv::GlobalFor(local);
  IJavaObject* const identity = javaObject.get();
  javaObject.Close();
  ASSERT_EQ(1u, second.calls.size());
  EXPECT_EQ("GetJavaContext", second.calls[0].op);
  // The host is asked with the object's IJavaObject pointer, which is the instance's COM identity.
  EXPECT_EQ(identity, second.calls[0].object);
  ASSERT_EQ(1u, bindEnv.deletedGlobalRefs.size());
  EXPECT_EQ(RecordingEnv::GlobalFor(local), bindEnv.deletedGlobalRefs[0]);
  EXPECT_TRUE(first.calls.empty()) << "the first host is no longer used";
  EXPECT_EQ(S_OK, canUnloadNow_());
}

TEST_F(VanuDllTest, CommandBarsDestructionDeletesOnlyWhatTheHostReports) {
  RecordingHost host;
  RecordingEnv startEnv, env;
  initServices_(&host, startEnv.env());
  // A global reference is deleted only when GetJavaContext succeeds and also reports a non-null
  // object. A failing HRESULT, with or without an object, deletes nothing.
  const struct {
    HRESULT context;
    bool javaObject;
    size_t deletions;
  } rows[] = {
      {S_OK, true, 1},
      {S_OK, false, 0},           // the host reports no Java object
      {E_FAIL, true, 0},          // the host fails
      {HRESULT(0x80040001), false, 0},
  };
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    host.calls.clear();
    env.deletedGlobalRefs.clear();
    host.contextResult = rows[i].context;
    host.contextEnv = env.env();
    host.contextObject = rows[i].javaObject ? reinterpret_cast<jobject>(0x99) : nullptr;
    ComPtr<IUnknown> bars;
    Create(CLSID_CommandBars, IID_IUnknown, bars);
    bars.Close();
    // Each destruction asks the host exactly once, whatever the host answers.
    ASSERT_EQ(1u, host.calls.size()) << "row " << i;
    EXPECT_EQ("GetJavaContext", host.calls[0].op) << "row " << i;
    EXPECT_EQ(rows[i].deletions, env.deletedGlobalRefs.size()) << "row " << i;
  }
  EXPECT_EQ(S_OK, canUnloadNow_());
}

TEST_F(VanuDllTest, CommandBarsBeforeInitServicesMakesNoJavaOrHostCall) {
  RecordingEnv env;
  RecordingEnv::unexpectedCalls = 0;
  ComPtr<IJavaObject> javaObject;
  Create(CLSID_CommandBars, IID_IJavaObject, javaObject);
  // Without a host, SetJavaObject refuses with E_UNEXPECTED before making any global reference or
  // storing anything.
  EXPECT_EQ(E_UNEXPECTED, javaObject->SetJavaObject(env.env(), reinterpret_cast<jobject>(0x10)));
  EXPECT_TRUE(env.newGlobalRefs.empty());
  JNIEnv* gotEnv = Sentinel<JNIEnv>();
  jobject gotObject = Sentinel<_jobject>();
  EXPECT_EQ(S_OK, javaObject->GetJavaObject(&gotEnv, &gotObject));
  EXPECT_EQ(nullptr, gotEnv) << "nothing stored";
  EXPECT_EQ(nullptr, gotObject);
  javaObject.Close();  // no host to ask: nothing to delete
  // No host was set, so destruction asks no host and deletes nothing, and the unload check then
  // shows the object is gone.
  EXPECT_EQ(0, RecordingEnv::unexpectedCalls);
  EXPECT_TRUE(env.deletedGlobalRefs.empty());
  EXPECT_EQ(S_OK, canUnloadNow_());
}

}  // namespace
