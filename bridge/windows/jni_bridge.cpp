/*
 * Reads the server's port and token from the process environment and gives each thread its own
 * bridged environment, kept in a per-thread slot and connected on first use. The invitation is
 * remembered after the first successful connect. The other functions each send one request through
 * BridgeRequest, read the answer's fields in order and call Finish, so an answer of the wrong
 * shape breaks the connection instead of being used.
 */
#include "jni_bridge.h"
#include "jni_bridge_testing.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "bridge_env.h"
#include "bridge_host.h"
#include "bridge_request.h"
#include "thread_environments.h"

namespace vanu_bridge {

using vanu_bridge_wire::Op;

namespace {

// The server's port and token once ConnectFromEnvironment has read them (port 0 before).
struct Invitation {
  // Port 0 means no connection has succeeded yet, and ThreadEnv then connects nothing.
  uint16_t port = 0;
  vanu_bridge_wire::Token token{};
};
std::mutex g_invitationLock;
Invitation g_invitation;

Invitation RememberedInvitation() {
  std::lock_guard<std::mutex> lock(g_invitationLock);
  return g_invitation;
}

bool PortFromEnvironment(uint16_t* port, std::string* error) {
  const char* text = std::getenv(kPortVariable);
  if (text == nullptr || *text == '\0') {
    *error = std::string(kPortVariable) + " is not set: start the program through scripts/bridge-run.sh";
    return false;
  }
  char* end = nullptr;
  // Trailing characters leave end off the terminator, so "80x" is rejected, as are 0, negatives
  // and anything above 65535.
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 1 || value > 65535) {
    *error = std::string(kPortVariable) + " is not a port: " + text;
    return false;
  }
  *port = static_cast<uint16_t>(value);
  return true;
}

// The token, never echoed: an error names only the variable.
bool TokenFromEnvironment(vanu_bridge_wire::Token* token, std::string* error) {
  const char* text = std::getenv(kTokenVariable);
  if (text == nullptr || *text == '\0') {
    *error = std::string(kTokenVariable) + " is not set: start the program through scripts/bridge-run.sh";
    return false;
  }
  if (!vanu_bridge_wire::TokenFromHex(text, token)) {
    *error = std::string(kTokenVariable) + " is not 32 hexadecimal digits";
    return false;
  }
  return true;
}

// Connects the calling thread to the server `invitation` names unless it has an environment
// already.
JNIEnv* ConnectThisThread(const Invitation& invitation, std::string* error) {
  // A thread that already has an environment gets it back, even a broken one, and no second
  // connection opens.
  if (BridgeEnv* env = EnvOfThisThread()) return env;
  std::unique_ptr<BridgeConnection> connection =
      BridgeConnection::Open(invitation.port, invitation.token, error);
  if (!connection) return nullptr;
  auto env = std::make_unique<BridgeEnv>(std::move(connection));
  BridgeEnv* kept = env.get();
  if (!KeepForThisThread(std::move(env))) {
    *error = "no thread slot for the environment";
    return nullptr;
  }
  return kept;
}

}  // namespace

JNIEnv* ConnectFromEnvironment(std::string* error) noexcept {
  Invitation invitation;
  if (!PortFromEnvironment(&invitation.port, error) ||
      !TokenFromEnvironment(&invitation.token, error))
    return nullptr;
  JNIEnv* env = ConnectThisThread(invitation, error);
  // Remembered only after this thread connected, so a wrong token or an unreachable server leaves
  // any earlier remembered invitation in place.
  if (env != nullptr) {
    std::lock_guard<std::mutex> lock(g_invitationLock);
    g_invitation = invitation;
  }
  return env;
}

JNIEnv* ThreadEnv() noexcept {
  const Invitation invitation = RememberedInvitation();
  if (invitation.port == 0) return nullptr;
  std::string error;
  JNIEnv* env = ConnectThisThread(invitation, &error);
  // Nothing is cached on failure, so the thread's next call tries to connect again.
  if (env == nullptr) std::fprintf(stderr, "vanu jni bridge: %s\n", error.c_str());
  return env;
}

jobject NewModelRoot(JNIEnv* env) noexcept {
  BridgeRequest request(env, Op::kNewModelRoot);
  if (!request.Run()) return nullptr;
  const uint32_t handle = request.answer().U32();
  if (!request.Finish()) return nullptr;
  // The server's 32-bit handle becomes the jobject's pointer value; DescribeModel turns it back
  // the same way.
  return reinterpret_cast<jobject>(static_cast<uintptr_t>(handle));
}

bool DescribeModel(JNIEnv* env, jobject root, std::wstring* text) noexcept {
  BridgeRequest request(env, Op::kDescribeModel);
  request.request().U32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(root)));
  if (!request.Run()) return false;
  const uint8_t described = request.answer().U8();
  const std::vector<uint16_t> units = request.answer().Utf16();
  // Both fields are read before Finish checks the answer's size; a zero flag leaves text
  // untouched.
  if (!request.Finish() || described == 0) return false;
  static_assert(sizeof(wchar_t) == sizeof(uint16_t), "UTF-16 code units");
  text->assign(units.begin(), units.end());
  return true;
}

int64_t CountJvmGlobalRefs(JNIEnv* env) noexcept {
  BridgeRequest request(env, Op::kCountGlobalRefs);
  if (!request.Run()) return -1;
  const int64_t count = request.answer().I64();
  return request.Finish() ? count : -1;
}

IJavaHost* Host() noexcept {
  // Made once and never deleted, so threads still calling near process end find it alive.
  static BridgeHost* host = new BridgeHost;
  return host;
}

bool JvmOutputSince(JNIEnv* env, uint64_t* offset, std::string* text) noexcept {
  std::string collected;
  uint64_t at = *offset;
  for (;;) {
    BridgeRequest request(env, Op::kJvmOutput);
    request.request().U64(at);
    if (!request.Run()) return false;
    const uint64_t next = request.answer().U64();
    const uint64_t end = request.answer().U64();
    const std::string piece = request.answer().Text();
    if (!request.Finish()) return false;
    collected += piece;
    // An answer is cut short only when the output is long; ask on from where it stopped.
    if (next >= end || next <= at) {
      at = next;
      break;
    }
    at = next;
  }
  *offset = at;
  *text = collected;
  return true;
}

bool ArmFault(JNIEnv* env, vanu_bridge_wire::Fault fault) noexcept {
  BridgeRequest request(env, Op::kArmFault);
  request.request().U8(static_cast<uint8_t>(fault));
  // && runs Finish only after Run succeeded, as answer() requires.
  return request.Run() && request.Finish();
}

void SetReplyTimeout(JNIEnv* env, DWORD ms) noexcept {
  if (BridgeEnv* bridged = AsBridgeEnv(env)) bridged->connection().SetReplyTimeout(ms);
}

bool IsConnectionBroken(JNIEnv* env) noexcept {
  BridgeEnv* bridged = AsBridgeEnv(env);
  return bridged == nullptr || bridged->connection().broken();
}

int SessionCount(JNIEnv* env) noexcept {
  BridgeRequest request(env, Op::kSessionCount);
  if (!request.Run()) return -1;
  const uint32_t count = request.answer().U32();
  return request.Finish() ? static_cast<int>(count) : -1;
}

}  // namespace vanu_bridge
