/*
 * Serves one client connection on its own thread: Run first requires a Hello with the server's
 * token and protocol version, then attaches the thread to the JVM and answers one request frame at
 * a time until the client closes, goes silent, breaks the link or is refused. Handle sends JNI
 * operations to PerformJniRequest and serves the bridge's own operations itself, against the
 * connection's LocalFrames and the server's shared state. A refusal is warned to the JVM's output,
 * answered once and ends the connection; on the way out any frames the client left pushed are
 * popped and the thread is detached.
 */
#include "session.h"

#include <sys/socket.h>

#include <cstdio>

#include "invitation.h"
#include "jni_requests.h"
#include "model_requests.h"
#include "request_context.h"
#include "socket_io.h"

namespace vanu_bridge {

using vanu_bridge_wire::Fault;
using vanu_bridge_wire::Op;
using vanu_bridge_wire::Reader;
using vanu_bridge_wire::Status;
using vanu_bridge_wire::Writer;

namespace {

// The longest a stalled request keeps its connection open waiting for the client to give up.
constexpr int kStallMs = 60 * 1000;
// The most output text one answer carries.
constexpr size_t kOutputPerAnswer = 1u << 20;
// How long a new connection has to show its token: a client sends its Hello as soon as it
// has connected, and an idle stranger must not hold one of the few connections for long.
constexpr int kGreetingMs = 10 * 1000;

}  // namespace

Session::Session(uint32_t id, UniqueFd connection, ServerState& server)
    : id_(id), connection_(std::move(connection)), server_(server) {}

// Shuts down both directions so that a blocked read or write on the connection returns; the
// descriptor itself is not closed here.
void Session::Interrupt() { shutdown(connection_.get(), SHUT_RDWR); }

void Session::Log(const std::string& text) const {
  std::fprintf(stderr, "vanu-jni-bridge: session %u: %s\n", id_, text.c_str());
}

bool Session::AcceptInvitation() {
  std::vector<uint8_t> body;
  const ReadResult read = ReadFrame(connection_.get(), kGreetingMs, kGreetingMs, &body,
                                    vanu_bridge_wire::kHelloBodyBytes);
  if (read == ReadResult::kClosed) {
    Log("closed by the client before its greeting");
    return false;
  }
  if (read == ReadResult::kTimedOut) {
    Log("closed: no greeting came in time");
    return false;
  }
  // Fields are read before any check so that the single condition below covers a failed read, a
  // wrong op, a short or long body and a wrong token alike.
  Reader in(body);
  const uint8_t op = in.U8();
  const uint32_t version = in.U32();
  vanu_bridge_wire::Token shown{};
  in.Bytes(shown.data(), shown.size());
  // Every way of failing gets the same line and the same silence.
  if (read != ReadResult::kFrame || op != static_cast<uint8_t>(Op::kHello) || !in.Complete() ||
      !IsInvitationToken(server_.token, shown.data())) {
    Log("closed: its first request was not a Hello with the server's token");
    return false;
  }
  // The version is checked only after the token, so only a holder of the token learns of the
  // mismatch, in a refused answer.
  if (version != vanu_bridge_wire::kProtocolVersion) {
    const std::string refusal = "Hello: another protocol version";
    server_.output.Warn("session " + std::to_string(id_) + ": refused " + refusal);
    Writer refused = Writer::Answer(Status::kRefused);
    refused.Text(refusal);
    WriteAll(connection_.get(), refused.Frame(), server_.pieceMs);
    return false;
  }
  Writer out = Writer::Answer(Status::kAnswered);
  out.U32(vanu_bridge_wire::kProtocolVersion);
  if (!WriteAll(connection_.get(), out.Frame(), server_.pieceMs)) {
    Log("the answer to the greeting could not be sent");
    return false;
  }
  invited_ = true;
  return true;
}

void Session::Run() {
  if (!AcceptInvitation()) {
    // Closed at once; the descriptor itself goes when the server reaps the session.
    shutdown(connection_.get(), SHUT_RDWR);
    return;
  }
  JNIEnv* env = nullptr;
  std::string threadName = "vanu-jni-bridge-session-" + std::to_string(id_);
  JavaVMAttachArgs attach{JNI_VERSION_1_8, &threadName[0], nullptr};
  if (server_.vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach) != JNI_OK) {
    Log("the thread could not be attached to the JVM");
    return;
  }
  std::vector<uint8_t> body;
  for (;;) {
    // sessionIdleMs bounds the wait for a frame to start and pieceMs the wait for its remaining
    // bytes.
    const ReadResult read = ReadFrame(connection_.get(), server_.sessionIdleMs, server_.pieceMs, &body);
    if (read == ReadResult::kTimedOut) Log("closed after a silence longer than the idle time");
    if (read == ReadResult::kBroken) Log("the connection broke");
    if (read != ReadResult::kFrame) break;
    // An armed fault fires on the next request after kArmFault was answered: that request is read
    // but neither performed nor answered.
    if (armedFault_ == Fault::kDropAfterRequest) {
      Log("dropped, as a test asked");
      break;
    }
    if (armedFault_ == Fault::kStallAfterRequest) {
      Log("stalled, as a test asked");
      // Holds the connection up to kStallMs so that the client sees a stall rather than a close.
      WaitUntilPeerCloses(connection_.get(), kStallMs);
      break;
    }
    Writer out = Writer::Answer(Status::kAnswered);
    std::string refusal;
    if (!Handle(body, env, out, &refusal)) {
      // Without a reason the connection just closes with no answer.
      if (refusal.empty()) break;
      server_.output.Warn("session " + std::to_string(id_) + ": refused " + refusal);
      Writer refused = Writer::Answer(Status::kRefused);
      refused.Text(refusal);
      WriteAll(connection_.get(), refused.Frame(), server_.pieceMs);
      break;
    }
    // An answer that does not fit in a frame is never sent; the connection closes instead, after a
    // warning in the JVM's output.
    if (!out.Fits()) {
      server_.output.Warn("session " + std::to_string(id_) + ": an answer too large to send");
      break;
    }
    if (!WriteAll(connection_.get(), out.Frame(), server_.pieceMs)) {
      Log("the answer could not be sent");
      break;
    }
  }
  // JNI allows popping frames with an exception pending; the client is gone, so nothing of
  // its own sequence is hidden by the clean-up.
  if (frames_.PushedDepth() > 0) Log(std::to_string(frames_.PushedDepth()) + " local frames left open");
  // Each frame the client pushed is popped in the JVM and in frames_ together, so both stay at the
  // same depth.
  while (frames_.PushedDepth() > 0) {
    env->PopLocalFrame(nullptr);
    frames_.Pop();
  }
  if (env->ExceptionCheck()) env->ExceptionClear();
  server_.vm->DetachCurrentThread();
}

bool Session::Handle(const std::vector<uint8_t>& body, JNIEnv* env, Writer& out,
                     std::string* refusal) {
  Reader in(body);
  const uint8_t code = in.U8();
  const Op op = static_cast<Op>(code);
  RequestContext context{env, frames_, server_.shared, server_.kinds};
  auto refuse = [&](const char* why) {
    *refusal = std::string(vanu_bridge_wire::OpName(code)) + ": " + why;
    return false;
  };
  // JNI operations are recognised before the switch and read their own fields from in.
  if (IsJniRequest(op)) return PerformJniRequest(op, in, context, out, refusal);
  switch (op) {
    case Op::kHello:
      return refuse("the connection has greeted already");
    case Op::kNewModelRoot: {
      if (!in.Complete()) return refuse("malformed request");
      jobject root = NewModelRoot(context);
      // A null root (exception pending) gets handle 0, which is answered as is; only a non-null
      // root without a free handle is refused.
      const uint32_t handle = frames_.Add(root);
      if (root != nullptr && handle == 0) return refuse("no local handle left");
      out.U32(handle);
      return true;
    }
    case Op::kDescribeModel: {
      const uint32_t handle = in.U32();
      jobject root = nullptr;
      if (!in.Complete()) return refuse("malformed request");
      if (!context.Resolve(handle, &root)) return refuse("no live reference");
      std::u16string text;
      const bool described = DescribeModel(context, root, &text);
      // The flag tells the client whether describe succeeded; on failure the text sent is empty.
      out.U8(described ? 1 : 0);
      out.Utf16(reinterpret_cast<const uint16_t*>(text.data()), text.size());
      return true;
    }
    case Op::kCountGlobalRefs:
      if (!in.Complete()) return refuse("malformed request");
      // -1 when the JVM gave no way to count global references.
      out.I64(server_.census != nullptr ? server_.census->Count() : -1);
      return true;
    case Op::kJvmOutput: {
      const uint64_t offset = in.U64();
      if (!in.Complete()) return refuse("malformed request");
      uint64_t next = 0, end = 0;
      std::string text;
      if (!server_.output.Since(offset, kOutputPerAnswer, &next, &end, &text))
        return refuse("the JVM's output could not be caught up with");
      out.U64(next);
      out.U64(end);
      out.Text(text);
      return true;
    }
    case Op::kReportMisuse: {
      const std::string text = in.Text();
      if (!in.Complete()) return refuse("malformed request");
      server_.output.Warn("session " + std::to_string(id_) + ": client reports " + text);
      return true;
    }
    case Op::kArmFault: {
      const uint8_t fault = in.U8();
      // Only the two known faults can be armed; any other byte is refused as malformed.
      if (!in.Complete() || (fault != static_cast<uint8_t>(Fault::kDropAfterRequest) &&
                             fault != static_cast<uint8_t>(Fault::kStallAfterRequest)))
        return refuse("malformed request");
      armedFault_ = static_cast<Fault>(fault);
      return true;
    }
    case Op::kSessionCount:
      if (!in.Complete()) return refuse("malformed request");
      out.U32(server_.sessions.load());
      return true;
    default:
      return refuse("unknown operation");
  }
}

}  // namespace vanu_bridge
