// A DLL with nothing in it, built beside the launcher's test programs only, to stand for a
// DLL that somebody left in the folder setup.exe was started from.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
