// The Java side of the Vanu benchmark: a JNI table and a host that do as little as the library
// lets them, so that what is measured is the library's own work and the calls it must make.
//
// BenchJni answers the calls of the members that the benchmark runs: the table build
// (FindClass, GetMethodID, NewGlobalRef), frames, strings, the A forms of the Call functions,
// ExceptionCheck and global references. Objects are fixed handles; a method ID tells what its
// method answers. Nothing is recorded and nothing is checked; it counts open frames and global
// references so that the benchmark can see that both runs made the same calls.
//
// BenchHost gives its one environment, binds through IJavaObject as a real host does, and
// looks at the exception state in EndJavaCall.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <jni.h>

#include "java_host.h"
#include "java_object.h"

namespace vanu_bench {

class BenchJni {
 public:
  BenchJni();
  JNIEnv* env() { return &env_; }

  // The Java objects the benchmark's calls answer with.
  jobject commandBars() const;

  // Frames pushed and not popped, and global references made and not deleted.
  static long openFrames;
  static long globalRefs;
  // When set, methods that answer an object answer null.
  static bool objectResultsAreNull;

 private:
  JNINativeInterface_ table_{};
  JNIEnv env_{};
};

class BenchHost : public IJavaHost {
 public:
  explicit BenchHost(JNIEnv* env) : env_(env) {}
  HRESULT EndJavaCall(JNIEnv* env) override;
  HRESULT BindObject(JNIEnv* env, jobject javaResult, IDispatch* newObject,
                     IDispatch* application, IDispatch* parent) override;
  HRESULT GetJavaContext(IJavaObject* object, JNIEnv** env, jobject* javaObject) override;
  void Reserved0() override {}
  void Reserved2() override {}
  void Reserved3() override {}
  void Reserved4() override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}

 private:
  JNIEnv* env_;
};

// The least an implementation of a result object must be: an IDispatch with IJavaObject,
// counting its references, holding its Java object's global reference, application and parent,
// and deleting the global reference as the host reports it when it goes. The floor of the
// benchmark makes one of these where the library makes its automation object.
class FloorObject : public IDispatch, public IJavaObject {
 public:
  explicit FloorObject(IJavaHost* host) : host_(host) {}
  virtual ~FloorObject();
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                    UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetJavaObject)(JNIEnv** env, jobject* javaObject) override;
  STDMETHOD(SetJavaObject)(JNIEnv* env, jobject javaObject) override;
  STDMETHOD(GetApplication)(IDispatch** application) override;
  STDMETHOD(SetApplication)(IDispatch* application) override;
  STDMETHOD(GetParent)(IDispatch** parent) override;
  STDMETHOD(SetParent)(IDispatch* parent) override;

 private:
  IJavaHost* host_;
  ULONG refs_ = 0;
  JNIEnv* env_ = nullptr;
  jobject javaObject_ = nullptr;
  IDispatch* application_ = nullptr;
  IDispatch* parent_ = nullptr;
};

}  // namespace vanu_bench
