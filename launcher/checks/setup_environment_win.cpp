/*
 * Each override either forwards to the SetupApp held by reference or calls a free function of
 * another launcher module under the same name. SetupApp's BOOL results become bool by comparison
 * with FALSE, so any nonzero value counts as true. The static checks below let ShowBox pass the
 * decision's style on unchanged and let a returned answer be compared with kAnswerNo directly.
 * Only TempPath and RemoveFile call Windows themselves.
 */
#include "checks/setup_environment_win.h"

#include <windows.h>

#include "app/message_box_win.h"
#include "app/setup_app_win.h"
#include "checks/platform_class_win.h"
#include "launch/held_copy_win.h"
#include "launch/program_launch_win.h"
#include "records/temp_folder_win.h"

// The decision names the box styles and the No answer without the Windows headers.
static_assert(kErrorBoxStyle == (MB_OK | MB_ICONERROR), "error box");
static_assert(kWarningBoxStyle == (MB_OK | MB_ICONWARNING), "warning box");
static_assert(kQuestionBoxStyle == (MB_YESNO | MB_ICONWARNING), "question box");
static_assert(kAnswerNo == IDNO, "the No answer");

void SetupEnvironment::WriteTrace(const CString& line) { app_.WriteTrace(line); }

int SetupEnvironment::PlatformClass() { return GetPlatformClass(); }

bool SetupEnvironment::HasInstallRights() { return app_.HasInstallRights() != FALSE; }

// The :: qualifier reaches the free function of the same name; unqualified, the call would resolve
// to this member and call itself without end.
void SetupEnvironment::EnsureLocalSettingsTemp() { ::EnsureLocalSettingsTemp(); }

void SetupEnvironment::EnsureAppDataTemp() { ::EnsureAppDataTemp(); }

bool SetupEnvironment::IsProcessRunning(const CString& name) {
  return app_.IsProcessRunning(name) != FALSE;
}

CString SetupEnvironment::SetupFolder() { return app_.moduleDir; }

CString SetupEnvironment::GetOldInstallDir() { return app_.GetOldInstallDir(); }

CString SetupEnvironment::GetInstallDir() { return app_.GetInstallDir(); }

CString SetupEnvironment::GetInstalledVersion() { return app_.GetInstalledVersion(); }

CString SetupEnvironment::GetOfferedVersion() { return app_.GetOfferedVersion(); }

CString SetupEnvironment::GetProductCaption(const CString& folder, const CString& defaultText) {
  return app_.GetProductCaption(folder, defaultText);
}

bool SetupEnvironment::IsProductInstalled() { return app_.IsProductInstalled() != FALSE; }

bool SetupEnvironment::IsOldProductInstalled() { return app_.IsOldProductInstalled() != FALSE; }

bool SetupEnvironment::HasSystemIniFiles() { return app_.HasSystemIniFiles() != FALSE; }

bool SetupEnvironment::IsInstallLogIntact() { return app_.IsInstallLogIntact() != FALSE; }

int SetupEnvironment::ShowBox(const CString& text, const CString& caption, unsigned style) {
  return ShowMessageBox(text, caption, style);
}

void SetupEnvironment::ShellLaunch(const CString& program, const CString& parameters,
                                   bool showErrors, bool wait) {
  ::ShellLaunch(program, parameters, showErrors, wait);
}

// GetTempPathA returns the length without the zero byte on success, or the size it needs when the
// buffer is too small, so any result of 260 or more gives an empty path.
CString SetupEnvironment::TempPath() {
  char buffer[MAX_PATH + 1] = {};  // 260 bytes for the path, one zero byte to spare
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  if (length == 0 || length >= MAX_PATH) return CString();  // failed, or did not fit
  return CString(buffer, length);
}

bool SetupEnvironment::RunFromCopy(const CString& program, const CString& copy) {
  return RunFromHeldCopy(program, copy);
}

// The result of DeleteFileA is dropped, so a failed deletion is not reported to the decision.
void SetupEnvironment::RemoveFile(const CString& path) { ::DeleteFileA(path); }

int SetupEnvironment::NeedUnInstall(const VersionRecord& offered, const VersionRecord& installed) {
  return app_.NeedUnInstall(offered, installed);
}
