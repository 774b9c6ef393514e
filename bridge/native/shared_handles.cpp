#include "shared_handles.h"

#include "bridge_wire.h"

namespace vanu_bridge {

using vanu_bridge_wire::kGlobalKind;
using vanu_bridge_wire::kMaxHandleSerial;

uint32_t SharedHandles::AddGlobal(jobject global) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lastGlobalSerial_ >= kMaxHandleSerial) return 0;
  const uint32_t handle = vanu_bridge_wire::MakeHandle(++lastGlobalSerial_, kGlobalKind);
  globals_[handle] = global;
  return handle;
}

bool SharedHandles::FindGlobal(uint32_t handle, jobject* global) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = globals_.find(handle);
  if (it == globals_.end()) return false;
  *global = it->second;
  return true;
}

bool SharedHandles::TakeGlobal(uint32_t handle, jobject* global) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = globals_.find(handle);
  if (it == globals_.end()) return false;
  *global = it->second;
  globals_.erase(it);
  return true;
}

size_t SharedHandles::DeleteAllGlobals(JNIEnv* env) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t count = globals_.size();
  for (const auto& entry : globals_) env->DeleteGlobalRef(entry.second);
  globals_.clear();
  return count;
}

uint32_t SharedHandles::AddMethod(jmethodID id, const vanu_bridge_wire::MethodShape& shape,
                                  bool isStatic) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = methodHandles_.find({id, isStatic});
  if (known != methodHandles_.end()) return known->second;
  if (lastMethodHandle_ >= kMaxHandleSerial) return 0;
  const uint32_t handle = ++lastMethodHandle_;
  methods_[handle] = MethodEntry{id, shape, isStatic};
  methodHandles_[{id, isStatic}] = handle;
  return handle;
}

bool SharedHandles::FindMethod(uint32_t handle, MethodEntry* method) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = methods_.find(handle);
  if (it == methods_.end()) return false;
  *method = it->second;
  return true;
}

}  // namespace vanu_bridge
