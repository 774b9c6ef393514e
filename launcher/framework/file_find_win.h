// CFileFind: whether a file or folder matching a path exists.
#pragma once

#include <windows.h>

#include "scoped_handles_win.h"

class CFileFind {
 public:
  CFileFind() = default;
  ~CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // TRUE when something matches `path` (wildcards allowed); the search then stays open
  // until Close, the next FindFile or the object's end.
  BOOL FindFile(const char* path);
  void Close() { search_.Close(); }

 private:
  ScopedFindHandle search_;
};
