#include "launch/program_launch_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "scoped_handles_win.h"
#include "own_folder.h"
#include "process_tree_job.h"
#include "temp_tree.h"

namespace {

struct StubLine {
  std::string name, commandLine, processId, folder;
};

// A launch made by program_launch_child in a job, once it and everything it started ended.
struct ChildRun {
  DWORD exitCode = 0xDEADBEEF;  // stays when the child could not be run
  DWORD childId = 0;
  ProcessTreeJob job;
};

// A medium folder with the installer stub as QINS.exe and an install folder whose System
// folder holds the follow-up stub, for one test.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int next = 0;
    root_ = MakeFreshFolder("vanu-launch-");
    medium_ = root_ + "\\medium";
    install_ = root_ + "\\Suite Folder";
    for (const std::string& dir : {medium_, install_, install_ + "\\System"}) {
      ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
    }
    const std::string stub = OwnFolder() + "\\program_stub.exe";
    ASSERT_TRUE(CopyFileA(stub.c_str(), (medium_ + "\\QINS.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(stub.c_str(), (install_ + "\\System\\Website.exe").c_str(), FALSE));
    log_ = root_ + "\\stub.log";
    pipe_ = "\\\\.\\PIPE\\vanu-launch-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(next++);
    SetEnvironmentVariableA("VANU_STUB_LOG", log_.c_str());
    SetEnvironmentVariableA("VANU_STUB_PIPE", pipe_.c_str());
    // An installer that sends a message runs on until the launch has ended, so that the
    // launch always reads the message.
    SetEnvironmentVariableA("VANU_STUB_OUTLIVE_PARENT", "1");
  }
  void TearDown() override {
    SetEnvironmentVariableA("VANU_STUB_SEND", nullptr);
    SetEnvironmentVariableA("VANU_STUB_SLEEP_MS", nullptr);
    SetEnvironmentVariableA("VANU_STUB_OUTLIVE_PARENT", nullptr);
    RemoveTree(root_);  // retries while stubs are still ending
  }

  std::vector<StubLine> Lines() const {
    std::vector<StubLine> lines;
    std::ifstream in(log_);
    std::string text;
    while (std::getline(in, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      std::stringstream fields(text);
      StubLine line;
      std::getline(fields, line.name, '|');
      std::getline(fields, line.commandLine, '|');
      std::getline(fields, line.processId, '|');
      std::getline(fields, line.folder, '|');
      lines.push_back(line);
    }
    return lines;
  }

  std::string Installer() const { return medium_ + "\\QINS.exe"; }

  // Runs program_launch_child with `arguments` in `folder` (nullptr: this process's) and
  // returns once it and every program it started, directly or not, have ended: what the
  // launch started has then written its log line, however late it was started.
  static void RunChild(const std::string& arguments, ChildRun& run, const char* folder = nullptr) {
    const std::string program = OwnFolder() + "\\program_launch_child.exe";
    ScopedProcessInformation child;
    ASSERT_TRUE(run.job.Start(program, "\"" + program + "\" " + arguments, folder, nullptr, child));
    run.childId = child.processId();
    ASSERT_TRUE(run.job.WaitUntilEmpty(60000))
        << "programs of the launch still run after 60 s: " << run.job.Running();
    GetExitCodeProcess(child.process(), &run.exitCode);
  }
  std::string PipeLaunchArguments(const std::string& installDir) const {
    return "pipe \"" + Installer() + "\" \"" + pipe_ + "\"" +
           (installDir.empty() ? "" : " \"" + installDir + "\"");
  }

  std::string root_, medium_, install_, log_, pipe_;
};

// Wine shows a program started with an empty command line its own quoted path.
void ExpectEmptyCommandLine(const StubLine& line, const std::string& program) {
  EXPECT_TRUE(line.commandLine.empty() || line.commandLine == "\"" + program + "\"")
      << line.commandLine;
}

TEST_F(LaunchTest, CompletionMessageStartsTheFollowUpProgram) {
  for (const char* send : {"08000000434F5059454E4400", "08000000636F7079656E6400"}) {
    SCOPED_TRACE(send);
    TearDown();
    SetUp();
    SetEnvironmentVariableA("VANU_STUB_SEND", send);
    ChildRun run;
    RunChild(PipeLaunchArguments(install_), run);
    EXPECT_EQ(0u, run.exitCode);
    const std::vector<StubLine> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("QINS.exe", lines[0].name);
    ExpectEmptyCommandLine(lines[0], Installer());
    EXPECT_EQ("Website.exe", lines[1].name);
    EXPECT_EQ("\"" + install_ + "\\System\\Website.exe\" -copyend processid=" + lines[0].processId,
              lines[1].commandLine);
  }
}

TEST_F(LaunchTest, NoFollowUpProgramWithoutAWellFormedMessage) {
  const struct {
    const char* name;
    const char* send;
  } rows[] = {
      {"the installer never connects", "none"},
      {"a blank before the zero byte", "09000000434F5059454E442000"},
      {"N of 0", "00000000"},
      {"no zero byte", "07000000434F5059454E44"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    SetEnvironmentVariableA("VANU_STUB_SEND", row.send);
    ChildRun run;
    RunChild(PipeLaunchArguments(install_), run);
    EXPECT_EQ(0u, run.exitCode);
    const std::vector<StubLine> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("QINS.exe", lines[0].name);
  }
}

// Without an install folder the follow-up program's path would be "\System\Website.exe" at
// the root of the current drive. The launch runs from the root of drive M: (a folder of the
// build tree), where a follow-up stub lies ready to log a start that must not happen.
TEST_F(LaunchTest, MissingInstallFolderStartsNothingAndSucceeds) {
  const std::string driveRoot = "M:\\";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(driveRoot.c_str())) << "no drive M: in the prefix";
  const std::string rootSystem = driveRoot + "System";
  CreateDirectoryA(rootSystem.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((OwnFolder() + "\\program_stub.exe").c_str(),
                        (rootSystem + "\\Website.exe").c_str(), FALSE));
  SetEnvironmentVariableA("VANU_STUB_SEND", "08000000434F5059454E4400");
  ChildRun run;
  RunChild(PipeLaunchArguments(""), run, driveRoot.c_str());
  EXPECT_EQ(0u, run.exitCode);
  const std::vector<StubLine> lines = Lines();
  EXPECT_EQ(1u, lines.size()) << "a program at the drive root was started";
  EXPECT_TRUE(RemoveTree(rootSystem));
}

TEST_F(LaunchTest, MissingInstallerFails) {
  const InstallDirSource unused = [] { return CString(); };
  EXPECT_FALSE(LaunchWithCompletionPipe((medium_ + "\\absent.exe").c_str(), "", unused, pipe_.c_str()));
}

// Whether the launch waited shows in the order the two processes ended: the program, which
// lives two seconds, ends first exactly when the launch waited for it.
TEST_F(LaunchTest, ShellLaunchStartsWaitsAndReportsFailures) {
  SetEnvironmentVariableA("VANU_STUB_SLEEP_MS", "2000");
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "wait" : "no wait");
    DeleteFileA(log_.c_str());
    ChildRun run;
    RunChild("shell \"" + Installer() + "\" \"/S x\" " + (wait ? "1" : "0"), run);
    EXPECT_EQ(0u, run.exitCode);
    const std::vector<StubLine> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].commandLine.find("/S x")) << lines[0].commandLine;
    const DWORD program = std::stoul(lines[0].processId);
    EXPECT_EQ(wait, EndedBefore(run.job.EndOrder(), program, run.childId));
  }

  BoxRecorder recorder;
  const std::vector<BoxRecorder::Box>& boxes = recorder.boxes();
  const std::string absent = medium_ + "\\absent.exe";
  EXPECT_FALSE(ShellLaunch(absent.c_str(), "", false, true));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(ShellLaunch(absent.c_str(), "", true, false));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("shell execute failed!", boxes[0].text);
  EXPECT_EQ("error", boxes[0].caption);
  EXPECT_EQ(static_cast<unsigned>(MB_ICONERROR), boxes[0].style);
}

}  // namespace
