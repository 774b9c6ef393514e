#include "registrar.h"

#include <string>

#include "module_path.h"
#include "wide_text.h"
#include "registry_script.h"
#include "registry_script_applier.h"
#include "scoped_handles_win.h"

namespace {

HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The script text of resource `resourceId` in the file at `path`, in UTF-16. S_OK, or the
// platform's last error as an HRESULT; *text is untouched on failure.
HRESULT ReadScript(const std::u16string& path, UINT resourceId, std::u16string* text) {
  const ScopedModule file(LoadLibraryExW(Wide(path), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (file.get() == nullptr) return LastErrorResult();
  const HRSRC resource = FindResourceW(file.get(), MAKEINTRESOURCEW(resourceId), L"REGISTRY");
  if (resource == nullptr) return LastErrorResult();
  const DWORD size = SizeofResource(file.get(), resource);
  const HGLOBAL loaded = LoadResource(file.get(), resource);
  const char* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return LastErrorResult();
  if (size == 0) {
    text->clear();
    return S_OK;
  }
  const int length =
      MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
  if (length <= 0) return LastErrorResult();
  std::u16string converted(static_cast<std::size_t>(length), u'\0');
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size),
                          reinterpret_cast<wchar_t*>(&converted[0]), length) != length) {
    return LastErrorResult();
  }
  text->swap(converted);
  return S_OK;
}

}  // namespace

HRESULT UpdateRegistryFromResource(HINSTANCE module, UINT resourceId, bool registering) {
  std::u16string path;
  HRESULT hr = GetModulePath(module, &path);
  if (FAILED(hr)) return hr;
  const std::u16string quotedPath = DoubleSingleQuotes(path);

  std::u16string text;
  hr = ReadScript(path, resourceId, &text);
  if (FAILED(hr)) return hr;
  const RegistryScriptParseResult parsed = ParseRegistryScript(
      text, {{u"Module", quotedPath}, {u"Module_Raw", quotedPath}, {u"APPID", u""}});
  if (!parsed.ok()) return DISP_E_EXCEPTION;
  // The machine's classes key itself, not the merged HKEY_CLASSES_ROOT view, which writes into
  // a per-user key of the same name wherever one exists.
  ScopedRegistryKey machineClasses;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0,
                                    KEY_READ | KEY_WRITE, machineClasses.Receive());
  if (opened != ERROR_SUCCESS) return HRESULT_FROM_WIN32(opened);
  return registering ? RegisterRegistryScript(parsed.script, machineClasses.get())
                     : UnregisterRegistryScript(parsed.script, machineClasses.get());
}
