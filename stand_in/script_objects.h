// The small automation objects the stand-in application gives its macros beside CommandBars:
// an object with a Name (the application, and the parent CommandBars is bound to) and the
// output object WScript, whose Echo writes a line.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

// IUnknown and IDispatch for an object with the members `names` (DISPIDs 1, 2, ... in order,
// names compared without regard to case), answered by Call. No type information.
class SimpleDispatch : public IDispatch {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override;
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO*, UINT*) override;

  // References that others hold (the object itself lives as long as its owner).
  LONG OutsideReferences() const { return m_refs - 1; }

 protected:
  explicit SimpleDispatch(std::initializer_list<const wchar_t*> names) : m_names(names) {}
  virtual ~SimpleDispatch() = default;
  // Member `index` (0 for the first name) called with `params`; DISP_E_MEMBERNOTFOUND when
  // `flags` do not fit it.
  virtual HRESULT Call(size_t index, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;

 private:
  std::vector<const wchar_t*> m_names;
  LONG m_refs = 1;
};

// An object whose only member is the read-only property Name.
class NameObject : public SimpleDispatch {
 public:
  explicit NameObject(std::wstring name) : SimpleDispatch({L"Name"}), m_name(std::move(name)) {}

 private:
  HRESULT Call(size_t index, WORD flags, DISPPARAMS* params, VARIANT* result) override;
  std::wstring m_name;
};

// WScript: Echo(any number of values) writes them, separated by blanks, as one line through
// `write`, each converted to text as the script engines convert values.
class EchoObject : public SimpleDispatch {
 public:
  explicit EchoObject(std::function<void(const std::wstring&)> write)
      : SimpleDispatch({L"Echo"}), m_write(std::move(write)) {}

 private:
  HRESULT Call(size_t index, WORD flags, DISPPARAMS* params, VARIANT* result) override;
  std::function<void(const std::wstring&)> m_write;
};
