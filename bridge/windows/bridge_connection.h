// One connection to the bridge server: request, answer, request, answer, each wait bounded.
// A connection that fails once stays broken: its socket is closed and every later exchange
// fails at once, so nothing ever waits on it again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge_wire.h"
#include "loopback_socket.h"

namespace vanu_bridge {

class BridgeConnection {
 public:
  // The longest wait for an answer unless SetReplyTimeout says otherwise.
  static constexpr DWORD kDefaultReplyTimeoutMs = 30 * 1000;
  static constexpr DWORD kConnectTimeoutMs = 10 * 1000;

  // Connects to the server on 127.0.0.1:`port` and greets it (Hello with this protocol
  // version and `token`, the first request of every connection). Null with `*error` set
  // (never holding the token) when the server cannot be reached, closes the connection at the
  // greeting (a wrong token, or all its connections taken) or does not answer as a bridge
  // server of this version.
  static std::unique_ptr<BridgeConnection> Open(uint16_t port,
                                                const vanu_bridge_wire::Token& token,
                                                std::string* error);

  // Sends `request` and waits for its answer; true with the answer's fields (after its status)
  // in `*answer`. False when the connection is broken, before or by this exchange: a socket
  // error, a time-out, a refusal by the server (whose reason goes to standard error), a frame
  // too large; `*answer` is then untouched.
  bool Exchange(vanu_bridge_wire::Writer& request, std::vector<uint8_t>* answer);

  bool broken() const { return broken_; }
  // Breaks the connection: closes the socket; `why` goes to standard error once.
  void Break(const std::string& why);
  // How long an exchange waits for the server to take the request and to answer.
  void SetReplyTimeout(DWORD ms);

 private:
  explicit BridgeConnection(LoopbackSocket socket) : socket_(std::move(socket)) {}

  LoopbackSocket socket_;
  bool broken_ = false;
};

}  // namespace vanu_bridge
