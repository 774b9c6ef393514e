/*
 * Runs one round of the dispatch fuzzer against Vanu.dll. The round loads the library, starts it
 * with a fake JVM and host, creates a Java-bound CommandBars and a DocumentProperties, then makes
 * settings.calls random calls (Invoke, GetIDsOfNames, enumerator calls, releases and other
 * IDispatch calls) on the objects it holds. Finally it releases everything in random order and
 * checks that no Java reference, COM reference or module lock is left. FuzzRound draws every
 * choice from a generator seeded by RoundSeed, so one round can be replayed alone. Before each
 * call, Describe and Trace note its text for crash reports, and Check runs after the call. Fail
 * writes a report that ends in a reproducing command line. objects_ and enumerators_ each own one
 * reference per entry, and the first two objects stay held until the end.
 */
#include "fuzz_round.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cwctype>
#include <memory>

#include "call_watch.h"
#include "foreign_objects.h"
#include "fuzz_arguments.h"
#include "fuzz_java_side.h"
#include "fuzz_random.h"
#include "java_contract.h"
#include "java_object.h"
#include "vanu_test_support.h"
#include "vanu_typelib.h"

namespace vanu_fuzz {

// Gives the kind's name for object names in reports; a value outside the enumeration gives "?".
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kCommandBars: return "CommandBars";
    case ObjectKind::kCommandBar: return "CommandBar";
    case ObjectKind::kCommandBarControls: return "CommandBarControls";
    case ObjectKind::kCommandBarControl: return "CommandBarControl";
    case ObjectKind::kDocumentProperties: return "DocumentProperties";
  }
  return "?";
}

namespace {

using vanu_test::ExportOf;

// How many returned objects and enumerators a round holds at most.
constexpr size_t kMaxObjects = 40;
// When a cap is reached, Keep or KeepEnumerator releases a held entry drawn at random to make
// room.
constexpr size_t kMaxEnumerators = 8;
// The held objects that stay for the whole round: the bound CommandBars and DocumentProperties.
constexpr size_t kAnchors = 2;
// A VARIANT the enumerator's Next must leave alone.
constexpr LONG kUntouched = 0x5A5A5A5A;

// Gives eight zero-padded hex digits, so 255 gives "0x000000FF"; a negative HRESULT passed through
// unsigned long shows its two's-complement bits.
std::string Hex(unsigned long value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lX", value);
  return text;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return out;
}

// Joins the named flags with '|' and appends any leftover bits in hex. For example, 3 gives
// "METHOD|GET", 0x11 gives "METHOD|0x00000010", and 0 gives "0x00000000".
std::string FlagsName(WORD flags) {
  std::string text;
  const struct {
    WORD flag;
    const char* name;
  } kFlags[] = {{DISPATCH_METHOD, "METHOD"}, {DISPATCH_PROPERTYGET, "GET"},
                {DISPATCH_PROPERTYPUT, "PUT"}, {DISPATCH_PROPERTYPUTREF, "PUTREF"}};
  WORD rest = flags;
  for (const auto& f : kFlags) {
    if (flags & f.flag) {
      text += (text.empty() ? "" : "|") + std::string(f.name);
      rest = static_cast<WORD>(rest & ~f.flag);
    }
  }
  if (rest != 0 || text.empty()) text += (text.empty() ? "" : "|") + Hex(rest);
  return text;
}

// The 16 bytes of a GUID come from two 64-bit draws.
GUID RandomGuid(FuzzRandom& random) {
  GUID guid;
  const uint64_t a = random.Next(), b = random.Next();
  memcpy(&guid, &a, 8);
  memcpy(reinterpret_cast<char*>(&guid) + 8, &b, 8);
  return guid;
}

// One round: the loaded library, the Java side, the objects and enumerators held, and the report
// of the current call.
class FuzzRound {
 public:
  // random_ and argumentObjects_ are declared before maker_, so both exist when maker_ takes
  // references to them.
  FuzzRound(const RoundSettings& settings, const MemberTables& members, FuzzTally& tally)
      : settings_(settings),
        members_(members),
        tally_(tally),
        random_(RoundSeed(settings.seed, settings.round)),
        maker_(random_, argumentObjects_) {
    // The callbacks capture `this`; they let ArgumentMaker put the round's held objects and
    // enumerators into arguments.
    argumentObjects_.vanuObject = [this]() { return AnyObjectForArgument(); };
    argumentObjects_.enumerator = [this]() { return AnyEnumeratorForArgument(); };
    argumentObjects_.foreignDispatch = &foreignDispatch_;
    argumentObjects_.foreignUnknown = &foreignUnknown_;
  }

  ~FuzzRound() {
    // After a failure: give back what is held while the library and the JVM are still there;
    // a library that failed a check stays loaded.
    ReleaseEverything(/*randomOrder=*/false);
  }

  // Call numbers continue from settings.firstCall, so reports number calls as in the whole run;
  // the first false ends the round with *failure filled in.
  bool Run(std::string* failure) {
    failure_ = failure;
    if (!Start()) return false;
    for (uint32_t i = 0; i < settings_.calls; ++i) {
      callNumber_ = settings_.firstCall + i;
      if (!Step()) return false;
    }
    return Finish();
  }

 private:
  // One held object with the reference the round owns; `serial` is unique within the round and
  // gives names such as "CommandBar#3".
  struct Held {
    IDispatch* object;
    ObjectKind kind;
    int serial;
  };

  // ---- the round's start and end ----------------------------------------------------------

  bool Start() {
    // Failures during the start are reported under the round's first call number.
    callNumber_ = settings_.firstCall;
    // Malformed DECIMALs too: Wine's conversion of one with a scale above 28 to a string reads
    // far out of bounds, so the library must refuse them before the type information sees them.
    maker_.AllowMalformedDecimals(true);
    Describe("the round's start: Vanu.dll loaded, InitServices, a bound CommandBars");
    module_ = LoadLibraryW(vanu_test::VanuDllPathBesideProgram().c_str());
    if (module_ == nullptr) return Fail("Vanu.dll beside the program could not be loaded");
    // The Java side must exist before InitServices, which takes its host and the JVM's first
    // environment.
    java_ = std::make_unique<FuzzJavaSide>(random_);
    const auto initServices = ExportOf<vanu_test::InitServicesFn>(module_, "InitServices");
    const auto getClassObject = ExportOf<vanu_test::DllGetClassObjectFn>(module_, "DllGetClassObject");
    if (initServices == nullptr || getClassObject == nullptr) return Fail("exports missing");
    JNIEnv* env = java_->jvm.env();
    initServices(&java_->host, env);

    IClassFactory* factory = nullptr;
    IDispatch* bars = nullptr;
    HRESULT hr = getClassObject(CLSID_CommandBars, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (hr == S_OK) {
      hr = factory->CreateInstance(nullptr, IID__CommandBars, reinterpret_cast<void**>(&bars));
      factory->Release();
    }
    if (hr != S_OK || bars == nullptr) return Fail("CommandBars could not be created: " + Hex(hr));
    // The CommandBars must be objects_[0]: EnsureKind makes new objects from objects_[0], and
    // DoRelease never releases the first kAnchors entries.
    objects_.push_back({bars, ObjectKind::kCommandBars, nextSerial_++});
    IJavaObject* binding = nullptr;
    hr = bars->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&binding));
    if (hr != S_OK) return Fail("CommandBars has no IJavaObject: " + Hex(hr));
    // application_ and parent_ each start with one reference; Finish expects exactly one each once
    // everything is released.
    binding->SetJavaObject(env, java_->jvm.NewLocalInstance(env, vanu_java_contract::kCommandBarsClass));
    binding->SetApplication(&application_);
    binding->SetParent(&parent_);
    binding->Release();

    IDispatch* properties = nullptr;
    hr = getClassObject(CLSID_CDocumentProperties, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (hr == S_OK) {
      // The DocumentProperties is asked for plain IDispatch and is never bound to a Java object.
      hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&properties));
      factory->Release();
    }
    if (hr != S_OK || properties == nullptr)
      return Fail("DocumentProperties could not be created: " + Hex(hr));
    objects_.push_back({properties, ObjectKind::kDocumentProperties, nextSerial_++});
    // A successful Check also clears the records, so the first call's report shows only that
    // call's JNI and host calls.
    return Check("at the round's start");
  }

  bool Finish() {
    // The end of the round is reported under its last call number.
    callNumber_ = settings_.firstCall + settings_.calls - 1;
    Describe("the round's end: every object and enumerator released in random order");
    ReleaseEverything(/*randomOrder=*/true);
    if (!Check("after everything was released")) return false;
    // Everything that is not back where it started, in one report.
    std::string left;
    for (const std::string& ref : java_->jvm.GlobalRefs()) {
      // Global references whose text begins with "class " are exempt; any other one still held is
      // counted as left over.
      if (ref.compare(0, 6, "class ") != 0) left += "; a global reference to " + ref;
    }
    if (application_.refs != 1 || parent_.refs != 1)
      left += "; references to the application / parent: " + std::to_string(application_.refs) +
              " / " + std::to_string(parent_.refs) + " (1 / 1 expected)";
    if (foreignDispatch_.refs != 1 || foreignUnknown_.refs != 1)
      left += "; references to the foreign IDispatch / IUnknown: " +
              std::to_string(foreignDispatch_.refs) + " / " + std::to_string(foreignUnknown_.refs) +
              " (1 / 1 expected)";
    const auto canUnloadNow = ExportOf<vanu_test::DllCanUnloadNowFn>(module_, "DllCanUnloadNow");
    // With every object released, DllCanUnloadNow must answer S_OK; any other answer is added to
    // the report.
    const HRESULT unload = canUnloadNow();
    if (unload != S_OK) left += "; DllCanUnloadNow answers " + Hex(static_cast<unsigned long>(unload));
    if (!left.empty()) return Fail("after every object was released" + left);
    // The library is freed and the Java calls tallied only when the round ends cleanly.
    FreeLibrary(module_);
    module_ = nullptr;
    tally_.javaCalls += static_cast<uint64_t>(java_->javaCalls());
    ++tally_.rounds;
    return true;
  }

  // Both lists are emptied before any release, so no list ever holds a released pointer. When
  // nothing was created (java_ is null), there is nothing to release.
  void ReleaseEverything(bool randomOrder) {
    if (!java_) return;
    std::vector<IUnknown*> all;
    for (const Held& held : objects_) all.push_back(held.object);
    for (IEnumVARIANT* enumerator : enumerators_) all.push_back(enumerator);
    objects_.clear();
    enumerators_.clear();
    if (randomOrder) {
      // This is a Fisher-Yates shuffle: entry i - 1 swaps with an index drawn from 0 to i - 1.
      for (size_t i = all.size(); i > 1; --i) std::swap(all[i - 1], all[random_.Below(static_cast<uint32_t>(i))]);
    }
    for (IUnknown* object : all) object->Release();
  }

  // ---- one call ---------------------------------------------------------------------------

  bool Step() {
    // One draw picks the call: 66 in 100 Invoke, 12 GetIDsOfNames, 12 an enumerator call, 4 a
    // release and 6 another IDispatch call.
    const uint32_t draw = random_.Below(100);
    bool ok;
    if (draw < 66) {
      ok = DoInvoke();
    } else if (draw < 78) {
      ok = DoGetIDsOfNames();
    } else if (draw < 90) {
      ok = DoEnumerator();
    } else if (draw < 94) {
      ok = DoRelease();
    } else {
      ok = DoOther();
    }
    // Each step is tallied, including one that fails.
    ++tally_.calls;
    return ok;
  }

  JavaMood DrawJavaMood() {
    // The Java moods are drawn 55 normal, 10 null, 10 throwing and 10 mixed out of 100, and 5 each
    // for the three failure-injecting moods.
    const uint32_t draw = random_.Below(100);
    if (draw < 55) return JavaMood::kNormal;
    if (draw < 65) return JavaMood::kNull;
    if (draw < 75) return JavaMood::kThrows;
    if (draw < 85) return JavaMood::kMixed;
    if (draw < 90) return JavaMood::kFailFrame;
    if (draw < 95) return JavaMood::kFailString;
    return JavaMood::kFailGlobalRef;
  }
  HostMood DrawHostMood() {
    // The host moods are drawn 84 normal, 4 failing GetJavaContext, 5 failing EndJavaCall, 3 odd
    // success and 4 binding nothing out of 100.
    const uint32_t draw = random_.Below(100);
    if (draw < 84) return HostMood::kNormal;
    if (draw < 88) return HostMood::kContextFails;
    if (draw < 93) return HostMood::kEndFails;
    if (draw < 96) return HostMood::kEndOddSuccess;
    return HostMood::kBindNothing;
  }
  // Draws the moods, adds them to the call's text, and sets them.
  void BeginMoods() {
    const JavaMood java = DrawJavaMood();
    const HostMood host = DrawHostMood();
    current_ += std::string("; Java ") + MoodName(java) + ", host " + MoodName(host);
    // Each BeginCall is paired with a java_->EndCall right after the library call. The moods are
    // added to current_ before Trace prints it.
    java_->BeginCall(java, host);
  }

  // Draws an identifier that names no member of `kind`'s own call in the usual way; five cases are
  // equally likely.
  DISPID UnknownId(ObjectKind kind) {
    const DISPID kIds[] = {DISPID_VALUE, DISPID_NEWENUM, DISPID_UNKNOWN, DISPID_PROPERTYPUT,
                           DISPID_EVALUATE, DISPID_CONSTRUCTOR, DISPID_DESTRUCTOR,
                           DISPID_COLLECT, -2, -100, 0x60020000, 0x60020001, 0x60020002};
    switch (random_.Below(5)) {
      case 0: return random_.Pick(kIds);
      // Two blocks of 64 consecutive identifiers are drawn, in cases 1 and 2.
      case 1: return static_cast<DISPID>(0x60030000 + random_.Below(64));
      case 2: return static_cast<DISPID>(0x60040000 + random_.Below(64));
      case 3: {
        // A member of another class.
        const auto& other = members_.byKind[random_.Below(kObjectKinds)];
        if (!other.empty()) return random_.Pick(other).id;
        return static_cast<DISPID>(kind);
      }
      default: {
        DISPID id;
        // Not IUnknown's and IDispatch's own functions, which only the automation library's
        // bookkeeping may call.
        do id = static_cast<DISPID>(random_.Next32());
        while (id >= 0x60000000 && id <= 0x60010003);
        return id;
      }
    }
  }

  WORD RandomFlags() {
    const WORD kFlags[] = {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
                           DISPATCH_PROPERTYPUTREF, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF, 0,
                           DISPATCH_METHOD | DISPATCH_PROPERTYPUT,
                           DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0xF};
    // One in eight calls gives any 16-bit value (the low half of a 32-bit draw); the rest pick
    // from the list, which includes 0 and all four flags together.
    return random_.OneIn(8) ? static_cast<WORD>(random_.Next32()) : random_.Pick(kFlags);
  }

  LCID RandomLocale() {
    // 0 appears twice, so it is drawn in 2 of 7 picks; one call in ten gives any 32-bit locale
    // instead.
    const LCID kLocales[] = {0, 0, 0x0409, 0x0804, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT,
                             0x0411};
    return random_.OneIn(10) ? static_cast<LCID>(random_.Next32()) : random_.Pick(kLocales);
  }

  // One Invoke as drawn: the object, the identifier (and the member it names, if any), the
  // flags, the positional and the named arguments' counts.
  struct InvokePlan {
    ObjectKind kind;
    Held target;
    const MemberInfo* member = nullptr;
    // Indexes members_.byKind for the kind; the tally uses it only when ownFlags is set.
    size_t memberIndex = 0;
    DISPID id = DISPID_UNKNOWN;
    WORD flags = 0;
    bool ownFlags = false;  // the member's own invoke kind (a property read also as a method)
    size_t count = 0;
    std::vector<DISPID> named;
    bool objectsAllowed = true;  // whether arguments may hold objects
  };

  bool PlanInvoke(InvokePlan* plan) {
    // The kind is drawn evenly. EnsureKind makes an object of that kind when none is held, and
    // then one held object of the kind is picked.
    plan->kind = static_cast<ObjectKind>(random_.Below(kObjectKinds));
    if (!EnsureKind(plan->kind)) return false;
    plan->target = objects_[PickOfKind(plan->kind)];
    // A member that calls Java, any member, or an identifier the interface does not have.
    const std::vector<MemberInfo>& members = members_.byKind[static_cast<int>(plan->kind)];
    const std::vector<size_t>& callingJava = members_.callingJava[static_cast<int>(plan->kind)];
    const uint32_t memberDraw = random_.Below(100);
    bool hasMember = true;
    // With both lists filled, memberDraw values 0-54 pick a Java-calling member, 55-84 any member
    // and 85-99 an unknown identifier. With no Java-calling members, values 0-84 pick any member.
    if (!callingJava.empty() && memberDraw < 55) {
      plan->memberIndex = random_.Pick(callingJava);
    } else if (!members.empty() && memberDraw < 85) {
      plan->memberIndex = random_.Below(static_cast<uint32_t>(members.size()));
    } else {
      hasMember = false;
    }
    if (hasMember) {
      plan->member = &members[plan->memberIndex];
      plan->id = plan->member->id;
    } else {
      plan->id = UnknownId(plan->kind);
    }
    const MemberInfo* member = plan->member;
    const WORD ownFlag = member != nullptr ? DispatchFlagFor(member->kind) : 0;
    // A member is called with its own flag in 70 of 100 draws; otherwise, and for every unknown
    // identifier, the flags are random.
    plan->flags = member != nullptr && random_.Percent(70) ? ownFlag : RandomFlags();
    if (member != nullptr && plan->flags == DISPATCH_PROPERTYGET && random_.OneIn(3))
      plan->flags |= DISPATCH_METHOD;  // as VBScript reads a property
    // Only the member's exact flag, or GET|METHOD for a getter, counts as a call of that member in
    // the tally.
    plan->ownFlags = member != nullptr &&
                     (plan->flags == ownFlag ||
                      (ownFlag == DISPATCH_PROPERTYGET &&
                       plan->flags == (DISPATCH_PROPERTYGET | DISPATCH_METHOD)));

    // Positional arguments: as declared (optional ones left out), some fewer or more, or many.
    const size_t declared = member != nullptr ? member->paramTypes.size() : 0;
    const uint32_t countDraw = random_.Below(100);
    // With a member, draws 0-69 leave out 0 to optionalCount arguments, floored at 0; 3 declared
    // with 1 optional gives 2 or 3. Other draws below 96 give 0 to declared + 3, and the rest give
    // 8 to 40.
    if (member != nullptr && countDraw < 70) {
      const size_t leftOut = random_.Below(static_cast<uint32_t>(member->optionalCount) + 1);
      plan->count = declared > leftOut ? declared - leftOut : 0;
    } else if (countDraw < 96) {
      plan->count = random_.Below(static_cast<uint32_t>(declared) + 4);
    } else {
      plan->count = static_cast<size_t>(random_.Between(8, 40));
    }
    // Named arguments: DISPID_PROPERTYPUT for a put, or a few of any kind, maybe more than
    // there are arguments.
    const bool put = (plan->flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A put with arguments names its last argument DISPID_PROPERTYPUT in 85 of 100 draws.
    // Otherwise, 12 of 100 draws name 1 to 3 identifiers, duplicates allowed, each one a random
    // 32-bit value one time in five.
    if (put && plan->count > 0 && random_.Percent(85)) {
      plan->named.push_back(DISPID_PROPERTYPUT);
    } else if (random_.Percent(12)) {
      const DISPID kNamedIds[] = {DISPID_PROPERTYPUT, 0, 1, 2, 3, 4, -1, 0x7FFFFFFF};
      const int namedCount = random_.Between(1, 3);
      for (int i = 0; i < namedCount; ++i)
        plan->named.push_back(random_.OneIn(5) ? static_cast<DISPID>(random_.Next32())
                                               : random_.Pick(kNamedIds));
    }
    return true;
  }

  bool DoInvoke() {
    InvokePlan plan;
    if (!PlanInvoke(&plan)) return false;
    const Held target = plan.target;
    const MemberInfo* member = plan.member;
    const size_t count = plan.count;
    const std::vector<DISPID>& named = plan.named;
    const size_t declared = member != nullptr ? member->paramTypes.size() : 0;

    CallArguments args;
    // The array is as long as the longer list, whatever the counts say.
    args.Resize(count > named.size() ? count : named.size());
    std::string argsText;
    argumentObjects_.allowed = plan.objectsAllowed;
    for (size_t i = 0; i < count; ++i) {
      // rgvarg holds the arguments last first.
      const size_t position = count - 1 - i;
      const VARTYPE hint =
          position < declared ? member->paramTypes[position] : static_cast<VARTYPE>(VT_EMPTY);
      if (i > 0) argsText += ", ";
      maker_.Make(hint, &args[i], args, &argsText);
    }
    argumentObjects_.allowed = true;
    DISPPARAMS params = {args.data(), named.empty() ? nullptr : const_cast<DISPID*>(named.data()),
                         static_cast<UINT>(count), static_cast<UINT>(named.size())};
    // Each out-pointer is drawn separately. The riid is a random GUID in 1 of 20 calls, and the
    // DISPPARAMS is null in 1 of 200.
    const bool withResult = random_.Percent(80);
    const bool withException = random_.Percent(70);
    const bool withArgError = random_.Percent(70);
    const IID riid = random_.OneIn(20) ? RandomGuid(random_) : IID_NULL;
    const LCID lcid = RandomLocale();
    const bool withParams = !random_.OneIn(200);
    const DISPID id = plan.id;
    const WORD flags = plan.flags;

    std::string namedText;
    for (DISPID n : named) namedText += (namedText.empty() ? "" : ", ") + Hex(static_cast<unsigned long>(n));
    Describe("Invoke on " + ObjectName(target) + ": id " + Hex(static_cast<unsigned long>(id)) +
             (member != nullptr ? " (" + Narrow(member->name) + ")" : std::string(" (unknown)")) +
             " flags " + FlagsName(flags) + ", rgvarg [" + argsText + "] of " +
             std::to_string(count) + ", named [" + namedText + "], result " +
             (withResult ? "yes" : "null") + ", excepinfo " + (withException ? "yes" : "null") +
             ", argerr " + (withArgError ? "yes" : "null") + ", lcid " + Hex(lcid) +
             (IsEqualIID(riid, IID_NULL) ? "" : ", riid not IID_NULL") +
             (withParams ? "" : ", null DISPPARAMS"));
    // The moods are drawn after the description and before Trace, so the traced line includes
    // them.
    BeginMoods();
    Trace();

    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argError = 0xDEADBEEF;
    // This extra reference keeps the target alive until after TakeResult, which may release a held
    // object (possibly the target) to make room for a kept result.
    target.object->AddRef();
    const HRESULT hr = target.object->Invoke(id, riid, lcid, flags, withParams ? &params : nullptr,
                                             withResult ? &result : nullptr,
                                             withException ? &exception : nullptr,
                                             withArgError ? &argError : nullptr);
    // The moods end right after the call; the JNI and host records stay until Check clears them.
    java_->EndCall();
    ++tally_.invokes;
    if (SUCCEEDED(hr)) ++tally_.succeeded; else ++tally_.failed;
    if (plan.ownFlags) {
      ++tally_.memberCalls[static_cast<int>(plan.kind)][plan.memberIndex];
      if (hr == S_OK) ++tally_.memberSucceeded[static_cast<int>(plan.kind)][plan.memberIndex];
    }
    current_ += "; answered " + Hex(static_cast<unsigned long>(hr)) + ", result " + TypeName(V_VT(&result));
    // Check runs before anything is freed, so what the call itself did is judged apart from the
    // releases that follow.
    if (!Check("in the call")) return false;
    if (withException) {
      // A deferred fill-in runs first, so the strings it fills are freed too; SysFreeString does
      // nothing with a null BSTR.
      if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
      SysFreeString(exception.bstrSource);
      SysFreeString(exception.bstrDescription);
      SysFreeString(exception.bstrHelpFile);
    }
    // The result may be kept before it is cleared. Clearing the arguments then gives back any
    // references they hold.
    TakeResult(&result);
    args.Clear();
    target.object->Release();
    // Nothing keeps a foreign object beyond the call that was given it.
    if (foreignDispatch_.refs != 1 || foreignUnknown_.refs != 1)
      return Fail("references to the foreign IDispatch / IUnknown once the call is over: " +
                  std::to_string(foreignDispatch_.refs) + " / " +
                  std::to_string(foreignUnknown_.refs) + " (1 / 1 expected)");
    // A second Check catches misuse by releases of the result or the arguments.
    return Check("once the result and the arguments were released");
  }

  std::wstring JunkName() {
    static const wchar_t kChars[] = L"abcXYZ_019 .()\x00E9\x4E2D\xD800";
    // Lengths run from 0 to 39, and one name in 50 is 5000 characters long.
    const size_t length = random_.OneIn(50) ? 5000 : random_.Below(40);
    std::wstring name;
    // The draw leaves out the array's terminating NUL.
    for (size_t i = 0; i < length; ++i) name += kChars[random_.Below(sizeof kChars / sizeof kChars[0] - 1)];
    return name;
  }

  std::wstring ChangeCase(std::wstring name) {
    for (wchar_t& c : name) {
      // Each character has its case flipped one time in three; the check in DoGetIDsOfNames then
      // expects the member's identifier for the changed name.
      if (random_.OneIn(3)) c = static_cast<wchar_t>(iswupper(c) ? towlower(c) : towupper(c));
    }
    return name;
  }

  bool DoGetIDsOfNames() {
    const ObjectKind kind = static_cast<ObjectKind>(random_.Below(kObjectKinds));
    if (!EnsureKind(kind)) return false;
    const Held target = objects_[PickOfKind(kind)];
    const std::vector<MemberInfo>& members = members_.byKind[static_cast<int>(kind)];
    const MemberInfo* member =
        !members.empty() && random_.Percent(65) ? &random_.Pick(members) : nullptr;
    // One name is asked for in half the draws, and 2, 3 or 0 names in a sixth each.
    const UINT kCounts[] = {1, 1, 1, 2, 3, 0};
    const UINT count = random_.Pick(kCounts);
    // At least one name is there to read, even when none is asked for.
    std::vector<std::wstring> names;
    for (UINT i = 0; i < count || i == 0; ++i) {
      if (member != nullptr && i == 0) {
        // The first name is the member's own, possibly with changed case; the others are its
        // parameters' names (60 in 100) or junk.
        names.push_back(ChangeCase(member->name));
      } else if (member != nullptr && !member->paramNames.empty() && random_.Percent(60)) {
        names.push_back(ChangeCase(random_.Pick(member->paramNames)));
      } else {
        names.push_back(JunkName());
      }
    }
    std::vector<LPOLESTR> pointers;
    std::string namesText;
    // The pointers point into `names`' buffers, so `names` must not change until the call is over;
    // an empty name points at its terminator.
    for (std::wstring& name : names) pointers.push_back(&name[0]);
    // Only the names actually asked for appear in the report.
    for (UINT i = 0; i < count; ++i)
      namesText += (namesText.empty() ? "\"" : ", \"") + Narrow(names[i].substr(0, 40)) + "\"";
    // One identifier more than asked for, which must stay as it is.
    std::vector<DISPID> ids(count + 1, kUntouched);
    const IID riid = random_.OneIn(20) ? RandomGuid(random_) : IID_NULL;
    const LCID lcid = RandomLocale();
    // Now and then a null name array or a null identifier array, which Wine's
    // ITypeInfo::GetIDsOfNames would read and write without a look.
    LPOLESTR* rgszNames = pointers.data();
    DISPID* rgDispId = ids.data();
    std::string pointersText;
    if (random_.OneIn(10)) {
      if (random_.OneIn(2)) {
        rgszNames = nullptr;
        pointersText = ", null name array";
      } else {
        rgDispId = nullptr;
        pointersText = ", null identifier array";
      }
    }
    Describe("GetIDsOfNames on " + ObjectName(target) + ": " + std::to_string(count) +
             " names [" + namesText + "], lcid " + Hex(lcid) + pointersText);
    Trace();
    const HRESULT hr = target.object->GetIDsOfNames(riid, rgszNames, count, lcid, rgDispId);
    ++tally_.nameLookups;
    current_ += "; answered " + Hex(static_cast<unsigned long>(hr));
    // The watched entry is checked even when a null identifier array was passed, in which case it
    // must simply be unchanged.
    if (ids[count] != kUntouched) return Fail("GetIDsOfNames wrote past the identifiers it was asked for");
    // This holds only when the first name was the member's own and the call succeeded with an
    // identifier array.
    if (member != nullptr && count > 0 && rgDispId != nullptr && hr == S_OK && ids[0] != member->id)
      return Fail("GetIDsOfNames gave " + Hex(static_cast<unsigned long>(ids[0])) + " for " +
                  Narrow(member->name) + ", whose identifier is " +
                  Hex(static_cast<unsigned long>(member->id)));
    return Check("in the call");
  }

  bool DoEnumerator() {
    // No moods are set here, so Java and the host answer normally and _NewEnum must succeed;
    // TakeResult then always keeps the enumerator.
    if (enumerators_.empty()) {
      // A new enumerator from a collection, early-bound, with Java and the host answering.
      const ObjectKind kind = random_.OneIn(2) ? ObjectKind::kCommandBars : ObjectKind::kCommandBarControls;
      if (!EnsureKind(kind)) return false;
      const Held target = objects_[PickOfKind(kind)];
      Describe("_NewEnum of " + ObjectName(target));
      Trace();
      VARIANT result;
      VariantInit(&result);
      DISPPARAMS none = {nullptr, nullptr, 0, 0};
      const HRESULT hr = target.object->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                               &none, &result, nullptr, nullptr);
      ++tally_.enumeratorCalls;
      if (hr != S_OK || V_VT(&result) != VT_UNKNOWN || V_UNKNOWN(&result) == nullptr)
        return Fail("_NewEnum answered " + Hex(static_cast<unsigned long>(hr)) + " with a " +
                    TypeName(V_VT(&result)));
      TakeResult(&result);
      return Check("in the call");
    }
    // Otherwise, one held enumerator gets a call: Next in 5 of 10 draws, Skip in 2, and Reset,
    // Clone and QueryInterface in 1 each.
    const size_t index = random_.Below(static_cast<uint32_t>(enumerators_.size()));
    IEnumVARIANT* enumerator = enumerators_[index];
    // The extra reference keeps the enumerator alive if a kept clone makes KeepEnumerator release
    // it.
    enumerator->AddRef();
    const std::string name = "enumerator " + std::to_string(index);
    bool ok = true;
    switch (random_.Below(10)) {
      case 0: case 1: case 2: case 3: case 4: ok = EnumeratorNext(enumerator, name); break;
      case 5: case 6: {
        const ULONG kCounts[] = {0, 1, 2, 3, 7, 0xFFFFFFFF};
        const ULONG count = random_.Pick(kCounts);
        Describe("Skip(" + std::to_string(count) + ") on " + name);
        BeginMoods();
        Trace();
        const HRESULT hr = enumerator->Skip(count);
        java_->EndCall();
        current_ += "; answered " + Hex(static_cast<unsigned long>(hr));
        ok = Check("in the call");
        break;
      }
      case 7: {
        Describe("Reset on " + name);
        Trace();
        const HRESULT hr = enumerator->Reset();
        // Reset runs with no moods and must answer S_OK.
        if (hr != S_OK) ok = Fail("Reset answered " + Hex(static_cast<unsigned long>(hr)));
        break;
      }
      case 8: {
        const bool nullOut = random_.OneIn(10);
        Describe(std::string("Clone on ") + name + (nullOut ? " with a null out-pointer" : ""));
        BeginMoods();
        Trace();
        IEnumVARIANT* clone = nullptr;
        const HRESULT hr = enumerator->Clone(nullOut ? nullptr : &clone);
        java_->EndCall();
        current_ += "; answered " + Hex(static_cast<unsigned long>(hr));
        // The clone's reference passes to enumerators_.
        if (clone != nullptr) KeepEnumerator(clone);
        ok = Check("in the call");
        break;
      }
      default: {
        const IID* const kIids[] = {&IID_IUnknown, &IID_IEnumVARIANT, &IID_IDispatch,
                                    &IID_IJavaObject, &IID_IClassFactory};
        const IID* iid = random_.Pick(kIids);
        Describe("QueryInterface on " + name);
        Trace();
        IUnknown* answer = nullptr;
        const HRESULT hr = enumerator->QueryInterface(*iid, reinterpret_cast<void**>(&answer));
        // A success must come with a pointer and a failure with null.
        if (SUCCEEDED(hr) != (answer != nullptr))
          ok = Fail("QueryInterface answered " + Hex(static_cast<unsigned long>(hr)) + " and wrote " +
                    (answer != nullptr ? "a pointer" : "null"));
        if (answer != nullptr) answer->Release();
        break;
      }
    }
    enumerator->Release();
    ++tally_.enumeratorCalls;
    return ok;
  }

  // Fills count + 2 items with a watched value, calls Next, and fails if it fetches or writes more
  // than it was asked for.
  bool EnumeratorNext(IEnumVARIANT* enumerator, const std::string& name) {
    const ULONG kCounts[] = {0, 1, 1, 1, 2, 3, 5, 20};
    const ULONG count = random_.Pick(kCounts);
    const bool nullArray = random_.OneIn(20);
    const bool withFetched = random_.Percent(80);
    // Two more items than asked for, which must stay as they are.
    std::vector<VARIANT> items(count + 2);
    for (VARIANT& item : items) {
      VariantInit(&item);
      V_VT(&item) = VT_I4;
      V_I4(&item) = kUntouched;
    }
    ULONG fetched = 0xDEADBEEF;
    Describe("Next(" + std::to_string(count) + ") on " + name + (nullArray ? ", null array" : "") +
             (withFetched ? "" : ", null count"));
    BeginMoods();
    Trace();
    // In 1 of 20 calls the item array is null, and in 20 of 100 the fetched count is.
    const HRESULT hr = enumerator->Next(count, nullArray ? nullptr : items.data(),
                                        withFetched ? &fetched : nullptr);
    java_->EndCall();
    current_ += "; answered " + Hex(static_cast<unsigned long>(hr)) + ", fetched " +
                (withFetched ? std::to_string(fetched) : "-");
    if (!Check("in the call")) return false;
    // fetched keeps its marker value when the pointer was null, so it is compared only when one
    // was passed.
    if (withFetched && fetched > count)
      return Fail("Next fetched " + std::to_string(fetched) + " of " + std::to_string(count));
    for (size_t i = 0; i < items.size(); ++i) {
      // An item that no longer holds the watched value was written; inside `count` it is a fetched
      // item, and TakeResult may keep it before clearing it.
      if (V_VT(&items[i]) == VT_I4 && V_I4(&items[i]) == kUntouched) continue;
      if (i >= count) return Fail("Next wrote item " + std::to_string(i) + " of " + std::to_string(count));
      TakeResult(&items[i]);
    }
    return Check("once the items were released");
  }

  bool DoRelease() {
    // The two anchors are never released here. For example, 5 objects and 2 enumerators give 5
    // candidates: picks 0-2 release objects_[2..4], and picks 3-4 release enumerators 0-1.
    const size_t held = objects_.size() - kAnchors + enumerators_.size();
    if (held == 0) {
      Describe("nothing to release");
      return true;
    }
    const size_t pick = random_.Below(static_cast<uint32_t>(held));
    if (pick < objects_.size() - kAnchors) {
      const Held object = objects_[kAnchors + pick];
      // The entry is removed before its Release, so the lists never hold a released pointer.
      objects_.erase(objects_.begin() + static_cast<long>(kAnchors + pick));
      Describe("Release of " + ObjectName(object));
      Trace();
      object.object->Release();
    } else {
      const size_t index = pick - (objects_.size() - kAnchors);
      IEnumVARIANT* enumerator = enumerators_[index];
      enumerators_.erase(enumerators_.begin() + static_cast<long>(index));
      Describe("Release of enumerator " + std::to_string(index));
      Trace();
      enumerator->Release();
    }
    return Check("in the release");
  }

  bool DoOther() {
    const ObjectKind kind = static_cast<ObjectKind>(random_.Below(kObjectKinds));
    if (!EnsureKind(kind)) return false;
    const Held target = objects_[PickOfKind(kind)];
    ++tally_.otherCalls;
    // The three calls are equally likely, and none sets moods.
    switch (random_.Below(3)) {
      case 0: {
        const bool nullOut = random_.OneIn(5);
        Describe("GetTypeInfoCount on " + ObjectName(target) + (nullOut ? " with a null out-pointer" : ""));
        Trace();
        UINT count = 0xDEADBEEF;
        const HRESULT hr = target.object->GetTypeInfoCount(nullOut ? nullptr : &count);
        // A successful count with an out-pointer must be 1.
        if (!nullOut && hr == S_OK && count != 1)
          return Fail("GetTypeInfoCount gave " + std::to_string(count));
        return Check("in the call");
      }
      case 1: {
        const UINT kIndexes[] = {0, 0, 1, 0xFFFFFFFF};
        const UINT index = random_.Pick(kIndexes);
        const bool nullOut = random_.OneIn(10);
        Describe("GetTypeInfo(" + std::to_string(index) + ") on " + ObjectName(target));
        Trace();
        ITypeInfo* info = nullptr;
        const HRESULT hr = target.object->GetTypeInfo(index, RandomLocale(), nullOut ? nullptr : &info);
        // With a null out-pointer, nothing written can be compared, so only Check runs.
        if (SUCCEEDED(hr) != (info != nullptr) && !nullOut)
          return Fail("GetTypeInfo answered " + Hex(static_cast<unsigned long>(hr)) + " and wrote " +
                      (info != nullptr ? "a pointer" : "null"));
        if (info != nullptr) info->Release();
        return Check("in the call");
      }
      default: {
        const IID* const kIids[] = {&IID_IUnknown, &IID_IDispatch, &IID__CommandBars,
                                    &IID_CommandBar, &IID_CommandBarControls, &IID_CommandBarControl,
                                    &IID_DocumentProperties, &IID__IVaNuDispObj, &IID_IJavaObject,
                                    &IID_IEnumVARIANT, &IID_IClassFactory};
        const IID* iid = random_.Pick(kIids);
        const bool nullOut = random_.OneIn(10);
        Describe("QueryInterface on " + ObjectName(target) + (nullOut ? " with a null out-pointer" : ""));
        Trace();
        IUnknown* answer = nullptr;
        const HRESULT hr = target.object->QueryInterface(
            *iid, nullOut ? nullptr : reinterpret_cast<void**>(&answer));
        if (nullOut) {
          // Without an out-pointer, any success is a failure.
          if (SUCCEEDED(hr)) return Fail("QueryInterface succeeded without an out-pointer");
          return Check("in the call");
        }
        if (SUCCEEDED(hr) != (answer != nullptr))
          return Fail("QueryInterface answered " + Hex(static_cast<unsigned long>(hr)) + " and wrote " +
                      (answer != nullptr ? "a pointer" : "null"));
        if (answer != nullptr) answer->Release();
        return Check("in the call");
      }
    }
  }

  // ---- held objects -----------------------------------------------------------------------

  bool HasKind(ObjectKind kind) const {
    for (const Held& held : objects_) {
      if (held.kind == kind) return true;
    }
    return false;
  }

  // Callers call EnsureKind first, so at least one object of `kind` is held.
  size_t PickOfKind(ObjectKind kind) {
    std::vector<size_t> of;
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (objects_[i].kind == kind) of.push_back(i);
    }
    return random_.Pick(of);
  }

  std::string ObjectName(const Held& held) const {
    return std::string(KindName(held.kind)) + "#" + std::to_string(held.serial);
  }

  // Makes a bar, its controls and a control from the round's CommandBars (early-bound, with
  // Java answering objects and the host answering normally) when no object of `kind` is held.
  bool EnsureKind(ObjectKind kind) {
    // The CommandBars and the DocumentProperties are always held, so only a bar, controls or a
    // control is ever made here.
    if (HasKind(kind)) return true;
    Describe(std::string("making a ") + KindName(kind) + " from CommandBars");
    Trace();
    // No moods are set, and objects are never null while this holds, so each step should succeed.
    java_->AlwaysAnswerObjects(true);
    // objects_[0] was created for IID__CommandBars, so its pointer is that interface.
    _CommandBars* bars = static_cast<_CommandBars*>(objects_[0].object);
    VARIANT missing;
    VariantInit(&missing);
    V_VT(&missing) = VT_ERROR;
    // A VT_ERROR holding DISP_E_PARAMNOTFOUND is the usual marker for a left-out optional
    // argument.
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    CommandBar* bar = nullptr;
    CommandBarControls* controls = nullptr;
    CommandBarControl* control = nullptr;
    HRESULT hr = bars->Add(missing, missing, missing, missing, &bar);
    if (hr == S_OK && kind != ObjectKind::kCommandBar) hr = bar->get_Controls(&controls);
    if (hr == S_OK && kind == ObjectKind::kCommandBarControl) {
      VARIANT first;
      VariantInit(&first);
      // The first control is asked for by the index 1, passed as VT_I2.
      V_VT(&first) = VT_I2;
      V_I2(&first) = 1;
      hr = controls->get_Item(first, &control);
    }
    java_->AlwaysAnswerObjects(false);
    // Each object made is kept whatever kind was asked for, even when a later step failed; asking
    // for a control adds three objects.
    if (bar != nullptr) objects_.push_back({bar, ObjectKind::kCommandBar, nextSerial_++});
    if (controls != nullptr) objects_.push_back({controls, ObjectKind::kCommandBarControls, nextSerial_++});
    if (control != nullptr) objects_.push_back({control, ObjectKind::kCommandBarControl, nextSerial_++});
    if (hr != S_OK || !HasKind(kind))
      return Fail(std::string("making a ") + KindName(kind) + " failed: " + Hex(static_cast<unsigned long>(hr)));
    return Check("in making it");
  }

  // Takes what a call gave in `value`: a Vanu object or an enumerator is kept now and then
  // (with a reference of its own); then the value is cleared.
  void TakeResult(VARIANT* value) {
    // A dispatch result is kept in 70 of 100 draws. An unknown is kept only when it is an
    // enumerator, and the kept one holds the reference from QueryInterface.
    if (V_VT(value) == VT_DISPATCH && V_DISPATCH(value) != nullptr && random_.Percent(70)) {
      Keep(V_DISPATCH(value));
    } else if (V_VT(value) == VT_UNKNOWN && V_UNKNOWN(value) != nullptr) {
      IEnumVARIANT* enumerator = nullptr;
      if (SUCCEEDED(V_UNKNOWN(value)->QueryInterface(IID_IEnumVARIANT,
                                                    reinterpret_cast<void**>(&enumerator))))
        KeepEnumerator(enumerator);
    }
    // Clearing gives back the variant's own reference in every case.
    VariantClear(value);
  }

  // Holds `object` (with a reference of its own) when it is one of Vanu.dll's command-bar
  // objects, making room by releasing a held one at random.
  void Keep(IDispatch* object) {
    const struct {
      const IID* iid;
      ObjectKind kind;
    } kKinds[] = {{&IID__CommandBars, ObjectKind::kCommandBars},
                  {&IID_CommandBar, ObjectKind::kCommandBar},
                  {&IID_CommandBarControls, ObjectKind::kCommandBarControls},
                  {&IID_CommandBarControl, ObjectKind::kCommandBarControl}};
    // The first IID the object answers decides its kind; DocumentProperties and foreign objects
    // match none and are not held.
    for (const auto& k : kKinds) {
      IUnknown* probe = nullptr;
      if (FAILED(object->QueryInterface(*k.iid, reinterpret_cast<void**>(&probe))) || probe == nullptr)
        continue;
      probe->Release();
      if (objects_.size() >= kMaxObjects) {
        // The victim is drawn from index kAnchors on, so the anchors are never released to make
        // room.
        const size_t victim = kAnchors + random_.Below(static_cast<uint32_t>(objects_.size() - kAnchors));
        IDispatch* released = objects_[victim].object;
        objects_.erase(objects_.begin() + static_cast<long>(victim));
        released->Release();
      }
      // The round takes a reference of its own, because VariantClear will release the variant's.
      object->AddRef();
      objects_.push_back({object, k.kind, nextSerial_++});
      return;
    }
  }

  // Holds `enumerator` (taking the caller's reference), making room as Keep does.
  void KeepEnumerator(IEnumVARIANT* enumerator) {
    // With kMaxEnumerators held, one is released at random before the new one is added.
    if (enumerators_.size() >= kMaxEnumerators) {
      const size_t victim = random_.Below(static_cast<uint32_t>(enumerators_.size()));
      IEnumVARIANT* released = enumerators_[victim];
      enumerators_.erase(enumerators_.begin() + static_cast<long>(victim));
      released->Release();
    }
    enumerators_.push_back(enumerator);
  }

  IDispatch* AnyObjectForArgument() {
    // The anchors are always held, so this list is never empty; the reference taken here goes with
    // the argument.
    IDispatch* object = objects_[random_.Below(static_cast<uint32_t>(objects_.size()))].object;
    object->AddRef();
    return object;
  }
  IUnknown* AnyEnumeratorForArgument() {
    // Gives null when no enumerator is held.
    if (enumerators_.empty()) return nullptr;
    IEnumVARIANT* enumerator = enumerators_[random_.Below(static_cast<uint32_t>(enumerators_.size()))];
    enumerator->AddRef();
    return enumerator;
  }

  // ---- checks and reports -----------------------------------------------------------------

  // The call about to be made: its text, for the crash and hang reports and for a failure.
  void Describe(const std::string& text) {
    current_ = text;
    // The note carries the seed, round and call number, so a crash report names the exact call.
    NoteCall("seed " + std::to_string(settings_.seed) + ", round " + std::to_string(settings_.round) +
             ", call " + std::to_string(callNumber_) + ": " + text);
  }
  // With the moods drawn: the call printed when tracing, and noted again for a crash report.
  void Trace() {
    NoteCall("seed " + std::to_string(settings_.seed) + ", round " + std::to_string(settings_.round) +
             ", call " + std::to_string(callNumber_) + ": " + current_);
    // Calls are printed only from traceFrom on, and stdout is flushed so the line is out before
    // any crash.
    if (callNumber_ >= settings_.traceFrom) {
      printf("call %llu: %s\n", static_cast<unsigned long long>(callNumber_), current_.c_str());
      fflush(stdout);
    }
  }

  bool Check(const char* when) {
    // The first problem found is the one reported. Only when every check passes are the records
    // cleared, so the next report shows only the next call's JNI and host calls.
    const std::vector<std::string> problems = java_->jvm.Problems();
    if (!problems.empty()) return Fail(std::string("JNI misuse ") + when + ": " + problems[0]);
    if (!java_->ArgumentProblems().empty())
      return Fail(std::string("a value passed to Java ") + when + ": " + java_->ArgumentProblems()[0]);
    JNIEnv* env = java_->jvm.env();
    if (java_->jvm.FrameDepth(env) != 0)
      return Fail(std::string("local frames left open ") + when + ": " + std::to_string(java_->jvm.FrameDepth(env)));
    if (!java_->jvm.PendingException(env).empty())
      return Fail(std::string("an exception left pending ") + when + " (never handed to the host): " +
                  java_->jvm.PendingException(env));
    if (java_->jvm.LentStringChars() != 0)
      return Fail(std::string("string characters not released ") + when);
    if (!java_->host.Unexpected().empty())
      return Fail(std::string("unexpected host call ") + when + ": " + java_->host.Unexpected()[0]);
    // Each of these objects starts with one reference, so a count below one means the library
    // released more references than it took.
    if (application_.refs < 1 || parent_.refs < 1 || foreignDispatch_.refs < 1 || foreignUnknown_.refs < 1)
      return Fail(std::string("a reference given back once too often ") + when +
                  " (application, parent, foreign IDispatch, foreign IUnknown: " +
                  std::to_string(application_.refs) + ", " + std::to_string(parent_.refs) + ", " +
                  std::to_string(foreignDispatch_.refs) + ", " + std::to_string(foreignUnknown_.refs) + ")");
    java_->ClearRecords();
    return true;
  }

  bool Fail(const std::string& what) {
    std::string text = "FAILED at call " + std::to_string(callNumber_) + " (seed " +
                       std::to_string(settings_.seed) + ", round " + std::to_string(settings_.round) +
                       "): " + what + "\n  the call: " + current_ + "\n";
    if (java_) {
      const std::vector<std::string> calls = java_->jvm.CallTexts();
      // The report shows at most the last 40 JNI calls, each cut to 300 characters.
      text += "  its JNI calls (" + std::to_string(calls.size()) + ", the last 40):\n";
      for (size_t i = calls.size() > 40 ? calls.size() - 40 : 0; i < calls.size(); ++i)
        text += "    " + calls[i].substr(0, 300) + "\n";
      std::string ops;
      for (const std::string& op : java_->host.OpNames()) ops += (ops.empty() ? "" : ", ") + op;
      text += "  its host calls: " + ops + "\n";
    }
    // The reproducing command adds --win32 for 32-bit builds and traces from the failing call.
    text += std::string("  reproduce: scripts/fuzz-dispatch.sh ") + (sizeof(void*) == 4 ? "--win32 " : "") +
            "--seed " + std::to_string(settings_.seed) + " --calls " +
            std::to_string(settings_.runCalls) + " --round " + std::to_string(settings_.round) +
            " --trace-from " + std::to_string(callNumber_);
    *failure_ = text;
    // What is held stays held: its release would run into what failed.
    objects_.clear();
    enumerators_.clear();
    // Returning false lets each caller up to Run stop at once.
    return false;
  }

  const RoundSettings& settings_;
  const MemberTables& members_;
  FuzzTally& tally_;
  FuzzRandom random_;
  std::string* failure_ = nullptr;
  uint64_t callNumber_ = 0;
  std::string current_;

  // These test objects are handed to the library during the start and by argument making; their
  // reference counts are watched by Check and Finish.
  vanu_test::TestDispatch application_{"application"};
  vanu_test::TestDispatch parent_{"parent"};
  ForeignDispatch foreignDispatch_;
  ForeignUnknown foreignUnknown_;
  ArgumentObjects argumentObjects_;
  ArgumentMaker maker_;

  HMODULE module_ = nullptr;
  std::unique_ptr<FuzzJavaSide> java_;
  std::vector<Held> objects_;  // [0] the bound CommandBars, [1] DocumentProperties
  std::vector<IEnumVARIANT*> enumerators_;
  // Serials start at 1, so the start's objects are CommandBars#1 and DocumentProperties#2.
  int nextSerial_ = 1;
};

}  // namespace

bool RunRound(const RoundSettings& settings, const MemberTables& members, FuzzTally& tally,
              std::string* failure) {
  // The round's destructor runs after Run returns, whatever the result.
  FuzzRound round(settings, members, tally);
  return round.Run(failure);
}

}  // namespace vanu_fuzz
