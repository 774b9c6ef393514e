/*
 * Tracks a connection's local references by handle: each handle sits both in the live map and in
 * its frame's list; Take clears only the map, and Pop clears the listed handles of the top frame.
 */
#include "local_frames.h"

#include "bridge_wire.h"

namespace vanu_bridge {

uint32_t LocalFrames::Add(jobject local) {
  // Serials only grow, so once kMaxHandleSerial is reached every later Add returns 0.
  if (local == nullptr || lastSerial_ >= vanu_bridge_wire::kMaxHandleSerial) return 0;
  const uint32_t handle = vanu_bridge_wire::MakeHandle(++lastSerial_, vanu_bridge_wire::kLocalKind);
  frames_.back().push_back(handle);
  live_[handle] = local;
  return handle;
}

bool LocalFrames::Find(uint32_t handle, jobject* local) const {
  auto it = live_.find(handle);
  if (it == live_.end()) return false;
  *local = it->second;
  return true;
}

bool LocalFrames::Take(uint32_t handle, jobject* local) {
  auto it = live_.find(handle);
  if (it == live_.end()) return false;
  *local = it->second;
  live_.erase(it);
  // The handle stays in its frame's list; Pop skips handles no longer live.
  return true;
}

void LocalFrames::Pop() {
  // Index 0 is the thread's own frame, which is never popped.
  if (frames_.size() < 2) return;
  for (uint32_t handle : frames_.back()) live_.erase(handle);
  frames_.pop_back();
}

}  // namespace vanu_bridge
