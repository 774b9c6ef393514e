#include "port_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "invitation.h"
#include "unique_fd.h"

namespace vanu_bridge {
namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool PortFilePathIsFree(const std::string& path, std::string* error) {
  struct stat found;
  if (lstat(path.c_str(), &found) == 0) {
    *error = "the port file " + path + " exists already (" +
             (S_ISLNK(found.st_mode) ? "a symbolic link" : S_ISDIR(found.st_mode) ? "a folder" : "a file") +
             "); refusing to start";
    return false;
  }
  if (errno != ENOENT) {
    *error = SystemError("the port file " + path);
    return false;
  }
  return true;
}

bool WritePortFile(const std::string& path, uint16_t port, const vanu_bridge_wire::Token& token,
                   std::string* error) {
  // A name of its own beside `path`, so that the link below stays in one file system.
  vanu_bridge_wire::Token random{};
  if (!MakeInvitationToken(&random, error)) return false;
  const std::string temporary = path + ".new-" + vanu_bridge_wire::TokenToHex(random).substr(0, 12);
  UniqueFd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    *error = SystemError("create " + temporary);
    return false;
  }
  char portText[16];
  std::snprintf(portText, sizeof portText, "%u ", static_cast<unsigned>(port));
  const std::string text = portText + vanu_bridge_wire::TokenToHex(token) + "\n";
  // The mode asked for is cut by the umask, never widened; set it exactly.
  const bool written = fchmod(fd.get(), 0600) == 0 && WriteWhole(fd.get(), text);
  const std::string writeError = SystemError("write " + temporary);
  fd.reset();
  if (!written) {
    unlink(temporary.c_str());
    *error = writeError;
    return false;
  }
  // link() never follows or replaces what is at `path`: an existing entry fails it.
  const bool linked = link(temporary.c_str(), path.c_str()) == 0;
  const std::string linkError = linked ? "" : SystemError("publish the port file " + path);
  unlink(temporary.c_str());
  if (!linked) {
    *error = linkError;
    return false;
  }
  return true;
}

}  // namespace vanu_bridge
