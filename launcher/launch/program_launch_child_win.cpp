// A test helper, not part of setup.exe: one launch in a process of its own, for
// program_launch_win_unittest.cpp. The test starts this program in a job, so that it can wait
// until the launch and every program it started have ended before it looks at what ran.
//
//   program_launch_child pipe <program> <pipe name> [<install folder>]
//       LaunchWithCompletionPipe with an empty command line; without an install folder the
//       installed suite's folder reads as absent (the empty text).
//   program_launch_child shell <program> <parameters> <wait: 0 or 1>
//       ShellLaunch without error boxes.
//
// Exit code 0 when the launch gave true, 1 when it gave false, 2 for any other command line.
#include <cstring>

#include "framework/cstring.h"
#include "launch/program_launch_win.h"

namespace {

CString g_installDir;

CString InstallDir() { return g_installDir; }

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && argc <= 5 && std::strcmp(argv[1], "pipe") == 0) {
    if (argc == 5) g_installDir = argv[4];
    return LaunchWithCompletionPipe(argv[2], "", InstallDir, argv[3]) ? 0 : 1;
  }
  if (argc == 5 && std::strcmp(argv[1], "shell") == 0) {
    return ShellLaunch(argv[2], argv[3], false, std::strcmp(argv[4], "1") == 0) ? 0 : 1;
  }
  return 2;
}
