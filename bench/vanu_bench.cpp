// The Vanu benchmark: what the library adds to a member call, against the floor of the same
// host and JNI calls made directly, with the benchmark's own lean Java side (bench_java_side.h).
//
// For each member, runs of the library's call and of its floor alternate; each pair gives the
// ratio of their times, and the median ratio and the median time per call are printed. The
// late-bound calls (IDispatch::Invoke, as script engines make them) are measured against
// ITypeInfo::Invoke called directly on the same object with the same type information, which
// is the floor of any IDispatch built on the type library. It also prints what one result
// object costs: CommandBars.Add answering an object against the same call answering null.
// The library registers itself in the benchmark's prefix for the late-bound part and removes
// its registration at the end.
//
//   vanu_bench.exe [pairs]     (default 31; scripts/bench.sh builds and runs it)
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "automation_values.h"
#include "bench_java_side.h"
#include "vanu_typelib.h"

namespace {

using vanu_bench::BenchHost;
using vanu_bench::BenchJni;
using vanu_bench::FloorObject;

typedef void(WINAPI* InitServicesFn)(IJavaHost*, JNIEnv*);
typedef HRESULT(WINAPI* DllGetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT(WINAPI* RegistrationFn)();

// Seconds from the performance counter. The frequency is read once, on the first call.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes a copy, so the caller's order is kept. An even count averages the two middle values:
// {3,1,2,4} gives 2.5. It needs at least one value, which pairs >= 1 guarantees.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds per call of `call`, over `count` calls.
double PerCall(const std::function<void()>& call, int count) {
  // count must be nonzero. The smallest count passed here is 20000, so even the warm-up run is
  // 2000 calls.
  const double begin = Now();
  for (int i = 0; i < count; ++i) call();
  return (Now() - begin) / count;
}

struct Comparison {
  double medianRatio, libraryNs, floorNs;
};

// Runs `library` and `floor` alternately, `pairs` times `count` calls each.
Comparison Compare(const std::function<void()>& library, const std::function<void()>& floor,
                   int pairs, int count) {
  // Warm-up runs fill caches and make any first-time work happen before timing starts.
  PerCall(library, count / 10);  // warm-up, not counted
  PerCall(floor, count / 10);
  std::vector<double> ratios, libraryTimes, floorTimes;
  for (int pair = 0; pair < pairs; ++pair) {
    const double l = PerCall(library, count);
    const double f = PerCall(floor, count);
    // Ratios are taken within each pair, so a slowdown that spans both halves of a pair cancels
    // out.
    ratios.push_back(l / f);
    libraryTimes.push_back(l);
    floorTimes.push_back(f);
  }
  // Each figure is a median of its own. The printed ratio therefore need not equal libraryNs
  // divided by floorNs.
  return {Median(ratios), Median(libraryTimes) * 1e9, Median(floorTimes) * 1e9};
}

void Print(const char* name, const Comparison& c, double target) {
  std::printf("%-40s ratio %.3f (target <= %.2f%s)  library %.1f ns, floor %.1f ns\n", name,
              c.medianRatio, target, c.medianRatio <= target ? ", met" : ", MISSED", c.libraryNs,
              c.floorNs);
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max turns that into one pair.
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  if (FAILED(CoInitialize(nullptr))) return 1;
  HMODULE vanu = LoadLibraryW(L"Vanu.dll");
  if (vanu == nullptr) {
    std::fprintf(stderr, "Vanu.dll not found beside the benchmark\n");
    return 1;
  }
  // The exports are looked up by name and called without a null check.
  auto initServices = reinterpret_cast<InitServicesFn>(
      reinterpret_cast<void*>(GetProcAddress(vanu, "InitServices")));
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(
      reinterpret_cast<void*>(GetProcAddress(vanu, "DllGetClassObject")));
  BenchJni jni;
  JNIEnv* env = jni.env();
  BenchHost host(env);
  // Hands the library the host and the one environment that every later call uses.
  initServices(&host, env);

  // A FloorObject starts at zero references. The AddRef calls below keep these two alive however
  // the library adds and releases references to them.
  FloorObject* application = new FloorObject(&host);
  FloorObject* parent = new FloorObject(&host);
  application->AddRef();
  parent->AddRef();
  IClassFactory* factory = nullptr;
  _CommandBars* bars = nullptr;
  // CreateInstance runs only if getting the class object succeeded.
  if (FAILED(getClassObject(CLSID_CommandBars, IID_IClassFactory,
                            reinterpret_cast<void**>(&factory))) ||
      FAILED(factory->CreateInstance(nullptr, IID__CommandBars, reinterpret_cast<void**>(&bars)))) {
    std::fprintf(stderr, "no CommandBars\n");
    return 1;
  }
  factory->Release();
  IJavaObject* barsBinding = nullptr;
  bars->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&barsBinding));
  // Binds the library's CommandBars to the stub's shared handle. Its global reference is taken
  // before the counters are read below, so it does not count in the final check.
  barsBinding->SetJavaObject(env, jni.commandBars());
  barsBinding->SetApplication(static_cast<IDispatch*>(application));
  barsBinding->SetParent(static_cast<IDispatch*>(parent));
  CommandBar* bar = nullptr;
  CommandBarControls* controls = nullptr;
  CommandBarControl* control = nullptr;
  // The control is fetched by a VT_I2 index of 1.
  VARIANT first;
  VariantInit(&first);
  V_VT(&first) = VT_I2;
  V_I2(&first) = 1;
  // Reaches the first control through the library's own calls, so the control the benchmark times
  // is bound as the library binds it.
  bars->Add(Missing(), Missing(), Missing(), Missing(), &bar);
  bar->get_Controls(&controls);
  controls->get_Item(first, &control);
  IJavaObject* controlBinding = nullptr;
  control->QueryInterface(IID_IJavaObject, reinterpret_cast<void**>(&controlBinding));

  // The method IDs the floor calls through, as the library's table build got them.
  jclass cls = env->FindClass("vuradizode/ICommandBarControl");
  // MethodFor depends only on the signature, so these IDs equal the ones the library got for the
  // same members.
  const jmethodID getEnabled = env->GetMethodID(cls, "getEnabled", "()Z");
  const jmethodID getCaption = env->GetMethodID(cls, "getCaption", "()Ljava/lang/String;");
  const jmethodID add = env->GetMethodID(env->FindClass("vuradizode/ICommandBars"), "Add",
                                         "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;");
  // name is also what nameArgument carries, so both forms of Add pass the same string.
  BSTR name = SysAllocString(L"Bench");
  VARIANT nameArgument;
  VariantInit(&nameArgument);
  V_VT(&nameArgument) = VT_BSTR;
  V_BSTR(&nameArgument) = name;

  std::printf("Vanu benchmark: %d pairs; median ratio of the library's time to its floor's\n",
              pairs);
  // From here on, every frame pushed must be popped and every global reference made must be
  // deleted.
  const long framesBefore = BenchJni::openFrames, refsBefore = BenchJni::globalRefs;

  VARIANT_BOOL flag = 0;
  Print("CommandBarControl.Enabled (read)",
        Compare([&] { control->get_Enabled(&flag); },
                [&] {
                  JNIEnv* e = nullptr;
                  jobject self = nullptr;
                  host.GetJavaContext(controlBinding, &e, &self);
                  const jboolean value = e->CallBooleanMethodA(self, getEnabled, nullptr);
                  // The value is kept only when no Java exception is pending.
                  if (!e->ExceptionCheck()) flag = value ? VARIANT_TRUE : VARIANT_FALSE;
                  host.EndJavaCall(e);
                },
                pairs, 200000),
        1.10);

  Print("CommandBarControl.Caption (read)",
        Compare(
            [&] {
              BSTR caption = nullptr;
              control->get_Caption(&caption);
              SysFreeString(caption);
            },
            [&] {
              JNIEnv* e = nullptr;
              jobject self = nullptr;
              host.GetJavaContext(controlBinding, &e, &self);
              // Local references made during the call live in this frame. It is popped only after
              // EndJavaCall has looked at the exception state.
              e->PushLocalFrame(16);
              jstring text = static_cast<jstring>(e->CallObjectMethodA(self, getCaption, nullptr));
              BSTR caption = nullptr;
              if (!e->ExceptionCheck() && text != nullptr) {
                const jsize length = e->GetStringLength(text);
                // Allocates length characters plus room for a terminator. For the 12-character
                // caption that is 13, and the terminator is written at index 12.
                caption = SysAllocStringLen(nullptr, static_cast<UINT>(length));
                e->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(caption));
                caption[length] = 0;
              }
              host.EndJavaCall(e);
              e->PopLocalFrame(nullptr);
              SysFreeString(caption);
            },
            pairs, 200000),
        1.10);

  auto addFloor = [&] {
    JNIEnv* e = nullptr;
    jobject self = nullptr;
    host.GetJavaContext(barsBinding, &e, &self);
    e->PushLocalFrame(16);
    jvalue args[4];
    // SysStringLen counts characters, which is the length NewString expects.
    args[0].l = e->NewString(reinterpret_cast<const jchar*>(name), SysStringLen(name));
    args[1].i = 0x7FFFFFFF;
    args[2].z = JNI_FALSE;
    args[3].z = JNI_FALSE;
    jobject result = e->CallObjectMethodA(self, add, args);
    IDispatch* made = nullptr;
    if (!e->ExceptionCheck() && result != nullptr) {
      // The object starts at 0 references, QueryInterface raises it to 1, and BindObject ends
      // where it began. The Release below brings it to 0 and deletes it, and its destructor
      // deletes the global reference that SetJavaObject took, which keeps globalRefs level.
      FloorObject* object = new FloorObject(&host);
      object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&made));
      host.BindObject(e, result, made, static_cast<IDispatch*>(application),
                      static_cast<IDispatch*>(parent));
    }
    host.EndJavaCall(e);
    e->PopLocalFrame(nullptr);
    if (made != nullptr) made->Release();
  };
  auto addLibrary = [&] {
    CommandBar* added = nullptr;
    bars->Add(nameArgument, Missing(), Missing(), Missing(), &added);
    // The library hands back a referenced bar, and it is released here, just as the floor releases
    // its object.
    if (added != nullptr) added->Release();
  };
  const Comparison addition = Compare(addLibrary, addFloor, pairs, 100000);
  Print("CommandBars.Add with a name", addition, 1.10);

  // What one result object costs the library: Add answering an object against Add answering
  // null (which makes no object), alternately.
  std::vector<double> withObject, withoutObject;
  for (int pair = 0; pair < pairs; ++pair) {
    // With null answers Add makes no object, so the difference of the two medians is what
    // creating, binding and releasing one object costs.
    BenchJni::objectResultsAreNull = false;
    withObject.push_back(PerCall(addLibrary, 100000));
    BenchJni::objectResultsAreNull = true;
    withoutObject.push_back(PerCall(addLibrary, 100000));
  }
  // Reset so that the late-bound Add below answers an object again.
  BenchJni::objectResultsAreNull = false;
  const double objectNs = (Median(withObject) - Median(withoutObject)) * 1e9;
  std::printf("%-40s %.1f ns (Add %.1f ns with the object, %.1f ns when Java answers null)\n",
              "one result object (create, bind, release)", objectNs, Median(withObject) * 1e9,
              Median(withoutObject) * 1e9);

  // Late-bound: the same members through IDispatch::Invoke against ITypeInfo::Invoke.
  auto registerServer = reinterpret_cast<RegistrationFn>(
      reinterpret_cast<void*>(GetProcAddress(vanu, "DllRegisterServer")));
  auto unregisterServer = reinterpret_cast<RegistrationFn>(
      reinterpret_cast<void*>(GetProcAddress(vanu, "DllUnregisterServer")));
  // A failed registration ends the run with code 1 before any late-bound call.
  if (FAILED(registerServer())) {
    std::fprintf(stderr, "Vanu.dll could not register itself\n");
    return 1;
  }
  {
    IDispatch* controlDispatch = nullptr;
    IDispatch* barsDispatch = nullptr;
    control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&controlDispatch));
    bars->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&barsDispatch));
    ITypeInfo* controlInfo = nullptr;
    ITypeInfo* barsInfo = nullptr;
    // Type information index 0 and locale 0 are used for both objects.
    controlDispatch->GetTypeInfo(0, 0, &controlInfo);
    barsDispatch->GetTypeInfo(0, 0, &barsInfo);
    auto idOf = [](IDispatch* object, const wchar_t* name) {
      LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
      DISPID id = DISPID_UNKNOWN;
      // If the name is not found, id stays DISPID_UNKNOWN.
      object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
      return id;
    };
    const DISPID enabledId = idOf(controlDispatch, L"Enabled");
    const DISPID captionId = idOf(controlDispatch, L"Caption");
    const DISPID addId = idOf(barsDispatch, L"Add");
    // none passes no arguments. oneName passes nameArgument as its one positional argument, with
    // no named arguments.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    DISPPARAMS oneName = {&nameArgument, nullptr, 1, 0};
    // One late-bound call: through the object's IDispatch, or straight to its type information.
    auto invoke = [](IDispatch* object, ITypeInfo* info, DISPID id, WORD flags,
                     DISPPARAMS* params) {
      VARIANT result;
      VariantInit(&result);
      // A null info means the call goes through the object's Invoke. Otherwise ITypeInfo::Invoke
      // dispatches straight through the object's interface, using the same type information.
      if (info == nullptr) {
        object->Invoke(id, IID_NULL, 0, flags, params, &result, nullptr, nullptr);
      } else {
        info->Invoke(object, id, flags, params, &result, nullptr, nullptr);
      }
      // Frees whatever the call answered, such as the caption's BSTR or the added bar's reference,
      // so every run cleans up the same way.
      VariantClear(&result);
    };
    // The late-bound targets are tighter than the early-bound ones: 1.05 instead of 1.10.
    Print("late-bound CommandBarControl.Enabled",
          Compare([&] { invoke(controlDispatch, nullptr, enabledId, DISPATCH_PROPERTYGET, &none); },
                  [&] { invoke(controlDispatch, controlInfo, enabledId, DISPATCH_PROPERTYGET, &none); },
                  pairs, 50000),
          1.05);
    Print("late-bound CommandBarControl.Caption",
          Compare([&] { invoke(controlDispatch, nullptr, captionId, DISPATCH_PROPERTYGET, &none); },
                  [&] { invoke(controlDispatch, controlInfo, captionId, DISPATCH_PROPERTYGET, &none); },
                  pairs, 50000),
          1.05);
    Print("late-bound CommandBars.Add with a name",
          Compare([&] { invoke(barsDispatch, nullptr, addId, DISPATCH_METHOD, &oneName); },
                  [&] { invoke(barsDispatch, barsInfo, addId, DISPATCH_METHOD, &oneName); },
                  pairs, 20000),
          1.05);
    controlInfo->Release();
    barsInfo->Release();
    controlDispatch->Release();
    barsDispatch->Release();
  }
  // Unregistration comes after the last late-bound call, while the library is still loaded.
  unregisterServer();

  // Only frames and references made after the snapshot count, so the bindings made during setup do
  // not trip this check. Any imbalance gives exit code 1.
  if (BenchJni::openFrames != framesBefore || BenchJni::globalRefs != refsBefore) {
    std::fprintf(stderr, "the runs left frames or global references behind\n");
    return 1;
  }
  return 0;
}
