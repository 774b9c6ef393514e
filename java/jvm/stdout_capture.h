// Captures what this process writes to its standard output (file descriptor 1), including
// what a JVM in the process writes there: for as long as a capture runs, descriptor 1 is a
// pipe whose reader thread collects the text (and can copy it, as it arrives, to another
// descriptor, so that it is seen even if the process dies).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vanu_jvm {

class StdoutCapture {
 public:
  // Starts capturing. `mirrorFd` also gets every byte as it is read (-1: none); it must not
  // be descriptor 1. Returns null and sets `*error` when the pipe, the copy of the current
  // standard output or the reader thread cannot be made; standard output is then as it was.
  // One capture at a time per process: a second Start while one runs fails.
  // Standard output must not be written through C stdio's buffer by this process while the
  // capture runs, or the buffered text lands wherever descriptor 1 points when it is flushed.
  static std::unique_ptr<StdoutCapture> Start(int mirrorFd, std::string* error);

  // Stops the capture if Stop has not.
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Everything read so far.
  std::string Text() const;

  // Points descriptor 1 back at the original standard output, waits until everything
  // written to the pipe has been read, and returns the whole text. Later calls return the
  // same text. If a process that inherited the pipe still holds it, this waits for it.
  std::string Stop();

 private:
  StdoutCapture(int savedStdout, int readEnd, int mirrorFd);
  void ReadUntilEnd();

  int savedStdout_;  // the original standard output; closed by Stop
  int readEnd_;      // closed by Stop
  int mirrorFd_;     // not owned
  bool stopped_ = false;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string text_;  // guarded by mutex_
};

}  // namespace vanu_jvm
