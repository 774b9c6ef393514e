// The start-up step that keeps DLLs out of the program's own folder: a DLL that lies only
// beside this test program loads by its bare name before the step and no longer after it.
// (Each case runs in a process of its own, so the step never reaches another case.)
#include "app/dll_search_win.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Built beside the test program, and nowhere else on the search path.
constexpr char kPlantedDll[] = "planted_probe.dll";

TEST(DllSearchTest, ADllBesideTheProgramNoLongerLoadsByNameAfterTheStep) {
  const HMODULE before = LoadLibraryA(kPlantedDll);
  ASSERT_NE(nullptr, before) << "the DLL beside the program loads by name at first";
  FreeLibrary(before);
  ASSERT_EQ(nullptr, GetModuleHandleA(kPlantedDll));

  RestrictDllSearchToSystemFolder();
  const HMODULE after = LoadLibraryA(kPlantedDll);
  EXPECT_EQ(nullptr, after) << "loaded from the program's folder after the step";
  if (after != nullptr) FreeLibrary(after);
  // System DLLs still load by name.
  const HMODULE system = LoadLibraryA("version.dll");
  EXPECT_NE(nullptr, system);
  if (system != nullptr) FreeLibrary(system);
}

}  // namespace
