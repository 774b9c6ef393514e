// The module of Vanu.dll: its module object and the steps the library's entry point runs when
// a process loads and unloads it. (Whether the services have started is whether the Java
// method tables are complete: JavaMethodTablesComplete.)
#pragma once

#include <windows.h>

#include "module.h"

// The library's module object (lock count, object map, termination callbacks).
class CAppModule : public CComModule {};
extern CAppModule _Module;

// Process attach: initialises the module with the object map, `instance` and LIBID_VaNu,
// and switches off thread notifications. Process detach: releases the explicit table's class
// objects and shuts the module down. Every other reason does nothing. Always TRUE.
BOOL VanuDllMain(HINSTANCE instance, DWORD reason) noexcept;
