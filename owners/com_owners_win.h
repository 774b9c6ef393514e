// The owner types of COM and OLE Automation resources, with the operations of the handle
// owners (scoped_handles_win.h): IsValid, get, Reset, Close, Detach (its result must be used)
// and Receive. Move-only; a moved-from owner is empty.
//
//   ComPtr<T>   one reference to a COM interface (Release)
//   Bstr        one BSTR (SysFreeString); a null BSTR is the empty owner
//   Variant     one VARIANT (VariantClear); VT_EMPTY is the empty owner
//   ExcepInfo   the strings an EXCEPINFO that IDispatch::Invoke filled holds
//   ScopedTypeAttr  the TYPEATTR a type description lends (ReleaseTypeAttr)
//
// Releasing keeps the thread's last-error value, as closing a handle does.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <utility>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over one reference (null: empty).
  explicit ComPtr(T* pointer) noexcept : p_(pointer) {}
  ~ComPtr() { Close(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(other.Detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  bool IsValid() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return IsValid(); }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }

  // Releases the reference held, if any, and takes over `pointer`'s.
  void Reset(T* pointer) noexcept {
    if (p_ != nullptr) {
      const DWORD error = GetLastError();
      p_->Release();
      SetLastError(error);
    }
    p_ = pointer;
  }
  void Close() noexcept { Reset(nullptr); }
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }
  // For a call that writes a new reference through a pointer.
  T** Receive() noexcept {
    Close();
    return &p_;
  }
  void** ReceiveVoid() noexcept { return reinterpret_cast<void**>(Receive()); }

 private:
  T* p_ = nullptr;
};

class Bstr {
 public:
  Bstr() = default;
  // A new BSTR with `text` (the owner stays empty when there is no memory, or for null text).
  explicit Bstr(const OLECHAR* text) noexcept : b_(SysAllocString(text)) {}
  Bstr(const OLECHAR* text, UINT length) noexcept : b_(SysAllocStringLen(text, length)) {}
  // Takes over `bstr`.
  static Bstr Adopt(BSTR bstr) noexcept {
    Bstr owner;
    owner.b_ = bstr;
    return owner;
  }
  ~Bstr() { Close(); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : b_(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  bool IsValid() const noexcept { return b_ != nullptr; }
  explicit operator bool() const noexcept { return IsValid(); }
  BSTR get() const noexcept { return b_; }
  // The string held, for a call that takes a BSTR argument (the owner keeps it).
  operator BSTR() const noexcept { return b_; }

  void Reset(BSTR bstr) noexcept {
    if (b_ != nullptr) {
      const DWORD error = GetLastError();
      SysFreeString(b_);
      SetLastError(error);
    }
    b_ = bstr;
  }
  void Close() noexcept { Reset(nullptr); }
  [[nodiscard]] BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
  BSTR* Receive() noexcept {
    Close();
    return &b_;
  }

 private:
  BSTR b_ = nullptr;
};

class Variant {
 public:
  Variant() noexcept { VariantInit(&v_); }
  // Takes over what `value` holds.
  static Variant Adopt(const VARIANT& value) noexcept {
    Variant owner;
    owner.v_ = value;
    return owner;
  }
  ~Variant() { Close(); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  Variant(Variant&& other) noexcept : v_(other.Detach()) {}
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  bool IsValid() const noexcept { return V_VT(&v_) != VT_EMPTY; }
  explicit operator bool() const noexcept { return IsValid(); }
  const VARIANT& get() const noexcept { return v_; }

  void Reset(const VARIANT& value) noexcept {
    const DWORD error = GetLastError();
    VariantClear(&v_);
    SetLastError(error);
    v_ = value;
  }
  void Close() noexcept {
    VARIANT empty;
    VariantInit(&empty);
    Reset(empty);
  }
  [[nodiscard]] VARIANT Detach() noexcept {
    VARIANT held = v_;
    VariantInit(&v_);
    return held;
  }
  // For a call that writes a VARIANT result: cleared, and its address.
  VARIANT* Receive() noexcept {
    Close();
    return &v_;
  }

 private:
  VARIANT v_;
};

class ExcepInfo {
 public:
  ExcepInfo() = default;
  ~ExcepInfo() { Close(); }
  ExcepInfo(const ExcepInfo&) = delete;
  ExcepInfo& operator=(const ExcepInfo&) = delete;

  const EXCEPINFO& get() const noexcept { return info_; }
  // Frees the strings held and gives the emptied record to fill.
  EXCEPINFO* Receive() noexcept {
    Close();
    return &info_;
  }
  // Fills in what a deferred filler left for later (pfnDeferredFillIn), once.
  void Complete() noexcept {
    if (info_.pfnDeferredFillIn != nullptr) {
      info_.pfnDeferredFillIn(&info_);
      info_.pfnDeferredFillIn = nullptr;
    }
  }
  void Close() noexcept {
    SysFreeString(info_.bstrSource);
    SysFreeString(info_.bstrDescription);
    SysFreeString(info_.bstrHelpFile);
    info_ = EXCEPINFO{};
  }

 private:
  EXCEPINFO info_{};
};

class ScopedTypeAttr {
 public:
  // The attributes of `info` (which must outlive the owner); empty when they cannot be read.
  explicit ScopedTypeAttr(ITypeInfo* info) noexcept : info_(info) {
    if (info_ == nullptr || FAILED(info_->GetTypeAttr(&attr_))) attr_ = nullptr;
  }
  ~ScopedTypeAttr() {
    if (attr_ != nullptr) info_->ReleaseTypeAttr(attr_);
  }
  ScopedTypeAttr(const ScopedTypeAttr&) = delete;
  ScopedTypeAttr& operator=(const ScopedTypeAttr&) = delete;

  bool IsValid() const noexcept { return attr_ != nullptr; }
  explicit operator bool() const noexcept { return IsValid(); }
  const TYPEATTR* get() const noexcept { return attr_; }
  const TYPEATTR* operator->() const noexcept { return attr_; }

 private:
  ITypeInfo* info_;
  TYPEATTR* attr_ = nullptr;
};
