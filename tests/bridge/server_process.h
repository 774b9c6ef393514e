// The bridge server as a process of its own, for tests on Linux: started with a fresh folder
// for its port file and log, reached over a plain Linux client that greets it with the token
// of the port file, and waited for with a bound.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge_wire.h"
#include "unique_fd.h"

namespace vanu_test {

class ServerProcess {
 public:
  // Starts the server with `extraArguments` after the JDK, class path and port file; null with
  // a test failure when it cannot be started. `beforeStart`, when given, is called with the
  // port file's path first (to put something there).
  static std::unique_ptr<ServerProcess> Start(
      const std::vector<std::string>& extraArguments,
      const std::function<void(const std::string& portFile)>& beforeStart = nullptr);
  // Kills the server if it still runs; removes its folder.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits up to a minute for the port file; 0 (and a test failure) when none came or it is not
  // "<port> <token>\n". The token is then token().
  uint16_t WaitForPort();
  const vanu_bridge_wire::Token& token() const { return token_; }
  std::string PortFile() const { return folder_ + "/port"; }
  const std::string& folder() const { return folder_; }
  // Waits up to `timeoutMs` for the process to end (woken by its end, not by polling); true
  // with its exit status in `*status` (-signal when a signal ended it).
  bool WaitForExit(int timeoutMs, int* status);
  void Signal(int signal);
  // The server's standard error: its own lines and the JVM's standard output.
  std::string Log() const;

 private:
  ServerProcess(pid_t pid, std::string folder) : pid_(pid), folder_(std::move(folder)) {}
  pid_t pid_;
  bool ended_ = false;
  std::string folder_;
  vanu_bridge_wire::Token token_{};
};

// A Linux client of the bridge server.
class Client {
 public:
  // Connects to 127.0.0.1:`port`; IsOpen() false when it cannot.
  explicit Client(uint16_t port);
  bool IsOpen() const { return static_cast<bool>(fd_); }
  void Close() { fd_.reset(); }

  // Greets the server as its first request: Hello with this protocol version and `token`;
  // true when the server answers it.
  bool Greet(const vanu_bridge_wire::Token& token);
  // Sends `request`'s frame, or these raw bytes.
  bool Send(vanu_bridge_wire::Writer& request);
  bool SendRaw(const std::vector<uint8_t>& bytes);
  // Reads one answer (up to 30 s): true with its status byte and the fields after it.
  bool Receive(uint8_t* status, std::vector<uint8_t>* fields);
  // Sends `request`, then reads its answer; true only for an answer with status kAnswered.
  bool Exchange(vanu_bridge_wire::Writer& request, std::vector<uint8_t>* fields);
  // Whether the server closed the connection (waits up to 30 s for it).
  bool ClosedByServer();

 private:
  vanu_bridge::UniqueFd fd_;
};

}  // namespace vanu_test
