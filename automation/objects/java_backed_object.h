// CJavaBackedObject: what the four command-bar classes share. Each stands for exactly one Java
// object of the suite's application, bound by the host through IJavaObject, and forwards its
// implemented members to that object (JavaMemberCall).
//
// Make-up, in this order: the object root (an interlocked reference count: the registration
// declares the classes "Both", so free-threaded clients call without marshalling), the
// coclass (creators and class identifier; only CCommandBars has one), IDispatch from the type
// library over the class's dual interface, and the binding (IJavaObjectImpl). Every member of
// the dual interface that the class does not implement answers S_OK at once and writes nothing
// (NotImplemented<Interface>, generated from the type library's header).
//
// Common members: Application and Creator here, Parent in each class (its out type differs).
// When the object is destroyed it deletes the global reference of its Java object, as the host
// reports it (no EndJavaCall), and releases its application and parent, both before the module
// is unlocked (so DllCanUnloadNow says yes only once no code of the library runs for it).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "class_factory.h"
#include "dispatch_impl.h"
#include "java_member_call.h"
#include "java_object_impl.h"
#include "object_root.h"
#include "VaNu_not_implemented.h"
#include "vanu_typelib.h"

// What Creator reports for every command-bar object.
constexpr long kVanuCreator = 0x4D535744;

template <class T, class Interface, const IID* piid, const CLSID* pclsid = &CLSID_NULL>
class CJavaBackedObject
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<T, pclsid>,
      public IDispatchImpl<NotImplemented<Interface>, piid, &LIBID_VaNu,
                            VANU_TYPELIB_VERSION_MAJOR, VANU_TYPELIB_VERSION_MINOR>,
      public IJavaObjectImpl<T> {
 public:
  // Application: the application stored at binding, with one added reference.
  // E_INVALIDARG for a null out.
  STDMETHOD(get_Application)(IDispatch** ppidisp) noexcept override {
    return this->CopyOut(this->m_application, ppidisp);
  }
  // Creator: 0x4D535744. E_INVALIDARG for a null out.
  STDMETHOD(get_Creator)(long* plCreator) noexcept override {
    if (plCreator == nullptr) return E_INVALIDARG;
    *plCreator = kVanuCreator;
    return S_OK;
  }

  // Runs while the object is still whole and the module still locked (CComObject's destructor
  // calls it first), so that the host may use the object's IJavaObject while it answers
  // GetJavaContext, and the library stays loaded while the application and parent let go.
  void FinalRelease() noexcept {
    this->ReleaseJavaObject();
    this->ReleaseBinding();
  }

 protected:
  // The object's dual-interface pointer: the parent that the collections and controls this
  // object creates get, when they take the object itself as parent.
  IDispatch* Itself() noexcept { return static_cast<Interface*>(this); }

  // The Java method `method` of this object's Java interface, called with `args`; see
  // JavaMemberCall for the result kinds. Objects it creates share this object's application.
  template <class Table, class... Args>
  JavaMemberCall<Table, Args...> CallJava(jmethodID Table::*method, Args... args) noexcept {
    return JavaMemberCall<Table, Args...>(static_cast<IJavaObject*>(this), this->m_application,
                                          method, args...);
  }
};
