/*
 * Asks the system for the running version through the ANSI structure, with its size filled in
 * first, and classifies the platform id and the major and minor numbers; a failed query gives 3.
 */
#include "checks/platform_class_win.h"

#include <windows.h>

#include "checks/version_numbers.h"

int GetPlatformClass() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
  static_assert(sizeof(OSVERSIONINFOA) == 148, "the ANSI version structure");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return 3;
#pragma GCC diagnostic pop
  return ClassifyPlatform(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}
