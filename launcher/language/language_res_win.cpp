/*
 * Fills each text member through the member pointers in kEntries, so a new text needs one table
 * row and one member. The same loop shape first sets the defaults and later reads the file, so
 * both passes cover every entry.
 */
#include "language/language_res_win.h"

#include <windows.h>

#include "app/message_box_win.h"
#include "app/module_dir_win.h"
#include "framework/file_find_win.h"
#include "language/ini_file_reader_win.h"

const LanguageRes::Entry LanguageRes::kEntries[15] = {
    {"Error", &LanguageRes::Error, "Error"},
    {"Warning", &LanguageRes::Warning, "Warning"},
    {"Hint", &LanguageRes::Hint, "Hint"},
    {"Privilege", &LanguageRes::Privilege,
     "The current user does not have the right priviledge to run this program.\n"
     "Please contact your administrator."},
    {"ExistQmoPro", &LanguageRes::ExistQmoPro,
     "A running version of Vanu Duvude has been found.\n"
     "Close Vanu Duvude and run the Setup Program again."},
    {"ExistFileConvert", &LanguageRes::ExistFileConvert,
     "File conversion is running. Please close it and try again."},
    {"ExistVerNum", &LanguageRes::ExistVerNum,
     "That installed version of Vanu Duvude is not avalaible at this time!"},
    {"InsVerNum", &LanguageRes::InsVerNum,
     "That version of Vanu Duvude is not avaliable at this time!"},
    {"QmoName", &LanguageRes::QmoName, "Vanu Duvude"},
    {"Msg00", &LanguageRes::Msg00, "The Installation program has detected that %p already exists."},
    {"Msg01", &LanguageRes::Msg01, "Delete Vanu Duvude and re-install."},
    {"Msg02", &LanguageRes::Msg02, "The newest version of Vanu Duvude has already been installed!"},
    {"Msg03", &LanguageRes::Msg03,
     "Do you want to delete Vanu Duvude and install the newest version?"},
    {"Msg04", &LanguageRes::Msg04, ""},
    {"Msg05", &LanguageRes::Msg05, ""},
};

LanguageRes::LanguageRes(CString languageCode) {
  // Defaults come first, so the early return for a missing file leaves every text in English.
  for (const Entry& entry : kEntries) this->*entry.text = entry.englishDefault;
  // moduleDir is set before the file check, so it holds the program's folder even when
  // SetupLan.ini is missing.
  moduleDir = GetModuleDir();
  const CString path = moduleDir + "\\SetupLan.ini";
  CFileFind finder;
  if (!finder.FindFile(path)) {
    ShowMessageBox("No SetupLan.ini !", "Error", MB_OK);
    return;
  }
  // The finder only proves that the file exists, and it is closed before the reader opens the
  // path.
  finder.Close();
  IniFileReader reader(path);
  for (const Entry& entry : kEntries) {
    // The text already held is passed as the fallback, so a key the section lacks keeps its
    // English default.
    this->*entry.text = reader.GetValue(languageCode, entry.key, this->*entry.text);
  }
}
