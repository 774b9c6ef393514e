// Resolution of the four Java interfaces that the command-bar objects call.
#include "java_method_tables.h"
#include "java_method_tables_testing.h"

#include <atomic>
#include <cstddef>
#include <new>

#include "java_contract.h"
#include "java_host.h"

namespace {

using java_method_tables_detail::g_published;

// One method lookup: the table field it fills, the Java name and the JNI signature.
template <typename Table>
struct MethodLookup {
  jmethodID Table::*field;
  const char* name;
  const char* signature;
};

// The lookups of each table, in the order in which they are made (java_contract.h).
#define VANU_METHOD_LOOKUP(table, field, name, signature) {&table::field, name, signature},
const MethodLookup<CommandBarsMethods> kCommandBarsLookups[] = {
    VANU_JAVA_COMMAND_BARS_METHODS(VANU_METHOD_LOOKUP)};
const MethodLookup<CommandBarMethods> kCommandBarLookups[] = {
    VANU_JAVA_COMMAND_BAR_METHODS(VANU_METHOD_LOOKUP)};
const MethodLookup<CommandBarControlsMethods> kCommandBarControlsLookups[] = {
    VANU_JAVA_COMMAND_BAR_CONTROLS_METHODS(VANU_METHOD_LOOKUP)};
const MethodLookup<CommandBarControlMethods> kCommandBarControlLookups[] = {
    VANU_JAVA_COMMAND_BAR_CONTROL_METHODS(VANU_METHOD_LOOKUP)};
#undef VANU_METHOD_LOOKUP

// A table is complete only when every one of its method IDs has been looked up, so each
// list must name as many methods as the table has fields after `cls`.
template <typename Table, size_t N>
constexpr bool CoversEveryField(const MethodLookup<Table> (&)[N]) {
  return sizeof(Table) == sizeof(jclass) + N * sizeof(jmethodID);
}
static_assert(CoversEveryField(kCommandBarsLookups));
static_assert(CoversEveryField(kCommandBarLookups));
static_assert(CoversEveryField(kCommandBarControlsLookups));
static_assert(CoversEveryField(kCommandBarControlLookups));

// A table under construction: kept here, with whatever it already holds, until it is
// complete and published, so that a later build continues it instead of starting over.
template <typename Table>
Table* g_pending = nullptr;

// Set once a build has stopped short; a later build then first makes sure no exception is
// still pending before it looks anything up.
bool g_buildStoppedShort = false;

// Completes and publishes the table of its kind if it is not published yet. Returns false at
// the first null result, with the table kept in g_pending<Table> for the next attempt.
template <typename Table, size_t N>
bool BuildTable(JNIEnv* env, const char* className,
                const MethodLookup<Table> (&lookups)[N]) noexcept {
  if (g_published<Table>.load(std::memory_order_acquire) != nullptr) return true;
  Table*& pending = g_pending<Table>;
  if (pending == nullptr) {
    pending = new (std::nothrow) Table{};
    if (pending == nullptr) return false;
  }
  if (pending->cls == nullptr) {
    // The local reference FindClass returns is left to the caller's frame.
    jclass found = env->FindClass(className);
    if (found == nullptr) return false;
    pending->cls = static_cast<jclass>(env->NewGlobalRef(found));
    if (pending->cls == nullptr) return false;
  }
  for (const MethodLookup<Table>& lookup : lookups) {
    if (pending->*lookup.field != nullptr) continue;
    jmethodID id = env->GetMethodID(pending->cls, lookup.name, lookup.signature);
    if (id == nullptr) return false;
    pending->*lookup.field = id;
  }
  g_published<Table>.store(pending, std::memory_order_release);
  pending = nullptr;
  return true;
}

}  // namespace

bool JavaMethodTablesComplete() noexcept {
  return JavaMethods<CommandBarsMethods>() != nullptr &&
         JavaMethods<CommandBarMethods>() != nullptr &&
         JavaMethods<CommandBarControlsMethods>() != nullptr &&
         JavaMethods<CommandBarControlMethods>() != nullptr;
}

bool BuildJavaMethodTables(JNIEnv* env) noexcept {
  if (JavaMethodTablesComplete()) return true;
  // Without an environment there is nothing to look up with and nothing to hand back.
  if (env == nullptr) return false;
  // A failed build leaves its exception for the host; if the host has not cleared it, this
  // attempt must not look anything up either.
  if (g_buildStoppedShort && env->ExceptionCheck()) {
    if (g_javaHost != nullptr) g_javaHost->EndJavaCall(env);
    return false;
  }
  // Each step runs only if the one before it completed its table.
  bool complete =
      BuildTable(env, vanu_java_contract::kCommandBarsClass, kCommandBarsLookups) &&
      BuildTable(env, vanu_java_contract::kCommandBarClass, kCommandBarLookups) &&
      BuildTable(env, vanu_java_contract::kCommandBarControlsClass, kCommandBarControlsLookups) &&
      BuildTable(env, vanu_java_contract::kCommandBarControlClass, kCommandBarControlLookups);
  // The host sees the environment after the lookups, with any exception they left pending.
  g_buildStoppedShort = !complete;
  if (g_javaHost != nullptr) g_javaHost->EndJavaCall(env);
  return complete;
}

void ForgetJavaMethodTablesForTesting() noexcept {
  delete g_published<CommandBarsMethods>.exchange(nullptr);
  delete g_published<CommandBarMethods>.exchange(nullptr);
  delete g_published<CommandBarControlsMethods>.exchange(nullptr);
  delete g_published<CommandBarControlMethods>.exchange(nullptr);
  delete g_pending<CommandBarsMethods>;
  delete g_pending<CommandBarMethods>;
  delete g_pending<CommandBarControlsMethods>;
  delete g_pending<CommandBarControlMethods>;
  g_pending<CommandBarsMethods> = nullptr;
  g_pending<CommandBarMethods> = nullptr;
  g_pending<CommandBarControlsMethods> = nullptr;
  g_pending<CommandBarControlMethods> = nullptr;
  g_buildStoppedShort = false;
}
