#include "typelib_registration.h"

#include "wide_text.h"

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
  HRESULT Load(const std::u16string& modulePath) {
    HRESULT hr = LoadTypeLibEx(Wide(modulePath), REGKIND_NONE, &lib_);
    if (SUCCEEDED(hr)) {
      path_ = modulePath;
      return hr;
    }
    lib_ = nullptr;
    const std::u16string beside = TypeLibraryBeside(modulePath);
    hr = LoadTypeLibEx(Wide(beside), REGKIND_NONE, &lib_);
    if (FAILED(hr)) {
      lib_ = nullptr;
      return hr;
    }
    path_ = beside;
    return hr;
  }
  ITypeLib* get() const { return lib_; }
  const std::u16string& path() const { return path_; }

 private:
  ITypeLib* lib_ = nullptr;
  std::u16string path_;
};

}  // namespace

std::u16string TypeLibraryBeside(const std::u16string& modulePath) {
  const std::size_t slash = modulePath.rfind(u'\\');
  const std::size_t dot = modulePath.rfind(u'.');
  const bool hasExtension =
      dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  return (hasExtension ? modulePath.substr(0, dot) : modulePath) + u".tlb";
}

HRESULT RegisterTypeLibraryOf(const std::u16string& modulePath) {
  LoadedTypeLibrary lib;
  const HRESULT hr = lib.Load(modulePath);
  if (FAILED(hr)) return hr;
  return RegisterTypeLib(lib.get(), const_cast<LPOLESTR>(Wide(lib.path())), nullptr);
}

HRESULT UnregisterTypeLibraryOf(const std::u16string& modulePath) {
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
