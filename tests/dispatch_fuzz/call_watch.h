// CallWatch: what the dispatch fuzzer is doing now, for the two ways a run can end without a
// call returning. A crash reaches the process's unhandled-exception filter, which prints the
// call that crashed (with its seed and number) and lets the process end with the exception's
// code; a call that does not return within the stall limit is printed by a watchdog thread,
// which then ends the process with status 3. Either way the run fails.
#pragma once

#include <string>

namespace vanu_fuzz {

// Installs the filter and starts the watchdog (`stallSeconds` without a new call).
void StartCallWatch(unsigned stallSeconds);
// Stops the watchdog (bounded wait for its thread).
void StopCallWatch();
// The call about to be made: its text (kept up to 4 KiB) and one step of progress.
void NoteCall(const std::string& text);

}  // namespace vanu_fuzz
