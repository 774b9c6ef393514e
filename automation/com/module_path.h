// The full path of a module's file, as the platform reports it.
#pragma once

#include <windows.h>

#include <string>

// S_OK with *path set to the path of `module`'s file (no terminator counted). A path of
// MAX_PATH (260) characters or more gives HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)
// (0x8007007A); any other failure the platform's last error as an HRESULT. *path is left
// untouched on failure.
HRESULT GetModulePath(HINSTANCE module, std::u16string* path);
