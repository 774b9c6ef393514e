// A fiber-local slot holds each thread's environment: Windows calls the slot's callback with
// the thread's value when the thread ends, for threads made by any means. (A C++ thread_local
// with a destructor is not used: under MinGW its destructor and the release of its storage run
// from separate thread-exit callbacks in no fixed order.) Fiber-local storage needs Vista's
// declarations; this library is never part of a deliverable.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include "thread_environments.h"

namespace vanu_bridge {
namespace {

void WINAPI DestroyEnv(void* env) { delete static_cast<BridgeEnv*>(env); }

// The slot, made on first use and kept for the life of the process.
DWORD Slot() {
  static const DWORD slot = FlsAlloc(&DestroyEnv);
  return slot;
}

}  // namespace

BridgeEnv* EnvOfThisThread() {
  const DWORD slot = Slot();
  return slot == FLS_OUT_OF_INDEXES ? nullptr : static_cast<BridgeEnv*>(FlsGetValue(slot));
}

bool KeepForThisThread(std::unique_ptr<BridgeEnv> env) {
  const DWORD slot = Slot();
  if (slot == FLS_OUT_OF_INDEXES || !FlsSetValue(slot, env.get())) return false;
  env.release();
  return true;
}

}  // namespace vanu_bridge
