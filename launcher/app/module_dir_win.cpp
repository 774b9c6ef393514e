/*
 * Reads the program's path with GetModuleFileNameA and leaves trimming and failure checks to
 * ModuleDirFromModulePath.
 */
#include "app/module_dir_win.h"

#include <windows.h>

#include "app/startup_decisions.h"

CString GetModuleDir() {
  char buffer[kModulePathCapacity] = {};
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return ModuleDirFromModulePath(buffer, length);
}
