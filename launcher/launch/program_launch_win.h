// The two ways the launcher starts programs.
#pragma once

#include "framework/cstring.h"
#include "scoped_handles_win.h"

// The pipe on which the installer reports that it has copied its files.
constexpr const char kCompletionPipeName[] = "\\\\.\\PIPE\\COPYENDPIPE.PIP";

// Starts `program` through the shell (default verb, SW_SHOW, no error UI of the shell's
// own) with `parameters`, in `directory` as its current folder (null: the launcher's own).
// With `wait`, waits without limit until it ends. TRUE when it was started and, with `wait`,
// the wait succeeded; the program's exit code plays no part. With `showErrors`, a failure
// shows "shell execute failed!" or "wait failed!" (caption "error", error icon) before FALSE
// is returned.
bool ShellLaunch(const CString& program, const CString& parameters, bool showErrors, bool wait,
                 const char* directory = nullptr);

// The two halves of ShellLaunch, for a caller that must act between them. ShellStart starts
// the program as ShellLaunch does and hands over the process (empty when the shell started
// none, as for a document); FALSE, with "shell execute failed!" shown when `showErrors`, when
// nothing could be started. WaitForProgram waits without limit for `process` (at once for an
// empty one); FALSE, with "wait failed!" shown when `showErrors`, when the wait failed.
bool ShellStart(const CString& program, const CString& parameters, bool showErrors,
                const char* directory, ScopedHandle* process);
bool WaitForProgram(const ScopedHandle& process, bool showErrors);

// Supplies the installed suite's folder, read when the completion message has arrived.
using InstallDirSource = CString (*)();

// Creates the installer's process with `commandLine` (so an empty string gives it an empty
// command line) and waits for whichever comes first: its end, or the end of the listener on
// `pipeName`. After a "COPYEND" message it starts installDir + "\System\Website.exe" with
// the installer's process id, without waiting; not when the folder is unknown (empty),
// which would start whatever lies at the root of the current drive. TRUE when it waited and
// saw either end; FALSE when the process, the listener or the wait could not be set up.
// Shows nothing.
bool LaunchWithCompletionPipe(const CString& program, const CString& commandLine,
                              InstallDirSource installDir,
                              const char* pipeName = kCompletionPipeName);
