// Performs the JNI function that one request names, with the connection's environment, and
// writes its result. The server makes exactly that JNI call and no other, so that -Xcheck:jni
// judges the client's own sequence of calls.
#pragma once

#include <string>

#include "bridge_wire.h"
#include "request_context.h"

namespace vanu_bridge {

// True for the operations PerformJniRequest knows.
bool IsJniRequest(vanu_bridge_wire::Op op);

// Reads the fields of `op` from `in`, makes the JNI call and writes its result to `out`.
// Returns false, with `*refusal` saying why, for a request the JVM must not see: fields cut
// short or left over, a handle that is not live on this connection, a method handle the
// server never gave, arguments that do not fit the method's signature, PopLocalFrame without a
// frame pushed, a call kind the bridge does not forward; and, since under -Xcheck:jni a
// reference of the wrong kind ends the JVM, a call whose form does not fit its method (a
// static method ID to Call<Type>Method or the reverse, a result type other than the
// method's), a null or wrong-kind reference where the function requires a class, a string,
// a throwable or a throwable class, and a call on an object (or, for a static method, a
// class) that is not of a class the method was looked up in. The kinds are asked of the JVM
// with IsInstanceOf, IsAssignableFrom and IsSameObject, which make no reference and throw
// nothing; the JNI function itself is not called then.
bool PerformJniRequest(vanu_bridge_wire::Op op, vanu_bridge_wire::Reader& in,
                       RequestContext& context, vanu_bridge_wire::Writer& out,
                       std::string* refusal);

}  // namespace vanu_bridge
