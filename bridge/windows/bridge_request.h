// One request over the connection of a bridged environment: its fields, the exchange, and the
// fields of its answer.
#pragma once

#include <jni.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bridge_env.h"
#include "bridge_wire.h"

namespace vanu_bridge {

class BridgeRequest {
 public:
  BridgeRequest(JNIEnv* env, vanu_bridge_wire::Op op)
      : env_(AsBridgeEnv(env)), request_(vanu_bridge_wire::Writer::Request(op)) {}

  vanu_bridge_wire::Writer& request() { return request_; }

  // Sends the request and waits for the answer; false when `env` is not a bridged environment
  // or its connection is broken (before or by this exchange).
  bool Run() {
    if (env_ == nullptr || !env_->connection().Exchange(request_, &answer_)) return false;
    reader_.emplace(answer_);
    return true;
  }
  // The answer's fields; only after Run succeeded.
  vanu_bridge_wire::Reader& answer() { return *reader_; }
  // After the answer's fields were read: true when they were all there and nothing more.
  // Otherwise the connection is broken, since the two sides disagree on the format.
  bool Finish() {
    if (reader_->Complete()) return true;
    env_->connection().Break("an answer that does not fit its request");
    return false;
  }

 private:
  BridgeEnv* env_;
  vanu_bridge_wire::Writer request_;
  std::vector<uint8_t> answer_;
  std::optional<vanu_bridge_wire::Reader> reader_;
};

}  // namespace vanu_bridge
