// End-to-end scenarios of the launcher's start-up: the single-instance lock, trace mode, the
// language file and the completion pipe.
#include "launcher_scenario.h"

namespace {

// Runs on its own thread because MessageBoxA blocks until the box is answered; the style arrives
// through the single pointer-sized thread parameter and is cast back to UINT.
DWORD WINAPI ShowOwnBox(LPVOID style) {
  MessageBoxA(nullptr, "robot check", "robot", static_cast<UINT>(reinterpret_cast<UINT_PTR>(style)));
  return 0;
}

// The robot tells the icons apart on boxes of known style that this program shows itself.
TEST(UiRobotTest, ReadsButtonsAndIconsOfKnownBoxes) {
  const struct {
    UINT style;
    const char* buttons;
    const char* icon;
  } rows[] = {
      {MB_OK, "OK", "none"},
      {MB_OK | MB_ICONERROR, "OK", "error"},
      {MB_OK | MB_ICONWARNING, "OK", "warning"},
      {MB_YESNO | MB_ICONWARNING, "&Yes,&No", "warning"},
      {MB_OK | MB_ICONINFORMATION, "OK", "blue"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.style);
    HANDLE thread = CreateThread(nullptr, 0, ShowOwnBox, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(row.style)), 0, nullptr);
    ASSERT_NE(nullptr, thread);
    std::vector<HWND> boxes;
    // Polls at most 200 times at 25 ms, about 5 s, until the box shows in this process.
    for (int wait = 0; wait < 200 && boxes.empty(); ++wait) {
      Sleep(25);
      boxes = FindDialogs(GetCurrentProcessId());
    }
    // Exactly one box: a box left open by an earlier row would make two.
    ASSERT_EQ(1u, boxes.size());
    const MessageBoxView view = ReadMessageBox(boxes[0]);
    EXPECT_EQ("robot", view.caption);
    EXPECT_EQ("robot check", view.text);
    EXPECT_EQ(row.buttons, view.buttons);
    EXPECT_EQ(row.icon, view.icon);
    // Only the Yes/No row has the MB_YESNO bit set, because MB_OK is 0 and the icon flags use
    // other bits; a box without an OK button is closed with IDNO.
    PostMessageA(boxes[0], WM_COMMAND, (row.style & MB_YESNO) ? IDNO : IDOK, 0);
    // The thread ends once its box is closed, so waiting here keeps each row's box out of the next
    // row's search.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
  }
}

TEST_F(LauncherScenario, PlainRunStartsTheInstallerSilently) {
  WriteLanguageFile(kEnglishFile);
  const RunResult run = Start("");
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_TRUE(run.boxes.empty());
  ExpectInstallerStarted(run);
}

TEST_F(LauncherScenario, HeldMutexesStopTheLauncherSilently) {
  WriteLanguageFile(kEnglishFile);
  for (const char* name : {"QMOSetup", "QMOKernel"}) {
    SCOPED_TRACE(name);
    // The mutex is made by the test process and closed only after Start returns, so it exists for
    // the launcher's whole run; even "-show" then gives no trace box.
    HANDLE held = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(nullptr, held);
    const RunResult run = Start("-show");
    CloseHandle(held);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(run.started.empty());
  }
}

// From a drive root the program's folder is the drive alone, so the installer is M:\QINS.exe
// (the test prefix maps drive M: to an empty folder of the build tree).
TEST_F(LauncherScenario, MediumAtADriveRootStartsTheInstallerThere) {
  const std::string drive = "M:";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((drive + "\\").c_str())) << "no drive M: in the prefix";
  // Clears leftovers of an earlier run; a failed delete of an absent file is ignored.
  for (const char* file : {"setup.exe", "QINS.exe", "SetupLan.ini"}) DeleteFileA((drive + "\\" + file).c_str());
  WriteLanguageFile(kEnglishFile);
  ASSERT_TRUE(CopyFileA((medium_ + "\\setup.exe").c_str(), (drive + "\\setup.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((medium_ + "\\QINS.exe").c_str(), (drive + "\\QINS.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((medium_ + "\\SetupLan.ini").c_str(), (drive + "\\SetupLan.ini").c_str(), FALSE));
  const std::string folder = medium_;
  // Start runs the launcher from medium_, so medium_ points at the drive for this one run and is
  // restored right after, so later helpers see the folder again.
  medium_ = drive;
  const RunResult run = Start("-show");
  medium_ = folder;

  EXPECT_EQ(0u, run.exitCode);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("close debug window", run.boxes[0].text);
  const std::string traceTail = "\r\n Start QMO setup = M:\\QINS.exe";
  // Checked first so that the substr start below cannot pass the string's end, which would make
  // substr throw.
  ASSERT_GE(run.boxes[0].traceText.size(), traceTail.size());
  EXPECT_EQ(traceTail, run.boxes[0].traceText.substr(run.boxes[0].traceText.size() - traceTail.size()));
  ASSERT_EQ(1u, run.started.size());
  EXPECT_EQ(0u, run.started[0].find("QINS.exe|")) << run.started[0];
  EXPECT_NE(std::string::npos, run.started[0].find("|M:\\")) << "started from the drive root: " << run.started[0];
  for (const char* file : {"setup.exe", "QINS.exe", "SetupLan.ini"}) {
    // The started stub may still hold the files open, so each delete is retried up to 100 times at
    // 20 ms.
    for (int attempt = 0; attempt < 100 && !DeleteFileA((drive + "\\" + file).c_str()); ++attempt) Sleep(20);
  }
}

TEST_F(LauncherScenario, MissingLanguageFileShowsOneBoxThenGoesOn) {
  // No language file is written in this scenario, so the launcher finds none.
  const RunResult run = Start("");
  EXPECT_EQ(0u, run.exitCode);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("No SetupLan.ini !", run.boxes[0].text);
  EXPECT_EQ("Error", run.boxes[0].caption);
  EXPECT_EQ("OK", run.boxes[0].buttons);
  EXPECT_EQ("none", run.boxes[0].icon);
  ExpectInstallerStarted(run);
}

TEST_F(LauncherScenario, TraceModeShowsTheLogUntilTheCloseBox) {
  WriteLanguageFile(kEnglishFile);
  // Only "-show" exactly, in any letter case, turns on trace mode; a trailing blank, an extra
  // word, the slash form or no tail leave it off.
  const struct {
    const char* tail;
    bool trace;
  } rows[] = {{"-show", true},   {"-SHOW", true}, {"-show ", false},
               {"-show x", false}, {"/show", false}, {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tail);
    // Cleared so that each row reads only the programs started in its own run.
    DeleteFileA(log_.c_str());
    const RunResult run = Start(row.tail);
    EXPECT_EQ(0u, run.exitCode);
    ExpectInstallerStarted(run);
    if (!row.trace) {
      EXPECT_TRUE(run.boxes.empty());
      continue;
    }
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ("close debug window", run.boxes[0].text);
    EXPECT_EQ("", run.boxes[0].caption);
    EXPECT_EQ("OK", run.boxes[0].buttons);
    EXPECT_EQ("none", run.boxes[0].icon);
    // Each trace entry starts with CR LF and a blank, and the last entry names the installer path.
    EXPECT_EQ("\r\n checker.Init() = TRUE\r\n checker.CheckEngine() = TRUE"
              "\r\n CreateLanguageRes = TRUE\r\n NeedStartQMO = Start\r\n Start QMO setup = " +
                  InstallerPath(),
              run.boxes[0].traceText);
  }
}

TEST_F(LauncherScenario, CompletionMessageStartsTheFollowUpProgram) {
  WriteLanguageFile(kEnglishFile);
  const InstalledSuite suite(medium_ + "\\Installed Suite");
  // The send values are hex bytes whose first four give the count of the rest, little-endian:
  // 08000000 is 8 and eight bytes follow; "none" sends nothing.
  const struct {
    const char* name;
    const char* send;
    bool followUp;
  } rows[] = {
      {"well-formed", "08000000434F5059454E4400", true},
      {"lower case", "08000000636F7079656E6400", true},
      {"a blank before the zero byte", "09000000434F5059454E442000", false},
      {"no client", "none", false},
      {"N of 0", "00000000", false},
      {"no zero byte", "07000000434F5059454E44", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DeleteFileA(log_.c_str());
    SetEnvironmentVariableA("VANU_STUB_SEND", row.send);
    // A real installer goes on after its message: the launcher always reads it first.
    SetEnvironmentVariableA("VANU_STUB_OUTLIVE_PARENT", "1");
    const RunResult run = Start("");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(run.boxes.empty());
    ASSERT_EQ(row.followUp ? 2u : 1u, run.started.size()) << ::testing::PrintToString(run.started);
    // Stub log lines end in "|process id|folder"; dropping the last field leaves the installer's
    // id at the end.
    const std::string installerPid = run.started[0].substr(0, run.started[0].rfind('|'));
    if (row.followUp) {
      const std::string pid = installerPid.substr(installerPid.rfind('|') + 1);
      // Drops the id and folder fields of the second line, so the follow-up's command line must
      // carry the installer's process id after processid=.
      EXPECT_EQ("Website.exe|\"" + suite.FollowUp() + "\" -copyend processid=" + pid,
                run.started[1].substr(0, run.started[1].rfind('|', run.started[1].rfind('|') - 1)));
    }
  }
  // Reset so that later scenarios in this process send nothing and the stub no longer outlives its
  // parent.
  SetEnvironmentVariableA("VANU_STUB_SEND", "none");
  SetEnvironmentVariableA("VANU_STUB_OUTLIVE_PARENT", nullptr);
}

}  // namespace
