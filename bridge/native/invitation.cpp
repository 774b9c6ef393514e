/*
 * Makes the invitation token from the kernel's random source and compares a shown token to it.
 * MakeInvitationToken fills a local token with getrandom, trying again after interruptions and
 * short reads. It falls back to ReadUrandom only when the call does not exist, and copies the
 * token out only on success. IsInvitationToken compares every byte with no early exit.
 */
#include "invitation.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "unique_fd.h"

namespace vanu_bridge {
namespace {

// Reads exactly `size` bytes from /dev/urandom; false when it cannot.
bool ReadUrandom(uint8_t* data, size_t size) {
  UniqueFd fd(open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd.get(), data + done, size - done);
    // An interrupted read is tried again; end of file or any other error gives up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool MakeInvitationToken(vanu_bridge_wire::Token* token, std::string* error) {
  vanu_bridge_wire::Token made{};
  size_t done = 0;
  while (done < made.size()) {
    const ssize_t n = getrandom(made.data() + done, made.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done += static_cast<size_t>(n);
  }
  // Only ENOSYS leads to /dev/urandom, which refills the whole token from its start; any other
  // getrandom failure refuses.
  if (done < made.size() && !(errno == ENOSYS && ReadUrandom(made.data(), made.size()))) {
    *error = std::string("no random bytes for the token: ") + std::strerror(errno);
    return false;
  }
  *token = made;
  return true;
}

bool IsInvitationToken(const vanu_bridge_wire::Token& token, const uint8_t* shown) {
  // Every byte is looked at; the differences are gathered, never branched on.
  volatile uint8_t difference = 0;
  // The OR of the XORs stays zero only when every byte matches; volatile keeps the loop from
  // stopping early.
  for (size_t i = 0; i < token.size(); ++i) difference = difference | (token[i] ^ shown[i]);
  return difference == 0;
}

}  // namespace vanu_bridge
