/*
 * Keeps one process-wide map from method handle to shape behind a mutex, so any thread can record
 * or look up a shape; FindMethodShape copies the shape out under the lock.
 */
#include "method_shapes.h"

#include <mutex>
#include <unordered_map>

namespace vanu_bridge {
namespace {

struct Shapes {
  std::mutex mutex;
  std::unordered_map<uint32_t, vanu_bridge_wire::MethodShape> byHandle;
};

// Never destroyed: threads may still call while the process ends.
Shapes& TheShapes() {
  static Shapes* shapes = new Shapes;
  return *shapes;
}

}  // namespace

void RememberMethodShape(uint32_t handle, const vanu_bridge_wire::MethodShape& shape) {
  Shapes& shapes = TheShapes();
  std::lock_guard<std::mutex> lock(shapes.mutex);
  // operator[] replaces an existing record, so the latest shape for a handle wins.
  shapes.byHandle[handle] = shape;
}

bool FindMethodShape(uint32_t handle, vanu_bridge_wire::MethodShape* shape) {
  Shapes& shapes = TheShapes();
  std::lock_guard<std::mutex> lock(shapes.mutex);
  auto it = shapes.byHandle.find(handle);
  if (it == shapes.byHandle.end()) return false;
  *shape = it->second;
  return true;
}

}  // namespace vanu_bridge
