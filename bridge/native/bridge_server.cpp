#include "bridge_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <sstream>
#include <thread>

#include "embedded_jvm.h"
#include "global_ref_census.h"
#include "jvm_output_log.h"
#include "invitation.h"
#include "loopback_listener.h"
#include "port_file.h"
#include "server_state.h"
#include "session.h"

namespace vanu_bridge {
namespace {

using Clock = std::chrono::steady_clock;

// The longest the server waits for its connections to end once it has decided to stop.
constexpr auto kShutdownWait = std::chrono::seconds(10);
// The longest wait for the rest of a frame, or for the client to take an answer.
constexpr int kPieceMs = 30 * 1000;
// The most connections served at once (kMaxConnections, 16). A host program uses one per
// thread that calls Java (the tests at most three at a time, counting one whose close the
// server has not seen yet); a connection beyond it is closed at once, so that nobody can make
// the server start threads without end.
using vanu_bridge_wire::kMaxConnections;
// Connections closed over the limit are each logged up to this many; later ones are counted.
constexpr uint64_t kOverLimitLogged = 20;

// The write end of the pipe that wakes the main loop: written by the signal handler and by
// every session that ends.
int g_wakeFd = -1;
volatile sig_atomic_t g_stopAsked = 0;

void Wake() {
  const char byte = 'w';
  [[maybe_unused]] ssize_t ignored = write(g_wakeFd, &byte, 1);
}

void OnStopSignal(int) {
  g_stopAsked = 1;
  Wake();
}

bool ParseSeconds(const char* text, int* seconds) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 24 * 3600) return false;
  *seconds = static_cast<int>(value);
  return true;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  std::string part;
  while (std::getline(in, part, ':')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// A session with the thread that runs it.
struct RunningSession {
  std::unique_ptr<Session> session;
  std::thread thread;
  std::atomic<bool> done{false};
};

class Server {
 public:
  explicit Server(const ServerOptions& options) : options_(options) {}
  int Run();

 private:
  bool Start();
  void Serve();
  void StartSession(UniqueFd connection);
  // Joins the sessions that have ended; notes when the last one went.
  void Reap();
  // Ends every session; false when they did not end in time.
  bool EndSessions();
  std::string EndReason(Clock::time_point now) const;
  int MillisecondsToNextDeadline(Clock::time_point now) const;

  const ServerOptions& options_;
  vanu_bridge_wire::Token token_{};
  std::unique_ptr<vanu_jvm::EmbeddedJvm> jvm_;
  std::unique_ptr<JvmOutputLog> output_;
  std::unique_ptr<GlobalRefCensus> census_;
  std::unique_ptr<ServerState> state_;
  UniqueFd listener_, wakeRead_, wakeWrite_;
  std::list<RunningSession> sessions_;
  uint32_t lastSessionId_ = 0;
  Clock::time_point started_;
  Clock::time_point lastClientGone_;
  bool clientCame_ = false;  // an invited client has come (a stranger does not count)
  uint64_t overLimit_ = 0;   // connections closed because all were taken
};

bool Server::Start() {
  started_ = Clock::now();
  std::string error;
  // Before the JVM starts, so that a refusal is quick: the port file's path must be free
  // (WritePortFile checks again when it publishes), and the token must be random.
  if (!PortFilePathIsFree(options_.portFile, &error) || !MakeInvitationToken(&token_, &error)) {
    std::fprintf(stderr, "vanu-jni-bridge: %s\n", error.c_str());
    return false;
  }
  vanu_jvm::JvmOptions jvmOptions;
  jvmOptions.javaHome = options_.javaHome;
  jvmOptions.classPath = options_.classPath;
  // The server handles SIGTERM and SIGINT itself and ends in order.
  jvmOptions.extraOptions = {"-Xrs"};
  jvm_ = vanu_jvm::EmbeddedJvm::Start(jvmOptions, &error);
  if (!jvm_) {
    std::fprintf(stderr, "vanu-jni-bridge: no JVM: %s\n", error.c_str());
    return false;
  }
  output_ = std::make_unique<JvmOutputLog>(*jvm_);
  census_ = GlobalRefCensus::Start(jvm_->vm(), &error);
  if (!census_) std::fprintf(stderr, "vanu-jni-bridge: global references cannot be counted: %s\n", error.c_str());
  ReferenceKinds kinds;
  if (!kinds.Make(jvm_->env(), &error)) {
    std::fprintf(stderr, "vanu-jni-bridge: %s\n", error.c_str());
    return false;
  }
  state_.reset(new ServerState{jvm_->vm(), *output_, census_.get(), {}, {0},
                               options_.idleSeconds * 1000, kPieceMs, token_, kinds});

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "vanu-jni-bridge: pipe: %s\n", std::strerror(errno));
    return false;
  }
  wakeRead_ = UniqueFd(pipeEnds[0]);
  wakeWrite_ = UniqueFd(pipeEnds[1]);
  g_wakeFd = wakeWrite_.get();
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // SIGPIPE stays the JVM's (-Xcheck:jni reports a changed handler); every send of the
  // server passes MSG_NOSIGNAL instead.

  uint16_t port = 0;
  listener_ = ListenOnLoopback(&port, &error);
  if (!listener_) {
    std::fprintf(stderr, "vanu-jni-bridge: %s\n", error.c_str());
    return false;
  }
  if (!WritePortFile(options_.portFile, port, token_, &error)) {
    std::fprintf(stderr, "vanu-jni-bridge: %s\n", error.c_str());
    return false;
  }
  std::fprintf(stderr, "vanu-jni-bridge: listening on 127.0.0.1:%u\n", static_cast<unsigned>(port));
  return true;
}

std::string Server::EndReason(Clock::time_point now) const {
  if (g_stopAsked) return "asked to stop";
  if (now - started_ >= std::chrono::seconds(options_.maxSeconds)) return "its time limit was reached";
  if (!sessions_.empty()) return "";
  if (!clientCame_ && now - started_ >= std::chrono::seconds(options_.firstClientSeconds))
    return "no client came";
  if (clientCame_ && now - lastClientGone_ >= std::chrono::seconds(options_.lingerSeconds))
    return "its last client has gone";
  return "";
}

int Server::MillisecondsToNextDeadline(Clock::time_point now) const {
  Clock::time_point next = started_ + std::chrono::seconds(options_.maxSeconds);
  if (sessions_.empty()) {
    next = std::min(next, clientCame_ ? lastClientGone_ + std::chrono::seconds(options_.lingerSeconds)
                                      : started_ + std::chrono::seconds(options_.firstClientSeconds));
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::max<long long>(1, left + 1));
}

void Server::StartSession(UniqueFd connection) {
  if (state_->sessions.load() >= kMaxConnections) {
    // Closed as `connection` goes; those already served go on.
    if (++overLimit_ <= kOverLimitLogged)
      std::fprintf(stderr, "vanu-jni-bridge: a connection over the limit of %u was closed\n",
                   static_cast<unsigned>(kMaxConnections));
    return;
  }
  sessions_.emplace_back();
  RunningSession& running = sessions_.back();
  running.session = std::make_unique<Session>(++lastSessionId_, std::move(connection), *state_);
  ++state_->sessions;
  running.thread = std::thread([&running, this] {
    running.session->Run();
    --state_->sessions;
    running.done = true;
    Wake();
  });
}

void Server::Reap() {
  const bool hadSessions = !sessions_.empty();
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    if (it->session->Invited()) clientCame_ = true;
    it = sessions_.erase(it);
  }
  if (hadSessions && sessions_.empty()) lastClientGone_ = Clock::now();
}

void Server::Serve() {
  for (;;) {
    Reap();
    const Clock::time_point now = Clock::now();
    const std::string reason = EndReason(now);
    if (!reason.empty()) {
      std::fprintf(stderr, "vanu-jni-bridge: ending: %s\n", reason.c_str());
      return;
    }
    pollfd waits[2] = {{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    if (poll(waits, 2, MillisecondsToNextDeadline(now)) < 0 && errno != EINTR) {
      std::fprintf(stderr, "vanu-jni-bridge: poll: %s\n", std::strerror(errno));
      return;
    }
    if (waits[1].revents != 0) {
      char drained[64];
      while (read(wakeRead_.get(), drained, sizeof drained) > 0) {
      }
    }
    if (waits[0].revents != 0) {
      for (UniqueFd connection = AcceptConnection(listener_.get()); connection;
           connection = AcceptConnection(listener_.get())) {
        StartSession(std::move(connection));
      }
    }
  }
}

bool Server::EndSessions() {
  listener_.reset();
  for (RunningSession& running : sessions_) running.session->Interrupt();
  const Clock::time_point deadline = Clock::now() + kShutdownWait;
  for (;;) {
    Reap();
    if (sessions_.empty()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd wake{wakeRead_.get(), POLLIN, 0};
    poll(&wake, 1, static_cast<int>(left.count()));
    char drained[64];
    while (read(wakeRead_.get(), drained, sizeof drained) > 0) {
    }
  }
}

int Server::Run() {
  if (!Start()) return 1;
  Serve();
  if (overLimit_ > kOverLimitLogged)
    std::fprintf(stderr, "vanu-jni-bridge: %llu connections over the limit were closed in all\n",
                 static_cast<unsigned long long>(overLimit_));
  if (!EndSessions()) {
    std::fprintf(stderr, "vanu-jni-bridge: %zu connections did not end; exiting without the JVM's "
                 "orderly end\n", sessions_.size());
    std::fflush(stderr);
    _exit(3);
  }
  census_.reset();
  const size_t left = state_->shared.DeleteAllGlobals(jvm_->env());
  state_->kinds.Delete(jvm_->env());
  if (left > 0) std::fprintf(stderr, "vanu-jni-bridge: deleted %zu global references the clients left\n", left);
  jvm_->Stop();
  std::fprintf(stderr, "vanu-jni-bridge: ended\n");
  return 0;
}

}  // namespace

bool ParseServerOptions(int argc, char** argv, ServerOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      *error = "no value for " + name;
      return false;
    }
    const char* value = argv[++i];
    bool ok = true;
    if (name == "--java-home") options->javaHome = value;
    else if (name == "--class-path") options->classPath = SplitPath(value);
    else if (name == "--port-file") options->portFile = value;
    else if (name == "--first-client-seconds") ok = ParseSeconds(value, &options->firstClientSeconds);
    else if (name == "--linger-seconds") ok = ParseSeconds(value, &options->lingerSeconds);
    else if (name == "--max-seconds") ok = ParseSeconds(value, &options->maxSeconds);
    else if (name == "--idle-seconds") ok = ParseSeconds(value, &options->idleSeconds);
    else {
      *error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      *error = name + " takes a number of seconds from 1 to 86400";
      return false;
    }
  }
  if (options->javaHome.empty() || options->classPath.empty() || options->portFile.empty()) {
    *error = "--java-home, --class-path and --port-file are required";
    return false;
  }
  return true;
}

int RunBridgeServer(const ServerOptions& options) { return Server(options).Run(); }

}  // namespace vanu_bridge
