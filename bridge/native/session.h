// One client connection: a thread attached to the JVM that reads requests, performs them and
// answers each before it reads the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge_wire.h"
#include "local_frames.h"
#include "server_state.h"
#include "unique_fd.h"

namespace vanu_bridge {

class Session {
 public:
  Session(uint32_t id, UniqueFd connection, ServerState& server);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Serves the connection on the calling thread. First the client must show it was invited:
  // its first request, within a few seconds, must be a Hello with the server's token; anything
  // else closes the connection at once, without an answer and before the thread is attached to
  // the JVM. Then the thread is attached to the JVM for as long as it serves, until the
  // client closes it, stays silent longer than the server's idle time, breaks it, misuses it
  // (the reason is written as a warning to the JVM's output and sent back as a refusal) or
  // Interrupt is called. Then pops the frames the client left pushed, clears an exception it
  // left pending and detaches the thread, which frees its remaining local references.
  void Run();

  // Makes Run end soon; callable from any thread while Run runs.
  void Interrupt();

  // Whether the client showed the server's token; callable from any thread.
  bool Invited() const { return invited_; }

 private:
  // Performs one request, writing its answer to `out`; false with `*refusal` set when it is
  // refused.
  bool Handle(const std::vector<uint8_t>& body, JNIEnv* env, vanu_bridge_wire::Writer& out,
              std::string* refusal);
  void Log(const std::string& text) const;
  // Reads the first request and answers it when it is a Hello with the server's token (and
  // this protocol version); false when the connection is to be closed.
  bool AcceptInvitation();

  uint32_t id_;
  UniqueFd connection_;
  ServerState& server_;
  LocalFrames frames_;
  vanu_bridge_wire::Fault armedFault_ = vanu_bridge_wire::Fault::kNone;
  std::atomic<bool> invited_{false};
};

}  // namespace vanu_bridge
