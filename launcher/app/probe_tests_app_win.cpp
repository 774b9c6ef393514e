// The one application object of the probe tests, whose record and process operations they
// call; setup.exe has its own in setup_main_win.cpp.
#include "app/setup_app_win.h"

SetupApp& TheSetupApp() {
  static SetupApp app;
  return app;
}
