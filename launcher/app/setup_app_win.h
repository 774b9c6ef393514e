// SetupApp: the launcher's application object. Its InitInstance runs the whole job from
// the single-instance lock to the start of the installer, and returns FALSE. Every operation
// is defined in setup_app_win.cpp; those that belong to a later phase hand over to that
// phase's free functions, named beside each group below.
#pragma once

#include "app/trace_dialog_win.h"
#include "checks/version_numbers.h"
#include "scoped_handles_win.h"
#include "framework/win_app_win.h"
#include "language/language_res_win.h"

class SetupApp : public CWinApp {
 public:
  SetupApp();
  ~SetupApp() override = default;

  // The main sequence: the single-instance lock, trace mode, the engine check, the language,
  // the pre-installation checks and the installer's start.
  BOOL InitInstance() override;

  // Appends a line to the trace window in trace mode; nothing otherwise.
  void WriteTrace(CString message);

  // The pre-installation checks (checks/pre_install_decision.h over SetupEnvironment, with
  // the texts of languageRes): TRUE when the installer is to be started; FALSE when the
  // launcher must stop (the user has been told wherever a message is due).
  BOOL NeedStartQMO();

  // TRUE when the user may install: always off the NT family; on it, unless the token's
  // privilege class is 0 (an ordinary user; checks/privilege_class_win.h).
  BOOL HasInstallRights();

  // Compares the codes of the offered and the installed version (writing the trace line
  // "NeedUnInstall = Start"): 2 when they are equal, 3 when they differ.
  int NeedUnInstall(const VersionRecord& offered, const VersionRecord& installed);

  // Starts the installer and waits for its end or its completion message (NT family;
  // launch/program_launch_win.h, with GetInstallDir read after the message).
  BOOL LaunchWithCompletionPipe(const CString& program, const CString& commandLine, int flag);

  // Installation records (records/installation_records_win.h). Each is read afresh on
  // every call and only read; an absent or unreadable record gives the empty text or FALSE.
  CString GetOldInstallDir();     // the earlier product's folder
  CString GetInstallDir();        // the installed suite's folder
  CString GetInstalledVersion();  // the installed suite's version text
  CString GetProgramFilesDir();   // the system's program folder
  CString GetOfferedVersion();    // the version on the medium (InstallInfo.ini beside setup)
  // The caption from folder\Config\InstallInfo.ini when not empty, else `defaultText`.
  CString GetProductCaption(const CString& folder, const CString& defaultText);
  BOOL IsProductInstalled();      // the installed suite's files are present
  BOOL IsOldProductInstalled();   // the earlier product's files are present
  BOOL HasSystemIniFiles();       // both system ini files of the installed suite are present
  BOOL IsInstallLogIntact();      // the installer engine log holds at least 307200 bytes

  // TRUE when a running process's executable name contains `name`, without regard to case
  // (checks/process_scanner_win.h).
  BOOL IsProcessRunning(CString name);

  TraceDialog traceDialog;
  LanguageRes* languageRes = nullptr;
  CString moduleDir;

 private:
  // "QMOSetup", held from the start of InitInstance until the process ends.
  ScopedHandle singleInstanceLock_;
};

// The one application object: setup.exe's, defined beside WinMain in setup_main_win.cpp
// (the probe tests' program defines its own in probe_tests_app_win.cpp).
SetupApp& TheSetupApp();
