// dispatch_fuzz: a seeded, repeatable fuzzer of Vanu.dll's late-bound interface, so that no
// automation client can crash the Java application Vanu.dll lives in.
//
// It loads the Vanu.dll beside it (registered by its own DllRegisterServer for the run, so that
// IDispatch finds the type library), with the fake JVM and the fake host of tests/fakes, and
// makes random calls on bound objects of all four command-bar classes and on
// DocumentProperties: IDispatch::Invoke with every member identifier the type library declares
// and unknown ones (DISPID_VALUE, DISPID_NEWENUM, negative and random ones), every invoke kind
// and junk flags, no to too many arguments, named arguments (DISPID_PROPERTYPUT, random ones,
// more names than arguments), arguments of every VARIANT type a client can pass by value and by
// reference (fuzz_arguments.h: arrays, EMPTY, NULL, missing, numbers of every width, dates,
// currency, decimals, booleans, Vanu objects, enumerators, foreign and null objects, BSTRs
// null, with NULs, hundreds of KiB long), result, exception and argument-error pointers present
// or null, and now and then no DISPPARAMS; GetIDsOfNames with real and junk names; Next, Skip,
// Reset and Clone on the enumerators _NewEnum gives; and releases in random order (see
// fuzz_round.h for the whole list). For each call Java answers
// normally, with nulls, by throwing, or runs out of memory (a failing PushLocalFrame, NewString
// or NewGlobalRef), and the host now and then fails GetJavaContext or EndJavaCall or binds
// nothing (fuzz_java_side.h). What is checked after every call and every round is listed in
// fuzz_round.h; a crash or a call that never returns is reported with the call (call_watch.h).
//
// Usage: dispatch_fuzz [--seed N | --time-seed] [--calls N] [--round R] [--trace-from N]
//                      [--stop-after N] [--stall-seconds S]
//   --seed N        the seed (default 20261212, or VANU_FUZZ_SEED); --time-seed draws one
//   --calls N       how many calls (default 50000, or VANU_FUZZ_CALLS), in rounds of 5000
//   --round R       only round R of that run (rounds are independent: each loads Vanu.dll
//                   afresh and draws from a generator of its own, seeded from N and R)
//   --trace-from N  print each call from call N on
//   --stop-after N  end the round of call N after it, with the round's final checks (to find
//                   the call after which something is left over)
//   --stall-seconds S  a call that has not returned after S seconds (default 60) fails the run
// Exit status: 0 every check held; 1 a check failed (the report names the seed, the round,
// the call and what the JNI and the host saw of it); 2 a bad command line or no registration;
// 3 a call did not return; a crash ends it with the exception's code, after a line naming the
// call.
//
// Reproducing a failure: run the "reproduce:" line of the report through the script, e.g.
//   scripts/fuzz-dispatch.sh --seed 20261212 --calls 30000 --round 3 --trace-from 17012
// which replays round 3 alone and prints every call from 17012 on; for something left over
// at a round's end, halve --stop-after until the first call that leaves it is found. The
// same seed makes the same calls in the same build (the two Wine passes may differ, since
// the automation library answers some calls differently in each).
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "call_watch.h"
#include "fuzz_members.h"
#include "fuzz_round.h"
#include "implemented_members.h"
#include "vanu_test_support.h"
#include "vanu_typelib.h"

namespace {

using vanu_fuzz::FuzzTally;
using vanu_fuzz::MemberTables;

constexpr uint64_t kDefaultSeed = 20261212;
constexpr uint64_t kDefaultCalls = 50000;
constexpr uint32_t kCallsPerRound = 5000;

struct Options {
  uint64_t seed = kDefaultSeed;
  uint64_t calls = kDefaultCalls;
  long long onlyRound = -1;
  uint64_t traceFrom = UINT64_MAX;
  uint64_t stopAfter = UINT64_MAX;
  unsigned stallSeconds = 60;
};

bool ParseNumber(const char* text, uint64_t* value) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  *value = strtoull(text, &end, 0);
  return end != nullptr && *end == 0;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  uint64_t number = 0;
  if (ParseNumber(getenv("VANU_FUZZ_SEED"), &number)) options->seed = number;
  if (ParseNumber(getenv("VANU_FUZZ_CALLS"), &number)) options->calls = number;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--time-seed") {
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      options->seed = (static_cast<uint64_t>(now.QuadPart) ^ GetTickCount() ^
                       (static_cast<uint64_t>(GetCurrentProcessId()) << 32)) % 1000000000000ull;
      continue;
    }
    if (!ParseNumber(next, &number)) return false;
    ++i;
    if (arg == "--seed") options->seed = number;
    else if (arg == "--calls") options->calls = number;
    else if (arg == "--round") options->onlyRound = static_cast<long long>(number);
    else if (arg == "--trace-from") options->traceFrom = number;
    else if (arg == "--stop-after") options->stopAfter = number;
    else if (arg == "--stall-seconds") options->stallSeconds = static_cast<unsigned>(number);
    else return false;
  }
  return options->calls > 0 && options->stallSeconds > 0;
}

bool ReadMemberTables(MemberTables* tables) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadRegTypeLib(LIBID_VaNu, 1, 0, 0x0409, &library);  // registered for US English
  if (FAILED(hr)) {
    fprintf(stderr, "dispatch_fuzz: the registered type library cannot be loaded: 0x%08lX\n",
            static_cast<unsigned long>(hr));
    return false;
  }
  const IID* const kInterfaces[vanu_fuzz::kObjectKinds] = {
      &IID__CommandBars, &IID_CommandBar, &IID_CommandBarControls, &IID_CommandBarControl,
      &IID_DocumentProperties};
  for (int kind = 0; kind < vanu_fuzz::kObjectKinds && SUCCEEDED(hr); ++kind)
    hr = vanu_fuzz::ReadMembers(library, *kInterfaces[kind], &tables->byKind[kind]);
  library->Release();
  if (FAILED(hr) || tables->byKind[0].empty() || tables->byKind[3].empty()) {
    fprintf(stderr, "dispatch_fuzz: the type library's members cannot be read: 0x%08lX\n",
            static_cast<unsigned long>(hr));
    return false;
  }
  return true;
}

// Marks the members of the catalogue of members that call Java (implemented_members.h:
// "Class.Member", with " (read)" or " (write)" for a property's two sides). False when one of
// them is not in the type library.
bool MarkMembersCallingJava(MemberTables* tables) {
  for (const vanu_test::Member& implemented : vanu_test::ImplementedMembers()) {
    std::string name = implemented.name;
    INVOKEKIND side = INVOKE_FUNC;
    bool sideGiven = false;
    for (const auto& suffix : {std::make_pair(std::string(" (read)"), INVOKE_PROPERTYGET),
                               std::make_pair(std::string(" (write)"), INVOKE_PROPERTYPUT)}) {
      if (name.size() > suffix.first.size() &&
          name.compare(name.size() - suffix.first.size(), suffix.first.size(), suffix.first) == 0) {
        name.erase(name.size() - suffix.first.size());
        side = suffix.second;
        sideGiven = true;
      }
    }
    const size_t dot = name.find('.');
    bool found = false;
    for (int kind = 0; kind < vanu_fuzz::kObjectKinds; ++kind) {
      if (name.compare(0, dot, vanu_fuzz::KindName(static_cast<vanu_fuzz::ObjectKind>(kind))) != 0)
        continue;
      const std::wstring member(name.begin() + static_cast<long>(dot) + 1, name.end());
      for (size_t i = 0; i < tables->byKind[kind].size(); ++i) {
        const vanu_fuzz::MemberInfo& info = tables->byKind[kind][i];
        if (info.name == member && (sideGiven ? info.kind == side : info.kind != INVOKE_PROPERTYPUT)) {
          tables->callingJava[kind].push_back(i);
          found = true;
        }
      }
    }
    if (!found) {
      fprintf(stderr, "dispatch_fuzz: %s is not in the type library\n", implemented.name);
      return false;
    }
  }
  return true;
}

void PrintCoverage(const MemberTables& tables, const FuzzTally& tally) {
  for (int kind = 0; kind < vanu_fuzz::kObjectKinds; ++kind) {
    const size_t total = tables.byKind[kind].size();
    size_t called = 0, answered = 0;
    for (size_t i = 0; i < total; ++i) {
      called += tally.memberCalls[kind][i] > 0 ? 1 : 0;
      answered += tally.memberSucceeded[kind][i] > 0 ? 1 : 0;
    }
    printf("  %-19s %3zu members: %3zu called with their own invoke kind, %3zu answered S_OK\n",
           vanu_fuzz::KindName(static_cast<vanu_fuzz::ObjectKind>(kind)), total, called, answered);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr,
            "usage: dispatch_fuzz [--seed N | --time-seed] [--calls N] [--round R] "
            "[--trace-from N] [--stop-after N] [--stall-seconds S]\n");
    return 2;
  }
  const uint32_t rounds = static_cast<uint32_t>((options.calls + kCallsPerRound - 1) / kCallsPerRound);
  if (options.onlyRound >= static_cast<long long>(rounds)) {
    fprintf(stderr, "dispatch_fuzz: a run of %" PRIu64 " calls has rounds 0 to %u\n",
            options.calls, rounds - 1);
    return 2;
  }
  printf("dispatch_fuzz: seed %" PRIu64 ", %" PRIu64 " calls in %u rounds of up to %u%s\n",
         options.seed, options.calls, rounds, kCallsPerRound,
         options.onlyRound >= 0 ? (", round " + std::to_string(options.onlyRound) + " only").c_str() : "");
  fflush(stdout);

  if (FAILED(CoInitialize(nullptr))) return 2;
  int status = 0;
  {
    vanu_test::ServerRegistration registration(vanu_test::VanuDllPathBesideProgram());
    MemberTables tables;
    if (registration.result() != S_OK) {
      fprintf(stderr, "dispatch_fuzz: DllRegisterServer of the Vanu.dll beside the program: 0x%08lX\n",
              static_cast<unsigned long>(registration.result()));
      status = 2;
    } else if (!ReadMemberTables(&tables) || !MarkMembersCallingJava(&tables)) {
      status = 2;
    }
    FuzzTally tally;
    for (int kind = 0; kind < vanu_fuzz::kObjectKinds; ++kind) {
      tally.memberCalls[kind].assign(tables.byKind[kind].size(), 0);
      tally.memberSucceeded[kind].assign(tables.byKind[kind].size(), 0);
    }
    vanu_fuzz::StartCallWatch(options.stallSeconds);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (uint32_t round = 0; round < rounds && status == 0; ++round) {
      if (options.onlyRound >= 0 && round != options.onlyRound) continue;
      vanu_fuzz::RoundSettings settings;
      settings.seed = options.seed;
      settings.runCalls = options.calls;
      settings.round = round;
      settings.firstCall = static_cast<uint64_t>(round) * kCallsPerRound + 1;
      const uint64_t left = options.calls - static_cast<uint64_t>(round) * kCallsPerRound;
      settings.calls = static_cast<uint32_t>(left < kCallsPerRound ? left : kCallsPerRound);
      if (options.stopAfter < settings.firstCall) break;
      if (options.stopAfter - settings.firstCall + 1 < settings.calls)
        settings.calls = static_cast<uint32_t>(options.stopAfter - settings.firstCall + 1);
      settings.traceFrom = options.traceFrom;
      std::string failure;
      if (!vanu_fuzz::RunRound(settings, tables, tally, &failure)) {
        fprintf(stderr, "dispatch_fuzz: %s\n", failure.c_str());
        status = 1;
      }
    }
    QueryPerformanceCounter(&end);
    vanu_fuzz::StopCallWatch();
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    if (status != 2) {
      printf("dispatch_fuzz: %s: %" PRIu64 " calls in %.2f s, %.0f calls/s, seed %" PRIu64 "\n",
             status == 0 ? "PASSED" : "FAILED", tally.calls, seconds,
             seconds > 0 ? tally.calls / seconds : 0.0, options.seed);
      printf("  Invoke %" PRIu64 " (%" PRIu64 " succeeded, %" PRIu64 " failed), GetIDsOfNames %" PRIu64
             ", enumerator %" PRIu64 ", other %" PRIu64 "; %" PRIu64 " Java calls in %" PRIu64
             " rounds\n",
             tally.invokes, tally.succeeded, tally.failed, tally.nameLookups, tally.enumeratorCalls,
             tally.otherCalls, tally.javaCalls, tally.rounds);
      PrintCoverage(tables, tally);
    }
  }
  CoUninitialize();
  fflush(stdout);
  return status;
}
