// Standard output through a pipe: descriptor 1 is swapped for the pipe's write end, and a
// thread drains the read end until every writer has closed it.
#include "stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace vanu_jvm {
namespace {

std::atomic<bool> g_capturing{false};

// One file descriptor, closed on destruction unless released.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the mirror is a courtesy; the captured text stays complete
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

StdoutCapture::StdoutCapture(int savedStdout, int readEnd, int mirrorFd)
    : savedStdout_(savedStdout), readEnd_(readEnd), mirrorFd_(mirrorFd) {}

std::unique_ptr<StdoutCapture> StdoutCapture::Start(int mirrorFd, std::string* error) {
  if (mirrorFd == STDOUT_FILENO) {
    *error = "standard output cannot mirror itself";
    return nullptr;
  }
  if (g_capturing.exchange(true)) {
    *error = "standard output is captured already";
    return nullptr;
  }
  // Programs this process starts inherit descriptor 1 as usual, but neither pipe end nor
  // the saved standard output.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *error = SystemError("pipe2");
    g_capturing = false;
    return nullptr;
  }
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  std::fflush(stdout);
  UniqueFd saved(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
  if (saved.get() < 0) {
    *error = SystemError("duplicating standard output");
    g_capturing = false;
    return nullptr;
  }
  // From here on the capture owns the saved descriptor and the read end, and its Stop (run
  // by its destructor on every early return) puts descriptor 1 back and ends the capture.
  std::unique_ptr<StdoutCapture> capture(
      new StdoutCapture(saved.release(), readEnd.release(), mirrorFd));
  try {
    capture->reader_ = std::thread(&StdoutCapture::ReadUntilEnd, capture.get());
  } catch (const std::system_error& e) {
    *error = std::string("starting the reader thread: ") + e.what();
    return nullptr;
  }
  if (dup2(writeEnd.get(), STDOUT_FILENO) < 0) {
    *error = SystemError("redirecting standard output");
    writeEnd.reset();  // the reader ends, so that the capture's Stop can wait for it
    return nullptr;
  }
  return capture;  // descriptor 1 is now the pipe's only write end
}

StdoutCapture::~StdoutCapture() { Stop(); }

std::string StdoutCapture::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

std::string StdoutCapture::Stop() {
  if (!stopped_) {
    stopped_ = true;
    std::fflush(stdout);
    // Replacing descriptor 1 closes the pipe's last write end, so the reader sees its end.
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    if (reader_.joinable()) reader_.join();
    close(readEnd_);
    g_capturing = false;
  }
  return Text();
}

void StdoutCapture::ReadUntilEnd() {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(readEnd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (mirrorFd_ >= 0) WriteAll(mirrorFd_, buffer, static_cast<size_t>(n));
    std::lock_guard<std::mutex> lock(mutex_);
    text_.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace vanu_jvm
