// The engine checker against the real registry and file system, with an engine folder of
// its own per test and the regsvr32 runs made by a logging copy of the program stub. The
// trace goes to a trace dialog without a window, whose text the tests read; message boxes
// are recorded instead of shown.
#include "engine/engine_checker_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/trace_dialog_win.h"
#include "box_recorder.h"
#include "scoped_handles_win.h"
#include "own_folder.h"
#include "records/registry_record_win.h"
#include "saved_registry_value.h"
#include "temp_tree.h"

namespace {

// Registry key under HKEY_LOCAL_MACHINE whose CommonFilesDir value Init reads; the tests write
// that value through SavedRegistryValue.
constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Engine file names in the checker's index order: index 1 is ctor.dll and index 2 is IKernel.exe,
// the indices the rows below use.
const char* const kFiles[] = {"corecomp.ini", "ctor.dll", "IKernel.exe", "iuser.dll", "objectps.dll"};
// Sizes WriteAllRight gives each file, matched to kFiles by index; the damage test keeps
// IKernel.exe whatever its size, so its entry is never judged.
const std::size_t kRightSizes[] = {28529, 77824, 1234, 176128, 32768};

// Holds a file open in this process until it goes.
class HeldFile {
 public:
  // OPEN_EXISTING never creates the file; IsHeld is false when the file is absent or another
  // handle's sharing refuses this access.
  HeldFile(const std::string& path, DWORD access, DWORD share)
      : file_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  bool IsHeld() const { return file_.IsValid(); }

 private:
  ScopedFileHandle file_;
};

class EngineCheckerTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder whose engine subfolder the checker's file paths point at, so no
  // real install folder is read or deleted.
  void SetUp() override {
    root_ = MakeFreshFolder("vanu-engine-");
    engine_ = root_ + "\\engine";
    ASSERT_TRUE(CreateDirectoryA(engine_.c_str(), nullptr));
    for (int i = 0; i < EngineChecker::kEngineFileCount; ++i) {
      checker_.engineFiles[i] = (engine_ + "\\" + kFiles[i]).c_str();
    }
    // The regsvr32 runs go to a logging stub of that name.
    const std::string regsvr32 = root_ + "\\regsvr32.exe";
    // FALSE lets CopyFileA overwrite an existing copy; the stub logs each run to the file named by
    // VANU_STUB_REGSVR32_LOG, which is set below.
    ASSERT_TRUE(CopyFileA((OwnFolder() + "\\windowed_stub.exe").c_str(), regsvr32.c_str(), FALSE));
    checker_.regsvr32Path = regsvr32.c_str();
    registrations_ = root_ + "\\regsvr32.log";
    SetEnvironmentVariableA("VANU_STUB_REGSVR32_LOG", registrations_.c_str());
    boxes_ = std::make_unique<BoxRecorder>(&trace_);
    // traceEnabled is a global: it is saved here and restored in TearDown so that trace mode does
    // not carry over into other tests.
    savedTraceEnabled_ = traceEnabled;
    traceEnabled = 1;
    checker_.traceDialogPtr = &trace_;
  }
  void TearDown() override {
    traceEnabled = savedTraceEnabled_;
    boxes_.reset();
    SetEnvironmentVariableA("VANU_STUB_REGSVR32_LOG", nullptr);
    // Removal fails while a file in the tree is still held open, so a row that leaves a handle
    // behind fails here.
    EXPECT_TRUE(RemoveTree(root_));
  }

  // The read-only attribute is cleared first because an earlier row may have set it, and the
  // truncating open would then fail; writes `size` bytes of 'e' and returns the path.
  std::string WriteEngineFile(int index, std::size_t size) {
    const std::string path = engine_ + "\\" + kFiles[index];
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, 'e');
    return path;
  }
  void WriteAllRight() {
    for (int i = 0; i < EngineChecker::kEngineFileCount; ++i) WriteEngineFile(i, kRightSizes[i]);
  }
  // Existence is judged by attributes alone, so a read-only or held file still counts as present.
  bool Exists(int index) const {
    return GetFileAttributesA((engine_ + "\\" + kFiles[index]).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // Each log line is split at '|' and the text between the first and second bar is kept: a line
  // a|cmd|b gives cmd.
  std::vector<std::string> RegistrationCommandLines() const {
    std::vector<std::string> lines;
    std::ifstream in(registrations_);
    for (std::string line; std::getline(in, line);) {
      const std::size_t bar = line.find('|');
      lines.push_back(line.substr(bar + 1, line.find('|', bar + 1) - bar - 1));
    }
    return lines;
  }

  std::string root_, engine_, registrations_;
  TraceDialog trace_;  // no window: the text is kept in logText only
  // The checker under test; SetUp points its engine files and regsvr32 path into the test folder.
  EngineChecker checker_;
  std::unique_ptr<BoxRecorder> boxes_;
  int savedTraceEnabled_ = 0;
};

// Init joins CommonFilesDir, InstallShield\Engine\6\Intel 32 and each file name: Q:\Shared Files
// gives Q:\Shared Files\InstallShield\Engine\6\Intel 32\ctor.dll.
TEST_F(EngineCheckerTest, InitBuildsThePathsFromTheCommonFilesFolder) {
  SavedRegistryValue commonFiles(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir");
  ASSERT_TRUE(commonFiles.Set("Q:\\Shared Files"));
  EngineChecker checker;
  checker.traceDialogPtr = &trace_;
  ASSERT_TRUE(checker.Init());
  EXPECT_STREQ("Q:\\Shared Files", checker.commonFilesDir);
  const std::string engine = "Q:\\Shared Files\\InstallShield\\Engine\\6\\Intel 32";
  EXPECT_EQ(engine, checker.engineDir.str());
  for (int i = 0; i < EngineChecker::kEngineFileCount; ++i) {
    EXPECT_EQ(engine + "\\" + kFiles[i], checker.engineFiles[i].str());
  }
  char system[MAX_PATH] = {};
  // regsvr32 comes from the system folder, not from the registry value.
  ASSERT_NE(0u, GetSystemDirectoryA(system, MAX_PATH));
  EXPECT_EQ(std::string(system) + "\\regsvr32.exe", checker.regsvr32Path.str());
  // A successful Init writes no trace.
  EXPECT_EQ("", trace_.logText.str());
}

// Opening the key with full access is refused, as for a user without that right.
REGSAM g_askedAccess = 0;
// Has the signature of RegOpenKeyExA; it records the access asked for, nulls the key and refuses
// with ERROR_ACCESS_DENIED.
LONG APIENTRY DenyFullAccess(HKEY, LPCSTR, DWORD, REGSAM access, PHKEY key) {
  g_askedAccess = access;
  *key = nullptr;
  return ERROR_ACCESS_DENIED;
}

// Every row must make Init fail with the same single trace line and leave both the engine folder
// and the regsvr32 path empty; a fresh checker per row keeps the rows apart.
TEST_F(EngineCheckerTest, InitFailsWhenTheCommonFilesFolderCannotBeRead) {
  SavedRegistryValue commonFiles(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir");
  const struct {
    const char* name;
    std::string bytes;  // "" removes the value
    bool denyKey;
  } rows[] = {
      {"value missing", "", false},
      {"value longer than the buffer", std::string(261, 'c') + std::string(1, '\0'), false},
      {"260 bytes without a zero byte", std::string(260, 'c'), false},
      {"key not open to full access", "C:\\Common", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty byte string removes the value; the others are stored as raw bytes, so the 260-byte
    // row has no terminating zero.
    ASSERT_TRUE(row.bytes.empty() ? commonFiles.Remove() : commonFiles.SetBytes(row.bytes));
    trace_.logText.Empty();
    EngineChecker checker;
    checker.traceDialogPtr = &trace_;
    const RegistryOpenFunction previous =
        row.denyKey ? SetRegistryOpenFunction(DenyFullAccess) : nullptr;
    EXPECT_FALSE(checker.Init());
    if (row.denyKey) {
      SetRegistryOpenFunction(previous);
      // Init asks for KEY_ALL_ACCESS, so a user granted only read access fails in the same way.
      EXPECT_EQ(static_cast<REGSAM>(KEY_ALL_ACCESS), g_askedAccess);
    }
    EXPECT_EQ("\r\n GetCommonFilesDir = FALSE", trace_.logText.str());
    EXPECT_TRUE(checker.engineDir.IsEmpty());
    EXPECT_TRUE(checker.regsvr32Path.IsEmpty());
  }
}

// A row counts as locked when the checker cannot open IKernel.exe for reading beside the other
// holder; the expectations imply that the checker shares reading but not writing.
TEST_F(EngineCheckerTest, LockTestFindsFilesThatCannotBeOpenedForReading) {
  const struct {
    const char* name;
    DWORD access, share;  // how another holder has IKernel.exe open; 0 access: not open
    BOOL locked;
  } rows[] = {
      {"not held", 0, 0, FALSE},
      {"held for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, TRUE},
      {"held denying reading to others", GENERIC_READ, 0, TRUE},
      {"held for reading, reading shared", GENERIC_READ, FILE_SHARE_READ, FALSE},
  };
  // A missing file is not reported as locked.
  EXPECT_FALSE(checker_.CheckEngineLock()) << "no files at all";
  WriteAllRight();
  for (const auto& row : rows) {
    // Declared inside the loop so that each row's holder closes before the next row runs.
    std::unique_ptr<HeldFile> holder;
    if (row.access != 0) {
      holder = std::make_unique<HeldFile>(engine_ + "\\IKernel.exe", row.access, row.share);
      ASSERT_TRUE(holder->IsHeld()) << row.name;
    }
    EXPECT_EQ(row.locked, checker_.CheckEngineLock()) << row.name;
  }
  // The lock test itself leaves no file open: each can now be opened exclusively.
  for (const char* file : kFiles) {
    // Sharing 0 fails while any handle, the checker's included, is still open on the file.
    HeldFile exclusive(engine_ + "\\" + file, GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_TRUE(exclusive.IsHeld()) << file;
  }
}

// A file the checker cannot open alone, here one a reader holds, is left in place; only a
// wrong-sized file whose deletion fails makes the result TRUE.
TEST_F(EngineCheckerTest, DamageTestDeletesWrongSizedFilesItCanOpenAlone) {
  const struct {
    const char* name;
    int file;
    long long delta;  // bytes beyond the right size
    bool readOnly, heldByReader;
    bool kept;
    BOOL damage;
  } rows[] = {
      {"right size", 1, 0, false, false, true, FALSE},
      {"one byte too long", 1, 1, false, false, false, FALSE},
      {"one byte too short", 3, -1, false, false, false, FALSE},
      {"IKernel.exe of any size", 2, 5000, false, false, true, FALSE},
      {"wrong size, read elsewhere: skipped", 0, 7, false, true, true, FALSE},
      {"wrong size, deletion fails", 4, 3, true, false, true, TRUE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteAllRight();
    const std::string path =
        WriteEngineFile(row.file, static_cast<std::size_t>(kRightSizes[row.file] + row.delta));
    if (row.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    std::unique_ptr<HeldFile> reader;
    if (row.heldByReader) reader = std::make_unique<HeldFile>(path, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(row.damage, checker_.CheckEngineDamage());
    // The reader and the read-only attribute are dropped before the existence check and before the
    // next row rewrites the files.
    reader.reset();
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (int i = 0; i < EngineChecker::kEngineFileCount; ++i) {
      // Only the row's own file may be gone; all the others must stay.
      EXPECT_EQ(i == row.file ? row.kept : true, Exists(i)) << kFiles[i];
    }
  }
  for (int i = 0; i < EngineChecker::kEngineFileCount; ++i) DeleteFileA((engine_ + "\\" + kFiles[i]).c_str());
  // With every file removed, nothing is judged damaged.
  EXPECT_FALSE(checker_.CheckEngineDamage()) << "no files at all";
}

// Four silent (/s) runs in this order, with the program path quoted; the stub logs each command
// line.
TEST_F(EngineCheckerTest, RepairRunsTheFourRegistrationsInOrder) {
  EXPECT_TRUE(checker_.RepairDlls());
  const std::string program = "\"" + root_ + "\\regsvr32.exe\"";
  const std::vector<std::string> expected = {program + " /s oleaut32.dll", program + " /s shdocvw.dll",
                                             program + " /s actxprxy.dll", program + " /s urlmon.dll"};
  EXPECT_EQ(expected, RegistrationCommandLines());
}

// The rows cover success, a regsvr32 that cannot start, a locked IKernel.exe and an undeletable
// damaged ctor.dll; the trace text is compared whole and the message boxes are counted.
TEST_F(EngineCheckerTest, CheckEngineOutcomesAndTheirTrace) {
  const struct {
    const char* name;
    bool noRegsvr32, lockKernel, undeletableCtor;
    BOOL result;
    const char* trace;
  } rows[] = {
      {"all well", false, false, false, TRUE, ""},
      {"regsvr32 cannot start: all four tried, no box", true, false, false, TRUE,
       "\r\n \r\n RepairDlls = FALSE"},
      {"locked file: one box, then the trace line", false, true, false, FALSE,
       "\r\n \r\n CheckEngineLock = FALSE"},
      {"undeletable damaged file", false, false, true, TRUE, "\r\n \r\n CheckEngineDamage = FALSE"},
  };
  // Saved once so that a row pointing regsvr32Path at a missing program does not affect the rows
  // after it.
  const CString regsvr32 = checker_.regsvr32Path;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    trace_.logText.Empty();
    boxes_->Clear();
    // The log is removed so that each row counts only its own registrations.
    DeleteFileA(registrations_.c_str());
    WriteAllRight();
    checker_.regsvr32Path = row.noRegsvr32 ? CString((root_ + "\\absent\\regsvr32.exe").c_str()) : regsvr32;
    std::unique_ptr<HeldFile> writer;
    if (row.lockKernel) {
      // A writer that shares only reading, which the lock test reports as locked.
      writer = std::make_unique<HeldFile>(engine_ + "\\IKernel.exe", GENERIC_WRITE, FILE_SHARE_READ);
      // A damaged file beside the locked one shows that the damage test does not run.
      WriteEngineFile(1, 10);
    }
    const std::string ctor = engine_ + "\\ctor.dll";
    if (row.undeletableCtor) {
      // Ten bytes is not ctor.dll's 77824, and the read-only attribute makes its deletion fail.
      WriteEngineFile(1, 10);
      ASSERT_TRUE(SetFileAttributesA(ctor.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(row.result, checker_.CheckEngine());
    // The writer and the attribute are released before the checks so that the next row's
    // WriteAllRight can rewrite the files.
    writer.reset();
    SetFileAttributesA(ctor.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(row.trace, trace_.logText.str());
    // The locked row still logs all four runs; only the row whose regsvr32 is missing logs none.
    EXPECT_EQ(row.noRegsvr32 ? 0u : 4u, RegistrationCommandLines().size());
    if (row.lockKernel) {
      ASSERT_EQ(1u, boxes_->boxes().size());
      // The box text is compared both to the constant and to the literal, so a change to either
      // one shows up.
      EXPECT_EQ(EngineChecker::kLockText, boxes_->boxes()[0].text);
      EXPECT_EQ(std::string("The install program has detected that the install engine document is "
                            "locked, \nplease restart computer and reinstall."),
                boxes_->boxes()[0].text);
      EXPECT_EQ("error", boxes_->boxes()[0].caption);
      EXPECT_EQ(static_cast<unsigned>(MB_OK | MB_ICONERROR), boxes_->boxes()[0].style);
      // The trace was still empty when the box appeared, so the trace line comes after the box.
      EXPECT_EQ("", boxes_->boxes()[0].traceText);
      // ctor.dll was written 10 bytes long, so it still existing shows that no damage deletion
      // took place.
      EXPECT_TRUE(Exists(1)) << "the damage test ran";
    } else {
      EXPECT_TRUE(boxes_->boxes().empty());
    }
  }
}

// Only the first call is written, prefixed with CR LF and a blank; with trace mode off or with no
// dialog pointer, the text is dropped.
TEST_F(EngineCheckerTest, TraceNeedsTraceModeAndTheWindow) {
  checker_.WriteTrace("one");
  traceEnabled = 0;
  checker_.WriteTrace("two");
  traceEnabled = 1;
  checker_.traceDialogPtr = nullptr;
  checker_.WriteTrace("three");
  EXPECT_EQ("\r\n one", trace_.logText.str());
}

}  // namespace
