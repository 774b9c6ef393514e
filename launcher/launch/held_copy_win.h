// Running a program from a copy that nobody else can swap: the removal program of an earlier
// product runs from a copy in the user's temporary folder, a folder every process of the user
// may write, while setup.exe runs as an administrator.
#pragma once

#include "framework/cstring.h"

// Copies `program` to `copy` (replacing what lies there), opens the copy for reading with
// reading the only access others keep (so no process can write, rename or delete it while it
// is held), checks through that handle that it holds exactly the program's bytes, starts it
// through the shell (ShellStart, errors shown), lets go of it once the start has been made
// (the program may remove its own copy) and waits for it (WaitForProgram, errors shown).
// FALSE, with nothing started and nothing shown, when the copy cannot be made or held, or
// does not hold the program's bytes; TRUE once a start was tried.
bool RunFromHeldCopy(const CString& program, const CString& copy);
