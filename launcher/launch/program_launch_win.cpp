#include "launch/program_launch_win.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <vector>

#include "app/message_box_win.h"
#include "scoped_handles_win.h"
#include "launch/completion_message.h"
#include "launch/completion_pipe_win.h"

namespace {

// A writable, zero-terminated copy of a command line, as CreateProcessA requires.
std::vector<char> WritableCopy(const CString& text, std::size_t minimumSize = 0) {
  std::vector<char> buffer(text.GetString(), text.GetString() + text.GetLength() + 1);
  if (buffer.size() < minimumSize) buffer.resize(minimumSize, '\0');
  return buffer;
}

bool CreateProcessInherited(const CString& program, std::vector<char>& commandLine,
                            ScopedProcessInformation& process) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;  // 68 bytes in the 32-bit build
  return CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                        process.Receive()) != 0;
}

void StartFollowUpProgram(InstallDirSource installDir, DWORD installerId) {
  const CString dir = installDir != nullptr ? installDir() : CString();
  // Without a folder the path would name a program at the root of the current drive.
  if (dir.IsEmpty()) return;
  CString line;
  if (!FormatFollowUpCommandLine(dir, installerId, line)) return;
  std::vector<char> commandLine = WritableCopy(line, kFollowUpCommandLineSize);
  ScopedProcessInformation followUp;  // not waited for: its handles close at once
  CreateProcessInherited(FollowUpProgramPath(dir), commandLine, followUp);
}

}  // namespace

bool ShellStart(const CString& program, const CString& parameters, bool showErrors,
                const char* directory, ScopedHandle* process) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;  // 60 bytes in the 32-bit build
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = program;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = SW_SHOW;
  if (!ShellExecuteExA(&info)) {
    if (showErrors) ShowMessageBox("shell execute failed!", "error", MB_ICONERROR);
    return false;
  }
  process->Reset(info.hProcess);  // none when the shell started no process
  return true;
}

bool WaitForProgram(const ScopedHandle& process, bool showErrors) {
  if (process.IsValid() && WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) {
    if (showErrors) ShowMessageBox("wait failed!", "error", MB_ICONERROR);
    return false;
  }
  return true;
}

bool ShellLaunch(const CString& program, const CString& parameters, bool showErrors, bool wait,
                 const char* directory) {
  ScopedHandle process;
  if (!ShellStart(program, parameters, showErrors, directory, &process)) return false;
  return !wait || WaitForProgram(process, showErrors);
}

bool LaunchWithCompletionPipe(const CString& program, const CString& commandLine,
                              InstallDirSource installDir, const char* pipeName) {
  std::vector<char> line = WritableCopy(commandLine);
  ScopedProcessInformation installer;
  if (!CreateProcessInherited(program, line, installer)) return false;

  const auto exchange = std::make_shared<CopyEndExchange>();
  exchange->pipeName = pipeName;
  CopyEndListener listener(exchange);
  if (!listener.Start() || installer.process() == nullptr) return false;

  const HANDLE handles[2] = {listener.thread.get(), installer.process()};
  const DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  bool result = true;
  if (which == WAIT_OBJECT_0) {
    if (IsCopyEndMessage(exchange->message)) StartFollowUpProgram(installDir, installer.processId());
  } else if (which != WAIT_OBJECT_0 + 1) {
    result = false;
  }
  // The installer goes on; its handles close with their owner. A listener still waiting
  // keeps its own share of the exchange record and ends with the process.
  return result;
}
