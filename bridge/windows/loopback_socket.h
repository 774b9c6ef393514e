// A Winsock connection to the bridge server on the loopback address, every wait bounded.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "scoped_socket_win.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vanu_bridge {

// Starts Winsock for the process on first use; it stays started until the process ends, since
// threads may hold connections until then. False, with `*error`, when it cannot be started.
bool StartWinsock(std::string* error);

// Owns one connected socket; empty when default-made, moved from or closed.
class LoopbackSocket {
 public:
  LoopbackSocket() = default;

  // Connects to 127.0.0.1:`port` within `timeoutMs`, with small writes sent at once
  // (TCP_NODELAY) and every later send and receive waiting at most `ioTimeoutMs`. An empty
  // socket and `*error` set on failure (Winsock not started, refused, timed out).
  static LoopbackSocket Connect(uint16_t port, DWORD timeoutMs, DWORD ioTimeoutMs,
                                std::string* error);

  // How long a later send or receive may wait; false when the socket refuses the setting.
  bool SetIoTimeout(DWORD ms);
  // Sends all of `data`. False on an error, a closed peer or a time-out.
  bool SendAll(const uint8_t* data, size_t size);
  // Receives exactly `size` bytes. False on an error, a closed peer or a time-out; what was
  // received is then unspecified.
  bool ReceiveExactly(uint8_t* data, size_t size);

  bool IsOpen() const { return socket_.IsValid(); }
  void Close() { socket_.Close(); }

 private:
  explicit LoopbackSocket(SOCKET socket) : socket_(socket) {}
  ScopedSocket socket_;
};

}  // namespace vanu_bridge
