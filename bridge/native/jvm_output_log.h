// What the JVM writes to its standard output (where -Xcheck:jni reports), as the clients read
// it, and the bridge's own warnings, which go to the same place so that one scan finds both.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "embedded_jvm.h"

namespace vanu_bridge {

class JvmOutputLog {
 public:
  explicit JvmOutputLog(const vanu_jvm::EmbeddedJvm& jvm) : jvm_(jvm) {}

  // Writes "WARNING in vanu-jni-bridge: <text>" as one line to standard output.
  void Warn(const std::string& text);

  // The captured output from `offset` (clamped to the end) on, at most about `maxBytes` of it,
  // cut after a line end where it must be cut. Before it reads, it waits (up to a few seconds)
  // until everything written to standard output before the call has been captured.
  // `*next` is the offset to ask for next, `*end` the offset up to which the output is
  // complete; the text the bridge writes to find that point is not part of `*text`.
  // False when the capture did not catch up in time (the outputs are then untouched).
  bool Since(uint64_t offset, size_t maxBytes, uint64_t* next, uint64_t* end, std::string* text);

 private:
  const vanu_jvm::EmbeddedJvm& jvm_;
  std::atomic<uint64_t> lastMark_{0};
};

}  // namespace vanu_bridge
