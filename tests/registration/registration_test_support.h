// Helpers of the registration tests: registry trees written as sorted lines, the keys the
// two class scripts and the type library write, copies of Vanu.dll at chosen paths, the
// library's registration exports, and programs run with their output captured.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "scoped_handles_win.h"

namespace registration_test {

const wchar_t kCommandBarsClsid[] = L"{53C96D87-1D3A-40F6-AF4F-6700640FF670}";
const wchar_t kDocumentPropertiesClsid[] = L"{53831E27-8A8C-4D13-AAED-7146321471E5}";
const wchar_t kLibId[] = L"{CF60A685-22C5-424D-A074-24FF80932E03}";

// UTF-8 of `text`.
std::string Narrow(const std::wstring& text);

// --- Registry ----------------------------------------------------------------------------

bool RegistryKeyExists(HKEY root, const std::wstring& path);

// Deletes `path` below `root` with all its subkeys; a missing key is no error.
void DeleteRegistryTree(HKEY root, const std::wstring& path);

// The key `path` below `root` and everything below it, one sorted line per key and per
// named value:
//   `.` or `.\A\B` for a key without default value, followed by ` = "text"` when it has one;
//   `.\A : name = "text"` for a named value.
// Values that are not strings are written as <type N>. Empty when the key is missing.
std::vector<std::string> RegistryTree(HKEY root, const std::wstring& path);

// Creates keys and values from lines in RegistryTree's form, relative to `path` below `root`
// (`.` standing for `path`). False when a line cannot be read or written.
bool CreateRegistryTree(HKEY root, const std::wstring& path, const std::vector<std::string>& lines);

// One key that the two class scripts write below HKEY_CLASSES_ROOT, with the tree it must
// hold after registration from `dllPath`.
struct ExpectedKey {
  std::wstring path;
  std::vector<std::string> tree;
};
std::vector<ExpectedKey> KeysOfBothScripts(const std::wstring& dllPath);

// Whatever registration of Vanu (from any path) left below HKEY_CLASSES_ROOT removed: the
// ProgID and class keys of both scripts and the type library's entries.
void RemoveVanuRegistration();

// True when any key of both scripts or the type library's key exists.
bool AnyVanuKeyExists();

// The shipped i686 Vanu.dll (build/win32/bin) and the x64 one (build/win64/bin), as Windows
// paths.
std::wstring ShippedI686Vanu();
std::wstring ShippedX64Vanu();

// The target of the library that the Vanu.dll beside the test program carries (and registers):
// SYS_WIN64 for the x86_64 build, SYS_WIN32 for an i686 one.
constexpr SYSKIND kOwnTarget = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

// The path the type library is registered under for `target` ("" when none).
std::wstring RegisteredTypeLibraryPath(SYSKIND target = kOwnTarget);

// --- Files -------------------------------------------------------------------------------

std::wstring VanuDllBesideProgram();

// A new empty folder below the temporary folder, named after `name` and the process.
std::wstring FreshFolder(const std::wstring& name);

// Removes `path` and everything below it, however deep.
void RemoveFolder(const std::wstring& path);

// A copy of Vanu.dll beside the program whose full path has exactly `length` characters, in
// a new folder below the temporary folder (nested as deep as it takes), removed with its
// folders when the object goes (unload any library loaded from it first). path() is "" when
// the copy could not be made.
class VanuCopyAtPathLength {
 public:
  explicit VanuCopyAtPathLength(std::size_t length);
  VanuCopyAtPathLength(const VanuCopyAtPathLength&) = delete;
  VanuCopyAtPathLength& operator=(const VanuCopyAtPathLength&) = delete;
  ~VanuCopyAtPathLength() { RemoveFolder(root_); }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring root_;
  std::wstring path_;
};

// --- The library and other programs ---------------------------------------------------

// The library at a path, loaded for the object's life, with its two registration exports.
class LoadedVanu {
 public:
  explicit LoadedVanu(const std::wstring& path);
  LoadedVanu(const LoadedVanu&) = delete;
  LoadedVanu& operator=(const LoadedVanu&) = delete;
  ~LoadedVanu();
  bool loaded() const { return register_ != nullptr && unregister_ != nullptr; }
  HRESULT Register() const { return register_(); }
  HRESULT Unregister() const { return unregister_(); }

 private:
  ScopedModule module_;
  HRESULT(WINAPI* register_)() = nullptr;
  HRESULT(WINAPI* unregister_)() = nullptr;
};

struct ProgramRun {
  bool started = false;
  bool finished = false;  // false when it outlived the time-out (it was then ended)
  DWORD exitCode = 0xdeadbeef;
  std::string output;  // what it wrote to its standard output
};

// Runs `commandLine` with its standard output going to a file, waits at most `timeoutMs`,
// and ends it (by its handle) if it is still running then.
ProgramRun RunProgram(const std::wstring& commandLine, DWORD timeoutMs);

// The path of `program` in the system folder.
std::wstring SystemProgram(const wchar_t* program);

}  // namespace registration_test
