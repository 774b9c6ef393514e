#include "launch/held_copy_win.h"

#include <windows.h>

#include <vector>

#include "framework/open_for_reading_win.h"
#include "scoped_handles_win.h"
#include "launch/program_launch_win.h"

namespace {

// Reads up to `size` bytes; the count read, 0 at the end or on an error (*failed then set).
DWORD ReadSome(HANDLE file, char* buffer, DWORD size, bool* failed) {
  DWORD got = 0;
  if (!ReadFile(file, buffer, size, &got, nullptr)) {
    *failed = true;
    return 0;
  }
  return got;
}

// Whether the file at `path` and the file `held` (read from its start) hold the same bytes.
bool SameContents(const CString& path, HANDLE held) {
  const ScopedFileHandle original = OpenForReading(path, FILE_SHARE_READ);
  if (!original.IsValid() || SetFilePointer(held, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return false;
  }
  constexpr DWORD kChunk = 64 * 1024;
  std::vector<char> a(kChunk), b(kChunk);
  bool failed = false;
  for (;;) {
    const DWORD gotA = ReadSome(original.get(), a.data(), kChunk, &failed);
    // A file read in pieces: fill the second buffer to the first one's count.
    DWORD gotB = 0;
    while (!failed && gotB < gotA) {
      const DWORD more = ReadSome(held, b.data() + gotB, gotA - gotB, &failed);
      if (more == 0) break;
      gotB += more;
    }
    if (failed || gotA != gotB) return false;
    if (gotA == 0) {
      char extra = 0;
      return ReadSome(held, &extra, 1, &failed) == 0 && !failed;  // the copy ends there too
    }
    if (memcmp(a.data(), b.data(), gotA) != 0) return false;
  }
}

}  // namespace

bool RunFromHeldCopy(const CString& program, const CString& copy) {
  if (!CopyFileA(program, copy, FALSE)) return false;
  // A process that opened the copy for writing or deleting in the moment since it was made
  // still holds it: the open fails, and nothing runs.
  ScopedFileHandle held(CreateFileA(copy, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held.IsValid() || !SameContents(program, held.get())) return false;
  ScopedHandle process;
  const bool started = ShellStart(copy, "", true, nullptr, &process);
  held.Close();
  if (started) WaitForProgram(process, true);
  return true;
}
