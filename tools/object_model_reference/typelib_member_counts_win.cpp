// typelib_member_counts VANU_DLL
//
// For the page test: prints one line "<interface>\t<members>" per interface of the type library
// in the DLL, read apart from the generator, by another route: the member count is the
// dispatch view's function count (which includes every inherited function) less the seven of
// IUnknown and IDispatch. Exit status 0; 1 with a line on standard error when the library
// cannot be read.
#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// IUnknown's three functions and IDispatch's four.
constexpr int kDispatchFunctions = 7;

std::wstring WindowsPath(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  std::wstring out = L"Z:";
  for (wchar_t c : path) out += (c == L'/') ? L'\\' : c;
  return out;
}

int PrintCounts(ITypeLib* lib) {
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfo(i, &info))) return 1;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) {
      info->Release();
      return 1;
    }
    if (attr->typekind == TKIND_DISPATCH) {
      BSTR name = nullptr;
      info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
      std::printf("%ls\t%d\n", name ? name : L"?", attr->cFuncs - kDispatchFunctions);
      SysFreeString(name);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: typelib_member_counts VANU_DLL\n");
    return 2;
  }
  const std::wstring path = WindowsPath(argv[1]);
  LocalFree(argv);
  ITypeLib* lib = nullptr;
  const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib);
  if (FAILED(hr)) {
    std::fprintf(stderr, "typelib_member_counts: LoadTypeLibEx failed: 0x%08lX\n",
                 static_cast<unsigned long>(hr));
    return 1;
  }
  const int status = PrintCounts(lib);
  lib->Release();
  if (status != 0) std::fprintf(stderr, "typelib_member_counts: the library cannot be read\n");
  return status;
}
