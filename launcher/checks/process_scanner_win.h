// Whether a program of a given name runs: a Toolhelp snapshot of all processes, each
// executable name upper-cased by the multibyte code page and searched for the name.
#pragma once

#include "framework/cstring.h"

// True when the executable name of a running process contains `name`, without regard to
// case. False when no process matches or the snapshot cannot be taken. The snapshot is
// closed before the call returns.
bool IsProcessRunning(const CString& name);
