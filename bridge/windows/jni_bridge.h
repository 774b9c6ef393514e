// The JNI bridge for a Windows program: a JVM that runs as a Linux process (the bridge server,
// bridge/native/) reached through a JNI environment per thread, and a host object for
// Vanu.dll. What a host program needs:
//
//   std::string error;
//   JNIEnv* env = vanu_bridge::ConnectFromEnvironment(&error);   // VANU_JNI_BRIDGE_PORT, _TOKEN
//   InitServices(vanu_bridge::Host(), env);                       // Vanu.dll's export
//   jobject root = vanu_bridge::NewModelRoot(env);                // bind a CommandBars to it
//   ... run macros ...
//   std::wstring state;
//   vanu_bridge::DescribeModel(env, root, &state);
//
// Every thread gets its own connection and environment on first use; a thread's connection
// is closed when the thread ends. Every wait is bounded; a broken connection makes the
// thread's environment answer as JNI does with an exception pending (bridge_env.h), and it
// stays broken.
#pragma once

#include <windows.h>

#include <jni.h>

#include <cstdint>
#include <string>

#include "java_host.h"

namespace vanu_bridge {

// The environment variables that hold the server's port and the token that invites its
// clients (32 hexadecimal digits); scripts/bridge-run.sh sets both from the server's port file.
constexpr char kPortVariable[] = "VANU_JNI_BRIDGE_PORT";
constexpr char kTokenVariable[] = "VANU_JNI_BRIDGE_TOKEN";

// Reads the server's port and token from VANU_JNI_BRIDGE_PORT and VANU_JNI_BRIDGE_TOKEN,
// remembers them for the process and returns the calling thread's environment (connecting it
// if it is not yet, with the token as its first request; one that is broken is returned as it
// is). Null with `*error` set when a variable is missing or malformed, or the server cannot be
// reached or closes the connection at the greeting (a wrong token, or all its connections
// taken); the port and token are then not remembered unless an earlier call remembered them.
// No message holds the token.
JNIEnv* ConnectFromEnvironment(std::string* error) noexcept;

// The calling thread's environment, connected on first use to the port (with the token)
// ConnectFromEnvironment remembered. Null before that, or when this thread's connection cannot
// be made (the reason goes to standard error; a later call tries again). A broken environment
// is still returned.
JNIEnv* ThreadEnv() noexcept;

// A new model application's root object, vanumodel.Application.newCommandBars(), as a local
// reference in `env`'s current frame. Null with the exception pending when Java throws (or
// the connection is broken); check with ExceptionCheck as after any call into Java.
jobject NewModelRoot(JNIEnv* env) noexcept;

// The whole state of the model application that owns `root`, vanumodel.Application.describe.
// False with the exception pending when Java throws (for example, `root` is not a model's
// root) or the connection is broken; `*text` is then untouched.
bool DescribeModel(JNIEnv* env, jobject root, std::wstring* text) noexcept;

// The JVM's JNI global references alive now (the JVM's own included), counted in the JVM.
// -1 when they cannot be counted or the connection is broken.
int64_t CountJvmGlobalRefs(JNIEnv* env) noexcept;

// The host object for InitServices; one for the process, never destroyed.
IJavaHost* Host() noexcept;

}  // namespace vanu_bridge
