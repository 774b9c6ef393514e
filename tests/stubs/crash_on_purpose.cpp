// A program that ends in an unhandled access violation, so that the Wine set-up can be shown to
// report a crash as a failure (ctest case WineRun.ACrashingProgramFails).
#include <cstdio>

int main() {
  std::puts("crashing on purpose");
  std::fflush(stdout);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
