/*
 * Keeps reparse points and files without a size test; deletes only on a size mismatch.
 */
#include "engine/engine_file_verdict.h"

EngineFileVerdict JudgeEngineFile(bool isReparsePoint, long long size, long long expectedSize) {
  if (isReparsePoint || expectedSize < 0 || size == expectedSize) return EngineFileVerdict::kKeep;
  return EngineFileVerdict::kDelete;
}
