// What the requests of one connection are performed with: the JNI environment of the thread
// that serves it, its local references, the server's shared handles and what tells the kinds
// of references apart.
#pragma once

#include <jni.h>

#include <cstdint>

#include "bridge_wire.h"
#include "local_frames.h"
#include "reference_kinds.h"
#include "shared_handles.h"

namespace vanu_bridge {

struct RequestContext {
  JNIEnv* env;
  LocalFrames& frames;
  SharedHandles& shared;
  const ReferenceKinds& kinds;

  // The reference of a local or global handle; null for 0. False (nothing written) for a
  // handle that is not live on this connection.
  bool Resolve(uint32_t handle, jobject* ref) const {
    if (handle == 0) {
      *ref = nullptr;
      return true;
    }
    switch (vanu_bridge_wire::HandleKind(handle)) {
      case vanu_bridge_wire::kLocalKind: return frames.Find(handle, ref);
      case vanu_bridge_wire::kGlobalKind: return shared.FindGlobal(handle, ref);
      default: return false;
    }
  }
};

}  // namespace vanu_bridge
