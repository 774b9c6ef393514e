// One round of the dispatch fuzzer: Vanu.dll loaded afresh, InitServices with a fresh fake JVM
// and host (fuzz_java_side.h), a bound CommandBars (with an application and a parent object of
// the round's own) and a DocumentProperties, then a run of random calls, then everything
// released in random order and Vanu.dll unloaded.
//
// The calls, each drawn from the round's generator alone (so a round can be replayed by
// itself): IDispatch::Invoke on objects of all five classes (every member the type library
// declares and unknown identifiers, every invoke kind and junk flags, no to too many
// arguments, named arguments right and wrong, result, exception and argument-error pointers
// present or null, now and then no DISPPARAMS at all, Java and the host in a mood drawn per
// call); GetIDsOfNames with real and junk names; IEnumVARIANT Next, Skip, Reset and Clone on
// the enumerators _NewEnum gave; GetTypeInfo, GetTypeInfoCount and QueryInterface (also with
// null out-pointers); releases of held objects. Returned
// objects are kept (up to a limit) to be called and passed as arguments later; every other
// result is cleared with VariantClear.
//
// After every call: no JNI misuse recorded by the fake JVM, no boolean passed to Java other
// than 0 or 1, no local frame left open, no exception left pending (every one handed to the
// host), no lent string characters, no call of a host placeholder, no reference to the
// round's own objects given back once too often. At the end of the round: the same, and no
// global reference to a Java object left, every reference to the round's own objects given
// back, and DllCanUnloadNow S_OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_members.h"

namespace vanu_fuzz {

enum class ObjectKind { kCommandBars, kCommandBar, kCommandBarControls, kCommandBarControl,
                        kDocumentProperties };
constexpr int kObjectKinds = 5;
const char* KindName(ObjectKind kind);

// The members of each kind, read once from the registered type library, and which of them
// call Java (their indexes in byKind).
struct MemberTables {
  std::vector<MemberInfo> byKind[kObjectKinds];
  std::vector<size_t> callingJava[kObjectKinds];
};

// Counts over a whole run.
struct FuzzTally {
  uint64_t calls = 0;
  uint64_t invokes = 0, nameLookups = 0, enumeratorCalls = 0, otherCalls = 0;
  uint64_t succeeded = 0, failed = 0;  // Invoke results
  uint64_t javaCalls = 0;
  uint64_t rounds = 0;
  // Per kind and member (as in MemberTables): Invoke calls of that member with its own
  // invoke kind, and how many of them answered S_OK.
  std::vector<uint64_t> memberCalls[kObjectKinds], memberSucceeded[kObjectKinds];
};

struct RoundSettings {
  uint64_t seed = 0;        // the run's seed
  uint64_t runCalls = 0;    // the run's number of calls (for the line that reproduces it)
  uint32_t round = 0;       // this round's number (0-based)
  uint64_t firstCall = 1;   // the run-wide number of the round's first call
  uint32_t calls = 0;       // how many calls the round makes
  uint64_t traceFrom = UINT64_MAX;  // print each call from this number on
};

// Runs one round. True when every check held; otherwise false, with what failed, the call
// and what the JNI and the host saw of it in *failure.
bool RunRound(const RoundSettings& settings, const MemberTables& members, FuzzTally& tally,
              std::string* failure);

}  // namespace vanu_fuzz
