// The module code of Vanu.dll linked into this program, which carries the registration
// scripts as its own resources (so its own file is the module that registers), for what the
// shipped library cannot be made to show: key creation refused with the access error, a
// failure in the middle of a script, scripts that must be refused whole, the thread's code
// page, and a type library that comes from the .tlb file beside the module.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "refused_key_creation.h"
#include "registry_script_applier.h"
#include "registration_test_support.h"
#include "vanu_typelib.h"
#include "typelib_registration.h"
#include "vanu_module.h"

extern "C" HRESULT WINAPI DllRegisterServer();
extern "C" HRESULT WINAPI DllUnregisterServer();

namespace {

using registration_test::AnyVanuKeyExists;
using registration_test::ExpectedKey;
using registration_test::KeysOfBothScripts;
using registration_test::Narrow;
using registration_test::RegistryKeyExists;
using registration_test::RegistryTree;

// A wide string as the char16_t text the registrar's Windows layer takes.
std::u16string Utf16(const std::wstring& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.c_str()), text.size());
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

class RegistrationInProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    VanuDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH);
    Clean();
  }
  void TearDown() override {
    Clean();
    CoUninitialize();
  }
  static void Clean() {
    registration_test::RemoveVanuRegistration();
    for (const wchar_t* key : {L"VanuTest.Written", L"VanuTest.Bad", L"VanuTest.CodePage"}) {
      registration_test::DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    }
  }
};

TEST_F(RegistrationInProcessTest, WithoutWriteAccessRegistrationEndsAtTheFirstKey) {
  RefusedKeyCreation refused;
  EXPECT_EQ(E_ACCESSDENIED, DllRegisterServer());
  EXPECT_EQ(std::vector<std::wstring>{L"VaNu.CommandBars.1"}, RefusedKeyCreation::asked());
  EXPECT_FALSE(AnyVanuKeyExists());
}

// A key refused inside a script: the root block it is in is unregistered at once, and the
// sequence (script 101, script 125, type library) ends there.
TEST_F(RegistrationInProcessTest, AFailureInsideAScriptUndoesItsBlockAndEndsTheSequence) {
  const std::wstring self = OwnPath();
  const struct {
    const wchar_t* refused;
    bool commandBarsStays;  // script 101 fully registered before the failure
  } rows[] = {
      {L"InprocServer32", false},  // in 101: nothing of either script stays
      {L"Version", true},          // only in 125: 101 stays as it was written
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Narrow(row.refused));
    {
      RefusedKeyCreation refused(row.refused);
      EXPECT_EQ(E_ACCESSDENIED, DllRegisterServer());
      const std::vector<std::wstring>& asked = RefusedKeyCreation::asked();
      EXPECT_EQ(row.refused, asked.back()) << "nothing after the refused key";
    }
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"CLSID")) << "NoRemove";
    for (const ExpectedKey& key : KeysOfBothScripts(self)) {
      const bool ofCommandBars =
          key.path.find(L"CommandBars") != std::wstring::npos ||
          key.path.find(registration_test::kCommandBarsClsid) != std::wstring::npos;
      if (ofCommandBars && row.commandBarsStays) {
        std::vector<std::string> expected = key.tree;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, RegistryTree(HKEY_CLASSES_ROOT, key.path)) << Narrow(key.path);
      } else {
        EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key.path)) << Narrow(key.path);
      }
    }
    EXPECT_EQ(L"", registration_test::RegisteredTypeLibraryPath()) << "never reached";
    Clean();
  }
}

TEST_F(RegistrationInProcessTest, ScriptsThatCannotBeParsedAreRefusedWhole) {
  const struct {
    UINT id;
    HRESULT expected;
  } rows[] = {
      {900, DISP_E_EXCEPTION},  // unterminated quoted text
      {901, DISP_E_EXCEPTION},  // %NOPE% is not a registered replacement
      {902, DISP_E_EXCEPTION},  // a key name with a backslash
      {999, HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND)},  // no such script
  };
  for (const auto& row : rows) {
    for (BOOL registering : {TRUE, FALSE}) {
      EXPECT_EQ(row.expected, _Module.UpdateRegistryFromResource(row.id, registering))
          << row.id << (registering ? " registering" : " unregistering");
      EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"VanuTest.Written")) << row.id;
    }
  }
}

TEST_F(RegistrationInProcessTest, ScriptTextIsReadInTheThreadsAnsiCodePage) {
  const LCID previous = GetThreadLocale();
  // Chinese (PRC): code page 936, in which the bytes D6 D0 are one character.
  ASSERT_TRUE(SetThreadLocale(MAKELCID(0x0804, SORT_DEFAULT)));
  const HRESULT hr = _Module.UpdateRegistryFromResource(903, TRUE);
  SetThreadLocale(previous);
  ASSERT_EQ(S_OK, hr);
  EXPECT_EQ(std::vector<std::string>{". = \"" + Narrow(L"\u4e2d " + OwnPath()) + "\""},
            RegistryTree(HKEY_CLASSES_ROOT, L"VanuTest.CodePage"));
  EXPECT_EQ(S_OK, _Module.UpdateRegistryFromResource(903, FALSE));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"VanuTest.CodePage"));
}

TEST_F(RegistrationInProcessTest, TypeLibraryFileBesideTheModule) {
  const struct {
    const char16_t* module;
    const char16_t* beside;
  } rows[] = {
      {u"C:\\a\\Vanu.dll", u"C:\\a\\Vanu.tlb"},
      {u"C:\\a\\x.y.dll", u"C:\\a\\x.y.tlb"},
      {u"C:\\a.b\\Vanu", u"C:\\a.b\\Vanu.tlb"},  // a dot in a folder is no extension
      {u"Vanu", u"Vanu.tlb"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.beside, TypeLibraryBeside(row.module));
}

TEST_F(RegistrationInProcessTest, TypeLibraryComesFromTheTlbWhenTheModuleHasNone) {
  // This program holds no type library, and no .tlb lies beside it: the classes are
  // registered, then the type library's load error ends the sequence.
  const std::wstring self = OwnPath();
  const HRESULT missing = DllRegisterServer();
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, missing);
  EXPECT_TRUE(RegistryKeyExists(
      HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + registration_test::kDocumentPropertiesClsid));
  EXPECT_EQ(L"", registration_test::RegisteredTypeLibraryPath());
  EXPECT_EQ(missing, DllUnregisterServer()) << "the class keys go, the type library fails";
  EXPECT_FALSE(AnyVanuKeyExists());

  // A module path with only a .tlb beside it: the library is loaded, registered and
  // unregistered from there. The .tlb is Vanu.dll's own type library resource.
  const std::wstring folder = registration_test::FreshFolder(L"vanu-tlb");
  const std::wstring tlb = folder + L"\\Vanu.tlb";
  {
    const HMODULE vanu = LoadLibraryExW(registration_test::VanuDllBesideProgram().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, vanu);
    const HRSRC resource = FindResourceW(vanu, MAKEINTRESOURCEW(1), L"TYPELIB");
    ASSERT_NE(nullptr, resource);
    const void* bytes = LockResource(LoadResource(vanu, resource));
    const HANDLE file = CreateFileW(tlb.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes, SizeofResource(vanu, resource), &written, nullptr);
    CloseHandle(file);
    FreeLibrary(vanu);
  }
  EXPECT_EQ(S_OK, RegisterTypeLibraryOf(Utf16(folder + L"\\Vanu.dll")));
  EXPECT_EQ(tlb, registration_test::RegisteredTypeLibraryPath());
  EXPECT_EQ(S_OK, UnregisterTypeLibraryOf(Utf16(folder + L"\\Vanu.dll")));
  EXPECT_EQ(L"", registration_test::RegisteredTypeLibraryPath());
  DeleteFileW(tlb.c_str());
  RemoveDirectoryW(folder.c_str());
}

// The i686 and the x64 Vanu.dll each register their own library under the library's version:
// the 32-bit one for the win32 target, the 64-bit one for win64. Unregistering one leaves the
// other as it was.
TEST_F(RegistrationInProcessTest, BothTargetsRegisterSideBySideAndGoOneByOne) {
  const std::u16string i686 = Utf16(registration_test::ShippedI686Vanu());
  const std::u16string x64 = Utf16(registration_test::ShippedX64Vanu());
  ASSERT_EQ(S_OK, RegisterTypeLibraryOf(i686));
  ASSERT_EQ(S_OK, RegisterTypeLibraryOf(x64));
  EXPECT_EQ(registration_test::ShippedI686Vanu(),
            registration_test::RegisteredTypeLibraryPath(SYS_WIN32));
  EXPECT_EQ(registration_test::ShippedX64Vanu(),
            registration_test::RegisteredTypeLibraryPath(SYS_WIN64));

  EXPECT_EQ(S_OK, UnregisterTypeLibraryOf(x64));
  EXPECT_EQ(L"", registration_test::RegisteredTypeLibraryPath(SYS_WIN64));
  EXPECT_EQ(registration_test::ShippedI686Vanu(),
            registration_test::RegisteredTypeLibraryPath(SYS_WIN32))
      << "the other target's registration stays";
  ITypeLib* lib = nullptr;
  ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_VaNu,
      VANU_TYPELIB_VERSION_MAJOR, VANU_TYPELIB_VERSION_MINOR, 0x0409, &lib))
      << "the library is still registered";
  lib->Release();

  EXPECT_EQ(S_OK, UnregisterTypeLibraryOf(i686));
  EXPECT_EQ(L"", registration_test::RegisteredTypeLibraryPath(SYS_WIN32));
  EXPECT_FALSE(AnyVanuKeyExists());
}

// The name the registry gives an open key ("\\REGISTRY\\MACHINE\\SOFTWARE\\Classes"), or "" for a
// predefined root such as HKEY_CLASSES_ROOT, which is no open key.
std::wstring KeyName(HKEY key) {
  typedef LONG(NTAPI * NtQueryKeyFn)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  alignas(ULONG) BYTE buffer[2048] = {};
  ULONG size = 0;
  constexpr int kKeyNameInformation = 3;
  if (query == nullptr || query(key, kKeyNameInformation, buffer, sizeof buffer, &size) < 0)
    return L"";
  const ULONG length = *reinterpret_cast<ULONG*>(buffer);
  return std::wstring(reinterpret_cast<const wchar_t*>(buffer + sizeof(ULONG)),
                      length / sizeof(wchar_t));
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
  return text;
}

// Registration writes the machine's classes key itself: a per-user key of the same name, into
// which the merged HKEY_CLASSES_ROOT view writes on Windows, stays as it was.
TEST_F(RegistrationInProcessTest, RegistrationWritesTheMachinesClassesKeyAndNoPerUserKey) {
  static std::vector<std::wstring> parents;
  parents.clear();
  const RegistryKeyCreator previous = SetRegistryKeyCreator([](HKEY parent, const wchar_t* name,
                                                               HKEY* key) -> LONG {
    parents.push_back(KeyName(parent));
    return RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key,
                           nullptr);
  });
  const std::wstring perUser = std::wstring(L"Software\\Classes\\CLSID\\") +
                               registration_test::kCommandBarsClsid;
  ASSERT_TRUE(registration_test::CreateRegistryTree(HKEY_CURRENT_USER, perUser,
                                                    {". = \"per-user\""}));
  DllRegisterServer();  // ends at the type library, which this program does not carry
  SetRegistryKeyCreator(previous);
  ASSERT_FALSE(parents.empty());
  EXPECT_EQ(L"\\REGISTRY\\MACHINE\\SOFTWARE\\CLASSES", Upper(parents[0]))
      << "the first key is made below the machine's own classes key";
  EXPECT_EQ(std::vector<std::string>{". = \"per-user\""},
            RegistryTree(HKEY_CURRENT_USER, perUser));
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\" +
                                                        std::wstring(registration_test::kCommandBarsClsid) +
                                                        L"\\InprocServer32"));
  registration_test::DeleteRegistryTree(HKEY_CURRENT_USER, perUser);
}

// A symbolic registry link among the keys that registration deletes (a ForceRemove key's
// subtree) or that unregistration removes (a key a script names) is removed as the link: the
// key it points to keeps everything.
TEST_F(RegistrationInProcessTest, ALinkIsRemovedAsTheLinkAndWhatItPointsToStays) {
  const std::wstring target = L"Software\\VanuTest.LinkTarget";
  const std::vector<std::string> targetTree = {".", ". : ThreadingModel = \"kept\"",
                                               ".\\Keep = \"kept\""};
  const std::wstring classKey =
      std::wstring(L"CLSID\\") + registration_test::kCommandBarsClsid;
  const struct {
    const char* name;
    const wchar_t* link;  // below the class key
    bool unregister;      // false: register again (the class key is ForceRemove)
  } rows[] = {
      {"a link inside a ForceRemove key registered again", L"Planted", false},
      {"a link in place of a key the script names, unregistered", L"InprocServer32", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    registration_test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, target);
    ASSERT_TRUE(registration_test::CreateRegistryTree(HKEY_LOCAL_MACHINE, target, targetTree));
    DllRegisterServer();
    const std::wstring linkPath = classKey + L"\\" + row.link;
    registration_test::DeleteRegistryTree(HKEY_CLASSES_ROOT, linkPath);
    HKEY link = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CLASSES_ROOT, linkPath.c_str(), 0, nullptr,
                              REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr,
                              &link, nullptr));
    const std::wstring to = L"\\REGISTRY\\MACHINE\\" + target;
    const LONG linked = RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                                       reinterpret_cast<const BYTE*>(to.data()),
                                       static_cast<DWORD>(to.size() * sizeof(wchar_t)));
    RegCloseKey(link);
    ASSERT_EQ(ERROR_SUCCESS, linked);
    ASSERT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, linkPath + L"\\Keep"))
        << "the link leads to the target";

    if (row.unregister) {
      DllUnregisterServer();
    } else {
      DllRegisterServer();
    }
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, linkPath + L"\\Keep")) << "the link is gone";
    EXPECT_EQ(targetTree, RegistryTree(HKEY_LOCAL_MACHINE, target));
    Clean();
  }
  registration_test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, target);
}

}  // namespace
