#include "framework/win_app_win.h"

#include <new>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain(HINSTANCE instance, const char* commandLineTail, int show) noexcept {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 0;
  try {
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLineTail != nullptr ? commandLineTail : "";
    app->m_nCmdShow = show;
    app->InitInstance();  // its result only decides whether a message loop would run: never
  } catch (const std::bad_alloc&) {
    // Out of memory ends the run where it happened, as a failed step does: nothing more is
    // started, and the process ends normally.
  }
  return 0;
}
