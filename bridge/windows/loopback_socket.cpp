/*
 * Opens a TCP connection to the loopback address with a connect bounded by select. It then returns
 * the socket to blocking mode with send and receive time-outs, so every later wait is bounded too.
 * SendAll and ReceiveExactly loop over partial transfers, and Winsock is started once per process.
 */
#include "loopback_socket.h"

#include <ws2tcpip.h>

#include <mutex>

namespace vanu_bridge {
namespace {

std::string WinsockError(const char* what, int code) {
  return std::string(what) + " failed, Winsock error " + std::to_string(code);
}

// The whole of a send or receive in pieces no larger than an int can count.
int Piece(size_t left) { return left > 0x10000000 ? 0x10000000 : static_cast<int>(left); }

}  // namespace

bool StartWinsock(std::string* error) {
  static std::once_flag once;
  // The result is kept, so every later call reports the same failure without retrying WSAStartup.
  static int startResult = 0;
  std::call_once(once, [] {
    WSADATA data;
    startResult = WSAStartup(MAKEWORD(2, 2), &data);
  });
  if (startResult != 0) {
    *error = WinsockError("WSAStartup", startResult);
    return false;
  }
  return true;
}

LoopbackSocket LoopbackSocket::Connect(uint16_t port, DWORD timeoutMs, DWORD ioTimeoutMs,
                                       std::string* error) {
  if (!StartWinsock(error)) return LoopbackSocket();
  LoopbackSocket made(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!made.IsOpen()) {
    *error = WinsockError("socket", WSAGetLastError());
    return LoopbackSocket();
  }
  // Connect without blocking, so that the wait for it is bounded.
  u_long nonBlocking = 1;
  ioctlsocket(made.socket_.get(), FIONBIO, &nonBlocking);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(made.socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int code = WSAGetLastError();
    // A non-blocking connect normally reports WSAEWOULDBLOCK; other codes fail at once.
    if (code != WSAEWOULDBLOCK && code != WSAEINPROGRESS) {
      *error = WinsockError("connect", code);
      return LoopbackSocket();
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(made.socket_.get(), &writable);
    FD_SET(made.socket_.get(), &failed);
    // 2500 ms becomes 2 seconds and 500000 microseconds.
    timeval wait{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
    const int ready = select(0, nullptr, &writable, &failed, &wait);
    int soError = 0;
    int size = sizeof soError;
    getsockopt(made.socket_.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
    // Winsock reports a refused connect in the failed set, so the write set and SO_ERROR must both
    // agree before the connect counts; a ready count of 0 is the time-out.
    if (ready <= 0 || !FD_ISSET(made.socket_.get(), &writable) || soError != 0) {
      *error = ready == 0 ? std::string("connect timed out")
                          : WinsockError("connect", soError != 0 ? soError : WSAGetLastError());
      return LoopbackSocket();
    }
  }
  nonBlocking = 0;
  // Blocking again, so SO_RCVTIMEO and SO_SNDTIMEO bound each later send and receive.
  ioctlsocket(made.socket_.get(), FIONBIO, &nonBlocking);
  const BOOL noDelay = TRUE;
  setsockopt(made.socket_.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
             sizeof noDelay);
  if (!made.SetIoTimeout(ioTimeoutMs)) {
    *error = WinsockError("setsockopt (time-outs)", WSAGetLastError());
    return LoopbackSocket();
  }
  return made;
}

bool LoopbackSocket::SetIoTimeout(DWORD ms) {
  const char* value = reinterpret_cast<const char*>(&ms);
  return setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, value, sizeof ms) == 0 &&
         setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, value, sizeof ms) == 0;
}

bool LoopbackSocket::SendAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const int sent = send(socket_.get(), reinterpret_cast<const char*>(data), Piece(size), 0);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool LoopbackSocket::ReceiveExactly(uint8_t* data, size_t size) {
  while (size > 0) {
    const int received = recv(socket_.get(), reinterpret_cast<char*>(data), Piece(size), 0);
    // Zero means the peer closed and a negative value an error or time-out; the buffer is then
    // partly filled.
    if (received <= 0) return false;
    data += received;
    size -= static_cast<size_t>(received);
  }
  return true;
}

}  // namespace vanu_bridge
