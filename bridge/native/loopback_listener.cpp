/*
 * Creates the server's listening socket and accepts its connections; the listener is non-blocking,
 * so AcceptConnection returns an empty descriptor at once when no connection waits.
 */
#include "loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace vanu_bridge {
namespace {

// Reads the current errno, so it must be called before any other call can change errno.
std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

UniqueFd ListenOnLoopback(uint16_t* port, std::string* error) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) {
    *error = SystemError("socket");
    return UniqueFd();
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one.
  address.sin_port = 0;
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    *error = SystemError("bind 127.0.0.1");
    return UniqueFd();
  }
  if (listen(fd.get(), 16) != 0) {
    *error = SystemError("listen");
    return UniqueFd();
  }
  socklen_t size = sizeof address;
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    *error = SystemError("getsockname");
    return UniqueFd();
  }
  *port = ntohs(address.sin_port);
  return fd;
}

UniqueFd AcceptConnection(int listener) {
  UniqueFd fd(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd) return fd;
  const int on = 1;
  // A failure to set TCP_NODELAY is ignored; the connection is still returned.
  setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace vanu_bridge
