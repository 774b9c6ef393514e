/*
 * Reads the file whole under an exclusive text-mode open, then answers each lookup from the
 * freshly read lines.
 */
#include "language/ini_file_reader_win.h"

#include "language/section_lookup.h"

bool IniFileReader::Load() {
  opened = file.Open(path, CStdioFile::modeRead | CStdioFile::shareExclusive |
                               CStdioFile::typeText);
  if (!opened) return false;
  // The lines are cleared only after a successful open, so a failed open keeps the earlier ones.
  lines.RemoveAll();
  CString line;
  while (file.ReadString(line)) lines.Add(line);
  const bool tooLong = file.TooLong();
  file.Close();
  if (tooLong) {
    lines.RemoveAll();
    opened = false;
    return false;
  }
  return true;
}

CString IniFileReader::GetValue(CString section, CString key, CString defaultValue) {
  Load();
  if (!opened) return defaultValue;
  return FindSectionValue(lines, section, key, defaultValue);
}
