/*
 * Counts JNI global references through a JVMTI environment of its own. Start gets the environment
 * and the can_tag_objects capability that FollowReferences requires. Count walks from the heap
 * roots with a callback that adds one to a counter passed as user data for each JNI global root.
 * The destructor disposes of the environment.
 */
#include "global_ref_census.h"

namespace vanu_bridge {
namespace {

jint JNICALL CountJniGlobalRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*,
                                jlong, jlong, jlong, jlong*, jlong*, jint, void* userData) {
  // The user data is Count's local `count`, so each walk starts from zero.
  if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++*static_cast<int64_t*>(userData);
  return 0;  // visit nothing the root refers to: only the roots are counted
}

}  // namespace

std::unique_ptr<GlobalRefCensus> GlobalRefCensus::Start(JavaVM* vm, std::string* error) {
  jvmtiEnv* jvmti = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK ||
      jvmti == nullptr) {
    *error = "the JVM gives no JVMTI 1.2 environment";
    return nullptr;
  }
  jvmtiCapabilities capabilities{};
  capabilities.can_tag_objects = 1;
  if (jvmti->AddCapabilities(&capabilities) != JVMTI_ERROR_NONE) {
    *error = "the JVM refuses the JVMTI capability can_tag_objects";
    // A census is never built here, so the environment is disposed of before returning.
    jvmti->DisposeEnvironment();
    return nullptr;
  }
  return std::unique_ptr<GlobalRefCensus>(new GlobalRefCensus(jvmti));
}

GlobalRefCensus::~GlobalRefCensus() { jvmti_->DisposeEnvironment(); }

int64_t GlobalRefCensus::Count() const {
  jvmtiHeapCallbacks callbacks{};
  callbacks.heap_reference_callback = &CountJniGlobalRoot;
  int64_t count = 0;
  if (jvmti_->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE)
    return -1;
  return count;
}

}  // namespace vanu_bridge
