/*
 * Helpers shared by the registration tests: UTF-8 and UTF-16 conversion, reading a registry
 * subtree into text lines and writing one back from the same line form, deleting subtrees, and the
 * keys the two applied scripts must write. RemoveVanuRegistration and AnyVanuKeyExists both walk
 * KeysOfBothScripts plus the TypeLib key, so what one clears is what the other checks. The rest
 * deals with files and processes: per-process temp folders, folders deeper than MAX_PATH, the
 * shipped DLLs under drive Z:, a module's register exports, and running a program with its output
 * captured.
 */
#include "registration_test_support.h"

#include <oleauto.h>

#include <algorithm>

#include "vanu_versions.h"

namespace registration_test {

namespace {

// Two passes: the first call, with no buffer, returns the needed length and the second fills the
// string; empty text returns at once rather than reaching the sizing call with a zero length.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// Adds one line per named value (`rel : name = "text"`) and one line for the key itself, with its
// default value if set (`rel = "text"`), then recurses into each subkey as `rel\name`. Example: a
// key with default "x" and a subkey A holding T="y" gives `. = "x"`, `.\A : T = "y"` and `.\A`.
void CollectTree(HKEY key, const std::string& relative, std::vector<std::string>* lines) {
  std::string keyLine = relative;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD nameLength = 16384;
    DWORD type = 0;
    BYTE data[4096];
    // Reading at most two bytes less than the buffer leaves room for the terminator written below,
    // since a stored string need not end in one.
    DWORD size = sizeof(data) - sizeof(wchar_t);
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) !=
        ERROR_SUCCESS) {
      break;
    }
    std::string text;
    if (type == REG_SZ) {
      data[size] = 0;
      data[size + 1] = 0;
      text = "\"" + Narrow(reinterpret_cast<const wchar_t*>(data)) + "\"";
    } else {
      // Other value types show only their type number, so trees compare the kind of a value but
      // not its data.
      text = "<type " + std::to_string(type) + ">";
    }
    // An empty value name is the key's default value, folded into the key's own line.
    if (nameLength == 0) {
      keyLine += " = " + text;
    } else {
      lines->push_back(relative + " : " + Narrow(std::wstring(name, nameLength)) + " = " + text);
    }
  }
  lines->push_back(keyLine);
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY child = nullptr;
    // A subkey that cannot be opened for reading is skipped, so its lines are missing rather than
    // ending the walk.
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    CollectTree(child, relative + "\\" + Narrow(std::wstring(name, length)), lines);
    RegCloseKey(child);
  }
}

// Creates the key and any missing parents; with a value, writes it as REG_SZ under `name`, or as
// the default value when `name` is null, counting the terminator in the size. With no value only
// the key is made.
bool SetString(HKEY root, const std::wstring& path, const std::wstring* name,
               const std::wstring* value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  LONG rc = ERROR_SUCCESS;
  if (value != nullptr) {
    rc = RegSetValueExW(key, name != nullptr ? name->c_str() : nullptr, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value->c_str()),
                        static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = temp;
  // The trailing backslash is dropped so callers can append "\\name".
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

// With the extended-length syntax, for folders deeper than MAX_PATH.
void RemoveFolder(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  // Depth first: files are deleted and subfolders removed before the folder itself, since
  // RemoveDirectoryW removes only an empty folder; the prefix is added at each call, children are
  // joined to the plain path.
  const HANDLE search = FindFirstFileW((L"\\\\?\\" + path + L"\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolder(child);
      } else {
        DeleteFileW((L"\\\\?\\" + child).c_str());
      }
    } while (FindNextFileW(search, &data));
    FindClose(search);
  }
  RemoveDirectoryW((L"\\\\?\\" + path).c_str());
}

// The same two passes as Widen, from UTF-16 to UTF-8.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length,
                      nullptr, nullptr);
  return narrow;
}

bool RegistryKeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A missing key returns quietly. Child names are collected before any is deleted, because deleting
// while enumerating by index shifts the indices and would skip keys.
void DeleteRegistryTree(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::wstring> children;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    children.emplace_back(name, length);
  }
  for (const std::wstring& child : children) DeleteRegistryTree(key, child);
  RegCloseKey(key);
  // RegDeleteKeyW removes only a key with no subkeys, hence the children first.
  RegDeleteKeyW(root, path.c_str());
}

// A missing key gives no lines; sorting makes the result independent of enumeration order, which
// is why tests sort their expected lines too.
std::vector<std::string> RegistryTree(HKEY root, const std::wstring& path) {
  std::vector<std::string> lines;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
  CollectTree(key, ".", &lines);
  RegCloseKey(key);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Parses the line form RegistryTree produces. It stops with false at the first malformed line or
// failed write, and the keys written before it stay.
bool CreateRegistryTree(HKEY root, const std::wstring& path,
                        const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // `.\A : name = "text"`, `.\A = "text"` or `.\A`.
    if (line.empty() || line[0] != '.') return false;
    std::string keyPart = line;
    std::string name, value;
    bool hasName = false, hasValue = false;
    const std::size_t equals = line.find(" = \"");
    if (equals != std::string::npos) {
      if (line.back() != '"') return false;
      hasValue = true;
      // Skips the four characters of ` = "` and drops the closing quote. Example: `. = "x"` has
      // size 7 and equals at 1, so substr(5, 1) gives "x".
      value = line.substr(equals + 4, line.size() - equals - 5);
      keyPart = line.substr(0, equals);
    }
    const std::size_t colon = keyPart.find(" : ");
    if (colon != std::string::npos) {
      hasName = true;
      name = keyPart.substr(colon + 3);
      keyPart = keyPart.substr(0, colon);
    }
    // A key part of "." adds nothing, so that line addresses `path` itself.
    const std::wstring keyPath = path + Widen(keyPart.substr(1));
    const std::wstring wideName = Widen(name), wideValue = Widen(value);
    if (!SetString(root, keyPath, hasName ? &wideName : nullptr, hasValue ? &wideValue : nullptr)) {
      return false;
    }
  }
  return true;
}

// Six keys, each with the lines RegistryTree should give for it; `dllPath` only fills the
// InprocServer32 default, so callers that need just the paths pass "".
std::vector<ExpectedKey> KeysOfBothScripts(const std::wstring& dllPath) {
  const std::string cb = Narrow(kCommandBarsClsid), dp = Narrow(kDocumentPropertiesClsid);
  const std::string lib = Narrow(kLibId), path = Narrow(dllPath);
  return {
      {L"VaNu.CommandBars.1", {". = \"CommandBars Class\"", ".\\CLSID = \"" + cb + "\""}},
      {L"VaNu.CommandBars",
       {". = \"CommandBars Class\"", ".\\CLSID = \"" + cb + "\"",
        ".\\CurVer = \"VaNu.CommandBars.1\""}},
      {std::wstring(L"CLSID\\") + kCommandBarsClsid,
       {". = \"CommandBars Class\"", ".\\InprocServer32 : ThreadingModel = \"both\"",
        ".\\InprocServer32 = \"" + path + "\"", ".\\ProgID = \"VaNu.CommandBars.1\"",
        ".\\Programmable", ".\\TypeLib = \"" + lib + "\"",
        ".\\VersionIndependentProgID = \"VaNu.CommandBars\""}},
      {L"Vanu.DocumentProperties.1",
       {". = \"CDocumentProperties Class\"", ".\\CLSID = \"" + dp + "\""}},
      // The version-independent ProgID has CurVer only.
      {L"Vanu.DocumentProperties",
       {". = \"CDocumentProperties Class\"", ".\\CurVer = \"Vanu.DocumentProperties.1\""}},
      {std::wstring(L"CLSID\\") + kDocumentPropertiesClsid,
       {". = \"CDocumentProperties Class\"", ".\\InprocServer32 : ThreadingModel = \"Apartment\"",
        ".\\InprocServer32 = \"" + path + "\"", ".\\ProgID = \"Vanu.DocumentProperties.1\"",
        ".\\Programmable", ".\\TypeLib = \"" + lib + "\"", ".\\Version = \"1.0\"",
        ".\\VersionIndependentProgID = \"Vanu.DocumentProperties\""}},
  };
}

// Deletes each script key, then has the platform unregister the win32 library, then deletes the
// whole TypeLib key, which also takes entries of any other target.
void RemoveVanuRegistration() {
  for (const ExpectedKey& key : KeysOfBothScripts(L""))
    DeleteRegistryTree(HKEY_CLASSES_ROOT, key.path);
  // The interface keys that RegisterTypeLib wrote go with the platform's own unregistration.
  GUID libid;
  if (SUCCEEDED(CLSIDFromString(const_cast<LPOLESTR>(kLibId), &libid))) {
    UnRegisterTypeLib(libid,
        VANU_TYPELIB_VERSION_MAJOR, VANU_TYPELIB_VERSION_MINOR, 0x0409, SYS_WIN32);
  }
  DeleteRegistryTree(HKEY_CLASSES_ROOT, std::wstring(L"TypeLib\\") + kLibId);
}

// Checks the same keys RemoveVanuRegistration clears.
bool AnyVanuKeyExists() {
  for (const ExpectedKey& key : KeysOfBothScripts(L"")) {
    if (RegistryKeyExists(HKEY_CLASSES_ROOT, key.path)) return true;
  }
  return RegistryKeyExists(HKEY_CLASSES_ROOT, std::wstring(L"TypeLib\\") + kLibId);
}

// Reads the default value of `TypeLib\{lib}\1.0\409\win64` for SYS_WIN64 and of `...\win32` for
// any other target; a missing key gives "". The buffer is zeroed and the size leaves one
// character, so the text always ends.
std::wstring RegisteredTypeLibraryPath(SYSKIND target) {
  const std::wstring key = std::wstring(L"TypeLib\\") + kLibId + L"\\1.0\\409\\" +
                           (target == SYS_WIN64 ? L"win64" : L"win32");
  wchar_t value[1024] = {};
  LONG size = sizeof(value) - sizeof(wchar_t);
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return L"";
  return value;
}

namespace {
// Prefixes Z: and turns slashes into backslashes; each byte is widened on its own, so only ASCII
// paths map as written.
std::wstring WindowsPath(const std::string& unixPath) {
  std::wstring path = L"Z:";
  for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}
}  // namespace

std::wstring ShippedI686Vanu() { return WindowsPath(VANU_WIN32_BIN_DIR "/Vanu.dll"); }
std::wstring ShippedX64Vanu() { return WindowsPath(VANU_WIN64_BIN_DIR "/Vanu.dll"); }

// The folder of the running program, with Vanu.dll appended.
std::wstring VanuDllBesideProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring s(path);
  return s.substr(0, s.rfind(L'\\')) + L"\\Vanu.dll";
}

// The process id in the name keeps concurrent runs apart, and anything left from an earlier run is
// removed first. Example: "vanu-tlb" in process 1234 gives `<temp>\vanu-tlb-1234`.
std::wstring FreshFolder(const std::wstring& name) {
  const std::wstring folder =
      TempFolder() + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  RemoveFolder(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Nests folders below a fresh root until `folder\Vanu.dll` has exactly `length` characters, then
// copies the DLL there. path_ stays unset when the root is already too long, when `length` is one
// over, or when a folder or the copy fails.
VanuCopyAtPathLength::VanuCopyAtPathLength(std::size_t length)
    : root_(FreshFolder(L"vanu-long")) {
  const std::wstring file = L"\\Vanu.dll";
  std::wstring folder = root_;
  // One character missing cannot be made up by a folder (a backslash and a name).
  if (folder.size() + file.size() > length || folder.size() + file.size() + 1 == length) return;
  // Deepen by folders of at most 100 characters until the file's path has `length`.
  while (folder.size() + file.size() < length) {
    // Each step adds a backslash and step-1 letters, at most 100. Example: with 50 characters and
    // length 153, missing is 103 and step 101 leaves 2, which the next step fills as "\d".
    const std::size_t missing = length - folder.size() - file.size();
    // A step of one character would be a lone backslash: keep two for the last step.
    std::size_t step = std::min<std::size_t>(missing, 101);
    // With missing 102, step 101 would leave 1, so step becomes 100 and 2 remain.
    if (missing - step == 1) --step;
    folder += L"\\" + std::wstring(step - 1, L'd');
    if (!CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) return;
  }
  const std::wstring path = folder + file;
  if (CopyFileW(VanuDllBesideProgram().c_str(), (L"\\\\?\\" + path).c_str(), FALSE)) path_ = path;
}

LoadedVanu::LoadedVanu(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
  // When loading fails the exports are not looked up.
  if (!module_) return;
  register_ = reinterpret_cast<HRESULT(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(module_.get(), "DllRegisterServer")));
  unregister_ = reinterpret_cast<HRESULT(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(module_.get(), "DllUnregisterServer")));
}

LoadedVanu::~LoadedVanu() = default;

// The child's standard output and error go to a file in a fresh folder; after the wait the file is
// read back and its folder removed.
ProgramRun RunProgram(const std::wstring& commandLine, DWORD timeoutMs) {
  ProgramRun run;
  const std::wstring outputPath = FreshFolder(L"vanu-run") + L"\\output.txt";
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  const HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return run;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command-line buffer, so it gets a copy.
  std::wstring mutableLine = commandLine;
  run.started = CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process) != 0;
  // Closing the parent's handle leaves only the child writing, so the file can be reopened for
  // reading afterwards.
  CloseHandle(output);
  if (!run.started) return run;
  run.finished = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
  // A run past the timeout is terminated and given up to ten seconds to end before its exit code
  // is read.
  if (!run.finished) {
    TerminateProcess(process.hProcess, 0xdead);
    WaitForSingleObject(process.hProcess, 10000);
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const HANDLE written =
      CreateFileW(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (written != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(written, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
      run.output.append(buffer, read);
    }
    CloseHandle(written);
  }
  RemoveFolder(outputPath.substr(0, outputPath.rfind(L'\\')));
  return run;
}

// The program's full path in the system directory.
std::wstring SystemProgram(const wchar_t* program) {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\" + program;
}

}  // namespace registration_test
