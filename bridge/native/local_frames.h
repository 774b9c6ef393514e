// The local references of one connection, by handle, in the JVM's local frames of the thread
// that serves it: the thread's own frame at the bottom and one per PushLocalFrame above it.
// A handle lives until its frame is popped or it is deleted. Used by one thread.
#pragma once

#include <jni.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vanu_bridge {

class LocalFrames {
 public:
  LocalFrames() : frames_(1) {}

  // A new handle for the local reference `local` in the top frame; 0 for a null `local` or when
  // no handle is left.
  uint32_t Add(jobject local);
  // The local reference of `handle`; false (nothing written) for a handle of no live frame.
  bool Find(uint32_t handle, jobject* local) const;
  // Forgets `handle` (DeleteLocalRef) and gives its reference; false when it is not live.
  bool Take(uint32_t handle, jobject* local);

  // Frames pushed and not popped (the thread's own frame does not count).
  size_t PushedDepth() const { return frames_.size() - 1; }
  void Push() { frames_.emplace_back(); }
  // Forgets every handle of the top pushed frame; does nothing without one.
  void Pop();

 private:
  uint32_t lastSerial_ = 0;
  std::vector<std::vector<uint32_t>> frames_;
  std::unordered_map<uint32_t, jobject> live_;
};

}  // namespace vanu_bridge
