/*
 * Reads a text file line by line under two size limits. Open makes a Win32 handle with the chosen
 * sharing, wraps it in a C run-time descriptor and then in a FILE stream. ReadString fills a 16
 * KiB buffer from the stream and cuts lines at LF, and it keeps the buffer position, the byte
 * total and the too-long flag between calls; Close resets all of them.
 */
#include "framework/stdio_file_win.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "scoped_handles_win.h"

bool CStdioFile::Open(const char* path, unsigned flags) {
  // Closing first clears the buffer and limit state left by any earlier file.
  Close();
  const DWORD share = (flags & shareExclusive) ? 0 : (FILE_SHARE_READ | FILE_SHARE_WRITE);
  ScopedFileHandle file(CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;

  const int mode = _O_RDONLY | ((flags & typeText) ? _O_TEXT : _O_BINARY);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), mode);
  // On this failure the ScopedFileHandle still owns the handle and closes it.
  if (fd == -1) return false;
  // From here the descriptor owns the handle, and then the stream owns the descriptor.
  static_cast<void>(file.Detach());
  std::FILE* stream = _fdopen(fd, (flags & typeText) ? "rt" : "rb");
  if (stream == nullptr) {
    // Closing the descriptor also closes the handle it took over.
    _close(fd);
    return false;
  }
  stream_ = stream;
  return true;
}

bool CStdioFile::ReadString(CString& line) {
  line.Empty();
  if (stream_ == nullptr || tooLong_) return false;
  std::string text;
  bool readAny = false;
  for (;;) {
    if (bufferPos_ == bufferEnd_) {
      // Block reads go through the run-time's text-mode translation like single reads do.
      bufferEnd_ = std::fread(buffer_, 1, sizeof buffer_, stream_);
      bufferPos_ = 0;
      total_ += bufferEnd_;
      // Sixty-four full reads of 16384 bytes reach exactly 1 MiB and pass; any byte beyond that
      // fails.
      if (total_ > kMaxFileLength) {
        tooLong_ = true;
        return false;
      }
      if (bufferEnd_ == 0) {
        if (std::ferror(stream_)) return false;
        break;
      }
    }
    readAny = true;
    const char* begin = buffer_ + bufferPos_;
    // The search is bounded by the bytes in the buffer, so a NUL byte stays inside its line.
    const void* newline = std::memchr(begin, '\n', bufferEnd_ - bufferPos_);
    const std::size_t count =
        newline != nullptr ? static_cast<const char*>(newline) - begin : bufferEnd_ - bufferPos_;
    if (text.size() + count > kMaxLineLength) {
      tooLong_ = true;
      return false;
    }
    text.append(begin, count);
    bufferPos_ += count;
    if (newline != nullptr) {
      ++bufferPos_;
      break;
    }
  }
  line = CString(std::move(text));
  // Returns false only when the stream was already at its end: a last line without LF returns
  // true, and the call after it returns false.
  return readAny;
}

void CStdioFile::Close() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  bufferPos_ = bufferEnd_ = 0;
  total_ = 0;
  tooLong_ = false;
}
