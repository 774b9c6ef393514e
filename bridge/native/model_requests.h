// The requests through which a client reaches the Java model of the application: a new root
// object and the whole state as text. Each runs as one call into Java on the connection's
// thread, in a local frame of its own, and leaves a Java exception pending for the client to
// look at, as any call into Java does.
#pragma once

#include <jni.h>

#include <string>

#include "request_context.h"

namespace vanu_bridge {

// vanumodel.Application.newCommandBars(): a new local reference in the connection's current
// frame, or null with the exception pending.
jobject NewModelRoot(RequestContext& context);

// vanumodel.Application.describe(root), its UTF-16 code units in `*text`. False with the
// exception pending (for example, `root` is not a model's root); `*text` is then untouched.
bool DescribeModel(RequestContext& context, jobject root, std::u16string* text);

}  // namespace vanu_bridge
