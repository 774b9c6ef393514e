#include "jvm_output_log.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace vanu_bridge {
namespace {

constexpr char kMarkPrefix[] = "vanu-jni-bridge output mark ";

// Writes the whole of `text` to standard output in one write where the pipe allows it, so that
// a short line is not split by other threads' output.
void WriteToStdout(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void JvmOutputLog::Warn(const std::string& text) {
  WriteToStdout("WARNING in vanu-jni-bridge: " + text + "\n");
}

bool JvmOutputLog::Since(uint64_t offset, size_t maxBytes, uint64_t* next, uint64_t* end,
                         std::string* text) {
  // A mark written now lands after everything written before it; once the capture holds the
  // mark, it holds all of that too.
  const std::string mark = kMarkPrefix + std::to_string(++lastMark_) + "\n";
  WriteToStdout(mark);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string output;
  size_t markAt = std::string::npos;
  for (;;) {
    output = jvm_.Output();
    markAt = output.find(mark);
    if (markAt != std::string::npos) break;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const uint64_t complete = markAt + mark.size();
  const uint64_t from = offset < complete ? offset : complete;
  uint64_t to = complete;
  if (to - from > maxBytes) {
    to = from + maxBytes;
    const size_t lineEnd = output.rfind('\n', to - 1);
    if (lineEnd != std::string::npos && lineEnd >= from) to = lineEnd + 1;
  }
  std::string slice = output.substr(from, to - from);
  // Marks of every request, this one's and other connections', are the bridge's own text.
  for (size_t at = slice.find(kMarkPrefix); at != std::string::npos; at = slice.find(kMarkPrefix, at)) {
    const size_t lineEnd = slice.find('\n', at);
    if (lineEnd == std::string::npos) break;
    slice.erase(at, lineEnd + 1 - at);
  }
  *text = slice;
  *next = to;
  *end = complete;
  return true;
}

}  // namespace vanu_bridge
