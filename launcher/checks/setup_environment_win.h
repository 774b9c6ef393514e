// SetupEnvironment: the real machine behind the install decision (pre_install_decision.h).
// The facts come from SetupApp's records, rights and process operations, the trace lines go
// to its trace window, and the effects are the system's boxes, copies, deletions and
// program starts.
#pragma once

#include "checks/pre_install_decision.h"

class SetupApp;

class SetupEnvironment : public PreInstallEnvironment {
 public:
  // `app` must outlive the environment.
  explicit SetupEnvironment(SetupApp& app) : app_(app) {}

  void WriteTrace(const CString& line) override;
  int PlatformClass() override;
  bool HasInstallRights() override;
  void EnsureLocalSettingsTemp() override;
  void EnsureAppDataTemp() override;
  bool IsProcessRunning(const CString& name) override;
  CString SetupFolder() override;
  CString GetOldInstallDir() override;
  CString GetInstallDir() override;
  CString GetInstalledVersion() override;
  CString GetOfferedVersion() override;
  CString GetProductCaption(const CString& folder, const CString& defaultText) override;
  bool IsProductInstalled() override;
  bool IsOldProductInstalled() override;
  bool HasSystemIniFiles() override;
  bool IsInstallLogIntact() override;
  int ShowBox(const CString& text, const CString& caption, unsigned style) override;
  void ShellLaunch(const CString& program, const CString& parameters, bool showErrors,
                   bool wait) override;
  CString TempPath() override;
  bool RunFromCopy(const CString& program, const CString& copy) override;
  void RemoveFile(const CString& path) override;
  int NeedUnInstall(const VersionRecord& offered, const VersionRecord& installed) override;

 private:
  SetupApp& app_;
};
