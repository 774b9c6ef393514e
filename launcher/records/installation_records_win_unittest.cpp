// The installation records against the real registry and file system: every record of a
// test is its own (values saved and put back, a fresh folder for the files).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/setup_app_win.h"
#include "records/file_exists_win.h"
#include "records/registry_record_win.h"
#include "saved_registry_value.h"
#include "temp_tree.h"

namespace {

// Must match the key and folder used by the records code, because the tests plant values and files
// exactly there.
constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kLogFolder[] =
    "\\InstallShield Installation Information\\{902CCC39-02E3-4814-AF71-C25E6C685CB2}";

// Each test gets a fresh folder below the temporary folder and drives the records through the
// SetupApp singleton, whose registry values are saved on construction and restored afterwards.
class InstallationRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeFreshFolder("vanu-records-");
    // All four saved values must be open. Only the three product values are removed up front; the
    // Program Files value is set only by the tests that need it.
    ASSERT_TRUE(installDir_.IsOpen() && version_.IsOpen() && oldInstallDir_.IsOpen() &&
                programFiles_.IsOpen());
    ASSERT_TRUE(installDir_.Remove() && version_.Remove() && oldInstallDir_.Remove());
    // Saved because the offered-version test points moduleDir at the test folder; TearDown puts it
    // back.
    savedModuleDir_ = app_.moduleDir;
  }
  void TearDown() override {
    app_.moduleDir = savedModuleDir_;
    EXPECT_TRUE(RemoveTree(root_));
  }

  // Makes `relative` below the test folder, with its parent folders, holding `size` bytes.
  std::string WriteFile(const std::string& relative, std::size_t size = 1) {
    // Every parent folder is made in turn, one per backslash: "a\\b\\c.ini" creates root\a and
    // then root\a\b. A failure on a folder that already exists is ignored.
    std::string path = root_;
    for (std::size_t slash = relative.find('\\'); slash != std::string::npos;
         slash = relative.find('\\', slash + 1)) {
      CreateDirectoryA((root_ + "\\" + relative.substr(0, slash)).c_str(), nullptr);
    }
    path += "\\" + relative;
    // Binary mode keeps the byte count exact; opening truncates, so a second call with the same
    // path replaces the size.
    std::ofstream(path, std::ios::binary) << std::string(size, 'r');
    return path;
  }
  std::string WriteText(const std::string& relative, const std::string& text) {
    // A size of 0 only creates the folders and an empty file; the text is then written over it.
    const std::string path = WriteFile(relative, 0);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The singleton is shared by all tests, which is why any field a test changes is restored in
  // TearDown.
  SetupApp& app_ = TheSetupApp();
  std::string root_;
  CString savedModuleDir_;
  SavedRegistryValue installDir_{HKEY_CLASSES_ROOT, "halvicor", "install_dir"};
  SavedRegistryValue version_{HKEY_CLASSES_ROOT, "halvicor", "vanu_version"};
  SavedRegistryValue oldInstallDir_{HKEY_CLASSES_ROOT, "kestrune", "install_dir"};
  SavedRegistryValue programFiles_{HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir"};
};

TEST_F(InstallationRecordsTest, RegistryRecordsAreReadAfreshAndBoundedByTheBuffer) {
  // 259 characters plus the zero byte make 260 bytes, the largest value the read accepts.
  const std::string longest(259, 'v');
  const struct {
    const char* name;
    SavedRegistryValue* value;
    // A member-function pointer, so one table of rows runs against all four readers.
    CString (SetupApp::*read)();
  } records[] = {
      {"install folder", &installDir_, &SetupApp::GetInstallDir},
      {"installed version", &version_, &SetupApp::GetInstalledVersion},
      {"earlier install folder", &oldInstallDir_, &SetupApp::GetOldInstallDir},
      {"Program Files folder", &programFiles_, &SetupApp::GetProgramFilesDir},
  };
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } rows[] = {
      {"plain text", std::string("D:\\Suite\0", 9), "D:\\Suite"},
      {"259 characters and the zero byte", longest + std::string(1, '\0'), longest},
      {"260 bytes without a zero byte", std::string(260, 'w'), ""},
      {"longer than 260 bytes", std::string(300, 'x') + std::string(1, '\0'), ""},
      {"changed since the last read", std::string("5.1.0\0", 6), "5.1.0"},
  };
  // Each record starts absent, then takes the rows in order; the last row follows a failing one,
  // showing that no earlier result is cached.
  for (const auto& record : records) {
    ASSERT_TRUE(record.value->Remove());
    EXPECT_STREQ("", (app_.*record.read)()) << record.name << ": absent";
    for (const auto& row : rows) {
      // Raw bytes are written, so a value can lack its terminating zero or exceed the buffer.
      ASSERT_TRUE(record.value->SetBytes(row.bytes));
      EXPECT_EQ(row.expected, (app_.*record.read)().str()) << record.name << ": " << row.name;
    }
  }
}

// A key that the user may not open with full access reads as absent; the platform grants
// full access here, so the open is replaced.
LONG APIENTRY DenyFullAccess(HKEY, LPCSTR, DWORD, REGSAM access, PHKEY key) {
  *key = nullptr;
  // Only a KEY_ALL_ACCESS request is refused with access denied. Any other mask gets
  // ERROR_INVALID_PARAMETER, so no key is ever handed out while this function is installed.
  return access == KEY_ALL_ACCESS ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
}

TEST_F(InstallationRecordsTest, KeyWithoutFullAccessReadsAsAbsent) {
  const std::string suite = root_ + "\\Suite";
  ASSERT_TRUE(installDir_.Set(suite));
  WriteFile("Suite\\Vanu_Duvude.jar");
  // First establishes that the record and a .jar make the suite count as installed, so the later
  // false comes from the refused open alone.
  ASSERT_TRUE(app_.IsProductInstalled());
  // The previous open function is kept and restored; EXPECT failures do not stop the test, so the
  // restore always runs.
  const RegistryOpenFunction previous = SetRegistryOpenFunction(DenyFullAccess);
  EXPECT_STREQ("", app_.GetInstallDir());
  EXPECT_FALSE(app_.IsProductInstalled());
  SetRegistryOpenFunction(previous);
}

TEST_F(InstallationRecordsTest, ProductPresenceNeedsTheRecordAndOneOfItsFiles) {
  const struct {
    const char* name;
    SavedRegistryValue* record;
    const char* jar;
    const char* ese;
    BOOL (SetupApp::*installed)();
  } products[] = {
      {"current suite", &installDir_, "Vanu_Duvude.jar", "Vanu_Duvude.ese", &SetupApp::IsProductInstalled},
      {"earlier product", &oldInstallDir_, "VIVarara.jar", "VIVarara.ese", &SetupApp::IsOldProductInstalled},
  };
  const struct {
    const char* name;
    bool record, jar, ese;
    BOOL expected;
  } rows[] = {
      {"no record, both files", false, true, true, FALSE},
      {"record, no files", true, false, false, FALSE},
      {"record, only the .jar", true, true, false, TRUE},
      {"record, only the .ese", true, false, true, TRUE},
      {"record, both files", true, true, true, TRUE},
  };
  // One counter across both products, so every row gets a folder no earlier row has touched.
  int next = 0;
  for (const auto& product : products) {
    for (const auto& row : rows) {
      const std::string folder = "p" + std::to_string(next++);
      if (row.jar) WriteFile(folder + "\\" + product.jar);
      if (row.ese) WriteFile(folder + "\\" + product.ese);
      // Made even when no file is written, so the "record, no files" row points at a folder that
      // exists but is empty.
      CreateDirectoryA((root_ + "\\" + folder).c_str(), nullptr);
      // A row without a record removes the value, so the folder's files alone must not make the
      // product count as installed.
      ASSERT_TRUE(row.record ? product.record->Set(root_ + "\\" + folder) : product.record->Remove());
      EXPECT_EQ(row.expected, (app_.*product.installed)()) << product.name << ": " << row.name;
    }
  }
}

TEST_F(InstallationRecordsTest, SystemIniFilesAreBothNeeded) {
  const struct {
    const char* name;
    bool fileIni, regIni;
    BOOL expected;
  } rows[] = {
      {"neither", false, false, FALSE},
      {"only VanuFile.ini", true, false, FALSE},
      {"only VanuReg.ini", false, true, FALSE},
      {"both", true, true, TRUE},
  };
  int next = 0;
  for (const auto& row : rows) {
    const std::string folder = "s" + std::to_string(next++);
    // A fresh s<n> folder per row, so files written for one row never show up in the next.
    CreateDirectoryA((root_ + "\\" + folder).c_str(), nullptr);
    if (row.fileIni) WriteFile(folder + "\\System\\VanuFile.ini");
    if (row.regIni) WriteFile(folder + "\\System\\VanuReg.ini");
    ASSERT_TRUE(installDir_.Set(root_ + "\\" + folder));
    EXPECT_EQ(row.expected, app_.HasSystemIniFiles()) << row.name;
  }
  ASSERT_TRUE(installDir_.Remove());
  // With the record removed, the folder text is empty and the check answers false without
  // searching.
  EXPECT_FALSE(app_.HasSystemIniFiles()) << "no record";
}

TEST_F(InstallationRecordsTest, InstallLogIsIntactFrom307200Bytes) {
  // The Program Files value points at the test folder, so the log is planted below it.
  ASSERT_TRUE(programFiles_.Set(root_));
  // Skips the constant's leading backslash, because WriteFile inserts its own separator.
  const std::string log = std::string(kLogFolder + 1) + "\\setup.ilg";
  EXPECT_FALSE(app_.IsInstallLogIntact()) << "absent";
  const struct {
    std::size_t size;
    BOOL expected;
  } rows[] = {{307200, TRUE}, {307199, FALSE}, {307201, TRUE}, {0, FALSE}};
  for (const auto& row : rows) {
    WriteFile(log, row.size);
    EXPECT_EQ(row.expected, app_.IsInstallLogIntact()) << row.size << " bytes";
  }
}

TEST_F(InstallationRecordsTest, InstallLogThatCannotBeOpenedIsNotIntact) {
  ASSERT_TRUE(programFiles_.Set(root_));
  const std::string log = WriteFile(std::string(kLogFolder + 1) + "\\setup.ilg", 400000);
  ASSERT_TRUE(app_.IsInstallLogIntact());
  {
    // Another program holds it open: the exclusive open fails.
    HANDLE held = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // This handle shares reading and writing, but the records code asks for no sharing at all, so
    // its open must fail.
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_FALSE(app_.IsInstallLogIntact());
    CloseHandle(held);
  }
  // Every open was closed again: the file can be opened exclusively and deleted.
  EXPECT_TRUE(app_.IsInstallLogIntact());
  // The delete succeeds only if the records code left no handle open on the log.
  EXPECT_TRUE(DeleteFileA(log.c_str()));
  // A folder of that name is present but is no log.
  ASSERT_TRUE(CreateDirectoryA(log.c_str(), nullptr));
  // A folder passes the presence check, yet the log must still read as not intact.
  EXPECT_FALSE(app_.IsInstallLogIntact());
}

TEST_F(InstallationRecordsTest, OfferedVersionComesFromTheSetupFolder) {
  // The offered version is read from the folder that moduleDir names, here the test folder.
  app_.moduleDir = root_.c_str();
  EXPECT_STREQ("", app_.GetOfferedVersion()) << "no InstallInfo.ini";
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"version given", "[property]\r\nversion_code=2.0.3\r\n", "2.0.3"},
      {"no property section", "[other]\r\nversion_code=2.0.3\r\n", ""},
      {"empty version", "[property]\r\nversion_code=\r\n", ""},
  };
  for (const auto& row : rows) {
    // Each row overwrites InstallInfo.ini in the test folder root, so only that row's text is
    // read.
    WriteText("InstallInfo.ini", row.text);
    EXPECT_STREQ(row.expected, app_.GetOfferedVersion()) << row.name;
  }
}

TEST_F(InstallationRecordsTest, ProductCaptionFallsBackToTheDefault) {
  const CString folder = root_.c_str();
  EXPECT_STREQ("Default", app_.GetProductCaption(folder, "Default")) << "no InstallInfo.ini";
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"caption given", "[property]\r\nfull_caption=Vanu Office 2\r\n", "Vanu Office 2"},
      {"no property section", "[general]\r\nfull_caption=Other\r\n", "Default"},
      {"empty caption", "[property]\r\nfull_caption=\r\n", "Default"},
  };
  for (const auto& row : rows) {
    // The file sits in the Config subfolder of the folder passed in, where the caption is looked
    // up.
    WriteText("Config\\InstallInfo.ini", row.text);
    EXPECT_STREQ(row.expected, app_.GetProductCaption(folder, "Default")) << row.name;
  }
}

// Shows that a folder counts as present, and that a missing parent folder gives false rather than
// an error.
TEST(FileExistsTest, FilesAndFoldersArePresent) {
  const std::string root = MakeFreshFolder("vanu-exists-");
  const std::string file = root + "\\present.txt";
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_TRUE(FileExists(root.c_str()));
  EXPECT_FALSE(FileExists((root + "\\absent.txt").c_str()));
  EXPECT_FALSE(FileExists((root + "\\no folder\\absent.txt").c_str()));
  EXPECT_TRUE(RemoveTree(root));
}

}  // namespace
