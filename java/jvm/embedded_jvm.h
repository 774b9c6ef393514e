// A Java virtual machine embedded in this (Linux) process through the JNI invocation API,
// with its standard output captured: -Xcheck:jni reports every JNI slip there, so a program
// that embeds the JVM to check native code reads it back and fails on any warning.
//
// A process can create one JVM in its life: once stopped, no other can be started.
#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "stdout_capture.h"

namespace vanu_jvm {

struct JvmOptions {
  // The JDK (or runtime) whose lib/server/libjvm.so is loaded.
  std::string javaHome;
  // Folders and jar files for -Djava.class.path, in order.
  std::vector<std::string> classPath;
  // -Xmx; empty for the JVM's default.
  std::string maxHeap = "256m";
  // -Xcheck:jni.
  bool checkJni = true;
  // Further options, passed as they are after the ones above.
  std::vector<std::string> extraOptions;
  // Where the captured output is also copied as it arrives (-1: nowhere); standard error
  // by default, so that what the JVM wrote is seen even if it ends the process.
  int mirrorFd = 2;
};

class EmbeddedJvm {
 public:
  // Loads libjvm from `options.javaHome`, starts capturing standard output and creates the
  // JVM; the calling thread is attached to it as its main thread. Returns null and sets
  // `*error` (with whatever the JVM wrote) when the library or its JNI_CreateJavaVM cannot
  // be found, a JVM was created in this process before, standard output cannot be captured
  // or the JVM does not start. The loaded library stays loaded.
  static std::unique_ptr<EmbeddedJvm> Start(const JvmOptions& options, std::string* error);

  // Stops the JVM if Stop has not.
  ~EmbeddedJvm();
  EmbeddedJvm(const EmbeddedJvm&) = delete;
  EmbeddedJvm& operator=(const EmbeddedJvm&) = delete;

  JavaVM* vm() const { return vm_; }
  // The environment of the thread that called Start, valid on that thread only.
  JNIEnv* env() const { return env_; }

  // What the JVM (and anything else in the process) wrote to standard output so far.
  std::string Output() const;

  // Destroys the JVM, which first waits for its non-daemon threads, ends the capture and
  // returns everything written to standard output meanwhile. Call it on the thread that
  // called Start. Later calls return the same text.
  std::string Stop();

 private:
  EmbeddedJvm(JavaVM* vm, JNIEnv* env, std::unique_ptr<StdoutCapture> capture);

  JavaVM* vm_;  // null once destroyed
  JNIEnv* env_;
  std::unique_ptr<StdoutCapture> capture_;
};

// The lines of JVM output that report a problem: those with "warning" in any case (as
// -Xcheck:jni writes "WARNING in native method: ..." and "Warning: JNI local refs: ...")
// and those with "FATAL ERROR". Each without its line end.
std::vector<std::string> JvmWarnings(const std::string& output);

}  // namespace vanu_jvm
