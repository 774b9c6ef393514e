#include "app/setup_app_win.h"

#include <windows.h>

#include "app/message_box_win.h"
#include "app/module_dir_win.h"
#include "app/startup_decisions.h"
#include "checks/platform_class_win.h"
#include "checks/pre_install_decision.h"
#include "checks/privilege_class_win.h"
#include "checks/process_scanner_win.h"
#include "checks/setup_environment_win.h"
#include "engine/engine_checker_win.h"
#include "launch/program_launch_win.h"
#include "records/installation_records_win.h"

namespace {

constexpr UINT kBusyCursor = 131;

// Creates or opens the named mutex into `mutex` (empty when that fails); true when it
// already existed, that is another holder is alive. The caller decides how long it is held.
bool MutexAlreadyExists(const char* name, ScopedHandle& mutex) {
  mutex.Reset(CreateMutexA(nullptr, FALSE, name));
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

CString InstallDirOfTheApp() { return TheSetupApp().GetInstallDir(); }

}  // namespace

SetupApp::SetupApp() : moduleDir(GetModuleDir()) {}

BOOL SetupApp::InitInstance() {
  // 1-2. One launcher at a time, and none while the suite's kernel runs. The "QMOSetup"
  // handle stays open for the life of the process; "QMOKernel" is only probed.
  if (MutexAlreadyExists("QMOSetup", singleInstanceLock_)) return FALSE;
  {
    ScopedHandle kernelMutex;
    if (MutexAlreadyExists("QMOKernel", kernelMutex)) return FALSE;
  }

  // 3. Trace mode.
  if (IsTraceModeTail(m_lpCmdLine) && traceDialog.Create(m_hInstance)) {
    traceDialog.ShowWindow(SW_SHOW);
    traceEnabled = 1;
  }

  // 4. Busy cursor.
  HCURSOR previousCursor = GetCursor();
  SetCursor(LoadCursorA(m_hInstance, MAKEINTRESOURCEA(kBusyCursor)));

  // 5-6. The installer engine.
  EngineChecker checker;
  if (traceEnabled == 1) checker.traceDialogPtr = &traceDialog;
  if (checker.Init()) {
    WriteTrace("checker.Init() = TRUE");
    if (!checker.CheckEngine()) return FALSE;
    WriteTrace("checker.CheckEngine() = TRUE");
  }

  // 7-8. The message language.
  const CString languageCode = ChooseLanguageCode(GetSystemDefaultLangID());
  LanguageRes language(languageCode);
  languageRes = &language;
  WriteTrace("CreateLanguageRes = TRUE");

  // 9. The pre-installation checks; the busy cursor stays when they say stop.
  if (!NeedStartQMO()) {
    languageRes = nullptr;
    return FALSE;
  }

  // 10-11.
  SetCursor(previousCursor);
  const CString installerPath = moduleDir + "\\QINS.exe";
  WriteTrace(CString("Start QMO setup = ") + installerPath);

  // 12. The trace window shows the finished log until the user closes the box.
  if (traceEnabled == 1) {
    ShowMessageBox("close debug window", "", MB_OK);
    traceDialog.DestroyWindow();
  }

  // 13. A folder that could not be determined never starts a program.
  if (!moduleDir.IsEmpty()) {
    if (GetPlatformClass() == 0) {
      LaunchWithCompletionPipe(installerPath, "", 1);
    } else {
      ShellLaunch(installerPath, "", true, false);
    }
  }
  languageRes = nullptr;
  return FALSE;
}

void SetupApp::WriteTrace(CString message) {
  if (traceEnabled != 1) return;
  traceDialog.AppendLine(message);
}

// The pre-installation checks.

BOOL SetupApp::NeedStartQMO() {
  if (languageRes == nullptr) {
    WriteTrace("NeedStartQMO = Start");
    return FALSE;  // the main sequence always builds the texts first
  }
  // The texts stay in the language object, where "%p" is replaced for any later use.
  const PreInstallTexts texts(*languageRes);
  SetupEnvironment environment(*this);
  return DecideNeedStartQMO(environment, texts) ? TRUE : FALSE;
}

BOOL SetupApp::HasInstallRights() {
  const int platformClass = GetPlatformClass();
  if (platformClass != 0) return TRUE;  // no token to test off the NT family
  return InstallRightsFor(platformClass, GetPrivilegeClass()) ? TRUE : FALSE;
}

int SetupApp::NeedUnInstall(const VersionRecord& offered, const VersionRecord& installed) {
  WriteTrace("NeedUnInstall = Start");
  return CompareVersionCodes(offered, installed);
}

BOOL SetupApp::IsProcessRunning(CString name) { return ::IsProcessRunning(name) ? TRUE : FALSE; }

// The installer's start.

BOOL SetupApp::LaunchWithCompletionPipe(const CString& program, const CString& commandLine,
                                        int /*flag: has no effect*/) {
  return ::LaunchWithCompletionPipe(program, commandLine, InstallDirOfTheApp);
}

// The installation records.

CString SetupApp::GetOldInstallDir() { return ReadEarlierProductFolder(); }

CString SetupApp::GetInstallDir() { return ReadSuiteFolder(); }

CString SetupApp::GetInstalledVersion() { return ReadSuiteVersion(); }

CString SetupApp::GetProgramFilesDir() { return ReadProgramFilesFolder(); }

CString SetupApp::GetOfferedVersion() { return ReadOfferedVersion(moduleDir); }

CString SetupApp::GetProductCaption(const CString& folder, const CString& defaultText) {
  return ReadProductCaption(folder, defaultText);
}

BOOL SetupApp::IsProductInstalled() { return HasSuiteFiles(GetInstallDir()) ? TRUE : FALSE; }

BOOL SetupApp::IsOldProductInstalled() {
  return HasEarlierProductFiles(GetOldInstallDir()) ? TRUE : FALSE;
}

BOOL SetupApp::HasSystemIniFiles() { return HasSuiteSystemIniFiles(GetInstallDir()) ? TRUE : FALSE; }

BOOL SetupApp::IsInstallLogIntact() {
  return ::IsInstallLogIntact(GetProgramFilesDir()) ? TRUE : FALSE;
}
