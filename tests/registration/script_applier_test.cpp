// The registrar's registry layer on its own, applying small scripts below a private key of
// HKEY_CURRENT_USER that stands for HKEY_CLASSES_ROOT: what registration and
// unregistration do to keys that exist, are missing or belong to others, and how a failure
// inside a root block is undone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refused_key_creation.h"
#include "registration_test_support.h"
#include "registry_script.h"
#include "registry_script_applier.h"

namespace {

using registration_test::CreateRegistryTree;
using registration_test::DeleteRegistryTree;
using registration_test::RegistryTree;

TEST(ScriptApplierTest, AppliesScriptsToKeysThatExistAreMissingOrBelongToOthers) {
  // Each row names the key whose creation is refused, so rows that expect this result are the ones
  // where a nested key could not be created.
  const HRESULT kRefused = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  // Each row gives the tree before the call, the script, the direction, an optional refused key,
  // the expected result and the tree after. For example, in the first row ForceRemove empties A,
  // dropping Old and w, before v and C are written; B, without ForceRemove, keeps Kept.
  const struct {
    const char* what;
    std::vector<std::string> before;
    const char16_t* script;
    bool registering;
    const wchar_t* refused;  // a key name whose creation fails, or null
    HRESULT expected;
    std::vector<std::string> after;
  } rows[] = {
      {"registration: defaults written on new and existing keys, ForceRemove clears first",
       {".\\A\\Old", ".\\A : v = \"old\"", ".\\A : w = \"gone\"", ".\\B = \"old\"", ".\\B\\Kept"},
       u"HKCR { ForceRemove A = s 'a' { val v = s 'new' C } B = s 'b' }",
       true,
       nullptr,
       S_OK,
       {".", ".\\A = \"a\"", ".\\A : v = \"new\"", ".\\A\\C", ".\\B = \"b\"", ".\\B\\Kept"}},
      {"a failure in the second root block undoes that block only",
       {},
       u"HKCR { A { X } } HKCR { B { C } D }",
       true,
       L"C",
       kRefused,
       {".", ".\\A", ".\\A\\X"}},
      {"undoing a block keeps NoRemove keys and what others put below",
       {".\\N\\Other", ".\\M\\Other"},
       u"HKCR { NoRemove N { K = s 'k' } M { L } F }",
       true,
       L"F",
       kRefused,
       {".", ".\\M", ".\\M\\Other", ".\\N", ".\\N\\Other"}},
      {"unregistration: deepest first, named values, NoRemove, others' keys, missing keys",
       {".\\N : v = \"1\"", ".\\N : foreign = \"2\"", ".\\N\\K\\Deep", ".\\P\\Q", ".\\P\\Foreign",
        ".\\R = \"r\"", ".\\R : w = \"x\""},
       u"HKCR { NoRemove N { val v = s '1' K { Deep } } P { Missing { Below } Q } "
       u"R { val w = s 'x' } S }",
       false,
       nullptr,
       S_OK,
       {".", ".\\N", ".\\N : foreign = \"2\"", ".\\P", ".\\P\\Foreign"}},
      {"unregistration of what was never registered",
       {},
       u"HKCR { A { B } }",
       false,
       nullptr,
       S_OK,
       {"."}},
  };
  // The process id in the name keeps the private key of concurrent test processes apart; it stands
  // in for HKEY_CLASSES_ROOT.
  const std::wstring rootPath =
      L"Software\\VanuRegistrarTest-" + std::to_wstring(GetCurrentProcessId());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from an empty key, so only its own `before` lines are present.
    DeleteRegistryTree(HKEY_CURRENT_USER, rootPath);
    HKEY root = nullptr;
    // The handle opened here is the root the applier works below, in place of HKEY_CLASSES_ROOT.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, rootPath.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &root, nullptr));
    ASSERT_TRUE(CreateRegistryTree(HKEY_CURRENT_USER, rootPath, row.before));
    // A script that fails to parse ends the test here, since the row could tell nothing.
    const RegistryScriptParseResult parsed = ParseRegistryScript(row.script, {});
    ASSERT_TRUE(parsed.ok());

    HRESULT hr;
    // Rows with a refused key are always registered, whatever `registering` says. The refusal
    // object lives only for the duration of that call.
    if (row.refused != nullptr) {
      RefusedKeyCreation refused(row.refused);
      hr = RegisterRegistryScript(parsed.script, root);
    } else {
      hr = row.registering ? RegisterRegistryScript(parsed.script, root)
                           : UnregisterRegistryScript(parsed.script, root);
    }
    EXPECT_EQ(row.expected, hr);
    // RegistryTree returns sorted lines, so the expected lines are sorted the same way before
    // comparing.
    std::vector<std::string> after = row.after;
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, RegistryTree(HKEY_CURRENT_USER, rootPath));
    // The handle is closed before the next row deletes and recreates the key.
    RegCloseKey(root);
  }
  // Nothing of the test stays below HKEY_CURRENT_USER after the last row.
  DeleteRegistryTree(HKEY_CURRENT_USER, rootPath);
}

}  // namespace
