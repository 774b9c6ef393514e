/*
 * Reads the launcher's installation records: four registry values through ReadRegistryText,
 * "property" values of InstallInfo.ini files through IniFileReader, the presence of product files,
 * and the size of the installer engine's log. Each function is independent, keeps no state and
 * re-reads its record on every call, so callers need no order. Folder texts are joined to paths
 * that begin with a backslash, so an empty folder is rejected before any file check; otherwise the
 * search would look at the root of the current drive.
 */
#include "records/installation_records_win.h"

#include <windows.h>

#include "framework/open_for_reading_win.h"
#include "scoped_handles_win.h"
#include "language/ini_file_reader_win.h"
#include "records/file_exists_win.h"
#include "records/registry_record_win.h"

namespace {

// Subkey names directly below HKEY_CLASSES_ROOT; each holds an "install_dir" value, and the
// suite's key also holds "vanu_version".
constexpr char kEarlierProductKey[] = "kestrune";
constexpr char kSuiteKey[] = "halvicor";
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Begins with a backslash because it is appended straight to a folder text that has no trailing
// separator.
constexpr char kInstallInfoFile[] = "\\InstallInfo.ini";
constexpr char kInstallLogPath[] =
    "\\InstallShield Installation Information\\{902CCC39-02E3-4814-AF71-C25E6C685CB2}\\setup.ilg";
// Inclusive lower bound: a log of 307200 bytes is intact, one of 307199 is not.
constexpr ULONGLONG kIntactLogSize = 307200;

// The value of `key` in section "property" of an InstallInfo.ini, or empty when the file
// is absent or has no such value.
CString ReadProperty(const CString& iniPath, const char* key) {
  // Checked first, so an absent file gives the empty text without the reader being built.
  if (!FileExists(iniPath)) return CString();
  IniFileReader reader(iniPath);
  // The default "" means a missing section or key reads the same as an empty value; for example,
  // version_code under [other] gives "".
  return reader.GetValue("property", key, "");
}

// True when `folder` is not empty and folder + `first` or folder + `second` is present.
bool EitherPresent(const CString& folder, const char* first, const char* second) {
  // An empty folder would turn the check into "\Vanu_Duvude.jar", a file at the root of the
  // current drive.
  if (folder.IsEmpty()) return false;
  // The second name is searched only when the first is absent.
  return FileExists(folder + first) || FileExists(folder + second);
}

}  // namespace

CString ReadEarlierProductFolder() {
  return ReadRegistryText(HKEY_CLASSES_ROOT, kEarlierProductKey, "install_dir");
}

CString ReadSuiteFolder() { return ReadRegistryText(HKEY_CLASSES_ROOT, kSuiteKey, "install_dir"); }

CString ReadSuiteVersion() { return ReadRegistryText(HKEY_CLASSES_ROOT, kSuiteKey, "vanu_version"); }

CString ReadProgramFilesFolder() {
  return ReadRegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir");
}

CString ReadOfferedVersion(const CString& setupFolder) {
  return ReadProperty(setupFolder + kInstallInfoFile, "version_code");
}

CString ReadProductCaption(const CString& folder, const CString& defaultText) {
  // The caption lives one level down, in folder\Config, unlike the offered version, which is read
  // from the setup folder itself.
  const CString caption = ReadProperty(folder + "\\Config" + kInstallInfoFile, "full_caption");
  return caption.IsEmpty() ? defaultText : caption;
}

bool HasSuiteFiles(const CString& installFolder) {
  return EitherPresent(installFolder, "\\Vanu_Duvude.jar", "\\Vanu_Duvude.ese");
}

bool HasEarlierProductFiles(const CString& installFolder) {
  return EitherPresent(installFolder, "\\VIVarara.jar", "\\VIVarara.ese");
}

bool HasSuiteSystemIniFiles(const CString& installFolder) {
  // Both files are required here, unlike the either-or check used for the product files.
  if (installFolder.IsEmpty()) return false;
  return FileExists(installFolder + "\\System\\VanuFile.ini") &&
         FileExists(installFolder + "\\System\\VanuReg.ini");
}

bool IsInstallLogIntact(const CString& programFilesFolder) {
  const CString log = programFilesFolder + kInstallLogPath;
  if (!FileExists(log)) return false;
  // Share mode 0 asks for exclusive access, so the open fails while any other handle on the log is
  // open.
  const ScopedFileHandle file = OpenForReading(log, 0);
  if (!file.IsValid()) return false;
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size)) return false;
  // Compared as unsigned after a successful size read; for example, 400000 bytes gives true and 0
  // bytes gives false.
  return static_cast<ULONGLONG>(size.QuadPart) >= kIntactLogSize;
}
