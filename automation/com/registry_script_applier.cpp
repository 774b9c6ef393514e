/*
 * Writes a parsed registration script into the registry and removes it again, working from a given
 * classes key downward. RegisterRegistryScript walks each root block and hands every key to
 * RegisterKey, which recurses into subkeys and clears a ForceRemove key with DeleteTree first.
 * DeleteTree and UnregisterKey both open keys through OpenKeyItself and delete them through
 * DeleteOpenKey, so links are handled as links. UnregisterRegistryScript goes through
 * UnregisterBlock and UnregisterKey, with Remember keeping the first real error. One process-wide
 * creator pointer, g_createKey, is read at each key creation and swapped by SetRegistryKeyCreator.
 */
#include "registry_script_applier.h"

#include "wide_text.h"

#include <string>
#include <vector>

#include "scoped_handles_win.h"

namespace {

LONG CreateKeyWithThePlatform(HKEY parent, const wchar_t* name, HKEY* key) {
  *key = nullptr;
  return RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                         nullptr, key, nullptr);
}

// Starts as the platform's creator; SetRegistryKeyCreator swaps it for the whole process.
RegistryKeyCreator g_createKey = &CreateKeyWithThePlatform;


LONG SetString(HKEY key, const wchar_t* name, const std::u16string& data) {
  // The byte count includes the terminator that REG_SZ data needs: "abc" gives (3 + 1) * 2 = 8
  // bytes.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
}

// Opens `name` below `parent` itself, for reading, writing and deleting: a symbolic link is
// opened as the link, never followed.
LONG OpenKeyItself(HKEY parent, const wchar_t* name, ScopedRegistryKey* key) {
  return RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, KEY_READ | KEY_WRITE | DELETE,
                       key->Receive());
}

// Deletes the key `key` was opened on (a link deletes the link). The platform's NtDeleteKey,
// which works on the handle: deleting by name would follow a link to its target.
LONG DeleteOpenKey(HKEY key) {
  typedef LONG(NTAPI * NtDeleteKeyFn)(HANDLE);
  typedef ULONG(NTAPI * RtlNtStatusToDosErrorFn)(LONG);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto deleteKey = reinterpret_cast<NtDeleteKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDeleteKey")));
  const auto toDosError = reinterpret_cast<RtlNtStatusToDosErrorFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  // Without either export, no deletion is attempted, and the caller gets a Win32 code like every
  // other failure.
  if (deleteKey == nullptr || toDosError == nullptr) return ERROR_CALL_NOT_IMPLEMENTED;
  const LONG status = deleteKey(key);
  // A negative NTSTATUS is a failure and is mapped to its Win32 error, so callers compare only
  // Win32 codes.
  return status >= 0 ? ERROR_SUCCESS : static_cast<LONG>(toDosError(status));
}

// Deletes `name` below `parent` with its whole subtree; ERROR_SUCCESS also when it is missing.
// A symbolic link in the tree is deleted as the link: what it points to stays.
LONG DeleteTree(HKEY parent, const wchar_t* name) {
  ScopedRegistryKey key;
  LONG rc = OpenKeyItself(parent, name, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  // Names first, deletions after: enumeration indexes shift as subkeys go.
  std::vector<std::u16string> children;
  for (DWORD index = 0;; ++index) {
    // On success RegEnumKeyExW puts the name's length, without the terminator, in `length`, which
    // FromWide then copies.
    wchar_t child[kMaxRegistryKeyNameLength + 1];
    DWORD length = kMaxRegistryKeyNameLength + 1;
    rc = RegEnumKeyExW(key.get(), index, child, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    children.push_back(FromWide(child, length));
  }
  for (const std::u16string& child : children) {
    rc = DeleteTree(key.get(), Wide(child));
    if (rc != ERROR_SUCCESS) return rc;
  }
  rc = DeleteOpenKey(key.get());
  // A key that is already gone counts as deleted.
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

LONG RegisterKey(HKEY parent, const RegistryScriptKey& entry) {
  const wchar_t* name = Wide(entry.name);
  LONG rc;
  // Removes the old subtree so that no stale subkeys or values survive under the recreated key.
  if (entry.modifier == RegistryKeyModifier::kForceRemove) {
    rc = DeleteTree(parent, name);
    if (rc != ERROR_SUCCESS) return rc;
  }
  ScopedRegistryKey key;
  // Goes through g_createKey rather than the platform directly, so a replaced creator can make
  // this step fail.
  rc = g_createKey(parent, name, key.Receive());
  if (rc != ERROR_SUCCESS) return rc;
  if (entry.defaultValue) {
    rc = SetString(key.get(), nullptr, *entry.defaultValue);
    if (rc != ERROR_SUCCESS) return rc;
  }
  for (const RegistryScriptValue& value : entry.values) {
    rc = SetString(key.get(), Wide(value.name), value.data);
    if (rc != ERROR_SUCCESS) return rc;
  }
  for (const RegistryScriptKey& subkey : entry.subkeys) {
    rc = RegisterKey(key.get(), subkey);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

// Keeps the first error of a scan that goes on after errors.
void Remember(LONG* first, LONG rc) {
  // A missing key or value is never kept as an error. For example, results 2, 5 and then 87 leave
  // 5.
  if (*first == ERROR_SUCCESS && rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) *first = rc;
}

LONG UnregisterKey(HKEY parent, const RegistryScriptKey& entry) {
  const wchar_t* name = Wide(entry.name);
  ScopedRegistryKey key;
  LONG rc = OpenKeyItself(parent, name, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  LONG first = ERROR_SUCCESS;
  // Subkeys are handled first, so this key may be empty by the time its own deletion is checked.
  for (const RegistryScriptKey& subkey : entry.subkeys) {
    Remember(&first, UnregisterKey(key.get(), subkey));
  }
  for (const RegistryScriptValue& value : entry.values) {
    Remember(&first, RegDeleteValueW(key.get(), Wide(value.name)));
  }
  // A NoRemove key loses only the values the script names and is never deleted.
  if (entry.modifier == RegistryKeyModifier::kNoRemove) return first;
  DWORD subkeys = 0;
  rc = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) {
    Remember(&first, rc);
  } else if (subkeys == 0) {
    Remember(&first, DeleteOpenKey(key.get()));
  }
  return first;
}

LONG UnregisterBlock(HKEY classesRoot, const std::vector<RegistryScriptKey>& block) {
  LONG first = ERROR_SUCCESS;
  for (const RegistryScriptKey& entry : block) Remember(&first, UnregisterKey(classesRoot, entry));
  return first;
}

}  // namespace

RegistryKeyCreator SetRegistryKeyCreator(RegistryKeyCreator creator) {
  const RegistryKeyCreator previous = g_createKey;
  // Returns the previous creator even when that was the platform's own.
  g_createKey = creator != nullptr ? creator : &CreateKeyWithThePlatform;
  return previous;
}

HRESULT RegisterRegistryScript(const RegistryScript& script, HKEY classesRoot) {
  for (const std::vector<RegistryScriptKey>& block : script.classesRootBlocks) {
    for (const RegistryScriptKey& entry : block) {
      const LONG rc = RegisterKey(classesRoot, entry);
      if (rc != ERROR_SUCCESS) {
        // Rolls back only the failing block; the rollback's own result is ignored so that the
        // original error is returned.
        UnregisterBlock(classesRoot, block);
        return HRESULT_FROM_WIN32(rc);
      }
    }
  }
  return S_OK;
}

HRESULT UnregisterRegistryScript(const RegistryScript& script, HKEY classesRoot) {
  LONG first = ERROR_SUCCESS;
  for (const std::vector<RegistryScriptKey>& block : script.classesRootBlocks) {
    Remember(&first, UnregisterBlock(classesRoot, block));
  }
  // HRESULT_FROM_WIN32(ERROR_SUCCESS) is S_OK.
  return HRESULT_FROM_WIN32(first);
}
