/*
 * Implements the client side of the bridge over a LoopbackSocket. Open connects and then sends a
 * Hello carrying the protocol version and token through Exchange, and accepts only an answer that
 * echoes the version. Exchange sends one frame, reads the length prefix and body, checks the
 * status byte and strips it. Every failure goes through Break, which closes the socket and sets
 * broken_, so later Exchange and SetReplyTimeout calls return without touching the socket.
 */
#include "bridge_connection.h"

#include <cstdio>

namespace vanu_bridge {

using vanu_bridge_wire::Reader;
using vanu_bridge_wire::Status;
using vanu_bridge_wire::Writer;

std::unique_ptr<BridgeConnection> BridgeConnection::Open(uint16_t port,
                                                         const vanu_bridge_wire::Token& token,
                                                         std::string* error) {
  LoopbackSocket socket =
      LoopbackSocket::Connect(port, kConnectTimeoutMs, kDefaultReplyTimeoutMs, error);
  // Connect has already written `*error` when it fails.
  if (!socket.IsOpen()) return nullptr;
  std::unique_ptr<BridgeConnection> connection(new BridgeConnection(std::move(socket)));
  Writer hello = Writer::Request(vanu_bridge_wire::Op::kHello);
  hello.U32(vanu_bridge_wire::kProtocolVersion);
  hello.Bytes(token.data(), token.size());
  std::vector<uint8_t> answer;
  // The server closes the connection at a bad greeting without answering, so a wrong token or a
  // full server shows up here as a failed exchange. The error text names only the port, never the
  // token.
  if (!connection->Exchange(hello, &answer)) {
    *error = "the bridge server on port " + std::to_string(port) +
             " did not answer its greeting (a token that is not the server's, or all of its " +
             std::to_string(vanu_bridge_wire::kMaxConnections) + " connections taken?)";
    return nullptr;
  }
  Reader fields(answer);
  // The answer must be exactly one u32 equal to this side's version; Complete refuses any bytes
  // left over.
  if (fields.U32() != vanu_bridge_wire::kProtocolVersion || !fields.Complete()) {
    *error = "the server on port " + std::to_string(port) + " speaks another protocol";
    return nullptr;
  }
  return connection;
}

void BridgeConnection::Break(const std::string& why) {
  // Returning early makes Break idempotent, so only the first reason reaches standard error.
  if (broken_) return;
  broken_ = true;
  socket_.Close();
  std::fprintf(stderr, "vanu jni bridge: connection broken: %s\n", why.c_str());
}

void BridgeConnection::SetReplyTimeout(DWORD ms) {
  if (!broken_ && !socket_.SetIoTimeout(ms)) Break("the socket refused a time-out");
}

bool BridgeConnection::Exchange(Writer& request, std::vector<uint8_t>* answer) {
  if (broken_) return false;
  // An oversized request is refused locally, before any byte is sent.
  if (!request.Fits()) {
    Break("a request larger than the wire allows");
    return false;
  }
  const std::vector<uint8_t>& frame = request.Frame();
  if (!socket_.SendAll(frame.data(), frame.size())) {
    Break("the request could not be sent (Winsock error " + std::to_string(WSAGetLastError()) + ")");
    return false;
  }
  uint8_t prefix[vanu_bridge_wire::kLengthPrefixBytes];
  if (!socket_.ReceiveExactly(prefix, sizeof prefix)) {
    Break("no answer (Winsock error " + std::to_string(WSAGetLastError()) + ")");
    return false;
  }
  const uint32_t length = vanu_bridge_wire::BodyLength(prefix);
  // Uses the same bounds the server's ReadFrame applies. Refusing a zero length also guarantees
  // that body[0] below exists.
  if (length == 0 || length > vanu_bridge_wire::kMaxBodyBytes) {
    Break("an answer of impossible length");
    return false;
  }
  std::vector<uint8_t> body(length);
  if (!socket_.ReceiveExactly(body.data(), body.size())) {
    Break("an answer cut short");
    return false;
  }
  // The first byte is the status. Anything other than kAnswered is a refusal whose remaining bytes
  // carry the reason as text.
  if (body[0] != static_cast<uint8_t>(Status::kAnswered)) {
    Reader refusal(body.data() + 1, body.size() - 1);
    Break("the server refused the request: " + refusal.Text());
    return false;
  }
  // Only the fields after the status byte are copied; `*answer` is untouched on every failing path
  // above.
  answer->assign(body.begin() + 1, body.end());
  return true;
}

}  // namespace vanu_bridge
