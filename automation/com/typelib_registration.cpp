#include "typelib_registration.h"

#include "com_owners_win.h"
#include "wide_text.h"

namespace {

// The library of the module at `modulePath`, loaded from the module or the .tlb beside it
// without registering anything, and the path it came from. S_OK, or the error of the last
// attempt (nothing written then).
HRESULT LoadLibraryOf(const std::u16string& modulePath, ComPtr<ITypeLib>* lib,
                      std::u16string* loadedFrom) {
  HRESULT hr = LoadTypeLibEx(Wide(modulePath), REGKIND_NONE, lib->Receive());
  if (SUCCEEDED(hr)) {
    *loadedFrom = modulePath;
    return hr;
  }
  const std::u16string beside = TypeLibraryBeside(modulePath);
  hr = LoadTypeLibEx(Wide(beside), REGKIND_NONE, lib->Receive());
  if (SUCCEEDED(hr)) *loadedFrom = beside;
  return hr;
}

}  // namespace

std::u16string TypeLibraryBeside(const std::u16string& modulePath) {
  const std::size_t slash = modulePath.rfind(u'\\');
  const std::size_t dot = modulePath.rfind(u'.');
  const bool hasExtension =
      dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  return (hasExtension ? modulePath.substr(0, dot) : modulePath) + u".tlb";
}

HRESULT RegisterTypeLibraryOf(const std::u16string& modulePath) {
  ComPtr<ITypeLib> lib;
  std::u16string path;
  const HRESULT hr = LoadLibraryOf(modulePath, &lib, &path);
  if (FAILED(hr)) return hr;
  return RegisterTypeLib(lib.get(), const_cast<LPOLESTR>(Wide(path)), nullptr);
}

HRESULT UnregisterTypeLibraryOf(const std::u16string& modulePath) {
  ComPtr<ITypeLib> lib;
  std::u16string path;
  HRESULT hr = LoadLibraryOf(modulePath, &lib, &path);
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  hr = lib->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  const TLIBATTR copy = *attributes;
  lib->ReleaseTLibAttr(attributes);
  return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid,
                           copy.syskind);
}
