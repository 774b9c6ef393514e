// Vanu.dll as a user meets it: registered and unregistered by the prefix's own regsvr32,
// then created by ProgID from VBScript and JScript run by the prefix's own cscript.
// cscript prints nothing and exits 0 when a script stops at an uncaught error, so every
// script ends by printing "END": output that stops short shows where it failed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "registration_test_support.h"

namespace {

using registration_test::ProgramRun;
using registration_test::RunProgram;
using registration_test::SystemProgram;

const DWORD kProgramTimeoutMs = 60000;

// regsvr32 with `options` on `dllPath`; its exit code (0xdeadbeef when it did not run to its end).
DWORD Regsvr32(const std::wstring& options, const std::wstring& dllPath) {
  const ProgramRun run = RunProgram(
      L"\"" + SystemProgram(L"regsvr32.exe") + L"\" " + options + L" \"" + dllPath + L"\"",
      kProgramTimeoutMs);
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(run.finished);
  return run.finished ? run.exitCode : 0xdeadbeef;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override { registration_test::RemoveVanuRegistration(); }
  void TearDown() override { registration_test::RemoveVanuRegistration(); }
};

TEST_F(ClientTest, Regsvr32RegistersAndUnregistersTheLibrary) {
  const std::wstring path = registration_test::VanuDllBesideProgram();
  EXPECT_EQ(0u, Regsvr32(L"/s", path));
  for (const registration_test::ExpectedKey& key : registration_test::KeysOfBothScripts(path)) {
    EXPECT_TRUE(registration_test::RegistryKeyExists(HKEY_CLASSES_ROOT, key.path))
        << registration_test::Narrow(key.path);
  }
  EXPECT_EQ(path, registration_test::RegisteredTypeLibraryPath());

  EXPECT_EQ(0u, Regsvr32(L"/u /s", path));
  EXPECT_FALSE(registration_test::AnyVanuKeyExists());
  // Unregistering again: DllUnregisterServer reports the type library not registered, which
  // regsvr32 gives as its exit code 5 (the server's call failed).
  EXPECT_EQ(5u, Regsvr32(L"/u /s", path));
  EXPECT_FALSE(registration_test::AnyVanuKeyExists());

  // A library whose path is too long registers nothing.
  const registration_test::VanuCopyAtPathLength copy(260);
  ASSERT_EQ(260u, copy.path().size());
  EXPECT_EQ(5u, Regsvr32(L"/s", copy.path()));
  EXPECT_FALSE(registration_test::AnyVanuKeyExists());
}

TEST_F(ClientTest, ScriptClientsCreateTheClassesByProgId) {
  const std::wstring path = registration_test::VanuDllBesideProgram();
  ASSERT_EQ(0u, Regsvr32(L"/s", path));

  // Creator is read before anything else: VBScript looks names up with locale 0 and JScript
  // calls with locale 0, while the type library is registered for 0x0409.
  const struct {
    const char* file;  // its extension picks the engine
    const char* script;
    const char* output;
  } rows[] = {
      {"bars.vbs",
       "Set o = CreateObject(\"VaNu.CommandBars\")\r\nc = o.Creator\r\n"
       "WScript.Echo c & \" \" & TypeName(o)\r\nWScript.Echo \"END\"\r\n",
       "1297307460 _CommandBars\r\nEND\r\n"},
      {"bars1.vbs",
       "Set o = CreateObject(\"VaNu.CommandBars.1\")\r\nc = o.Creator\r\n"
       "WScript.Echo c & \" \" & TypeName(o)\r\nWScript.Echo \"END\"\r\n",
       "1297307460 _CommandBars\r\nEND\r\n"},
      {"props.vbs",
       "Set o = CreateObject(\"Vanu.DocumentProperties.1\")\r\nWScript.Echo TypeName(o)\r\n"
       "WScript.Echo \"END\"\r\n",
       "DocumentProperties\r\nEND\r\n"},
      {"bars.js",
       "var o = new ActiveXObject(\"VaNu.CommandBars\");\r\nWScript.Echo(o.Creator);\r\n"
       "WScript.Echo(\"END\");\r\n",
       "1297307460\r\nEND\r\n"},
      {"bars1.js",
       "var o = new ActiveXObject(\"VaNu.CommandBars.1\");\r\nWScript.Echo(o.Creator);\r\n"
       "WScript.Echo(\"END\");\r\n",
       "1297307460\r\nEND\r\n"},
      {"props.js",
       "var o = new ActiveXObject(\"Vanu.DocumentProperties.1\");\r\nWScript.Echo(typeof o);\r\n"
       "WScript.Echo(\"END\");\r\n",
       "object\r\nEND\r\n"},
  };
  const std::wstring folder = registration_test::FreshFolder(L"vanu-clients");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const std::wstring script =
        folder + L"\\" + std::wstring(row.file, row.file + strlen(row.file));
    const HANDLE file = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, row.script, static_cast<DWORD>(strlen(row.script)), &written, nullptr);
    CloseHandle(file);

    const ProgramRun run =
        RunProgram(L"\"" + SystemProgram(L"cscript.exe") + L"\" //nologo \"" + script + L"\"",
                   kProgramTimeoutMs);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(row.output, run.output);
    DeleteFileW(script.c_str());
  }
  RemoveDirectoryW(folder.c_str());
  EXPECT_EQ(0u, Regsvr32(L"/u /s", path));
  EXPECT_FALSE(registration_test::AnyVanuKeyExists());
}

}  // namespace
