// object_model_reference VANU_DLL OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/object-model.html and OUTPUT_FOLDER/object-model.md: the reference of
// the object model that the built Vanu.dll carries in its type library, with what Vanu does for
// each member (reference_writer.h). Runs under Wine at build time; the paths may be Windows
// paths or Linux ones (a path starting with '/' is taken as drive Z:, where Wine maps /).
//
// Steps: load the type library from the DLL (LoadTypeLibEx, REGKIND_NONE: nothing is
// registered), read it, call every member to see what it does (member_probe_win.h), write both
// pages. Each file is written beside its place and moved over it only when complete, so a
// failed run leaves the previous pages or none, never half of one.
// Exit status 0 when both pages were written; 1 with one line on standard error otherwise;
// 2 for a bad command line.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "com_owners_win.h"
#include "member_probe_win.h"
#include "reference_writer.h"
#include "typelib_reader_win.h"

namespace {

using namespace object_model_reference;

// `path` as Windows takes it: a Linux path on drive Z: with backslashes.
std::wstring WindowsPath(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  std::wstring out = L"Z:";
  for (wchar_t c : path) out += (c == L'/') ? L'\\' : c;
  return out;
}

// Writes `text` to `path` through a temporary file beside it. false with `error` on failure
// (the temporary file is removed; `path` keeps what it held).
bool WriteWhole(const std::wstring& path, const std::string& text, std::string* error) {
  const std::wstring temporary = path + L".partial";
  FILE* file = _wfopen(temporary.c_str(), L"wb");
  if (file == nullptr) {
    *error = "cannot create " + Utf8(temporary.c_str());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed ||
      !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary.c_str());
    *error = "cannot write " + Utf8(path.c_str());
    return false;
  }
  return true;
}

bool Generate(const std::wstring& dllPath, const std::wstring& outputFolder, std::string* error) {
  ComPtr<ITypeLib> lib;
  const HRESULT hr = LoadTypeLibOfDll(dllPath, lib.Receive());
  if (FAILED(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    *error = "LoadTypeLibEx failed for " + Utf8(dllPath.c_str()) + ": " + code;
    return false;
  }
  Library library;
  LibraryTypes types;
  if (!ReadLibrary(lib.get(), Utf8(dllPath.c_str()), &library, &types, error)) return false;
  if (!ProbeMembers(dllPath, types, &library, error)) return false;
  return WriteWhole(outputFolder + L"\\object-model.html", ReferenceHtml(library), error) &&
         WriteWhole(outputFolder + L"\\object-model.md", ReferenceMarkdown(library), error);
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) {
    std::fprintf(stderr, "usage: object_model_reference VANU_DLL OUTPUT_FOLDER\n");
    return 2;
  }
  const std::wstring dllPath = WindowsPath(argv[1]);
  const std::wstring outputFolder = WindowsPath(argv[2]);
  LocalFree(argv);

  if (FAILED(CoInitialize(nullptr))) {
    std::fprintf(stderr, "object_model_reference: CoInitialize failed\n");
    return 1;
  }
  std::string error;
  const bool ok = Generate(dllPath, outputFolder, &error);
  CoUninitialize();
  if (!ok) {
    std::fprintf(stderr, "object_model_reference: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
