// ProcessTreeJob: a job object that a test starts a program in, so that it can wait until
// that program and every program it started, directly or not, have ended. A negative check
// ("nothing else was started") then reads the programs' logs after a signal that a late
// start cannot escape, instead of after a fixed pause.
//
// The end is the job's "no active process" message (Wine 8 reports the job's messages for
// grandchildren too). The job's processes are never counted: a console program started
// without a console brings one of Wine's helper processes into the job. Whatever still runs
// in the job when the object goes is ended with it.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scoped_handles_win.h"

class ProcessTreeJob {
 public:
  ProcessTreeJob()
      : job_(CreateJobObjectA(nullptr, nullptr)),
        port_(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)) {
    if (!job_.IsValid() || !port_.IsValid()) return;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {job_.get(), port_.get()};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ready_ = SetInformationJobObject(job_.get(), JobObjectAssociateCompletionPortInformation,
                                     &association, sizeof association) &&
             SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits);
  }
  ProcessTreeJob(const ProcessTreeJob&) = delete;
  ProcessTreeJob& operator=(const ProcessTreeJob&) = delete;

  // Creates `program` with `commandLine` suspended, in `folder` (nullptr: this process's),
  // as the user of `token` when one is given; puts it in the job and lets it run. False when
  // a step fails; a process made on the way is ended then.
  bool Start(const std::string& program, std::string commandLine, const char* folder,
             HANDLE token, ScopedProcessInformation& process) {
    if (!ready_) return false;
    // Wine starts the desktop's window manager (explorer.exe /desktop) for the first process
    // that asks for the desktop window, and closes the desktop a second after its last user
    // has gone. Started by a program in the job, that process would join the job and outlive
    // the run; asking here first starts it, when needed, outside the job, and this process
    // keeps the desktop open while the job runs.
    GetDesktopWindow();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    const BOOL created =
        token != nullptr
            ? CreateProcessAsUserA(token, program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                   CREATE_SUSPENDED, nullptr, folder, &startup, process.Receive())
            : CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, folder, &startup, process.Receive());
    if (!created) return false;
    if (!AssignProcessToJobObject(job_.get(), process.process()) ||
        ResumeThread(process.thread()) == static_cast<DWORD>(-1)) {
      TerminateProcess(process.process(), 1);
      return false;
    }
    return true;
  }

  // Waits until no process of the job is active any more, at most `milliseconds`; false
  // after that time. The job's end messages read on the way make up EndOrder.
  bool WaitUntilEmpty(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!empty_) {
      const DWORD waited = GetTickCount() - start;
      if (!ready_ || waited >= milliseconds) return false;
      DWORD message = 0;
      ULONG_PTR key = 0;
      LPOVERLAPPED detail = nullptr;
      if (!GetQueuedCompletionStatus(port_.get(), &message, &key, &detail, milliseconds - waited)) {
        return false;
      }
      const DWORD processId = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
      if (message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
        endOrder_.push_back(processId);
      } else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
        empty_ = true;
      }
    }
    return true;
  }

  // The process identifiers of the job's processes in the order their ends were reported.
  const std::vector<DWORD>& EndOrder() const { return endOrder_; }

  // Ends every process of the job whose executable is named `name` (without regard to
  // case): for a program that a run leaves running by design.
  void EndProgramsNamed(const std::string& name) {
    ForEachProcessInJob([&](const PROCESSENTRY32& entry, HANDLE process) {
      if (_stricmp(entry.szExeFile, name.c_str()) != 0) return;
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 10000);
    });
  }

  // The job's processes that still run, as "name (process id)" separated by commas: what a
  // failed WaitUntilEmpty reports.
  std::string Running() {
    std::string running;
    ForEachProcessInJob([&](const PROCESSENTRY32& entry, HANDLE process) {
      if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) return;
      if (!running.empty()) running += ", ";
      running += std::string(entry.szExeFile) + " (" + std::to_string(entry.th32ProcessID) + ")";
    });
    return running.empty() ? "none" : running;
  }

  // Ends every process of the job at once.
  void EndAll() {
    if (job_.IsValid()) TerminateJobObject(job_.get(), 1);
  }

 private:
  // Calls `visit(entry, process)` for every process of the job, the process opened for
  // termination, query and waiting.
  template <class Visit>
  void ForEachProcessInJob(Visit visit) {
    const ScopedFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid()) return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
      const ScopedHandle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                                             FALSE, entry.th32ProcessID));
      BOOL inJob = FALSE;
      if (!process.IsValid() || !IsProcessInJob(process.get(), job_.get(), &inJob) || !inJob) continue;
      visit(entry, process.get());
    }
  }

  ScopedHandle job_;
  ScopedHandle port_;
  bool ready_ = false;
  bool empty_ = false;
  std::vector<DWORD> endOrder_;
};

// True when `endOrder` (see ProcessTreeJob::EndOrder) holds the end of `first` before the end
// of `second`.
inline bool EndedBefore(const std::vector<DWORD>& endOrder, DWORD first, DWORD second) {
  const auto firstEnd = std::find(endOrder.begin(), endOrder.end(), first);
  const auto secondEnd = std::find(endOrder.begin(), endOrder.end(), second);
  return firstEnd != endOrder.end() && secondEnd != endOrder.end() && firstEnd < secondEnd;
}
