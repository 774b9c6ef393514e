/*
 * Reports whether a file search on the exact path finds an entry.
 */
#include "records/file_exists_win.h"

#include "framework/file_find_win.h"

// The search handle is closed before returning, so repeated checks keep no handles open.
BOOL FileExists(const CString& path) {
  CFileFind finder;
  const BOOL found = finder.FindFile(path);
  finder.Close();
  return found;
}
