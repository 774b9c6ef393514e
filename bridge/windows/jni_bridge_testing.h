// What only the bridge's tests use: the JVM's output, deliberate faults, and the state of a
// connection.
#pragma once

#include <windows.h>

#include <jni.h>

#include <cstdint>
#include <string>

#include "bridge_wire.h"

namespace vanu_bridge {

// What the JVM has written to its standard output (where -Xcheck:jni reports, and where the
// server writes its warnings) from `*offset` up to this call, everything written before the
// call included; `*offset` moves past it. An offset beyond the end gives "" and moves to the
// end. False when the connection is broken (nothing changes then).
bool JvmOutputSince(JNIEnv* env, uint64_t* offset, std::string* text) noexcept;

// Makes the server treat the next request of `env`'s connection as `fault` says. False when
// the connection is broken.
bool ArmFault(JNIEnv* env, vanu_bridge_wire::Fault fault) noexcept;

// How long `env`'s exchanges wait for the server from now on.
void SetReplyTimeout(JNIEnv* env, DWORD ms) noexcept;

// Whether `env`'s connection is broken (true for an environment that is not the bridge's).
bool IsConnectionBroken(JNIEnv* env) noexcept;

// The connections the server is serving now; -1 when the connection is broken.
int SessionCount(JNIEnv* env) noexcept;

}  // namespace vanu_bridge
