// The registrar of this module: applies a registration script kept in the module's own file
// as a resource of type "REGISTRY", with the replacements every script may use:
//   %MODULE%, %MODULE_RAW%  the module file's full path, every single quote doubled (the
//                           scripts put it in quotes, where the parser undoes the doubling);
//   %APPID%                 the empty text.
// Registration is always per machine: the scripts' HKCR is HKEY_LOCAL_MACHINE\Software\Classes,
// opened as such (never the merged HKEY_CLASSES_ROOT view, which would write into a per-user
// key of the same name).
#pragma once

#include <windows.h>

// Applies script `resourceId` of `module` for registration (true) or unregistration (false).
// Steps and their failures:
// - the module's path (module_path.h: 0x8007007A for 260 characters or more; nothing is
//   read or written then);
// - the module file loaded as a data file, the resource found and converted to UTF-16 with
//   the calling thread's ANSI code page: a failure gives the platform's last error as an
//   HRESULT;
// - the replacements and the parse: an unknown replacement, a syntax error or a name or
//   value beyond the registry's limits gives DISP_E_EXCEPTION, with nothing written;
// - the machine's classes key opened for reading and writing, then the registry
//   (registry_script_applier.h): S_OK or the first registry error.
HRESULT UpdateRegistryFromResource(HINSTANCE module, UINT resourceId, bool registering);
