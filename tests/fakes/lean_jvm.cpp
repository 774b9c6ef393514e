/*
 * Implements a smaller fake JNI environment over a fixed command-bar model: one ICommandBars
 * object, one bar, one controls collection and kControlCount controls, plus short-lived strings
 * and integers. Each handle is a heap Ref record kept in a live set, so a stale or foreign handle
 * is caught on lookup instead of being dereferenced. Local references go into the environment's
 * innermost frame, and global ones are counted in LeanJvm. Method IDs point at rows of a fixed
 * table, and Call dispatches on the receiver's kind and the row's name. Misuse stores only the
 * first problem text, and a failed lookup leaves an exception pending.
 */
#include "lean_jvm.h"

#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

namespace vanu_test {

namespace {

// kInteger also stands for the throwable that ExceptionOccurred hands out and for any class name
// that KindOfClass does not know.
enum class Kind { kClass, kBars, kBar, kControls, kControl, kString, kInteger };

// Permanent objects (classes and the model) live in Impl's deque; strings and integers are heap
// objects that Free deletes when refs reaches zero.
struct Object {
  Kind kind = Kind::kClass;
  std::string className;  // kClass: the class it is
  std::u16string text;    // kString; kControl: the caption
  jint value = 0;         // kInteger; kControl: the index
  bool enabled = true;    // kControl
  bool visible = true;    // kBar, kControl
  int refs = 0;           // kString, kInteger: freed with their last reference
};

struct Env;

// jobject values are pointers to these records, and a handle is valid only while its record is in
// Impl::live.
struct Ref {
  Object* object;
  bool global;
  Env* owner;  // local references
};

// Deriving from JNIEnv_ lets E() cast a JNIEnv* from NewEnv back; functions points at Impl's
// shared table.
struct Env : JNIEnv_ {
  LeanJvm::Impl* impl;
  std::vector<std::vector<Ref*>> frames;  // frames[0] is the native method's own frame
  // One flag per environment and no class or message, so ExceptionOccurred can only return a
  // placeholder object.
  bool pending = false;
};

// The methods of the model, in one table: a method ID points at its row.
struct Method {
  const char* className;
  const char* name;
  const char* signature;
  // Must match as well: GetMethodID finds only non-static rows and GetStaticMethodID only static
  // ones.
  bool isStatic;
};
// Matching is exact on class, name and signature: GetMethodID on the ICommandBars class with Item
// and (Ljava/lang/Object;)Lvanuoffice/ICommandBar; yields the address of the sixth row. valueOf is
// the only static row, which Call relies on.
const Method kMethods[] = {
    {"vuradizode/ICommandBars", "getActionControl", "()Lvanuoffice/ICommandBarControl;", false},
    {"vuradizode/ICommandBars", "getAdaptiveMenus", "()Z", false},
    {"vuradizode/ICommandBars", "setAdaptiveMenus", "(Z)V", false},
    {"vuradizode/ICommandBars", "Add", "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;", false},
    {"vuradizode/ICommandBars", "FindControl",
     "(IILjava/lang/String;Z)Lvanuoffice/ICommandBarControl;", false},
    {"vuradizode/ICommandBars", "Item", "(Ljava/lang/Object;)Lvanuoffice/ICommandBar;", false},
    {"vuradizode/ICommandBar", "getControls", "()Lvanuoffice/ICommandBarControls;", false},
    {"vuradizode/ICommandBar", "FindControl",
     "(IILjava/lang/Object;ZZ)Lvanuoffice/ICommandBarControl;", false},
    {"vuradizode/ICommandBar", "setVisible", "(Z)V", false},
    {"vuradizode/ICommandBar", "getVisible", "()Z", false},
    {"vuradizode/ICommandBarControls", "Add",
     "(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;", false},
    {"vuradizode/ICommandBarControls", "Item", "(I)Lvanuoffice/ICommandBarControl;", false},
    {"vuradizode/ICommandBarControls", "getCount", "()I", false},
    {"vuradizode/ICommandBarControl", "getCaption", "()Ljava/lang/String;", false},
    {"vuradizode/ICommandBarControl", "setCaption", "(Ljava/lang/String;)V", false},
    {"vuradizode/ICommandBarControl", "getEnabled", "()Z", false},
    {"vuradizode/ICommandBarControl", "setEnabled", "(Z)V", false},
    {"vuradizode/ICommandBarControl", "getIndex", "()I", false},
    {"vuradizode/ICommandBarControl", "getVisible", "()Z", false},
    {"vuradizode/ICommandBarControl", "setVisible", "(Z)V", false},
    {"vuradizode/ICommandBarControl", "Execute", "()V", false},
    {"java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;", true},
};

// Maps an instance method's declaring class to the receiver kind that Call requires; any other
// name yields kInteger.
Kind KindOfClass(const std::string& className) {
  if (className == "vuradizode/ICommandBars") return Kind::kBars;
  if (className == "vuradizode/ICommandBar") return Kind::kBar;
  if (className == "vuradizode/ICommandBarControls") return Kind::kControls;
  if (className == "vuradizode/ICommandBarControl") return Kind::kControl;
  return Kind::kInteger;
}

}  // namespace

// State shared by every environment of one LeanJvm. Each table function reaches it through
// Env::impl and holds mutex, so none of these helpers locks.
struct LeanJvm::Impl {
  LeanJvm* owner;
  mutable std::mutex mutex;
  JNINativeInterface_ table{};
  // A deque keeps element addresses on push_back, so Env and Object pointers handed out earlier
  // stay valid.
  std::deque<Env> envs;
  std::deque<Object> permanent;  // classes and the model
  Object* bars;
  Object* bar;
  Object* controls;
  Object* control[kControlCount];
  // Every Ref not yet freed; Resolve accepts a handle only if it is here.
  std::unordered_set<const Ref*> live;
  std::string problem;

  Object* Permanent(Kind kind, const std::string& className = "") {
    Object object;
    object.kind = kind;
    object.className = className;
    permanent.push_back(object);
    return &permanent.back();
  }
  // Linear search for a class object by exact name; null for an unknown name, which FindClass
  // turns into a pending exception.
  Object* ClassObject(const std::string& name) {
    for (Object& o : permanent)
      if (o.kind == Kind::kClass && o.className == name) return &o;
    return nullptr;
  }
  void Problem(const std::string& text) {
    if (problem.empty()) problem = text;
  }

  // A global reference counts in globals_ and has no owner. A local one joins env's innermost
  // frame and is freed when PopLocalFrame removes that frame. Every reference raises the object's
  // refs.
  jobject NewRef(Object* object, bool global, Env* env) {
    Ref* ref = new Ref{object, global, global ? nullptr : env};
    live.insert(ref);
    ++object->refs;
    if (global) {
      ++owner->globals_;
    } else {
      env->frames.back().push_back(ref);
    }
    return reinterpret_cast<jobject>(ref);
  }
  // A null handle resolves to null without a problem, so null works as an absent argument; any
  // handle not in live records a problem under the caller's name.
  Object* Resolve(jobject handle, const char* where) {
    if (handle == nullptr) return nullptr;
    const Ref* ref = reinterpret_cast<const Ref*>(handle);
    if (live.count(ref) == 0) {
      Problem(std::string(where) + ": stale or unknown reference");
      return nullptr;
    }
    return ref->object;
  }
  // Only strings and integers are deleted at their last reference; permanent objects just drop the
  // count. The caller must already have taken the Ref out of its frame.
  void Free(Ref* ref) {
    live.erase(ref);
    Object* object = ref->object;
    if (ref->global) --owner->globals_;
    delete ref;
    if (--object->refs == 0 && (object->kind == Kind::kString || object->kind == Kind::kInteger)) {
      if (object->kind == Kind::kString) --owner->strings_;
      delete object;
    }
  }
  // A string counts in strings_ until it is freed; the new object starts with one local reference
  // in env's innermost frame.
  jobject NewTransient(Env* env, Kind kind) {
    Object* object = new Object;
    object->kind = kind;
    if (kind == Kind::kString) ++owner->strings_;
    return NewRef(object, false, env);
  }
};

namespace {

using Impl = LeanJvm::Impl;

// Valid because every JNIEnv this file hands out is an Env.
Env* E(JNIEnv* env) { return static_cast<Env*>(env); }

// Declares e, impl and a lock for the rest of the function; std::mutex is not recursive, so a
// locked function must not call another table function.
#define LOCKED(env)             \
  Env* e = E(env);              \
  Impl& impl = *e->impl;        \
  std::lock_guard<std::mutex> lock(impl.mutex)

// Records a problem but lets the call go on.
void NotPending(Env* e, const char* function) {
  if (e->pending) e->impl->Problem(std::string(function) + " with an exception pending");
}

// An unknown name sets the pending flag and returns null without a problem; a known class comes
// back as a new local reference to its permanent class object.
jclass JNICALL FindClass(JNIEnv* env, const char* name) {
  LOCKED(env);
  NotPending(e, "FindClass");
  Object* cls = impl.ClassObject(name);
  if (cls == nullptr) {
    e->pending = true;
    return nullptr;
  }
  return static_cast<jclass>(impl.NewRef(cls, false, e));
}

// A null or stale class, or no matching row, leaves an exception pending and returns null;
// problems from here carry the GetMethodID name for both lookups.
jmethodID LookUp(JNIEnv* env, jclass cls, const char* name, const char* sig, bool isStatic) {
  LOCKED(env);
  NotPending(e, "GetMethodID");
  Object* object = impl.Resolve(cls, "GetMethodID");
  if (object != nullptr) {
    for (const Method& method : kMethods) {
      if (object->className == method.className && std::strcmp(name, method.name) == 0 &&
          std::strcmp(sig, method.signature) == 0 && method.isStatic == isStatic)
        return reinterpret_cast<jmethodID>(const_cast<Method*>(&method));
    }
  }
  e->pending = true;
  return nullptr;
}
jmethodID JNICALL GetMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return LookUp(env, cls, name, sig, false);
}
jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return LookUp(env, cls, name, sig, true);
}

// A null or stale argument gives null; a stale one also records a problem.
jobject JNICALL NewGlobalRef(JNIEnv* env, jobject object) {
  LOCKED(env);
  NotPending(e, "NewGlobalRef");
  Object* target = impl.Resolve(object, "NewGlobalRef");
  return target != nullptr ? impl.NewRef(target, true, e) : nullptr;
}

// A null handle is ignored. A local reference is searched for only in the calling environment's
// frames, so one made on another environment is reported and left alive.
void DeleteRef(JNIEnv* env, jobject object, bool global) {
  LOCKED(env);
  if (impl.Resolve(object, "Delete...Ref") == nullptr) return;
  Ref* ref = reinterpret_cast<Ref*>(object);
  if (ref->global != global) {
    impl.Problem("a reference deleted as the wrong kind");
    return;
  }
  if (!global) {
    for (auto& frame : e->frames) {
      for (auto it = frame.begin(); it != frame.end(); ++it) {
        if (*it == ref) {
          frame.erase(it);
          impl.Free(ref);
          return;
        }
      }
    }
    impl.Problem("a local reference of another thread deleted");
    return;
  }
  impl.Free(ref);
}
void JNICALL DeleteGlobalRef(JNIEnv* env, jobject object) { DeleteRef(env, object, true); }
void JNICALL DeleteLocalRef(JNIEnv* env, jobject object) { DeleteRef(env, object, false); }

// The capacity is ignored and the push always succeeds, with no pending check.
jint JNICALL PushLocalFrame(JNIEnv* env, jint) {
  LOCKED(env);
  e->frames.emplace_back();
  return JNI_OK;
}

// frames[0] is never popped. The result's object holds an extra count while the frame is freed, so
// a string made in that frame survives: its refs go from 1 to 2, Free brings them to 1, the new
// local in the outer frame makes 2, and the final decrement leaves 1. The old handle goes with its
// frame.
jobject JNICALL PopLocalFrame(JNIEnv* env, jobject result) {
  LOCKED(env);
  if (e->frames.size() <= 1) {
    impl.Problem("PopLocalFrame without a PushLocalFrame");
    return nullptr;
  }
  Object* kept = impl.Resolve(result, "PopLocalFrame");
  if (kept != nullptr) ++kept->refs;  // held while the frame goes
  for (Ref* ref : e->frames.back()) impl.Free(ref);
  e->frames.pop_back();
  if (kept == nullptr) return nullptr;
  jobject out = impl.NewRef(kept, false, e);
  --kept->refs;
  return out;
}

// Reads the flag only and never clears it.
jboolean JNICALL ExceptionCheck(JNIEnv* env) {
  LOCKED(env);
  return e->pending ? JNI_TRUE : JNI_FALSE;
}
// Each call makes a new local reference to a new placeholder object, which lasts until it is
// deleted or its frame is popped; the flag stays set.
jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
  LOCKED(env);
  return e->pending ? static_cast<jthrowable>(impl.NewTransient(e, Kind::kInteger)) : nullptr;
}
void JNICALL ExceptionClear(JNIEnv* env) {
  LOCKED(env);
  e->pending = false;
}

// Has no failure path; length counts the UTF-16 units copied from chars.
jstring JNICALL NewString(JNIEnv* env, const jchar* chars, jsize length) {
  LOCKED(env);
  NotPending(e, "NewString");
  jobject made = impl.NewTransient(e, Kind::kString);
  reinterpret_cast<Ref*>(made)->object->text.assign(reinterpret_cast<const char16_t*>(chars),
                                                   static_cast<size_t>(length));
  return static_cast<jstring>(made);
}

// A null or stale handle gives 0, and so does a non-string object, whose text is empty.
jsize JNICALL GetStringLength(JNIEnv* env, jstring string) {
  LOCKED(env);
  NotPending(e, "GetStringLength");
  Object* object = impl.Resolve(string, "GetStringLength");
  return object != nullptr ? static_cast<jsize>(object->text.size()) : 0;
}

// The bounds are checked in size_t so that start plus length cannot wrap. With the text Button (6
// units), start 2 and length 4 copy 4 units, while length 5 reaches 7 and leaves an exception
// pending with nothing copied. Each jchar is 2 bytes.
void JNICALL GetStringRegion(JNIEnv* env, jstring string, jsize start, jsize length,
                             jchar* buffer) {
  LOCKED(env);
  NotPending(e, "GetStringRegion");
  Object* object = impl.Resolve(string, "GetStringRegion");
  if (object == nullptr || start < 0 || length < 0 ||
      static_cast<size_t>(start) + static_cast<size_t>(length) > object->text.size()) {
    e->pending = true;
    return;
  }
  std::memcpy(buffer, object->text.data() + start, static_cast<size_t>(length) * 2);
}

// One call of a model method; `args` as the library passes them.
jvalue Call(JNIEnv* env, jobject self, jmethodID id, const jvalue* args) {
  // A missing method ID or a null or stale receiver is a problem and gives a zero result. No
  // branch sets the pending flag, so a null object result, as from Item with an unknown index,
  // arrives without an exception.
  LOCKED(env);
  NotPending(e, "Call...Method");
  jvalue result{};
  const Method* method = reinterpret_cast<const Method*>(id);
  Object* target = impl.Resolve(self, "Call...Method");
  if (method == nullptr || target == nullptr) {
    impl.Problem("a call without its object or method");
    return result;
  }
  const std::string name = method->name;
  // A static method's receiver is a class object; valueOf is the only static row, so every static
  // call lands in the kClass branch whichever class object is passed.
  const Kind receiver = method->isStatic ? Kind::kClass : KindOfClass(method->className);
  if (target->kind != receiver) {
    impl.Problem(std::string(method->className) + "." + name + " called on another kind of object");
    return result;
  }
  // Object results are new local references in the caller's innermost frame; null stays null.
  auto object = [&](Object* o) {
    result.l = o != nullptr ? impl.NewRef(o, false, e) : nullptr;
  };
  switch (target->kind) {
    case Kind::kClass: {  // Integer.valueOf
      result.l = impl.NewTransient(e, Kind::kInteger);
      reinterpret_cast<Ref*>(result.l)->object->value = args[0].i;
      break;
    }
    case Kind::kBars:
      // Only the string Standard or the Integer 1 finds the bar; any other index yields null.
      if (name == "Item") {
        Object* index = impl.Resolve(args[0].l, "Item");
        const bool standard = index != nullptr && ((index->kind == Kind::kString && index->text == u"Standard") ||
                                                   (index->kind == Kind::kInteger && index->value == 1));
        object(standard ? impl.bar : nullptr);
      } else if (name == "Add") {
        // Returns the model's one bar; nothing is created.
        object(impl.bar);
      } else if (name == "getActionControl" || name == "FindControl") {
        object(impl.control[0]);
      }
      // getAdaptiveMenus and setAdaptiveMenus fall through here, so the getter returns false.
      break;
    case Kind::kBar:
      if (name == "getControls") object(impl.controls);
      else if (name == "FindControl") object(impl.control[0]);
      else if (name == "getVisible") result.z = target->visible;
      else if (name == "setVisible") target->visible = args[0].z != 0;
      break;
    case Kind::kControls:
      // getCount is fixed, and Add returns the first control without adding one. Item is 1-based:
      // Item(1) is control[0], while Item(0) or an index above kControlCount gives null.
      if (name == "getCount") result.i = LeanJvm::kControlCount;
      else if (name == "Add") object(impl.control[0]);
      else if (name == "Item")
        object(args[0].i >= 1 && args[0].i <= LeanJvm::kControlCount ? impl.control[args[0].i - 1]
                                                                     : nullptr);
      break;
    case Kind::kControl:
      // Returns a fresh copy, so each call adds a local reference and a counted string; setCaption
      // with null clears the caption.
      if (name == "getCaption") {
        result.l = impl.NewTransient(e, Kind::kString);
        reinterpret_cast<Ref*>(result.l)->object->text = target->text;
      } else if (name == "setCaption") {
        Object* text = impl.Resolve(args[0].l, "setCaption");
        target->text = text != nullptr ? text->text : u"";
      } else if (name == "getEnabled") {
        result.z = target->enabled;
      } else if (name == "setEnabled") {
        target->enabled = args[0].z != 0;
      } else if (name == "getIndex") {
        result.i = target->value;
      } else if (name == "getVisible") {
        result.z = target->visible;
      } else if (name == "setVisible") {
        target->visible = args[0].z != 0;
      }
      // Execute has no branch and returns a zero result.
      break;
    default:
      break;
  }
  return result;
}

// Only the A forms are filled in, so callers pass arguments as a jvalue array.
jobject JNICALL CallObjectMethodA(JNIEnv* env, jobject self, jmethodID id, const jvalue* args) {
  return Call(env, self, id, args).l;
}
jboolean JNICALL CallBooleanMethodA(JNIEnv* env, jobject self, jmethodID id, const jvalue* args) {
  return Call(env, self, id, args).z;
}
jint JNICALL CallIntMethodA(JNIEnv* env, jobject self, jmethodID id, const jvalue* args) {
  return Call(env, self, id, args).i;
}
void JNICALL CallVoidMethodA(JNIEnv* env, jobject self, jmethodID id, const jvalue* args) {
  Call(env, self, id, args);
}
jobject JNICALL CallStaticObjectMethodA(JNIEnv* env, jclass cls, jmethodID id, const jvalue* args) {
  return Call(env, cls, id, args).l;
}

// Set by LeanHost::UseOnThisThread; while it is set, GetJavaContext hands out this environment
// instead of the one stored in the object.
thread_local JNIEnv* t_threadEnv = nullptr;

}  // namespace

// Builds the five class objects, then the model. Control i carries index i + 1 and the caption
// Button, so getIndex counts from 1. Table slots not assigned below stay null.
LeanJvm::LeanJvm() : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.owner = this;
  for (const char* name : {"vuradizode/ICommandBars", "vuradizode/ICommandBar",
                           "vuradizode/ICommandBarControls", "vuradizode/ICommandBarControl",
                           "java/lang/Integer"}) {
    impl.Permanent(Kind::kClass, name);
  }
  impl.bars = impl.Permanent(Kind::kBars);
  impl.bar = impl.Permanent(Kind::kBar);
  impl.controls = impl.Permanent(Kind::kControls);
  for (int i = 0; i < kControlCount; ++i) {
    impl.control[i] = impl.Permanent(Kind::kControl);
    impl.control[i]->value = i + 1;
    impl.control[i]->text = u"Button";
  }
  JNINativeInterface_& t = impl.table;
  t.FindClass = &FindClass;
  t.GetMethodID = &GetMethodID;
  t.GetStaticMethodID = &GetStaticMethodID;
  t.NewGlobalRef = &NewGlobalRef;
  t.DeleteGlobalRef = &DeleteGlobalRef;
  t.DeleteLocalRef = &DeleteLocalRef;
  t.PushLocalFrame = &PushLocalFrame;
  t.PopLocalFrame = &PopLocalFrame;
  t.ExceptionCheck = &ExceptionCheck;
  t.ExceptionOccurred = &ExceptionOccurred;
  t.ExceptionClear = &ExceptionClear;
  t.NewString = &NewString;
  t.GetStringLength = &GetStringLength;
  t.GetStringRegion = &GetStringRegion;
  t.CallObjectMethodA = &CallObjectMethodA;
  t.CallBooleanMethodA = &CallBooleanMethodA;
  t.CallIntMethodA = &CallIntMethodA;
  t.CallVoidMethodA = &CallVoidMethodA;
  t.CallStaticObjectMethodA = &CallStaticObjectMethodA;
}

// Deletes the Ref records still live; permanent objects go with Impl's deque.
LeanJvm::~LeanJvm() {
  for (const Ref* ref : impl_->live) delete ref;
}

// Each environment starts with its base frame, which PopLocalFrame never removes and FrameDepth
// does not count.
JNIEnv* LeanJvm::NewEnv() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->envs.emplace_back();
  Env& env = impl_->envs.back();
  env.functions = &impl_->table;
  env.impl = impl_.get();
  env.frames.emplace_back();
  return &env;
}

// A new local reference in env's innermost frame, counted by LocalRefCount.
jobject LeanJvm::CommandBars(JNIEnv* env) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->NewRef(impl_->bars, false, E(env));
}

// Sums every frame, the base frame included.
long LeanJvm::LocalRefCount(JNIEnv* env) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  long count = 0;
  for (const auto& frame : E(env)->frames) count += static_cast<long>(frame.size());
  return count;
}

int LeanJvm::FrameDepth(JNIEnv* env) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<int>(E(env)->frames.size()) - 1;
}

// Empty when nothing has gone wrong; later problems are not kept.
std::string LeanJvm::FirstProblem() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->problem;
}

void LeanHost::UseOnThisThread(JNIEnv* env) { t_threadEnv = env; }

HRESULT LeanHost::EndJavaCall(JNIEnv* env) {
  // calls counts every host entry, whatever its outcome.
  ++calls;
  // Goes through the table's ExceptionCheck and clears a pending exception so the environment can
  // be used again, reporting it as E_FAIL.
  if (env->ExceptionCheck() == JNI_FALSE) return S_OK;
  env->ExceptionClear();
  return E_FAIL;
}

// Passes the Java result, application and parent to the object's IJavaObject interface; Release
// balances the reference that QueryInterface added. A null object or a failed query gives
// E_NOINTERFACE with nothing set.
HRESULT LeanHost::BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                             IDispatch* application, IDispatch* parent) {
  ++calls;
  IJavaObject* bound = nullptr;
  if (newObject == nullptr ||
      FAILED(newObject->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&bound))))
    return E_NOINTERFACE;
  bound->SetJavaObject(env, javaResult);
  bound->SetApplication(application);
  bound->SetParent(parent);
  bound->Release();
  return S_OK;
}

// The object's GetJavaObject writes javaObject and its bound environment; the environment set by
// UseOnThisThread, when there is one, replaces the bound one.
HRESULT LeanHost::GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) {
  ++calls;
  JNIEnv* bound = nullptr;
  if (object == nullptr || FAILED(object->GetJavaObject(&bound, javaObject))) return E_FAIL;
  *env = t_threadEnv != nullptr ? t_threadEnv : bound;
  return S_OK;
}

}  // namespace vanu_test
