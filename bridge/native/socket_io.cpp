/*
 * Moves length-prefixed frames over a socket, with every wait bounded by poll. ReadFrame reads the
 * prefix and then the body through ReadExactly, and checks the length before allocating. WriteAll
 * sends without blocking and waits for POLLOUT only when the socket is full. WaitUntilPeerCloses
 * reads and discards data until end of stream or a single overall deadline. Every loop retries
 * after EINTR.
 */
#include "socket_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "bridge_wire.h"

namespace vanu_bridge {
namespace {

// Waits for `events` on `fd`: 1 ready, 0 timed out, -1 failed.
int WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = poll(&p, 1, timeoutMs);
    // After EINTR the retry waits the whole timeoutMs again, not only the time that was left.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // POLLHUP and POLLERR also make n positive, so a closed or failed socket counts as ready, and
    // the recv that follows reports it.
    return n == 0 ? 0 : 1;
  }
}

enum class Piece { kRead, kClosed, kTimedOut, kBroken };

// Reads exactly `size` bytes; `firstMs` bounds the wait for the first byte, `restMs` later ones.
Piece ReadExactly(int fd, uint8_t* data, size_t size, int firstMs, int restMs) {
  size_t done = 0;
  while (done < size) {
    // Only the wait before the first byte uses firstMs, which is the idle limit between frames.
    // Every later wait restarts restMs, so a peer that keeps trickling bytes is never timed out.
    const int ready = WaitFor(fd, POLLIN, done == 0 ? firstMs : restMs);
    if (ready == 0) return Piece::kTimedOut;
    if (ready < 0) return Piece::kBroken;
    const ssize_t n = recv(fd, data + done, size - done, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return Piece::kBroken;
    // End of stream before any byte of this piece is a clean close. End of stream partway through
    // is kBroken because the piece was cut short.
    if (n == 0) return done == 0 ? Piece::kClosed : Piece::kBroken;
    done += static_cast<size_t>(n);
  }
  return Piece::kRead;
}

}  // namespace

ReadResult ReadFrame(int fd, int firstByteMs, int restMs, std::vector<uint8_t>* body,
                     uint32_t maxBodyBytes) {
  uint8_t prefix[vanu_bridge_wire::kLengthPrefixBytes];
  switch (ReadExactly(fd, prefix, sizeof prefix, firstByteMs, restMs)) {
    case Piece::kRead: break;
    case Piece::kClosed: return ReadResult::kClosed;
    case Piece::kTimedOut: return ReadResult::kTimedOut;
    case Piece::kBroken: return ReadResult::kBroken;
  }
  const uint32_t length = vanu_bridge_wire::BodyLength(prefix);
  // A zero length is kBroken, as is a length above either limit. The check runs before the resize,
  // so no body memory is allocated for a refused length.
  if (length == 0 || length > vanu_bridge_wire::kMaxBodyBytes || length > maxBodyBytes)
    return ReadResult::kBroken;
  body->resize(length);
  // The frame has already begun, so the body's first wait also uses restMs. Because a close here
  // is not kClosed, it falls to the default and becomes kBroken.
  switch (ReadExactly(fd, body->data(), length, restMs, restMs)) {
    case Piece::kRead: return ReadResult::kFrame;
    case Piece::kTimedOut: return ReadResult::kTimedOut;
    default: return ReadResult::kBroken;
  }
}

bool WriteAll(int fd, const uint8_t* data, size_t size, int timeoutMs) {
  size_t done = 0;
  while (done < size) {
    // MSG_DONTWAIT stops send from blocking past the timeout, and MSG_NOSIGNAL keeps a closed peer
    // from raising SIGPIPE.
    const ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The timeout bounds each stall, not the whole write.
      if (WaitFor(fd, POLLOUT, timeoutMs) != 1) return false;
      continue;
    }
    return false;
  }
  return true;
}

bool WaitUntilPeerCloses(int fd, int timeoutMs) {
  // Unlike WriteAll, this function uses one deadline for its whole run, so a peer that keeps
  // sending cannot extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  uint8_t scratch[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = WaitFor(fd, POLLIN, static_cast<int>(left.count()));
    if (ready == 0) return false;
    // A failed poll, a recv error and end of stream all count as the connection being gone, so
    // each returns true.
    if (ready < 0) return true;
    const ssize_t n = recv(fd, scratch, sizeof scratch, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return true;
  }
}

}  // namespace vanu_bridge
