// DllRegisterServer and DllUnregisterServer of the built Vanu.dll (and of copies of it at
// chosen paths), against HKEY_CLASSES_ROOT of this program's own prefix. Every case starts
// and ends with no registration of Vanu at all.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "expected_registration_scripts.h"
#include "registration_test_support.h"
#include "vanu_typelib.h"

namespace {

using registration_test::ExpectedKey;
using registration_test::KeysOfBothScripts;
using registration_test::LoadedVanu;
using registration_test::Narrow;
using registration_test::RegistryKeyExists;
using registration_test::RegistryTree;

// Each byte becomes one wide character, which is correct for ASCII text only.
std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

class ServerRegistrationTest : public ::testing::Test {
 protected:
  // COM is initialised for LoadRegTypeLib. Any registration left by an earlier failed case is
  // removed, so each case starts with none.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    registration_test::RemoveVanuRegistration();
  }
  // Runs after failed assertions as well, so a case that stops early still leaves no registration.
  void TearDown() override {
    registration_test::RemoveVanuRegistration();
    CoUninitialize();
  }

  // Every key of both scripts holds exactly what registration from `dllPath` writes.
  static void ExpectRegisteredFrom(const std::wstring& dllPath) {
    // The comparison is exact. An extra stale value or subkey below any expected key fails it, as
    // does a missing one.
    for (const ExpectedKey& key : KeysOfBothScripts(dllPath)) {
      std::vector<std::string> expected = key.tree;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, RegistryTree(HKEY_CLASSES_ROOT, key.path)) << Narrow(key.path);
    }
    // Without an argument this checks the entry for kOwnTarget, the target this build registers.
    EXPECT_EQ(dllPath, registration_test::RegisteredTypeLibraryPath());
  }
};

TEST_F(ServerRegistrationTest, WritesBothScriptsAndTheTypeLibraryAndNothingElse) {
  const std::wstring path = registration_test::VanuDllBesideProgram();
  LoadedVanu vanu(path);
  ASSERT_TRUE(vanu.loaded());
  ASSERT_EQ(S_OK, vanu.Register());
  ExpectRegisteredFrom(path);
  // The shared CLSID parent key must survive. Only the class keys below it belong to the scripts.
  EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"CLSID"));

  // The type library is registered and loadable by its identifier.
  ITypeLib* lib = nullptr;
  // Loading by identifier, version and LCID 0x0409 shows the registry entries lead to a readable
  // library.
  ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_VaNu,
      VANU_TYPELIB_VERSION_MAJOR, VANU_TYPELIB_VERSION_MINOR, 0x0409, &lib));
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, lib->GetLibAttr(&attributes));
  EXPECT_TRUE(IsEqualGUID(LIBID_VaNu, attributes->guid));
  EXPECT_EQ(VANU_TYPELIB_VERSION_MAJOR, attributes->wMajorVerNum);
  EXPECT_EQ(VANU_TYPELIB_VERSION_MINOR, attributes->wMinorVerNum);
  EXPECT_EQ(0x0409u, attributes->lcid);
  EXPECT_EQ(registration_test::kOwnTarget, attributes->syskind);
  lib->ReleaseTLibAttr(attributes);
  lib->Release();

  // The scripts that no class applies leave no trace.
  for (const ExpectedScript& row : kExpectedScripts) {
    // Rows 101 and 125 are skipped. Every other script row must leave neither its class key nor
    // its ProgID keys.
    if (row.id == 101 || row.id == 125) continue;
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + Wide(row.clsid))) << row.id;
    // An empty ProgID means the script names none, so only its class key is checked.
    if (row.progId[0] != '\0') {
      EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, Wide(row.progId))) << row.id;
      EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, Wide(row.progId) + L".1")) << row.id;
    }
  }
}

TEST_F(ServerRegistrationTest, ReplacesStaleClassKeysAndCanBeRepeated) {
  const std::wstring path = registration_test::VanuDllBesideProgram();
  // What an older installation may have left below both class keys and a ProgID.
  for (const wchar_t* clsid :
       {registration_test::kCommandBarsClsid, registration_test::kDocumentPropertiesClsid}) {
    // Stale values, subkeys and LocalServer32 are planted. Because ExpectRegisteredFrom compares
    // exactly, registration must remove each of them.
    ASSERT_TRUE(registration_test::CreateRegistryTree(
        HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + clsid,
        {". = \"Old Class\"", ". : Stale = \"x\"", ".\\InprocServer32 = \"C:\\old\\Vanu.dll\"",
         ".\\InprocServer32 : ThreadingModel = \"Single\"", ".\\InprocServer32 : Stale = \"y\"",
         ".\\Programmable\\Below", ".\\Stale\\Deeper = \"z\"", ".\\LocalServer32 = \"old.exe\""}));
  }
  // A CurVer pointing at another version must be overwritten with the one the script writes.
  ASSERT_TRUE(registration_test::CreateRegistryTree(HKEY_CLASSES_ROOT, L"VaNu.CommandBars",
                                                    {".\\CurVer = \"VaNu.CommandBars.0\""}));

  LoadedVanu vanu(path);
  ASSERT_TRUE(vanu.loaded());
  ASSERT_EQ(S_OK, vanu.Register());
  ExpectRegisteredFrom(path);
  // Registering over an existing registration must give the same trees again.
  ASSERT_EQ(S_OK, vanu.Register()) << "a second registration";
  ExpectRegisteredFrom(path);
}

TEST_F(ServerRegistrationTest, UnregistrationRemovesWhatTheScriptsNameAndKeepsTheRest) {
  const std::wstring path = registration_test::VanuDllBesideProgram();
  const std::wstring cbKey = std::wstring(L"CLSID\\") + registration_test::kCommandBarsClsid;
  LoadedVanu vanu(path);
  ASSERT_TRUE(vanu.loaded());
  ASSERT_EQ(S_OK, vanu.Register());
  // What others added below the registered keys.
  ASSERT_TRUE(registration_test::CreateRegistryTree(HKEY_CLASSES_ROOT, L"VaNu.CommandBars",
                                                    {".\\Shell\\Open"}));
  // These subkeys are not named by the scripts, so unregistration has to leave them and the keys
  // above them.
  ASSERT_TRUE(registration_test::CreateRegistryTree(
      HKEY_CLASSES_ROOT, cbKey,
      {".\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}",
       ".\\InprocServer32\\Added"}));
  // This value is added on a key the script creates.
  ASSERT_TRUE(registration_test::CreateRegistryTree(HKEY_CLASSES_ROOT, L"VaNu.CommandBars.1",
                                                    {". : Added = \"value\""}));

  ASSERT_EQ(S_OK, vanu.Unregister());
  // The ProgID key stays because Shell\Open lies below it, and its default value stays with it.
  const std::vector<std::string> keptProgId = {". = \"CommandBars Class\"", ".\\Shell",
                                               ".\\Shell\\Open"};
  // The class key and InprocServer32 stay for the keys below them; the script's named value
  // goes, the default values stay with their keys.
  const std::vector<std::string> keptClass = {
      ". = \"CommandBars Class\"", ".\\Implemented Categories",
      ".\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}",
      ".\\InprocServer32 = \"" + Narrow(path) + "\"", ".\\InprocServer32\\Added"};
  // Run after the first unregistration and again after the second, which must change nothing.
  const auto expectUnregistered = [&] {
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_EQ(keptProgId, RegistryTree(HKEY_CLASSES_ROOT, L"VaNu.CommandBars"));
    EXPECT_EQ(keptClass, RegistryTree(HKEY_CLASSES_ROOT, cbKey));
    // A named value the script does not name keeps no key.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"VaNu.CommandBars.1"));
    // Every other script key, having nothing foreign below it, must be gone.
    for (const ExpectedKey& key : KeysOfBothScripts(path)) {
      if (key.path == L"VaNu.CommandBars" || key.path == cbKey) continue;
      EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key.path)) << Narrow(key.path);
    }
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT,
                                   std::wstring(L"TypeLib\\") + registration_test::kLibId));
    ITypeLib* lib = nullptr;
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_VaNu,
        VANU_TYPELIB_VERSION_MAJOR, VANU_TYPELIB_VERSION_MINOR, 0x0409, &lib));
  };
  expectUnregistered();

  // A second unregistration finds the class keys gone and changes nothing; its result is
  // UnRegisterTypeLib's answer for a library that is not registered (Wine: E_INVALIDARG).
  EXPECT_EQ(E_INVALIDARG, vanu.Unregister());
  expectUnregistered();
}

// The folder name holds a single quote and a percent sign. The exact comparison fails if either
// character is altered in any written path.
TEST_F(ServerRegistrationTest, LibraryPathWithQuoteAndPercentIsWrittenUnchanged) {
  const std::wstring folder = registration_test::FreshFolder(L"vanu it's 100%");
  const std::wstring path = folder + L"\\Vanu.dll";
  ASSERT_TRUE(CopyFileW(registration_test::VanuDllBesideProgram().c_str(), path.c_str(), FALSE));
  {
    LoadedVanu vanu(path);
    ASSERT_TRUE(vanu.loaded());
    ASSERT_EQ(S_OK, vanu.Register());
    ExpectRegisteredFrom(path);
    ASSERT_EQ(S_OK, vanu.Unregister());
    EXPECT_FALSE(registration_test::AnyVanuKeyExists());
  }
  DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
}

// 259 characters still register; from 260 on, registration fails before writing anything.
TEST_F(ServerRegistrationTest, LibraryPathOf260CharactersOrMoreFailsAndWritesNothing) {
  const HRESULT kInsufficientBuffer = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  const struct {
    std::size_t length;
    HRESULT expected;
  } rows[] = {
      {259, S_OK},
      {260, kInsufficientBuffer},
      {261, kInsufficientBuffer},
      {400, kInsufficientBuffer},
  };
  // Pins the HRESULT the rows expect: ERROR_INSUFFICIENT_BUFFER (122, 0x7A) wrapped as a Win32
  // HRESULT.
  ASSERT_EQ(HRESULT(0x8007007A), kInsufficientBuffer);
  for (const auto& row : rows) {
    SCOPED_TRACE("path of " + std::to_string(row.length) + " characters");
    // Declared before `vanu`, so the library is unloaded before the copy and its folders are
    // removed at the end of each row.
    const registration_test::VanuCopyAtPathLength copy(row.length);
    const std::wstring& path = copy.path();
    // A copy that could not be made has an empty path and fails here.
    ASSERT_EQ(row.length, path.size());
    LoadedVanu vanu(path);
    ASSERT_TRUE(vanu.loaded());
    EXPECT_EQ(row.expected, vanu.Register());
    if (row.expected == S_OK) {
      ExpectRegisteredFrom(path);
      EXPECT_EQ(S_OK, vanu.Unregister());
    } else {
      // The failing length must leave no key behind, and unregistration from the same path fails
      // the same way.
      EXPECT_FALSE(registration_test::AnyVanuKeyExists());
      EXPECT_EQ(row.expected, vanu.Unregister());
    }
    // Cleans up between rows, so a failure in one row does not carry into the next.
    registration_test::RemoveVanuRegistration();
  }
}

}  // namespace
