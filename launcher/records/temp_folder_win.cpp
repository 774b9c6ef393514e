// The per-user "Temp" folder, found by a search of its base folder and created when no
// folder of that name is there. Every failure is silent.
#include "records/temp_folder_win.h"

#include <windows.h>

#include "framework/cstring.h"
#include "scoped_handles_win.h"
#include "records/registry_record_win.h"
#include "records/temp_folder_base.h"

namespace {

constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Only folders count, and the "." and ".." entries are skipped. A Temp folder matches in any case,
// but a file named Temp does not, so that folder is treated as missing.
bool IsTempFolderEntry(const WIN32_FIND_DATAA& entry) {
  const CString name = entry.cFileName;
  if (name == "." || name == "..") return false;
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  return name.CompareNoCase("Temp") == 0;
}

bool HasTempFolder(const CString& base) {
  WIN32_FIND_DATAA entry;
  // Lists every entry of base. A base that does not exist or cannot be searched gives an invalid
  // handle and so counts as having no Temp folder.
  const ScopedFindHandle search(FindFirstFileA(base + "\\*.*", &entry));
  if (!search.IsValid()) return false;
  do {
    if (IsTempFolderEntry(entry)) return true;
  } while (FindNextFileA(search.get(), &entry));
  return false;
}

void EnsureTempBelow(const CString& base) {
  // The result of CreateDirectoryA is not checked, so a failed creation, such as one blocked by a
  // file already named Temp, passes silently.
  if (!HasTempFolder(base)) CreateDirectoryA(base + "\\Temp", nullptr);
}

}  // namespace

void EnsureLocalSettingsTemp() {
  CString base;
  // The Local Settings value is itself the base. A missing value, or one too long for the buffer,
  // ends the call with nothing made.
  if (!TryReadRegistryText(HKEY_CURRENT_USER, kShellFoldersKey, "Local Settings", base)) return;
  EnsureTempBelow(base);
}

void EnsureAppDataTemp() {
  CString appData;
  if (!TryReadRegistryText(HKEY_CURRENT_USER, kShellFoldersKey, "AppData", appData)) return;
  CString base;
  // Only an AppData path ending in Application Data gives a base. For example,
  // C:\WINDOWS\Application Data gives C:\WINDOWS, where Temp is then made.
  if (TempBaseFromAppData(appData, base)) EnsureTempBelow(base);
}
