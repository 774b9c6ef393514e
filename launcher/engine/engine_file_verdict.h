// Whether the engine check deletes one of the installer engine's files: decided from what the
// file's own open handle reports, never from a second look by its path.
#pragma once

enum class EngineFileVerdict { kKeep, kDelete };

// kDelete only for a plain file whose size is not `expectedSize`. A reparse point (a link or
// junction in place of the file) is kept whatever its size: deleting through it would reach
// what it points to. An `expectedSize` below 0 means the file has no size test (IKernel.exe).
EngineFileVerdict JudgeEngineFile(bool isReparsePoint, long long size, long long expectedSize);
