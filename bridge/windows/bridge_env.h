// BridgeEnv: a JNIEnv whose function table forwards the JNI functions that Vanu.dll and a host
// use over one connection to the bridge server, where a thread attached to the JVM performs
// them. References and method IDs are the server's handles.
//
// Forwarded: FindClass, GetMethodID, GetStaticMethodID, NewGlobalRef, DeleteGlobalRef,
// DeleteLocalRef, PushLocalFrame, PopLocalFrame, NewString, GetStringLength, GetStringRegion,
// Call{Object,Boolean,Int,Void}Method and CallStaticObjectMethod in their variadic, V and A
// forms (arguments read by the method's signature, which the bridge learned when it gave the
// method ID), ExceptionCheck, ExceptionOccurred, ExceptionDescribe, ExceptionClear, Throw and
// ThrowNew. Every other function reports its use as misuse (a warning line in the JVM's
// output, and standard error) and returns zero or null.
//
// A broken connection (see BridgeConnection) makes every function return as JNI does with an
// exception pending: null references and method IDs, 0 and false, a negative PushLocalFrame;
// ExceptionCheck answers true and ExceptionOccurred gives ConnectionLostThrowable(), whatever
// ExceptionClear does. So the caller's own exception path runs, and nothing waits.
//
// One BridgeEnv belongs to one thread, as a JNIEnv does.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "bridge_connection.h"

namespace vanu_bridge {

class BridgeEnv : public JNIEnv_ {
 public:
  explicit BridgeEnv(std::unique_ptr<BridgeConnection> connection);
  BridgeEnv(const BridgeEnv&) = delete;
  BridgeEnv& operator=(const BridgeEnv&) = delete;

  BridgeConnection& connection() { return *connection_; }

 private:
  std::unique_ptr<BridgeConnection> connection_;
};

// The BridgeEnv that `env` is; null when `env` is null or another kind of environment.
BridgeEnv* AsBridgeEnv(JNIEnv* env);

// What ExceptionOccurred gives on a broken connection: a reference no server knows, which
// DeleteLocalRef accepts.
jthrowable ConnectionLostThrowable();

// Reports a misuse of the bridge by its caller: `text` goes to standard error and, unless the
// connection is broken, to the server, which writes it as a warning line to the JVM's output.
void ReportMisuse(JNIEnv* env, const std::string& text);

}  // namespace vanu_bridge
