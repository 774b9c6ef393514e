// Entry point of setup.exe: DLLs from the system folder only, then the one application object,
// run by the framework's entry.
#include <windows.h>

#include "app/dll_search_win.h"
#include "app/setup_app_win.h"

namespace {
SetupApp theApp;
}

SetupApp& TheSetupApp() { return theApp; }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineTail, int show) noexcept {
  RestrictDllSearchToSystemFolder();
  return AfxWinMain(instance, commandLineTail, show);
}
