// CStdioFile: a text file read line by line through the C run-time, opened through
// CreateFileA so that the sharing mode can be chosen. Windows only.
#pragma once

#include <cstdio>

#include "framework/cstring.h"

class CStdioFile {
 public:
  // Open flags; only the combinations the launcher uses are supported.
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    shareExclusive = 0x0010,  // no other handle may be open on the file meanwhile
    typeText = 0x4000,        // C run-time text mode: CR LF becomes LF, Ctrl-Z ends the data
  };

  CStdioFile() = default;
  ~CStdioFile() { Close(); }
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // Opens an existing file for reading. FALSE when it is missing or cannot be opened
  // (for example because another handle holds it); the object then stays closed.
  bool Open(const char* path, unsigned flags);

  // The longest line ReadString returns, in bytes, and the most it reads of one file: far
  // more than any of the launcher's text files holds, and small enough that a file made to be
  // huge cannot exhaust memory.
  static constexpr std::size_t kMaxLineLength = 64 * 1024;
  static constexpr std::size_t kMaxFileLength = 1024 * 1024;

  // Reads the next line without its line end. FALSE at the end of the file when nothing was
  // read, on a read error, and for a line longer than kMaxLineLength or one that would take
  // the file beyond kMaxFileLength (TooLong() then tells so, and the stream stays there);
  // `line` is empty whenever FALSE is returned.
  bool ReadString(CString& line);
  // Whether reading stopped at a line or a file beyond the limits.
  bool TooLong() const { return tooLong_; }

  void Close();
  bool IsOpen() const { return stream_ != nullptr; }

 private:
  std::FILE* stream_ = nullptr;
  char buffer_[16384];
  std::size_t bufferPos_ = 0;
  std::size_t bufferEnd_ = 0;
  std::size_t total_ = 0;  // bytes read from the stream so far
  bool tooLong_ = false;
};
