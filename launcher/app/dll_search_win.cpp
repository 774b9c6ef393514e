/*
 * Restricts the DLL search order, resolving both functions from kernel32 at run time so the
 * program still starts where either is missing.
 */
#include "app/dll_search_win.h"

#include <windows.h>

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which the headers of an XP-targeted build do not declare.
constexpr DWORD kSearchSystem32 = 0x00000800;

}  // namespace

void RestrictDllSearchToSystemFolder() noexcept {
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  // When the function exists but the call fails, control falls through to SetDllDirectoryA.
  if (setDefault != nullptr && setDefault(kSearchSystem32)) return;
  const auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory != nullptr) setDirectory("");
}
