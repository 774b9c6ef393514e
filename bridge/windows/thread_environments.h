// The bridged environment of each thread: one per thread, destroyed (its connection closed)
// when the thread ends, however the thread was made.
#pragma once

#include <memory>

#include "bridge_env.h"

namespace vanu_bridge {

// The calling thread's environment; null when it has none.
BridgeEnv* EnvOfThisThread();

// Makes `env` the calling thread's environment until the thread ends. False when the process
// has no slot for it (`env` is then destroyed); the thread must have none yet.
bool KeepForThisThread(std::unique_ptr<BridgeEnv> env);

}  // namespace vanu_bridge
