// What every connection of one server shares.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

#include "bridge_wire.h"
#include "global_ref_census.h"
#include "jvm_output_log.h"
#include "reference_kinds.h"
#include "shared_handles.h"

namespace vanu_bridge {

struct ServerState {
  JavaVM* vm;
  JvmOutputLog& output;
  const GlobalRefCensus* census;  // null when the JVM gave no way to count
  SharedHandles shared;
  std::atomic<uint32_t> sessions{0};  // connections being served
  int sessionIdleMs;                  // a connection silent this long is closed
  int pieceMs;                        // the longest wait for the rest of a frame or for sending
  vanu_bridge_wire::Token token;      // what a connection's first request must show
  ReferenceKinds kinds;               // tells classes, strings and throwables apart
};

}  // namespace vanu_bridge
