// The shapes of the methods a bridge server gave handles for, by handle. A method handle is
// valid on every connection to the server, so one record serves every thread of the process.
// Thread-safe.
#pragma once

#include <cstdint>

#include "method_signature.h"

namespace vanu_bridge {

// Records the shape of the method `handle` (not 0); a later record of the same handle wins.
void RememberMethodShape(uint32_t handle, const vanu_bridge_wire::MethodShape& shape);

// The shape of `handle`; false (nothing written) for a handle never recorded.
bool FindMethodShape(uint32_t handle, vanu_bridge_wire::MethodShape* shape);

}  // namespace vanu_bridge
