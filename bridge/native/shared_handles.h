// The handles that are valid on every connection to the server: JNI global references and
// method IDs, which JNI makes valid on every thread of the JVM. Thread-safe.
#pragma once

#include <jni.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "method_signature.h"

namespace vanu_bridge {

// A method ID with the shape of its signature, as GetMethodID or GetStaticMethodID gave it,
// and the classes it was looked up in (weak global references, at most
// kMaxClassesPerMethod): a JVM finds a method in the class it is asked about or in a
// superclass or interface of it, so an object of one of these classes (a subclass of one, for
// a static method) is one the method may be called on.
struct MethodEntry {
  jmethodID id = nullptr;
  vanu_bridge_wire::MethodShape shape;
  bool isStatic = false;
  std::vector<jweak> classes;
};

constexpr size_t kMaxClassesPerMethod = 8;

class SharedHandles {
 public:
  // A new global handle for the global reference `global` (not null). 0 when no handle is left
  // (the reference is then not recorded).
  uint32_t AddGlobal(jobject global);
  // The global reference of `handle`; false (nothing written) for a handle it does not hold.
  bool FindGlobal(uint32_t handle, jobject* global) const;
  // Forgets `handle` and gives its global reference; false when it does not hold it.
  bool TakeGlobal(uint32_t handle, jobject* global);
  // Deletes every global reference still held, and the methods' classes, with `env`; returns
  // how many global references the clients had left.
  size_t DeleteAllGlobals(JNIEnv* env);

  // The handle of the method `id` (one per method, made on first sight), noting `lookedUpIn`
  // among its classes unless it is null, one of them already, or the method has the most it
  // keeps. 0 when no handle is left. `env` must have no exception pending when `lookedUpIn`
  // is given.
  uint32_t AddMethod(JNIEnv* env, jmethodID id, const vanu_bridge_wire::MethodShape& shape,
                     bool isStatic, jclass lookedUpIn);
  // The method of `handle`; false (nothing written) for a handle it never gave.
  bool FindMethod(uint32_t handle, MethodEntry* method) const;

 private:
  mutable std::mutex mutex_;
  uint32_t lastGlobalSerial_ = 0;
  std::unordered_map<uint32_t, jobject> globals_;
  uint32_t lastMethodHandle_ = 0;
  std::unordered_map<uint32_t, MethodEntry> methods_;
  std::map<std::pair<jmethodID, bool>, uint32_t> methodHandles_;
};

}  // namespace vanu_bridge
