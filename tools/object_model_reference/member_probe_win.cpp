/*
 * Loads the DLL and drives one Prober that treats the library as a black box: SetUpJavaSide must
 * run first, so that InitServices receives a fake JVM with a handler for every contract method.
 * CreateClasses then seeds a queue with one object per creatable class. Run takes objects off that
 * queue and asks each one for every interface not yet probed. Each member of an answering
 * interface is called through its vtable slot with harmless arguments. Interface pointers that
 * members write become new queue entries, and the JVM's call log and the host's counters decide
 * each member's Behaviour. The Library passed in is filled in place as this goes on, so a failure
 * leaves it partly written.
 */
#include "member_probe_win.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <tuple>

#include "fake_java_host.h"
#include "fake_jvm.h"
#include "java_contract.h"
#include "java_object.h"
#include "vanu_test_support.h"

namespace object_model_reference {

using vanu_test::FakeJavaHost;
using vanu_test::FakeJvm;
using vanu_test::TestDispatch;

namespace {

// The byte every out-parameter is filled with before a call: a byte that differs afterwards
// was written.
constexpr unsigned char kOutMarker = 0xA5;

// Gives eight uppercase hex digits with a 0x prefix, so E_FAIL prints as 0x80004005, and negative
// HRESULTs are shown unsigned rather than with a minus sign.
std::string HexText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// What a value of a declared type is, for passing a harmless one or freeing a written one.
enum class ValueClass { kVariant, kBstr, kBool, kInt16, kInt32, kInt64, kFloat, kDouble,
                        kInterface, kPointer, kOther };

// `owner` is the type info that declared `desc`, needed because an hreftype only resolves inside
// its own type info. One-byte and two-byte integers all fall into kInt16 because the probe passes
// each as a VT_I2. Any lookup failure yields kOther, which the caller turns into an error for [in]
// parameters.
ValueClass ClassOf(ITypeInfo* owner, const TYPEDESC& desc) {
  switch (desc.vt) {
    case VT_VARIANT: return ValueClass::kVariant;
    case VT_BSTR: return ValueClass::kBstr;
    case VT_BOOL: return ValueClass::kBool;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: return ValueClass::kInt16;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_HRESULT:
      return ValueClass::kInt32;
    case VT_I8: case VT_UI8: return ValueClass::kInt64;
    case VT_R4: return ValueClass::kFloat;
    case VT_R8: return ValueClass::kDouble;
    case VT_DISPATCH: case VT_UNKNOWN: return ValueClass::kInterface;
    case VT_PTR: {
      // Only a user-defined pointee is examined here; a pointer to any built-in type, VT_VARIANT
      // included, is reported as kPointer and sorted out by the caller.
      if (desc.lptdesc->vt == VT_USERDEFINED &&
          ClassOf(owner, *desc.lptdesc) == ValueClass::kInterface)
        return ValueClass::kInterface;  // "CommandBar*" is an interface pointer
      return ValueClass::kPointer;
    }
    case VT_USERDEFINED: {
      ComPtr<ITypeInfo> ref;
      if (FAILED(owner->GetRefTypeInfo(desc.hreftype, ref.Receive()))) return ValueClass::kOther;
      TYPEATTR* attr = nullptr;
      if (FAILED(ref->GetTypeAttr(&attr))) return ValueClass::kOther;
      ValueClass result = ValueClass::kOther;
      // The alias's target is classified in `ref`'s context, since hreftypes inside tdescAlias
      // belong to the alias's own type info, and the recursion follows chains of aliases.
      if (attr->typekind == TKIND_ALIAS) result = ClassOf(ref.get(), attr->tdescAlias);
      if (attr->typekind == TKIND_ENUM) result = ValueClass::kInt32;
      if (attr->typekind == TKIND_INTERFACE || attr->typekind == TKIND_DISPATCH ||
          attr->typekind == TKIND_COCLASS)
        result = ValueClass::kInterface;
      // Reached on every path once GetTypeAttr has succeeded, so the attribute block is never
      // leaked.
      ref->ReleaseTypeAttr(attr);
      return result;
    }
    default: return ValueClass::kOther;
  }
}

// The name of the type an interface-pointer out-parameter points to ("CommandBar" for a
// CommandBar**), "" when it is not one of the library's.
std::string PointeeInterfaceName(ITypeInfo* owner, const TYPEDESC& outType) {
  // Needs two pointer levels ending in a user-defined type: CommandBar** gives TypeText of
  // CommandBar, while BSTR* or long* give "".
  if (outType.vt != VT_PTR) return "";
  const TYPEDESC& pointee = *outType.lptdesc;
  if (pointee.vt != VT_PTR || pointee.lptdesc->vt != VT_USERDEFINED) return "";
  return TypeText(owner, *pointee.lptdesc);
}

// One out-parameter's storage, filled with the marker: room for the largest value (a VARIANT).
struct OutSlot {
  // Written() compares all 32 bytes, so a member that changes any single byte counts as having
  // written the slot, even if the value it stored is null.
  alignas(16) unsigned char bytes[32];
  ValueClass pointee = ValueClass::kOther;
  std::string interfaceName;  // the library interface it is declared as, for objects

  OutSlot() { std::memset(bytes, kOutMarker, sizeof bytes); }
  bool Written() const {
    for (unsigned char b : bytes)
      if (b != kOutMarker) return true;
    return false;
  }
};

// An object a member gave, with where it came from.
struct FoundObject {
  ComPtr<IUnknown> object;
  std::string from;           // "_CommandBars.Add"
  std::string declaredAs;     // the interface the member declares it as, "" for another type
};

// Holds the fakes by value and borrows `types_` and `library_`, whose interface and coclass
// vectors it indexes in parallel with types_.interfaceIds, interfaceViews and classIds; those
// callers' objects must outlive it.
class Prober {
 public:
  Prober(HMODULE module, const LibraryTypes& types, Library& library)
      : module_(module), types_(types), library_(library) {}

  // Breadth-first search over objects. Each interface is probed on the first object that answers
  // it and then marked, and new objects are queued only while probing. At most interfaces.size()
  // probes run, so the queue always drains.
  bool Run(std::string* error) {
    if (!SetUpJavaSide(error)) return false;
    std::deque<FoundObject> pending;
    if (!CreateClasses(pending, error)) return false;
    // Sized only now, after CreateClasses, because nothing before the loop reads it.
    probed_.assign(library_.interfaces.size(), false);
    while (!pending.empty()) {
      FoundObject found = std::move(pending.front());
      pending.pop_front();
      // Recorded before the probed check, so an object still adds its origin even when every
      // interface it answers was probed on an earlier object.
      NoteObtainedFrom(found);
      for (size_t k = 0; k < library_.interfaces.size(); ++k) {
        if (probed_[k]) continue;
        ComPtr<IUnknown> view;
        // A successful QueryInterface that returns a null pointer is treated as not answering.
        if (FAILED(found.object->QueryInterface(types_.interfaceIds[k], view.ReceiveVoid())) || !view)
          continue;
        probed_[k] = true;
        library_.interfaces[k].implemented = true;
        if (!ProbeInterface(k, view.get(), pending, error)) return false;
      }
    }
    return CheckEverythingSeen(error);
  }

 private:
  // Registers a handler for every contract method before InitServices is called, so the library
  // meets the full contract from its first call. The handlers capture `this`, which is fine
  // because jvm_ lives inside the prober.
  bool SetUpJavaSide(std::string* error) {
    auto initServices = vanu_test::ExportOf<vanu_test::InitServicesFn>(module_, "InitServices");
    if (initServices == nullptr) {
      *error = "Vanu.dll exports no InitServices";
      return false;
    }
    jvm_.DeclareCommandBarInterfaces();
    for (const auto& contract : vanu_java_contract::kInterfaces) {
      for (size_t i = 0; i < contract.methodCount; ++i) {
        const std::string signature = contract.methods[i].signature;
        jvm_.OnCall(contract.className, contract.methods[i].name,
                    [this, signature](vanu_test::JavaCallContext& call) {
                      return HarmlessAnswer(call, signature);
                    },
                    signature);
      }
    }
    vanu_test::BindThroughJavaObject(host_);
    // Clears any pending Java exception after each Java call, so one member's exception cannot
    // surface in the next member's calls.
    host_.onEndJavaCall = [this](JNIEnv* env) { jvm_.ClearException(env); };
    initServices(&host_, jvm_.env());
    return true;
  }

  // A Java method's answer: an object of the contract's class of the result's simple name
  // (null for any other class), "Vanu", true, 1, or nothing.
  jvalue HarmlessAnswer(vanu_test::JavaCallContext& call, const std::string& signature) {
    jvalue v{};
    const std::string result = signature.substr(signature.find(')') + 1);
    if (result == "Ljava/lang/String;") {
      v.l = call.jvm.NewLocalString(call.env, u"Vanu");
    } else if (result.size() > 2 && result[0] == 'L') {
      const std::string type = result.substr(1, result.size() - 2);  // "vanuoffice/ICommandBar"
      const std::string javaClass = ContractClassNamed(type.substr(type.rfind('/') + 1));
      if (!javaClass.empty()) v.l = call.jvm.NewLocalInstance(call.env, javaClass);
    } else if (result == "Z") {
      v.z = JNI_TRUE;
    } else if (result == "I") {
      v.i = 1;
    }
    return v;
  }

  // The contract's class whose simple name is `simpleName`, "" for none.
  static std::string ContractClassNamed(const std::string& simpleName) {
    for (const auto& contract : vanu_java_contract::kInterfaces) {
      const std::string name = contract.className;
      if (name.substr(name.rfind('/') + 1) == simpleName) return name;
    }
    return "";
  }

  // Every class the library's DllGetClassObject serves, created and bound like a host binds it.
  bool CreateClasses(std::deque<FoundObject>& pending, std::string* error) {
    auto getClassObject =
        vanu_test::ExportOf<vanu_test::DllGetClassObjectFn>(module_, "DllGetClassObject");
    if (getClassObject == nullptr) {
      *error = "Vanu.dll exports no DllGetClassObject";
      return false;
    }
    for (size_t c = 0; c < library_.coclasses.size(); ++c) {
      Coclass& coclass = library_.coclasses[c];
      ComPtr<IClassFactory> factory;
      if (FAILED(getClassObject(types_.classIds[c], IID_IClassFactory, factory.ReceiveVoid())) ||
          !factory)
        continue;
      coclass.creatable = true;
      FoundObject made;
      const HRESULT hr = factory->CreateInstance(nullptr, IID_IUnknown, made.object.ReceiveVoid());
      if (FAILED(hr) || !made.object) {
        *error = "the class object of " + coclass.name + " made no object: " + HexText(hr);
        return false;
      }
      ComPtr<IJavaObject> binding;
      if (SUCCEEDED(made.object->QueryInterface(IID_IJavaObject, binding.ReceiveVoid())) && binding) {
        std::string name = coclass.defaultInterface;
        if (!name.empty() && name[0] == '_') name.erase(0, 1);
        // A class the contract has no Java interface for stays bound to no Java object: should
        // one of its members call Java all the same, the fakes report the null object.
        const std::string javaClass = ContractClassNamed("I" + name);
        if (!javaClass.empty())
          binding->SetJavaObject(jvm_.env(), jvm_.NewLocalInstance(jvm_.env(), javaClass));
        // Every object that accepts a binding gets the shared application and parent, whether or
        // not a Java object was found for it.
        binding->SetApplication(&application_);
        binding->SetParent(&parent_);
      }
      made.from = "class " + coclass.name;
      made.declaredAs = coclass.defaultInterface;
      pending.push_back(std::move(made));
    }
    return true;
  }

  // Adds where `found` came from to the interface it is declared as, when it is one.
  void NoteObtainedFrom(const FoundObject& found) {
    for (size_t k = 0; k < library_.interfaces.size(); ++k) {
      Interface& iface = library_.interfaces[k];
      if (iface.name != found.declaredAs) continue;
      ComPtr<IUnknown> probe;
      if (FAILED(found.object->QueryInterface(types_.interfaceIds[k], probe.ReceiveVoid()))) continue;
      for (const std::string& known : iface.obtainedFrom)
        if (known == found.from) return;
      iface.obtainedFrom.push_back(found.from);
    }
  }

  // The callback walks iface.members in step with ForEachMember's visiting order, so both must
  // list members in the same order. An error raised inside the callback is reported ahead of
  // ForEachMember's own HRESULT.
  bool ProbeInterface(size_t k, IUnknown* view, std::deque<FoundObject>& pending,
                      std::string* error) {
    Interface& iface = library_.interfaces[k];
    size_t index = 0;
    bool ok = true;
    const HRESULT hr =
        ForEachMember(types_.interfaceViews[k].get(), [&](ITypeInfo* declaring, const FUNCDESC& f) {
          if (index >= iface.members.size()) {
            *error = "the members of " + iface.name + " changed while it was probed";
            return ok = false;
          }
          Member& member = iface.members[index++];
          return ok = ProbeMember(iface, member, view, declaring, f, pending, error);
        });
    if (!ok) return false;
    if (FAILED(hr)) {
      *error = "the members of " + iface.name + " cannot be read: " + HexText(hr);
      return false;
    }
    return true;
  }

  // Builds one DispCallFunc argument per parameter. argPointers[i] normally points at args[i], but
  // a VARIANT parameter points at variantValues[i] so the VARIANT itself is passed by value. The
  // BSTRs it allocates are freed on every way out.
  bool ProbeMember(const Interface& iface, Member& member, IUnknown* view, ITypeInfo* declaring,
                   const FUNCDESC& f, std::deque<FoundObject>& pending, std::string* error) {
    const std::string where = iface.name + "." + member.name;
    const size_t n = static_cast<size_t>(f.cParams);
    std::vector<VARIANT> args(n);
    std::vector<VARIANT> variantValues(n);  // what VARIANT parameters and [in] VARIANT* point to
    std::vector<VARTYPE> types(n);
    std::vector<VARIANTARG*> argPointers(n);
    std::vector<OutSlot> outs(n);
    std::vector<BSTR> strings;
    auto freeStrings = [&strings] {
      for (BSTR s : strings) SysFreeString(s);
    };
    for (size_t i = 0; i < n; ++i) {
      const ELEMDESC& e = f.lprgelemdescParam[i];
      const USHORT flags = e.paramdesc.wParamFlags;
      std::memset(&args[i], 0, sizeof args[i]);
      std::memset(&variantValues[i], 0, sizeof variantValues[i]);
      argPointers[i] = &args[i];
      // Preset for every parameter, so both a VARIANT parameter and an [in] VARIANT* see a 16-bit
      // 1.
      V_VT(&variantValues[i]) = VT_I2;
      V_I2(&variantValues[i]) = 1;
      if (flags & PARAMFLAG_FOUT) {
        // Only a pure [out] pointer can be preset with the marker; a member may read an [in, out]
        // parameter, so no value given there is known to be harmless.
        if ((flags & PARAMFLAG_FIN) || e.tdesc.vt != VT_PTR) {
          freeStrings();
          *error = where + ": an [in, out] or non-pointer out-parameter has no harmless value";
          return false;
        }
        outs[i].pointee = ClassOf(declaring, *e.tdesc.lptdesc);
        outs[i].interfaceName = PointeeInterfaceName(declaring, e.tdesc);
        // Tagging the slot as VT_BYREF | VT_UI1 makes DispCallFunc push the raw address of the 32
        // marker bytes, whatever the declared pointee type.
        types[i] = VT_BYREF | VT_UI1;
        V_VT(&args[i]) = types[i];
        V_BYREF(&args[i]) = outs[i].bytes;
        continue;
      }
      switch (ClassOf(declaring, e.tdesc)) {
        case ValueClass::kVariant:
          types[i] = VT_VARIANT;
          argPointers[i] = &variantValues[i];  // the VARIANT itself is the argument
          break;
        case ValueClass::kBstr:
          types[i] = VT_BSTR;
          V_BSTR(&args[i]) = SysAllocString(L"Vanu");
          strings.push_back(V_BSTR(&args[i]));
          break;
        case ValueClass::kBool:
          types[i] = VT_BOOL;
          V_BOOL(&args[i]) = VARIANT_TRUE;
          break;
        case ValueClass::kInt16:
          types[i] = VT_I2;
          V_I2(&args[i]) = 1;
          break;
        case ValueClass::kInt32:
          types[i] = VT_I4;
          V_I4(&args[i]) = 1;
          break;
        case ValueClass::kInt64:
          types[i] = VT_I8;
          V_I8(&args[i]) = 1;
          break;
        case ValueClass::kFloat:
          types[i] = VT_R4;
          V_R4(&args[i]) = 1.0f;
          break;
        case ValueClass::kDouble:
          types[i] = VT_R8;
          V_R8(&args[i]) = 1.0;
          break;
        case ValueClass::kInterface:
          types[i] = VT_UNKNOWN;
          V_UNKNOWN(&args[i]) = nullptr;
          break;
        case ValueClass::kPointer:
          // A pointer to VARIANT is the only pointer parameter given a value; every other pointer
          // is an error.
          if (e.tdesc.lptdesc->vt == VT_VARIANT) {
            types[i] = VT_BYREF | VT_VARIANT;
            V_BYREF(&args[i]) = &variantValues[i];
            break;
          }
          [[fallthrough]];
        default:
          freeStrings();
          *error = where + ": no harmless value for a parameter of type " +
                   TypeText(declaring, e.tdesc);
          return false;
      }
      V_VT(&args[i]) = types[i];
    }

    // Resets both recorders so the Java calls and host operations inspected below belong to this
    // member alone.
    jvm_.ClearCalls();
    host_.ClearCalls();
    VARIANT result;
    VariantInit(&result);
    // `view` is the this pointer and f.oVft the slot's byte offset. A VT_ERROR return type reads
    // the member's HRESULT into the result. A failure of DispCallFunc itself is fatal, unlike a
    // failing HRESULT from the member, which is only recorded.
    const HRESULT called = DispCallFunc(view, f.oVft, CC_STDCALL, VT_ERROR, static_cast<UINT>(n),
                                        n ? types.data() : nullptr,
                                        n ? argPointers.data() : nullptr, &result);
    // The caller keeps ownership of [in] BSTRs, so they are freed right after the call, succeeded
    // or not.
    freeStrings();
    if (FAILED(called)) {
      *error = where + ": DispCallFunc failed: " + HexText(called);
      return false;
    }
    member.result = static_cast<std::uint32_t>(V_ERROR(&result));

    for (const vanu_test::JniCall& call : jvm_.Calls()) {
      // A member's own calls; the static boxing of an index is not one.
      if (call.function.compare(0, 4, "Call") != 0 || call.function.compare(0, 10, "CallStatic") == 0)
        continue;
      member.javaCalls.push_back({call.className, call.methodName, call.signature});
      calledMethods_.insert(std::make_tuple(call.className, call.methodName, call.signature));
    }

    bool wrote = false;
    for (size_t i = 0; i < n; ++i) {
      if (!(f.lprgelemdescParam[i].paramdesc.wParamFlags & PARAMFLAG_FOUT) || !outs[i].Written())
        continue;
      wrote = true;
      switch (outs[i].pointee) {
        case ValueClass::kInterface: {
          IUnknown* object = nullptr;
          // A written null pointer counts as written for Behaviour but is not queued.
          std::memcpy(&object, outs[i].bytes, sizeof object);
          if (object == nullptr) break;
          FoundObject found;
          *found.object.Receive() = object;  // the member's reference
          found.from = where;
          found.declaredAs = outs[i].interfaceName;
          pending.push_back(std::move(found));
          break;
        }
        case ValueClass::kBstr: {
          BSTR text = nullptr;
          std::memcpy(&text, outs[i].bytes, sizeof text);
          SysFreeString(text);
          break;
        }
        case ValueClass::kVariant:
          // Releases whatever the member stored, a string or an interface included, through the
          // VARIANT that the slot's bytes hold.
          VariantClear(reinterpret_cast<VARIANT*>(outs[i].bytes));
          break;
        default: break;
      }
    }

    // Checked in this order: any Java call wins, and a host context request with no Java call is
    // fatal. Only then do a written out-parameter or a result other than S_OK decide between
    // answered and no effect.
    if (!member.javaCalls.empty()) {
      member.behaviour = Behaviour::kForwardsToJava;
    } else if (host_.CountOf(FakeJavaHost::Op::GetJavaContext) > 0) {
      *error = where + " asked the host for its Java object but called no Java method with the "
                       "probe's arguments";
      return false;
    } else if (wrote || member.result != S_OK) {
      member.behaviour = Behaviour::kAnsweredByVanu;
    } else {
      member.behaviour = Behaviour::kNoEffect;
    }
    return CheckNoMisuse(where, error);
  }

  // Runs after each member, so the reported problem names the member that caused it; an open local
  // frame means a push without a matching pop.
  bool CheckNoMisuse(const std::string& where, std::string* error) {
    const std::vector<std::string> problems = jvm_.Problems();
    if (!problems.empty()) {
      *error = where + ": the fake JVM saw misuse: " + problems.front();
      return false;
    }
    const std::vector<std::string> unexpected = host_.Unexpected();
    if (!unexpected.empty()) {
      *error = where + ": the fake host saw an unexpected call: " + unexpected.front();
      return false;
    }
    if (jvm_.FrameDepth(jvm_.env()) != 0) {
      *error = where + ": a local frame was left open";
      return false;
    }
    return true;
  }

  // Every method of the contract was reached by some member.
  bool CheckEverythingSeen(std::string* error) {
    // calledMethods_ gathers calls from every member of every probed interface, and each contract
    // method must appear in it with the same class, name and signature.
    for (const auto& contract : vanu_java_contract::kInterfaces) {
      for (size_t i = 0; i < contract.methodCount; ++i) {
        const auto method = std::make_tuple(std::string(contract.className),
                                            std::string(contract.methods[i].name),
                                            std::string(contract.methods[i].signature));
        if (!calledMethods_.count(method)) {
          *error = std::string("no member called the contract's method ") + contract.className +
                   "." + contract.methods[i].name + " " + contract.methods[i].signature +
                   " with the probe's arguments";
          return false;
        }
      }
    }
    return true;
  }

  HMODULE module_;
  const LibraryTypes& types_;
  Library& library_;
  FakeJvm jvm_;
  FakeJavaHost host_;
  // Both test objects are given to every bound object through SetApplication and SetParent, so all
  // objects share the same two.
  TestDispatch application_{"application"};
  TestDispatch parent_{"parent"};
  // One flag per library interface, set once the interface has been probed on some object.
  std::vector<bool> probed_;
  std::set<std::tuple<std::string, std::string, std::string>> calledMethods_;
};

}  // namespace

// Loads the DLL itself, so that the Java side is set up through its exports within this process.
bool ProbeMembers(const std::wstring& dllPath, const LibraryTypes& types, Library* library,
                  std::string* error) {
  const HMODULE module = LoadLibraryW(dllPath.c_str());
  if (module == nullptr) {
    *error = "Vanu.dll cannot be loaded, error " + std::to_string(GetLastError());
    return false;
  }
  bool ok = false;
  {
    // The prober (and the fakes it holds) ends before the library is unloaded; every object it
    // made is released by then.
    Prober prober(module, types, *library);
    ok = prober.Run(error);
  }
  auto canUnloadNow = vanu_test::ExportOf<vanu_test::DllCanUnloadNowFn>(module, "DllCanUnloadNow");
  // Asked only after a successful probe, and a refusal only prints a note; it does not change the
  // result.
  if (ok && canUnloadNow != nullptr && canUnloadNow() != S_OK)
    std::fprintf(stderr, "object_model_reference: note: Vanu.dll still holds objects after the probe\n");
  FreeLibrary(module);
  return ok;
}

}  // namespace object_model_reference
