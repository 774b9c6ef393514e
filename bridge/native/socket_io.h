// Whole frames of the bridge's wire format over a connected socket, each wait bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge_wire.h"

namespace vanu_bridge {

// How a wait for a frame ended.
enum class ReadResult {
  kFrame,     // a whole frame was read
  kClosed,    // the peer closed the connection before a frame began
  kTimedOut,  // nothing (or not all of a frame) came within the time allowed
  kBroken,    // a socket error, a frame cut short, or a body larger than the wire allows
};

// Waits up to `firstByteMs` for a frame to begin and up to `restMs` for each later piece of
// it, then reads its body into `*body` (replacing what it held). A body longer than
// `maxBodyBytes` (at most the wire's kMaxBodyBytes) is kBroken, and nothing of it is read.
// `*body` is unspecified unless the result is kFrame.
ReadResult ReadFrame(int fd, int firstByteMs, int restMs, std::vector<uint8_t>* body,
                     uint32_t maxBodyBytes = vanu_bridge_wire::kMaxBodyBytes);

// Writes all of `data`, waiting up to `timeoutMs` each time the socket cannot take more.
// False on an error, a closed peer or a time-out. Never raises SIGPIPE.
bool WriteAll(int fd, const uint8_t* data, size_t size, int timeoutMs);
inline bool WriteAll(int fd, const std::vector<uint8_t>& data, int timeoutMs) {
  return WriteAll(fd, data.data(), data.size(), timeoutMs);
}

// Waits up to `timeoutMs` until the peer has closed the connection (or it failed); false on
// a time-out. Whatever the peer sends meanwhile is read and dropped.
bool WaitUntilPeerCloses(int fd, int timeoutMs);

}  // namespace vanu_bridge
