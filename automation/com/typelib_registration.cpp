#include "typelib_registration.h"

namespace {

// Owns the ITypeLib a load returned.
class LoadedTypeLibrary {
 public:
  LoadedTypeLibrary() = default;
  ~LoadedTypeLibrary() {
    if (lib_ != nullptr) lib_->Release();
  }
  LoadedTypeLibrary(const LoadedTypeLibrary&) = delete;
  LoadedTypeLibrary& operator=(const LoadedTypeLibrary&) = delete;

  // Loads the library of the module at `modulePath`, from the module or the .tlb beside it,
  // without registering anything. S_OK, or the error of the last attempt.
  HRESULT Load(const std::wstring& modulePath) {
    HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, &lib_);
    if (SUCCEEDED(hr)) {
      path_ = modulePath;
      return hr;
    }
    lib_ = nullptr;
    const std::wstring beside = TypeLibraryBeside(modulePath);
    hr = LoadTypeLibEx(beside.c_str(), REGKIND_NONE, &lib_);
    if (FAILED(hr)) {
      lib_ = nullptr;
      return hr;
    }
    path_ = beside;
    return hr;
  }
  ITypeLib* get() const { return lib_; }
  const std::wstring& path() const { return path_; }

 private:
  ITypeLib* lib_ = nullptr;
  std::wstring path_;
};

}  // namespace

std::wstring TypeLibraryBeside(const std::wstring& modulePath) {
  const std::size_t slash = modulePath.rfind(L'\\');
  const std::size_t dot = modulePath.rfind(L'.');
  const bool hasExtension =
      dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? modulePath.substr(0, dot) : modulePath) + L".tlb";
}

HRESULT RegisterTypeLibraryOf(const std::wstring& modulePath) {
  LoadedTypeLibrary lib;
  const HRESULT hr = lib.Load(modulePath);
  if (FAILED(hr)) return hr;
  return RegisterTypeLib(lib.get(), const_cast<LPOLESTR>(lib.path().c_str()), nullptr);
}

HRESULT UnregisterTypeLibraryOf(const std::wstring& modulePath) {
  LoadedTypeLibrary lib;
  HRESULT hr = lib.Load(modulePath);
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  hr = lib.get()->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  const TLIBATTR copy = *attributes;
  lib.get()->ReleaseTLibAttr(attributes);
  return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid,
                           copy.syskind);
}
