// Opening an existing file for reading, as the launcher's checks do.
#pragma once

#include <windows.h>

#include "scoped_handles_win.h"

// Opens an existing file for reading with `share` as the sharing mode; an empty owner,
// with the last error of CreateFileA, when it cannot be opened (missing, in use in a
// conflicting way, or not readable).
inline ScopedFileHandle OpenForReading(const char* path, DWORD share) {
  return ScopedFileHandle(CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}
