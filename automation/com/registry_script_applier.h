// Applies a parsed registration script (registry_script.h) to the registry, for
// registration or for unregistration, below a given classes key (the machine's
// Software\Classes). Keys are opened and deleted as themselves: a symbolic link among the keys
// a deletion reaches is deleted as the link, never followed to what it points to.
//
// Registration, for each root block in turn: each key is created or opened and its default
// and named values are set (a default value is written whether the key is new or not); a
// ForceRemove key is first deleted with its whole subtree. When anything inside a root block
// fails, that block is at once applied for unregistration and the failure is returned; the
// blocks before it stay registered.
//
// Unregistration, for each key, deepest first: the named values the script names are
// removed, then the key itself if it is not NoRemove and has no subkeys left. A key that does
// not exist is no error; keys and values the script does not name are left alone, and a key
// that keeps such a subkey stays.
#pragma once

#include <windows.h>

#include "registry_script.h"

// Creates or opens `name` below `parent` for reading and writing. ERROR_SUCCESS with *key
// set, or a Win32 error code with *key null.
typedef LONG (*RegistryKeyCreator)(HKEY parent, const wchar_t* name, HKEY* key);

// Replaces the key creator that registration uses in this process and returns the one it
// replaced; null puts the platform's back. Tests use it to make creation fail with
// ERROR_ACCESS_DENIED, which Wine never reports for HKEY_CLASSES_ROOT.
RegistryKeyCreator SetRegistryKeyCreator(RegistryKeyCreator creator);

// S_OK, or HRESULT_FROM_WIN32 of the first registry error (after the failed block's
// unregistration, whose own errors are not reported).
HRESULT RegisterRegistryScript(const RegistryScript& script, HKEY classesRoot);

// S_OK, or HRESULT_FROM_WIN32 of the first registry error other than a missing key; the scan
// goes on after an error, so that whatever can be removed is.
HRESULT UnregisterRegistryScript(const RegistryScript& script, HKEY classesRoot);
