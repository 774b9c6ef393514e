// The records that tell the launcher what is installed: registry values left by the suite's
// installer, files whose presence or size counts, and the InstallInfo.ini files. Each call
// reads its record afresh and only reads. An absent or unreadable record gives the empty
// text or false; nothing is shown. SetupApp's record operations are made of these.
#pragma once

#include "framework/cstring.h"

// Registry values below HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE (see ReadRegistryText).
CString ReadEarlierProductFolder();  // "kestrune" install_dir
CString ReadSuiteFolder();           // "halvicor" install_dir
CString ReadSuiteVersion();          // "halvicor" vanu_version
CString ReadProgramFilesFolder();    // the system's program folder

// version_code of section "property" in setupFolder\InstallInfo.ini: the version on the
// medium. Empty when the file is absent or holds no such value.
CString ReadOfferedVersion(const CString& setupFolder);

// full_caption of section "property" in folder\Config\InstallInfo.ini, or `defaultText`
// when that is absent or empty.
CString ReadProductCaption(const CString& folder, const CString& defaultText);

// The product files in an install folder; false for an empty folder text, which never
// stands for the drive root.
bool HasSuiteFiles(const CString& installFolder);           // Vanu_Duvude.jar or .ese
bool HasEarlierProductFiles(const CString& installFolder);  // VIVarara.jar or .ese
bool HasSuiteSystemIniFiles(const CString& installFolder);  // System\VanuFile.ini and VanuReg.ini

// True when the installer engine's log below the program folder holds at least 307200
// bytes. A log that is missing, or present but cannot be opened exclusively (another program
// holds it, or it may not be read), is not intact.
bool IsInstallLogIntact(const CString& programFilesFolder);
