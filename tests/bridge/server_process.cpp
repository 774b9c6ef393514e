/*
 * Runs the bridge server as a child process for Linux tests and talks to it over TCP. Start makes
 * a fresh folder with mkdtemp and spawns the server there, discarding its standard output and
 * sending its standard error to server.log. It also passes the server the folder's port file path,
 * and WaitForPort then polls for that file and takes the port and token from it. The ended_ flag
 * records that the child was reaped, by WaitForPort or WaitForExit, so the destructor neither
 * kills nor waits for it again before emptying and removing the folder. A Client connects over
 * loopback and greets with Hello before its other requests.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "socket_io.h"

extern char** environ;

namespace vanu_test {

std::unique_ptr<ServerProcess> ServerProcess::Start(
    const std::vector<std::string>& extraArguments,
    const std::function<void(const std::string& portFile)>& beforeStart) {
  // mkdtemp rewrites the XXXXXX in the string's own buffer, so afterwards `folder` names the
  // created directory.
  std::string folder = std::string(VANU_BRIDGE_TEST_DIR) + "/server.XXXXXX";
  if (mkdtemp(&folder[0]) == nullptr) {
    ADD_FAILURE() << "no folder for the server: " << std::strerror(errno);
    return nullptr;
  }
  // Runs before the spawn, so whatever it puts at the port path is already there when the server
  // starts.
  if (beforeStart) beforeStart(folder + "/port");
  std::vector<std::string> arguments = {VANU_BRIDGE_SERVER, "--java-home", VANU_JAVA_HOME,
                                        "--class-path", VANU_BRIDGE_CLASS_PATH, "--port-file",
                                        folder + "/port"};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  std::vector<char*> argv;
  // argv points into `arguments`, which must stay alive until posix_spawn has used them; the list
  // ends with a null pointer.
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string log = folder + "/server.log";
  // Each start truncates server.log, which then holds only this server's standard error for Log()
  // to read back.
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, hence strerror(spawned).
  if (spawned != 0) {
    ADD_FAILURE() << "the server " << argv[0] << " could not be started: " << std::strerror(spawned);
    return nullptr;
  }
  return std::unique_ptr<ServerProcess>(new ServerProcess(pid, folder));
}

ServerProcess::~ServerProcess() {
  if (!ended_) {
    // SIGKILL, then a blocking waitpid that reaps the child so no zombie is left.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // Whatever the server or the test left in the folder.
  if (DIR* dir = opendir(folder_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      const std::string path = folder_ + "/" + name;
      // unlink removes files; when it fails, rmdir is tried, which removes only an empty
      // directory, so nested contents would stay.
      if (name != "." && name != ".." && unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    closedir(dir);
  }
  // Succeeds only when every entry above was removed.
  rmdir(folder_.c_str());
}

uint16_t ServerProcess::WaitForPort() {
  // The server writes the file once, by linking it into place whole; look for it until it is
  // there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(folder_ + "/port");
    if (file) {
      // Published whole: once it is there, it must be right.
      std::stringstream text;
      text << file.rdbuf();
      // "<port> <32 hexadecimal digits>\n" and nothing else.
      const std::string content = text.str();
      const size_t space = content.find(' ');
      const std::string digits = content.substr(0, space);
      // For "41234 " followed by 32 hex digits and "\n": space is 5, the size must be 5+1+32+1 =
      // 39, and the first character after the space that is not lowercase hex must be the final
      // newline.
      const bool formed = space != std::string::npos && space >= 1 && space <= 5 &&
                          digits.find_first_not_of("0123456789") == std::string::npos &&
                          content.size() == space + 1 + 32 + 1 && content.back() == '\n' &&
                          content.find_first_not_of("0123456789abcdef", space + 1) ==
                              content.size() - 1;
      // stoul runs only on a well-formed file, so it cannot throw here; digits such as "0" or
      // "99999" pass the form, but the range check below rejects them.
      const unsigned long port = formed ? std::stoul(digits) : 0;
      // The order of the || keeps TokenFromHex from running on a malformed file, since port is 0
      // then.
      if (port == 0 || port > 65535 ||
          !vanu_bridge_wire::TokenFromHex(content.substr(space + 1, 32).c_str(), &token_)) {
        ADD_FAILURE() << "the port file is not \"<port> <token>\\n\" (" << content.size() << " bytes)";
        return 0;
      }
      return static_cast<uint16_t>(port);
    }
    int status = 0;
    // Marks the child as reaped so the destructor does not kill or wait for a pid that is gone.
    if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      ADD_FAILURE() << "the server ended before it listened:\n" << Log();
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the server reported no port within a minute:\n" << Log();
  return 0;
}

bool ServerProcess::WaitForExit(int timeoutMs, int* status) {
  // An already reaped child has no status left to report.
  if (ended_) return false;
  // A pidfd turns readable when the process ends, so poll sleeps until then or until the timeout;
  // UniqueFd closes it.
  vanu_bridge::UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
  if (!process) return false;
  pollfd ended{process.get(), POLLIN, 0};
  // A result of 0 means the timeout passed and -1 means an error; either way the child is left
  // unreaped.
  if (poll(&ended, 1, timeoutMs) != 1) return false;
  int raw = 0;
  if (waitpid(pid_, &raw, 0) != pid_) return false;
  ended_ = true;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
  return true;
}

// Only sends the signal; reaping is left to WaitForExit or the destructor.
void ServerProcess::Signal(int signal) { kill(pid_, signal); }

std::string ServerProcess::Log() const {
  std::ifstream file(folder_ + "/server.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

Client::Client(uint16_t port) {
  vanu_bridge::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // When the socket or connect fails, the local fd closes at scope end and fd_ stays empty.
  if (fd && connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const int on = 1;
    // Disables Nagle's algorithm so small request frames go out at once instead of being held back
    // for coalescing.
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    fd_ = std::move(fd);
  }
}

bool Client::Greet(const vanu_bridge_wire::Token& token) {
  vanu_bridge_wire::Writer hello = vanu_bridge_wire::Writer::Request(vanu_bridge_wire::Op::kHello);
  hello.U32(vanu_bridge_wire::kProtocolVersion);
  hello.Bytes(token.data(), token.size());
  std::vector<uint8_t> fields;
  // The answer's fields are not needed; only its status decides.
  return Exchange(hello, &fields);
}

bool Client::Send(vanu_bridge_wire::Writer& request) { return SendRaw(request.Frame()); }

bool Client::SendRaw(const std::vector<uint8_t>& bytes) {
  return vanu_bridge::WriteAll(fd_.get(), bytes, 30 * 1000);
}

bool Client::Receive(uint8_t* status, std::vector<uint8_t>* fields) {
  std::vector<uint8_t> body;
  // Anything other than a whole frame within the timeouts makes this false.
  if (vanu_bridge::ReadFrame(fd_.get(), 30 * 1000, 30 * 1000, &body) != vanu_bridge::ReadResult::kFrame)
    return false;
  *status = body[0];
  fields->assign(body.begin() + 1, body.end());
  return true;
}

bool Client::Exchange(vanu_bridge_wire::Writer& request, std::vector<uint8_t>* fields) {
  uint8_t status = 0xFF;
  // A failed send skips the read, and the status is compared only after a frame has arrived.
  return Send(request) && Receive(&status, fields) &&
         status == static_cast<uint8_t>(vanu_bridge_wire::Status::kAnswered);
}

bool Client::ClosedByServer() { return vanu_bridge::WaitUntilPeerCloses(fd_.get(), 30 * 1000); }

}  // namespace vanu_test
