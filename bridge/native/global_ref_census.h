// Counts the JVM's JNI global references in the JVM itself: a JVMTI heap walk that reports
// every JNI global reference as a root and follows nothing further.
#pragma once

#include <jni.h>
#include <jvmti.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vanu_bridge {

class GlobalRefCensus {
 public:
  // A JVMTI environment of `vm` (version 1.2) with the capability to walk the heap. Null with
  // `*error` set when the JVM gives no such environment or refuses the capability.
  static std::unique_ptr<GlobalRefCensus> Start(JavaVM* vm, std::string* error);
  ~GlobalRefCensus();
  GlobalRefCensus(const GlobalRefCensus&) = delete;
  GlobalRefCensus& operator=(const GlobalRefCensus&) = delete;

  // The JNI global references alive now, the JVM's own included; -1 when the walk fails.
  // Makes no JNI call, so it may be called from any thread attached to the JVM at any time.
  int64_t Count() const;

 private:
  explicit GlobalRefCensus(jvmtiEnv* jvmti) : jvmti_(jvmti) {}
  jvmtiEnv* jvmti_;
};

}  // namespace vanu_bridge
