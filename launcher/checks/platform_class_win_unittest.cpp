#include "checks/platform_class_win.h"

#include <gtest/gtest.h>

// Wine reports an NT-family Windows in a default prefix.
TEST(PlatformClassTest, RunningSystemIsNtFamily) { EXPECT_EQ(0, GetPlatformClass()); }
