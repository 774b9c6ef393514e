/*
 * Keeps two registries that every connection shares, both guarded by one mutex. Global references
 * are keyed by handles built from a rising serial plus the global kind bits. Method IDs are keyed
 * by a counter, with a reverse map from (ID, static flag) so that repeat lookups of a method
 * return its first handle. Neither counter ever goes down, so a handle is never given out twice,
 * and once a counter reaches kMaxHandleSerial the Add call returns 0. DeleteAllGlobals drops every
 * global and every weak class reference but keeps the method entries.
 */
#include "shared_handles.h"

#include "bridge_wire.h"

namespace vanu_bridge {

using vanu_bridge_wire::kGlobalKind;
using vanu_bridge_wire::kMaxHandleSerial;

uint32_t SharedHandles::AddGlobal(jobject global) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The check comes before the increment, so the serial never passes kMaxHandleSerial. When the
  // serial is kMaxHandleSerial - 1, the next call uses kMaxHandleSerial and every later call
  // returns 0.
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
  // Method entries and their handles survive, so a method handle a client still holds keeps
  // finding its ID; only the weak class references it had collected are deleted.
  for (auto& entry : methods_) {
    for (jweak cls : entry.second.classes) env->DeleteWeakGlobalRef(cls);
    entry.second.classes.clear();
  }
  return count;
}

uint32_t SharedHandles::AddMethod(JNIEnv* env, jmethodID id,
                                  const vanu_bridge_wire::MethodShape& shape, bool isStatic,
                                  jclass lookedUpIn) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t handle = 0;
  // The key includes the static flag, so one jmethodID reached through both GetMethodID and
  // GetStaticMethodID gets two separate handles and entries.
  auto known = methodHandles_.find({id, isStatic});
  if (known != methodHandles_.end()) {
    handle = known->second;
  } else {
    if (lastMethodHandle_ >= kMaxHandleSerial) return 0;
    handle = ++lastMethodHandle_;
    methods_[handle] = MethodEntry{id, shape, isStatic, {}};
    methodHandles_[{id, isStatic}] = handle;
  }
  // This point is reached for new and known methods alike, so a method already seen can still gain
  // the class of this lookup.
  std::vector<jweak>& classes = methods_[handle].classes;
  // A full list silently skips further classes, but the handle is still returned.
  if (lookedUpIn == nullptr || classes.size() >= kMaxClassesPerMethod) return handle;
  for (jweak cls : classes) {
    // Compares the new class with each weak reference already kept, so a class is recorded at most
    // once per method.
    if (env->IsSameObject(cls, lookedUpIn)) return handle;
  }
  // A failed NewWeakGlobalRef leaves an exception pending. It is cleared here so the caller's env
  // comes back as clean as the precondition required it to be on entry.
  if (jweak weak = env->NewWeakGlobalRef(lookedUpIn)) classes.push_back(weak);
  else env->ExceptionClear();  // out of memory: the method is kept without this class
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
