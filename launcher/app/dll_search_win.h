// The first step of setup.exe: DLLs that are loaded by name while it runs (system code loads
// many) come from the system folder only, never from the folder setup.exe was started from,
// which is often a Downloads folder where anybody may have left a DLL of the same name.
#pragma once

// Where the system has SetDefaultDllDirectories (Windows 8, and earlier systems with its
// update), it is called with LOAD_LIBRARY_SEARCH_SYSTEM32: the system folder is then the only
// place searched. Elsewhere SetDllDirectoryA("") takes at least the current folder out of the
// search. Systems with neither (Windows 9x) are left as they are. Both functions are looked
// up at run time, so the program starts on every system. Nothing is reported.
void RestrictDllSearchToSystemFolder() noexcept;
