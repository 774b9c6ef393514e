/*
 * Checks JudgeEngineFile against rows of reparse flag, reported size and expected size, each with
 * its due verdict: only a plain file whose size differs from a nonnegative expected size is
 * deleted, and a failure names the row index.
 */
#include "engine/engine_file_verdict.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineFileVerdictTest, OnlyAPlainFileOfAnotherSizeIsDeleted) {
  using V = EngineFileVerdict;
  const struct {
    bool reparsePoint;
    long long size, expected;
    V verdict;
  } rows[] = {
      {false, 77824, 77824, V::kKeep},
      {false, 77825, 77824, V::kDelete},
      {false, 0, 77824, V::kDelete},
      {false, 12345, -1, V::kKeep},    // no size test
      {true, 77825, 77824, V::kKeep},  // a link in place of the file: never deleted through
      {true, 77824, 77824, V::kKeep},
  };
  for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    EXPECT_EQ(rows[i].verdict, JudgeEngineFile(rows[i].reparsePoint, rows[i].size, rows[i].expected))
        << "row " << i;
  }
}

}  // namespace
