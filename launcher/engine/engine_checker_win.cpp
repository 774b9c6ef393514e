#include "engine/engine_checker_win.h"

#include <utility>
#include <vector>

#include "app/message_box_win.h"
#include "app/trace_dialog_win.h"
#include "engine/engine_file_verdict.h"
#include "framework/open_for_reading_win.h"
#include "scoped_handles_win.h"
#include "launch/program_launch_win.h"
#include "records/file_exists_win.h"
#include "records/registry_record_win.h"

namespace {

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr int kKernelIndex = 2;  // IKernel.exe: in use while the engine runs, any size

// Marks the file `file` was opened on for deletion, which happens when the handle closes:
// exactly that file, whatever lies at its path meanwhile. The system's NtSetInformationFile
// (on every system of the NT family, where the engine check runs). False on failure, for
// example for a read-only file.
bool DeleteThroughHandle(HANDLE file) {
  struct IoStatusBlock {
    union {
      LONG status;
      void* pointer;
    };
    ULONG_PTR information;
  };
  typedef LONG(NTAPI * NtSetInformationFileFn)(HANDLE, IoStatusBlock*, void*, ULONG, int);
  constexpr int kFileDispositionInformation = 13;
  const auto setInformation = reinterpret_cast<NtSetInformationFileFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetInformationFile")));
  if (setInformation == nullptr) return false;
  IoStatusBlock io = {};
  BOOLEAN deleteFile = TRUE;
  return setInformation(file, &io, &deleteFile, sizeof deleteFile, kFileDispositionInformation) >= 0;
}

// The registrations, in the order they run.
constexpr const char* kRegistrations[] = {"/s oleaut32.dll", "/s shdocvw.dll",
                                          "/s actxprxy.dll", "/s urlmon.dll"};

}  // namespace

const char* const EngineChecker::kEngineFileNames[kEngineFileCount] = {
    "\\corecomp.ini", "\\ctor.dll", "\\IKernel.exe", "\\iuser.dll", "\\objectps.dll"};
const long long EngineChecker::kExpectedSizes[kEngineFileCount] = {28529, 77824, -1, 176128, 32768};

BOOL EngineChecker::Init() {
  if (!GetCommonFilesDir()) {
    WriteTrace("GetCommonFilesDir = FALSE");
    return FALSE;
  }
  engineDir = commonFilesDir + kEngineSubfolder;
  for (int i = 0; i < kEngineFileCount; ++i) engineFiles[i] = engineDir + kEngineFileNames[i];
  const CString systemDir = GetSystemDir();
  if (systemDir.IsEmpty()) {
    WriteTrace("GetSystemDir = FALSE");
    return FALSE;
  }
  this->systemDir = systemDir;
  regsvr32Path = systemDir + "\\regsvr32.exe";
  return TRUE;
}

BOOL EngineChecker::CheckEngine() {
  if (!RepairDlls()) WriteTrace("\r\n RepairDlls = FALSE");
  if (CheckEngineLock()) {
    ShowMessageBox(kLockText, kLockCaption, MB_OK | MB_ICONERROR);
    WriteTrace("\r\n CheckEngineLock = FALSE");
    return FALSE;
  }
  if (CheckEngineDamage()) WriteTrace("\r\n CheckEngineDamage = FALSE");
  return TRUE;
}

BOOL EngineChecker::GetCommonFilesDir() {
  return TryReadRegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CommonFilesDir",
                             commonFilesDir);
}

CString EngineChecker::GetSystemDir() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  // 0 is a failure; a length beyond the buffer is the size it would need.
  if (length == 0 || length >= MAX_PATH) return CString();
  return CString(buffer, length);
}

BOOL EngineChecker::RepairDlls() {
  BOOL allRan = TRUE;
  for (const char* registration : kRegistrations) {
    // The system folder is its current folder: the medium's folder (the launcher's) would be
    // searched for what regsvr32 loads by name.
    if (!ShellLaunch(regsvr32Path, registration, false, true, systemDir)) allRan = FALSE;
  }
  return allRan;
}

BOOL EngineChecker::CheckEngineLock() {
  BOOL locked = FALSE;
  for (const CString& file : engineFiles) {
    if (!FileExists(file)) continue;
    if (!OpenForReading(file, FILE_SHARE_READ).IsValid()) locked = TRUE;
  }
  return locked;
}

BOOL EngineChecker::CheckEngineDamage() {
  std::vector<ScopedFileHandle> toDelete;
  for (int i = 0; i < kEngineFileCount; ++i) {
    if (i == kKernelIndex) continue;
    ScopedFileHandle file(CreateFileA(engineFiles[i], GENERIC_READ | DELETE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!file.IsValid() || !GetFileInformationByHandle(file.get(), &info)) continue;
    const bool reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const long long size =
        static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                               info.nFileSizeLow);
    if (JudgeEngineFile(reparsePoint, size, kExpectedSizes[i]) == EngineFileVerdict::kDelete) {
      toDelete.push_back(std::move(file));
    }
  }
  BOOL damaged = FALSE;
  for (const ScopedFileHandle& file : toDelete) {
    if (!DeleteThroughHandle(file.get())) damaged = TRUE;
  }
  return damaged;
}

void EngineChecker::WriteTrace(CString message) {
  if (traceEnabled != 1 || traceDialogPtr == nullptr) return;
  traceDialogPtr->AppendLine(message);
}
