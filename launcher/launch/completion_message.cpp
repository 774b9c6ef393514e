/*
 * Decodes the installer's completion message and builds the follow-up program's command line.
 * Apart from writing their output arguments, the functions touch no state.
 */
#include "launch/completion_message.h"

#include <cstring>
#include <string>

// Byte 0 is the lowest: {0x78, 0x56, 0x34, 0xF2} gives 0xF2345678.
std::uint32_t DecodeMessageLength(const unsigned char (&header)[4]) {
  return static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
         static_cast<std::uint32_t>(header[2]) << 16 | static_cast<std::uint32_t>(header[3]) << 24;
}

bool DecodeCompletionPayload(const unsigned char* payload, std::size_t size,
                             char (&message)[kCompletionMessageSize]) {
  // Zeroing first means every false return leaves the buffer empty.
  std::memset(message, 0, sizeof message);
  if (payload == nullptr || size == 0) return false;
  const void* zero = std::memchr(payload, 0, size);
  if (zero == nullptr) return false;
  const std::size_t length = static_cast<const unsigned char*>(zero) - payload;
  // The text and its zero byte must fit ten bytes, so nine characters pass and ten fail.
  if (length + 1 > sizeof message) return false;
  std::memcpy(message, payload, length + 1);
  return true;
}

bool IsCopyEndMessage(const char (&message)[kCompletionMessageSize]) {
  static const char kText[] = "COPYEND";
  // The loop also compares the zero byte, so "COPYEND " fails at index 7 and "COPY" fails at index
  // 4.
  for (std::size_t i = 0; i < sizeof kText; ++i) {
    char ch = message[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != kText[i]) return false;
  }
  return true;
}

CString FollowUpProgramPath(const CString& installDir) {
  return installDir + "\\System\\Website.exe";
}

bool FormatFollowUpCommandLine(const CString& installDir, unsigned long processId,
                               CString& commandLine) {
  const CString formatted = CString("\"") + FollowUpProgramPath(installDir) +
                            "\" -copyend processid=" + std::to_string(processId).c_str();
  if (static_cast<std::size_t>(formatted.GetLength()) + 1 > kFollowUpCommandLineSize) return false;
  commandLine = formatted;
  return true;
}
