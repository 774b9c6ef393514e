/*
 * Reports whether anything matches a path; the found entry's data is discarded.
 */
#include "framework/file_find_win.h"

BOOL CFileFind::FindFile(const char* path) {
  WIN32_FIND_DATAA data;
  search_.Reset(FindFirstFileA(path, &data));
  return search_.IsValid() ? TRUE : FALSE;
}
