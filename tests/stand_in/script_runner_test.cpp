// Macros run through Wine's VBScript and JScript engines with named objects: what they echo,
// how errors are reported, and that the engine lets go of the objects when it is closed.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "script_objects.h"
#include "script_runner.h"

namespace {

// Each test gets its own COM apartment and new WScript and Application objects; TearDown then
// checks that no outside references to either object remain, so a run must leave neither one held.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override {
    // These checks run before CoUninitialize, while both objects are still fixture members.
    EXPECT_EQ(0, echo_.OutsideReferences()) << "the engine let go of WScript";
    EXPECT_EQ(0, application_.OutsideReferences()) << "the engine let go of Application";
    CoUninitialize();
  }
  ScriptOutcome Run(ScriptLanguage language, const wchar_t* source) {
    // Both objects are lent by address under the names the scripts use; the fixture keeps
    // ownership.
    return RunScript(language, source, {{L"WScript", &echo_}, {L"Application", &application_}});
  }

  std::vector<std::wstring> lines_;
  // Every echoed line goes into lines_ in the order it arrives, across all runs of one test.
  EchoObject echo_{[this](const std::wstring& line) { lines_.push_back(line); }};
  NameObject application_{L"Stand-in"};
};

TEST_F(ScriptRunnerTest, BothLanguagesEchoThroughTheNamedObjects) {
  EXPECT_EQ(ScriptOutcome::kCompleted,
            Run(ScriptLanguage::kVBScript,
                L"WScript.Echo \"a\", 1 + 1, True\nWScript.Echo Application.Name\n")
                .kind);
  EXPECT_EQ(ScriptOutcome::kCompleted,
            Run(ScriptLanguage::kJScript,
                L"WScript.Echo(\"b\", 2 * 3, false);\nWScript.Echo(Application.Name);\n")
                .kind);
  // Both runs add to the same list, VBScript's lines first; arguments come out joined by single
  // spaces and booleans as True or False, so 2 * 3 with false gives "b 6 False".
  EXPECT_EQ((std::vector<std::wstring>{L"a 2 True", L"Stand-in", L"b 6 False", L"Stand-in"}),
            lines_);
}

TEST_F(ScriptRunnerTest, ErrorsEndTheRunWithTheEnginesCodeAndPosition) {
  struct Row {
    const char* name;
    ScriptLanguage language;
    const wchar_t* source;
    ULONG line;  // counted from 0, as Wine's engines do
    // Syntax errors stop the script before any statement runs (0 lines), while run-time errors
    // come after the first Echo (1 line).
    size_t echoed;
  };
  const Row rows[] = {
      {"VBScript syntax", ScriptLanguage::kVBScript, L"WScript.Echo 1\nIf Then\n", 1, 0},
      {"VBScript run time", ScriptLanguage::kVBScript, L"WScript.Echo 1\nNoSuch.Thing\n", 1, 1},
      {"JScript syntax", ScriptLanguage::kJScript, L"WScript.Echo(1);\nvar = ;\n", 1, 0},
      {"JScript run time", ScriptLanguage::kJScript, L"WScript.Echo(1);\nNoSuch.Thing();\n", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row so that echoed counts only this row's output.
    lines_.clear();
    const ScriptOutcome outcome = Run(row.language, row.source);
    EXPECT_EQ(ScriptOutcome::kScriptError, outcome.kind);
    EXPECT_TRUE(FAILED(outcome.code)) << std::hex << outcome.code;
    EXPECT_EQ(row.line, outcome.line);
    EXPECT_EQ(row.echoed, lines_.size()) << "what ran before the error";
  }
}

TEST(ScriptLanguageTest, TheExtensionNamesTheLanguage) {
  struct Row {
    const wchar_t* path;
    bool known;
    ScriptLanguage language;
  };
  // The extension is matched without regard to case, and only in the last path part:
  // "C:\a.vbs\bar" is unknown.
  const Row rows[] = {
      {L"C:\\macros\\bar.vbs", true, ScriptLanguage::kVBScript},
      {L"bar.VBS", true, ScriptLanguage::kVBScript},
      {L"Z:\\a.b\\bar.js", true, ScriptLanguage::kJScript},
      {L"bar.txt", false, ScriptLanguage::kVBScript},
      {L"C:\\a.vbs\\bar", false, ScriptLanguage::kVBScript},
      {L"bar", false, ScriptLanguage::kVBScript},
  };
  for (const Row& row : rows) {
    // The language is checked only for known rows, so its value after an unknown path does not
    // matter.
    ScriptLanguage language = ScriptLanguage::kVBScript;
    EXPECT_EQ(row.known, LanguageOfFile(row.path, &language)) << row.path;
    if (row.known) {
      EXPECT_EQ(row.language, language) << row.path;
    }
  }
}

}  // namespace
