#include "module_path.h"

#include "wide_text.h"

HRESULT GetModulePath(HINSTANCE module, std::u16string* path) {
  wchar_t buffer[MAX_PATH];
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
  if (length == 0) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  // A buffer filled to its end holds a path cut short (with or without a terminator).
  if (length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  *path = FromWide(buffer, length);
  return S_OK;
}
