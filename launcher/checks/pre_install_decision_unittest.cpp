/*
 * Drives DecideNeedStartQMO against FakeEnvironment, a machine made of plain fields that logs
 * every query and effect, and checks the start result together with the exact log of trace lines,
 * Temp folders, boxes, launches, copies and deletions. OwnedTexts fills each text with its own
 * name, so a logged box shows which texts built it and whether "%p" was replaced. Boxes are logged
 * as "box caption|text|style", with the style in decimal. The table tests build each row on the
 * Installed helper, set the row's fields, run Decide, and expect the trace and Temp lines followed
 * by the row's effects. The privilege and install-rights functions are checked directly, across
 * their thresholds.
 */
#include "checks/pre_install_decision.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Texts that name themselves, so a box shows which texts it was built from.
struct OwnedTexts {
  // Error, Warning and Hint are shortened to E, W and H. Msg00 and Msg04 carry "%p", so a replaced
  // caption shows up inside the logged box.
  CString Error = "E", Warning = "W", Hint = "H", Privilege = "Privilege", ExistQmoPro = "ExistQmoPro",
          ExistFileConvert = "ExistFileConvert", ExistVerNum = "ExistVerNum", InsVerNum = "InsVerNum",
          QmoName = "QmoName", Msg00 = "Msg00 %p", Msg01 = "Msg01", Msg02 = "Msg02", Msg03 = "Msg03",
          Msg04 = "Msg04 %p", Msg05 = "Msg05";
  // PreInstallTexts holds references into this object, so the bound value must not outlive it.
  // Because of this, a test can read the replaced Msg00 from its own OwnedTexts afterwards.
  PreInstallTexts Bind() { return PreInstallTexts(*this); }
};

// A machine described by plain fields; every query and effect is logged as one line.
class FakeEnvironment : public PreInstallEnvironment {
 public:
  // Platform class 0 is the NT family, so by default the checks ask for the Local Settings Temp
  // folder.
  int platformClass = 0;
  bool rights = true;
  std::set<std::string> running;
  // ShellLaunch assigns this set to running. A test therefore sets here what still runs after a
  // removal program; when left empty, nothing runs afterwards.
  std::set<std::string> runningAfterRemoval;  // replaces `running` once a removal program ran
  // The medium folder. SameCode starts M:\autouninstall.exe from it.
  std::string setupFolder = "M:";
  std::string oldInstallDir, installDir, installedVersion, offeredVersion;
  // An empty caption makes GetProductCaption return the default text passed in, which the checks
  // give as QmoName.
  std::string oldCaption, caption;  // empty: the default text is the caption
  bool productPresent = false, oldProductPresent = false, systemIniFiles = false, logIntact = false;
  std::string tempPath = "T:\\tmp\\";
  bool copySucceeds = true;
  int needUnInstall = -1;  // -1: the real comparison of the codes
  // Each box takes the next answer from the front of the list. Once the list is empty a box
  // returns 1 (IDOK), which the checks treat as Yes, since only IDNO means No.
  std::vector<int> answers;  // for the boxes, in order; IDOK (1) beyond the list

  std::vector<std::string> log;    // effects: boxes, launches, copies, deletions, temp folders
  std::vector<std::string> asked;  // process names asked for
  // Counts reads of folders, versions, captions, product presence, system files and the install
  // log. A test can then prove that a run stopped before looking at any of them.
  // IsOldProductInstalled, SetupFolder and TempPath are not counted.
  int recordsRead = 0;

  void WriteTrace(const CString& line) override { log.push_back("trace " + line.str()); }
  int PlatformClass() override { return platformClass; }
  bool HasInstallRights() override { return rights; }
  void EnsureLocalSettingsTemp() override { log.push_back("temp LocalSettings"); }
  void EnsureAppDataTemp() override { log.push_back("temp AppData"); }
  // Every name asked is recorded in order, so a test can check which programs were looked for and
  // in which order.
  bool IsProcessRunning(const CString& name) override {
    asked.push_back(name.str());
    return running.count(name.str()) != 0;
  }
  CString SetupFolder() override { return CString(setupFolder); }
  CString GetOldInstallDir() override { return Read(oldInstallDir); }
  CString GetInstallDir() override { return Read(installDir); }
  CString GetInstalledVersion() override { return Read(installedVersion); }
  CString GetOfferedVersion() override { return Read(offeredVersion); }
  CString GetProductCaption(const CString& folder, const CString& defaultText) override {
    ++recordsRead;
    // The old caption applies only when the folder asked about equals a non-empty oldInstallDir;
    // in every other case caption is used.
    const std::string& text = folder.str() == oldInstallDir && !oldInstallDir.empty() ? oldCaption : caption;
    return text.empty() ? defaultText : CString(text);
  }
  bool IsProductInstalled() override { return ++recordsRead, productPresent; }
  bool IsOldProductInstalled() override { return oldProductPresent; }
  bool HasSystemIniFiles() override { return ++recordsRead, systemIniFiles; }
  bool IsInstallLogIntact() override { return ++recordsRead, logIntact; }
  // The style is logged in decimal: 0x10 logs as 16, 0x30 as 48 and 0x34 as 52.
  int ShowBox(const CString& text, const CString& caption_, unsigned style) override {
    log.push_back("box " + caption_.str() + "|" + text.str() + "|" + std::to_string(style));
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void ShellLaunch(const CString& program, const CString& parameters, bool showErrors,
                   bool wait) override {
    // The flags read E or - for showErrors and W or - for wait, so a launch that shows errors and
    // waits ends in "EW".
    log.push_back("run " + program.str() + "|" + parameters.str() + "|" + (showErrors ? "E" : "-") +
                  (wait ? "W" : "-"));
    // Any launch stands for a removal program having run, so the running set is replaced after it.
    running = runningAfterRemoval;
  }
  CString TempPath() override { return CString(tempPath); }
  // The attempt is logged before its outcome, so a failed copy still appears but launches nothing.
  // A successful copy launches the copy's path, not the program's.
  bool RunFromCopy(const CString& program, const CString& copy) override {
    log.push_back("copy " + program.str() + " > " + copy.str());
    if (!copySucceeds) return false;
    ShellLaunch(copy, "", true, true);
    return true;
  }
  void RemoveFile(const CString& path) override { log.push_back("delete " + path.str()); }
  int NeedUnInstall(const VersionRecord& offered, const VersionRecord& installed) override {
    log.push_back("compare " + offered.code.str() + "/" + installed.code.str());
    // needUnInstall -1 leaves the result to CompareVersionCodes, while 0 or more forces the
    // result. This is how the tests reach branches 0 and 1, which the real comparison never gives.
    return needUnInstall >= 0 ? needUnInstall : CompareVersionCodes(offered, installed);
  }

 private:
  // Every folder and version read counts as one record read.
  CString Read(const std::string& value) {
    ++recordsRead;
    return CString(value);
  }
};

using Log = std::vector<std::string>;
// IDYES. Any answer other than kNo would count as Yes as well.
constexpr int kYes = 6;
constexpr int kNo = kAnswerNo;
// Every run that passes the rights check on the NT family begins its log with these two lines.
const std::string kTrace = "trace NeedStartQMO = Start";
const std::string kNtTemp = "temp LocalSettings";

// A current suite of version 6.1.0312.131ZH-like form, installed in I:\Suite.
FakeEnvironment Installed(const std::string& installed, const std::string& offered) {
  // The product is present and IsOldProductInstalled is false by default, so the checks reach
  // CurrentSuite unless a row sets oldProductPresent.
  FakeEnvironment env;
  env.productPresent = true;
  env.installDir = "I:\\Suite";
  env.caption = "Suite 6";
  env.installedVersion = installed;
  env.offeredVersion = offered;
  return env;
}

struct Outcome {
  bool start;
  Log log;
};

// Binds the texts for this one call and returns the decision along with a copy of the log.
Outcome Decide(FakeEnvironment& env, OwnedTexts& texts) {
  const bool start = DecideNeedStartQMO(env, texts.Bind());
  return {start, env.log};
}

TEST(PrivilegeClass, FollowsTheNumberOfPrivileges) {
  const struct {
    std::uint32_t count;
    int expected;
  } rows[] = {{0, -1}, {3, -1}, {4, 0}, {10, 0}, {15, 0}, {16, 2}, {20, 2}, {21, 3}, {24, 3},
              {0xFFFFFFFFu, 3}};
  // Each bound (3/4, 15/16, 20/21) is checked on both sides, and 0xFFFFFFFF shows that the largest
  // count still falls into class 3.
  for (const auto& row : rows) EXPECT_EQ(row.expected, PrivilegeClassFromCount(row.count)) << row.count;
}

TEST(InstallRights, OnlyAnOrdinaryTokenOnTheNtFamilyFails) {
  for (int platform : {0, 1, 2, 3}) {
    for (int privilege : {-1, 0, 2, 3}) {
      // Only platform 0 together with privilege 0 is refused. Every other pair passes, including
      // -1 for a token that could not be read.
      const bool expected = !(platform == 0 && privilege == 0);
      EXPECT_EQ(expected, InstallRightsFor(platform, privilege)) << platform << " " << privilege;
    }
  }
}

// With no product installed, IsProductInstalled is false and the run ends true after the six
// process checks, without any box.
TEST(NeedStartQMO, NoRecordsStartsTheInstallerSilently) {
  for (int platform : {0, 1, 2, 3}) {
    FakeEnvironment env;
    env.platformClass = platform;
    OwnedTexts texts;
    const Outcome got = Decide(env, texts);
    EXPECT_TRUE(got.start) << platform;
    // The NT family keeps its Temp folder in Local Settings, the others beside Application Data.
    EXPECT_EQ((Log{kTrace, platform == 0 ? kNtTemp : "temp AppData"}), got.log) << platform;
    // The five suite programs are asked in their fixed order, followed by the converter.
    EXPECT_EQ((std::vector<std::string>{"Vanu_Duvude.exe", "Vanu_calc.exe", "Vanu_impress.exe",
                                        "Vanu_writer.exe", "Vanu_pdf.exe", "Vanu_Convert.exe"}),
              env.asked);
  }
}

// Rights are missing and a suite program is running, yet only the privilege box (style 16)
// appears.
TEST(NeedStartQMO, MissingRightsStopBeforeAnythingElse) {
  FakeEnvironment env = Installed("6.1.0312.131ZH", "6.1.0400.100ZH");
  env.rights = false;
  env.running = {"Vanu_Duvude.exe"};
  OwnedTexts texts;
  const Outcome got = Decide(env, texts);
  EXPECT_FALSE(got.start);
  EXPECT_EQ((Log{kTrace, "box E|Privilege|16"}), got.log);
  // Nothing after the rights check is reached: no process is asked for and no record is read.
  EXPECT_TRUE(env.asked.empty());
  EXPECT_EQ(0, env.recordsRead);
}

TEST(NeedStartQMO, RunningSuiteProgramsStopWithAWarning) {
  const struct {
    const char* name;
    std::set<std::string> running;
    const char* box;
    bool readsRecords;  // false: the run stops before any record is read
  } rows[] = {
      {"Vanu_Duvude.exe", {"Vanu_Duvude.exe"}, "box W|ExistQmoPro|48", false},
      {"Vanu_calc.exe", {"Vanu_calc.exe"}, "box W|ExistQmoPro|48", false},
      {"Vanu_impress.exe", {"Vanu_impress.exe"}, "box W|ExistQmoPro|48", false},
      {"Vanu_writer.exe", {"Vanu_writer.exe"}, "box W|ExistQmoPro|48", false},
      {"Vanu_pdf.exe", {"Vanu_pdf.exe"}, "box W|ExistQmoPro|48", false},
      {"Vanu_Convert.exe", {"Vanu_Convert.exe"}, "box W|ExistFileConvert|48", false},
      // A suite program and the converter together: one box, about the program.
      {"Vanu_pdf.exe with the converter", {"Vanu_pdf.exe", "Vanu_Convert.exe"}, "box W|ExistQmoPro|48",
       false},
      // The earlier product's programs do not count here: its notice stops the run instead.
      {"the earlier product's programs", {"VIVarara.exe", "QMOFileConvert"},
       "box H|Msg04 VIVarara 2008\nMsg05|48", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The two versions are equal, so a run with no running program would go on into the records.
    FakeEnvironment env = Installed("6.1.0312.100ZH", "6.1.0312.100ZH");
    env.oldProductPresent = true;  // never looked at while the suite runs
    env.oldInstallDir = "O:\\Old";
    env.oldCaption = "VIVarara 2008";
    env.running = row.running;
    OwnedTexts texts;
    const Outcome got = Decide(env, texts);
    EXPECT_FALSE(got.start);
    // Every row ends right after the Temp line with exactly one box of style 48, so no row reaches
    // a question or a launch.
    EXPECT_EQ((Log{kTrace, kNtTemp, row.box}), got.log);
    // A running suite program stops the run before GetOldInstallDir is read. The earlier product's
    // programs are not in that list, so that row gets as far as reading records.
    EXPECT_EQ(row.readsRecords, env.recordsRead != 0);
  }
}

TEST(NeedStartQMO, EarlierProductOffersOnlyItsOwnRemoval) {
  // TempPath already ends in a backslash and the checks add "\autouninstall.exe", so the copy
  // target carries a doubled backslash.
  const std::string copy = "copy O:\\Old\\System\\autouninstall.exe > T:\\tmp\\\\autouninstall.exe";
  // Style 52 is the Yes/No question. The old caption, which contains "2010", replaces %p in Msg00.
  const std::string question = "box H|Msg00 VIVarara 2010\nMsg03|52";
  // The copy, not the original, is started with empty parameters, errors shown, and a wait.
  const std::string removal = "run T:\\tmp\\\\autouninstall.exe||EW";
  const struct {
    const char* name;
    std::string caption;  // "" : InstallInfo.ini gives none
    std::set<std::string> running;
    bool copySucceeds;
    std::string tempPath;
    std::vector<int> answers;
    bool start;
    Log effects;  // after the trace line and the Temp folder
  } rows[] = {
      // The copy is made only once the user has agreed.
      {"2010, Yes", "VIVarara 2010", {}, true, "T:\\tmp\\", {kYes}, true, {question, copy, removal}},
      {"2010, No", "VIVarara 2010", {}, true, "T:\\tmp\\", {kNo}, false, {question}},
      // Every answer but No counts as Yes.
      {"2010, OK", "VIVarara 2010", {}, true, "T:\\tmp\\", {1}, true, {question, copy, removal}},
      // A copy that failed never runs what lies at the target; the user sees the start fail.
      {"copy failed", "VIVarara 2010", {}, false, "T:\\tmp\\", {kYes}, true,
       {question, copy, "box error|shell execute failed!|16"}},
      {"no temporary folder", "VIVarara 2010", {}, true, "", {kYes}, true,
       {question, "box error|shell execute failed!|16"}},
      {"2008", "VIVarara 2008", {}, true, "T:\\tmp\\", {}, false, {"box H|Msg04 VIVarara 2008\nMsg05|48"}},
      {"no caption", "", {}, true, "T:\\tmp\\", {}, false, {"box H|Msg04 QmoName\nMsg05|48"}},
      // The test for "2010" is case-sensitive and exact.
      {"201O", "VIVarara 201O", {}, true, "T:\\tmp\\", {}, false, {"box H|Msg04 VIVarara 201O\nMsg05|48"}},
      {"VIVarara.exe runs", "VIVarara 2010", {"VIVarara.exe"}, true, "T:\\tmp\\", {}, false,
       {"box W|ExistQmoPro|48"}},
      {"QMOFileConvert runs", "VIVarara 2010", {"QMOFileConvert"}, true, "T:\\tmp\\", {}, false,
       {"box W|ExistFileConvert|48"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The current suite is installed too, and is never looked at.
    FakeEnvironment env = Installed("6.1.0312.131ZH", "6.1.0400.100ZH");
    // A present old product sends the run to EarlierProduct before IsProductInstalled is read.
    env.oldProductPresent = true;
    env.oldInstallDir = "O:\\Old";
    env.oldCaption = row.caption;
    env.running = row.running;
    // Keeps the same set after a launch, so a removal program changes nothing about what runs.
    env.runningAfterRemoval = row.running;
    env.copySucceeds = row.copySucceeds;
    // An empty tempPath skips RunFromCopy altogether, so that row logs the error box without any
    // copy line.
    env.tempPath = row.tempPath;
    env.answers = row.answers;
    OwnedTexts texts;
    const Outcome got = Decide(env, texts);
    EXPECT_EQ(row.start, got.start);
    Log expected{kTrace, kNtTemp};
    expected.insert(expected.end(), row.effects.begin(), row.effects.end());
    EXPECT_EQ(expected, got.log);
  }
}

// Empty Msg04 and Msg05 leave only the line feed that Lines puts between them.
TEST(NeedStartQMO, EarlierProductWithBuiltInEmptyNoticeShowsOnlyALineFeed) {
  FakeEnvironment env;
  env.oldProductPresent = true;
  env.oldInstallDir = "O:\\Old";
  env.oldCaption = "VIVarara 2008";
  OwnedTexts texts;
  texts.Msg04 = "";
  texts.Msg05 = "";
  EXPECT_FALSE(Decide(env, texts).start);
  // Style 48 shows that this is the notice; no question box and no copy follow it.
  EXPECT_EQ((Log{kTrace, kNtTemp, "box H|\n|48"}), env.log);
}

// Rows over the current suite's versions and records. Caption "Suite 6" replaces "%p".
TEST(NeedStartQMO, InstalledSuiteDecidesByItsVersion) {
  // The question uses style 52 and the reinstall notice style 48. Both carry the caption "Suite 6"
  // in place of %p.
  const std::string question = "box H|Msg00 Suite 6\nMsg03|52";
  const std::string reinstall = "box H|Msg00 Suite 6\nMsg01|48";
  // SetupFolder defaults to "M:", so the medium removal starts M:\autouninstall.exe, showing
  // errors and waiting.
  const std::string mediumRemoval = "run M:\\autouninstall.exe||EW";
  const struct {
    const char* name;
    std::string installed, offered;
    bool logIntact, systemIniFiles;
    std::set<std::string> runningAfterRemoval;
    std::vector<int> answers;
    int needUnInstall;  // -1: compare the codes
    bool start;
    Log effects;
  } rows[] = {
      {"missing installed version", "", "6.1.0312.100ZH", false, false, {}, {}, -1, false,
       {"box E|ExistVerNum|16"}},
      // Short or implausible installed versions let the installer run over them.
      {"13 characters", "6.1.0312.13ZH", "", false, false, {}, {}, -1, true, {}},
      {"no major digit", "7.1.0312.131ZH", "", false, false, {}, {}, -1, true, {}},
      {"missing offered version", "6.1.0312.100ZH", "", false, false, {}, {}, -1, false,
       {"box E|InsVerNum|16"}},
      {"same version, other case, log intact", "6.1.0312.100zh", "6.1.0312.100ZH", true, false, {}, {},
       -1, true, {}},
      {"same version, no log", "6.1.0312.100ZH", "6.1.0312.100ZH", false, false, {}, {}, -1, false,
       {reinstall}},
      {"offered version with two dots", "6.1.0312.100ZH", "6.1.0312", false, false, {}, {}, -1, false,
       {"box Error|Parse version number error! \nThe install program will soon exit.|16"}},
      // Plausible, yet with two dots only: it does not parse.
      {"installed version does not parse", "xx6.1.0312abcd", "6.1.0312.100ZH", false, false, {}, {},
       -1, false, {reinstall}},
      {"131, Yes", "6.1.0312.131ZH", "6.1.0400.100ZH", false, false, {}, {kYes}, -1, true,
       {question, "run I:\\Suite\\uninst.exe|/S|EW", "delete I:\\Suite\\uninst.exe"}},
      {"131, No", "6.1.0312.131ZH", "6.1.0400.100ZH", false, false, {}, {kNo}, -1, false, {question}},
      // "131" is looked for exactly at the tenth character.
      {"131 elsewhere", "6.1.0131.100ZH", "6.1.0400.100EN", false, false, {}, {}, -1, false,
       {"compare EN/ZH", reinstall}},
      {"equal codes, no system files", "6.1.0312.100ZH", "6.1.0400.100zh", false, false, {}, {}, -1,
       true, {"compare zh/ZH"}},
      {"equal codes, system files, Yes", "6.1.0312.100ZH", "6.1.0400.100ZH", false, true, {}, {kYes},
       -1, true, {"compare ZH/ZH", question, mediumRemoval}},
      {"equal codes, system files, No", "6.1.0312.100ZH", "6.1.0400.100ZH", false, true, {}, {kNo}, -1,
       false, {"compare ZH/ZH", question}},
      {"suite still runs after the removal", "6.1.0312.100ZH", "6.1.0400.100ZH", false, true,
       {"Vanu_Duvude.exe"}, {kYes}, -1, false, {"compare ZH/ZH", question, mediumRemoval}},
      {"converter still runs after the removal", "6.1.0312.100ZH", "6.1.0400.100ZH", false, true,
       {"Vanu_Convert.exe"}, {kYes}, -1, false, {"compare ZH/ZH", question, mediumRemoval}},
      // Only the two programs named are looked at after the removal.
      {"calc runs after the removal", "6.1.0312.100ZH", "6.1.0400.100ZH", false, true,
       {"Vanu_calc.exe"}, {kYes}, -1, true, {"compare ZH/ZH", question, mediumRemoval}},
      {"different codes", "6.1.0312.100ZH", "6.1.0400.100EN", false, true, {}, {}, -1, false,
       {"compare EN/ZH", reinstall}},
      // Results that the code comparison never gives, handled all the same.
      {"comparison says go on", "6.1.0312.100ZH", "6.1.0400.100EN", false, true, {}, {}, 0, true,
       {"compare EN/ZH"}},
      {"comparison says newest installed", "6.1.0312.100ZH", "6.1.0400.100EN", false, true, {}, {}, 1,
       false, {"compare EN/ZH", "box H|Msg02\nMsg01|48"}},
  };
  // In the "131" rows, installed "6.1.0312.131ZH" has "131" at offset 9 (the tenth character),
  // while "6.1.0131.100ZH" has "100" there and goes on to the code comparison instead.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeEnvironment env = Installed(row.installed, row.offered);
    env.logIntact = row.logIntact;
    env.systemIniFiles = row.systemIniFiles;
    env.runningAfterRemoval = row.runningAfterRemoval;
    env.answers = row.answers;
    // -1 keeps the real comparison; zh and ZH compare equal, whereas EN and ZH differ and lead to
    // the reinstall notice.
    env.needUnInstall = row.needUnInstall;
    OwnedTexts texts;
    const Outcome got = Decide(env, texts);
    EXPECT_EQ(row.start, got.start);
    Log expected{kTrace, kNtTemp};
    expected.insert(expected.end(), row.effects.begin(), row.effects.end());
    EXPECT_EQ(expected, got.log);
  }
}

// With an empty caption the product name QmoName stands in. Every "%p" is replaced and the lone
// "%" is left as it is.
TEST(NeedStartQMO, PlaceholderIsReplacedInTheTextHolder) {
  FakeEnvironment env = Installed("6.1.0312.100ZH", "6.1.0312.100ZH");
  env.caption = "";  // no caption: the product's display name stands in
  OwnedTexts texts;
  texts.Msg00 = "%p here, %p there, 100%";
  texts.QmoName = "Vanu Duvude";
  EXPECT_FALSE(Decide(env, texts).start);
  // Installed and offered versions are equal and the log is not intact, so the last effect is the
  // reinstall notice.
  EXPECT_EQ("box H|Vanu Duvude here, Vanu Duvude there, 100%\nMsg01|48", env.log.back());
  EXPECT_EQ(std::string("Vanu Duvude here, Vanu Duvude there, 100%"), texts.Msg00.str());
  EXPECT_EQ(std::string("Msg04 %p"), texts.Msg04.str());  // the other notice is not touched
}

// System files are present and Yes is given, but the setup folder is empty, so the medium's
// removal program must not start.
TEST(NeedStartQMO, NoFolderNeverRunsAProgramAtTheDriveRoot) {
  FakeEnvironment env = Installed("6.1.0312.100ZH", "6.1.0400.100ZH");
  env.systemIniFiles = true;
  env.setupFolder = "";
  env.answers = {kYes};
  OwnedTexts texts;
  EXPECT_TRUE(Decide(env, texts).start);
  // find returning 0 would mean a line beginning with "run ", that is, a launch.
  for (const std::string& line : env.log) EXPECT_NE(0u, line.find("run ")) << line;
}

}  // namespace
