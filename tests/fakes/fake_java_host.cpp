/*
 * Records every IJavaHost call into one list guarded by a recursive mutex and returns the
 * configured results. Environments registered per thread with UseEnvOnThisThread serve two
 * purposes: GetJavaContext hands them out, and EndJavaCall and BindObject compare them with the
 * environment they receive. Mismatches and calls to placeholder slots go into a second list, read
 * through Unexpected(). EndJavaCall and BindObject record first and release the lock before
 * running their optional hooks, so a hook already sees its own call in Calls(). The readers return
 * copies taken under the lock.
 */
#include "fake_java_host.h"

#include "fake_jvm.h"

namespace vanu_test {

// Only a value outside the three enumerators reaches the "?" fallback.
const char* OpName(FakeJavaHost::Op op) {
  switch (op) {
    case FakeJavaHost::Op::EndJavaCall: return "EndJavaCall";
    case FakeJavaHost::Op::BindObject: return "BindObject";
    case FakeJavaHost::Op::GetJavaContext: return "GetJavaContext";
  }
  return "?";
}

// Keyed by thread id, so a second registration on the same thread replaces the first.
void FakeJavaHost::UseEnvOnThisThread(JNIEnv* env) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  threadEnvs_[std::this_thread::get_id()] = env;
}

// Takes the same recursive lock as its callers, so it is usable from inside a locked section.
JNIEnv* FakeJavaHost::ThreadEnv() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = threadEnvs_.find(std::this_thread::get_id());
  return it != threadEnvs_.end() ? it->second : nullptr;
}

// A thread with no registered environment is never checked; only a registered one that differs
// from `env` is reported, e.g. "BindObject with another thread's environment".
void FakeJavaHost::CheckThreadEnv(const char* op, JNIEnv* env) {
  JNIEnv* mine = ThreadEnv();
  if (mine != nullptr && env != mine) RecordUnexpected((std::string(op) + " with another thread's environment").c_str());
}

HRESULT FakeJavaHost::EndJavaCall(JNIEnv* env) {
  // The check runs before the call is recorded, so a mismatch shows in Unexpected() even when the
  // hook fails.
  CheckThreadEnv("EndJavaCall", env);
  // A host looks at the exception state of the environment it is handed back.
  NoteExceptionLookedAt(env);
  {
    // Scoped so that the hook below runs without the host's lock held.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Call call{Op::EndJavaCall};
    call.env = env;
    calls_.push_back(call);
  }
  // Runs after recording, so a hook that inspects Calls() finds this call as the last entry.
  if (onEndJavaCall) onEndJavaCall(env);
  return endJavaCallResult;
}

HRESULT FakeJavaHost::BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                                 IDispatch* application, IDispatch* parent) {
  // Same thread check as EndJavaCall, but BindObject does not mark any exception state as looked
  // at.
  CheckThreadEnv("BindObject", env);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Call call{Op::BindObject};
    call.env = env;
    call.javaObject = javaResult;
    call.newObject = newObject;
    call.application = application;
    call.parent = parent;
    calls_.push_back(call);
  }
  // A hook installed by BindThroughJavaObject does the binding here, which in turn may call
  // EndJavaCall on this host.
  if (onBindObject) onBindObject(env, javaResult, newObject, application, parent);
  return bindObjectResult;
}

HRESULT FakeJavaHost::GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) {
  Call call{Op::GetJavaContext};
  call.object = object;
  // Read before *env may be overwritten below, so tests can see what the caller passed in.
  call.envOnEntry = env != nullptr ? *env : nullptr;
  if (SUCCEEDED(getJavaContextResult)) {
    // Precedence: the calling thread's registered environment, then contextEnv, then (further
    // down) the environment the object reports for itself. ThreadEnv is called twice, taking the
    // lock each time.
    JNIEnv* givenEnv = ThreadEnv() != nullptr ? ThreadEnv() : contextEnv;
    jobject givenObject = nullptr;
    // A contextObject function decides the Java object alone; the object's own binding is then not
    // consulted at all.
    if (contextObject) {
      givenObject = contextObject(object);
    } else if (object != nullptr) {
      JNIEnv* boundEnv = nullptr;
      // The object's own environment is used only when neither a thread environment nor contextEnv
      // was available.
      object->GetJavaObject(&boundEnv, &givenObject);
      if (givenEnv == nullptr) givenEnv = boundEnv;
    }
    if (env != nullptr) *env = givenEnv;
    if (javaObject != nullptr) *javaObject = givenObject;
    call.env = givenEnv;
    call.javaObject = givenObject;
  }
  // On failure the call is still recorded, but with env and javaObject null and nothing written
  // through the out pointers.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  calls_.push_back(call);
  return getJavaContextResult;
}

std::vector<FakeJavaHost::Call> FakeJavaHost::Calls() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return calls_;
}

// Filters a pass over the calls made under the lock, preserving their order.
std::vector<FakeJavaHost::Call> FakeJavaHost::Calls(Op op) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<Call> out;
  for (const Call& call : calls_) {
    if (call.op == op) out.push_back(call);
  }
  return out;
}

// Counts through a filtered copy, so it takes the lock once and cannot count a half-recorded call.
int FakeJavaHost::CountOf(Op op) const { return static_cast<int>(Calls(op).size()); }

std::vector<std::string> FakeJavaHost::OpNames() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const Call& call : calls_) out.push_back(OpName(call.op));
  return out;
}

void FakeJavaHost::ClearCalls() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  calls_.clear();
}

std::vector<std::string> FakeJavaHost::Unexpected() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return unexpected_;
}

// Used both by the seven placeholder slots and by CheckThreadEnv, so the list mixes "slot N"
// entries with environment mismatches.
void FakeJavaHost::RecordUnexpected(const char* slot) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  unexpected_.push_back(slot);
}

}  // namespace vanu_test
