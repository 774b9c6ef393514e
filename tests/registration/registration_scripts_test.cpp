// The 25 registration script files of Vanu.dll, read from the source tree: their text form
// (plain 8-bit text, CR LF, tab indentation) and what each one registers, parsed with the
// library's own parser. 101 and 125 are compared with the keys they must write, key by key;
// the others with the form their group has.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "expected_registration_scripts.h"
#include "registry_script.h"
#include "registry_script_testing.h"

namespace {

const char kLibId[] = "{CF60A685-22C5-424D-A074-24FF80932E03}";
const char kPath[] = "C:\\Program Files\\it's\\Vanu.dll";

std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(VANU_REGISTRY_SCRIPTS_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tree of `file` with %MODULE% standing for kPath, or a description of the error.
std::string ParsedTree(const std::string& text) {
  std::u16string wide(text.begin(), text.end());
  const std::string path = kPath;
  const std::u16string module = DoubleSingleQuotes(std::u16string(path.begin(), path.end()));
  const RegistryScriptParseResult result =
      ParseRegistryScript(wide, {{u"Module", module}, {u"Module_Raw", module}, {u"APPID", u""}});
  if (!result.ok()) {
    return "error " + std::to_string(static_cast<int>(result.error)) + " at " +
           std::to_string(result.offset);
  }
  return DescribeRegistryScript(result.script);
}

// The class key that every script writes below NoRemove CLSID.
std::string ClassKey(const ExpectedScript& row, const std::string& progIdKeys,
                     const std::string& versionKey) {
  return std::string("NR:CLSID{FR:") + row.clsid + "='" + row.description + "'{" + progIdKeys +
         "FR:Programmable;InprocServer32='" + kPath + "'(ThreadingModel='" + row.threadingModel +
         "');TypeLib='" + kLibId + "'" + versionKey + "}}";
}

TEST(RegistrationScriptsTest, ArePlainTextWithCrLfAndTabIndentation) {
  for (const ExpectedScript& row : kExpectedScripts) {
    SCOPED_TRACE(row.file);
    const std::string text = ReadFile(row.file);
    ASSERT_FALSE(text.empty());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        lineStart = i + 1;
        continue;
      }
      if (c == '\r') {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        continue;
      }
      ASSERT_TRUE(c == '\t' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " at " << i;
      // Indentation is tabs only: no blank before the first character that is not a tab.
      bool indentation = true;
      for (std::size_t j = lineStart; j < i; ++j) indentation = indentation && text[j] == '\t';
      if (indentation) {
        ASSERT_NE(' ', c) << "blank in the indentation at " << i;
      }
    }
    EXPECT_EQ("\r\n", text.substr(text.size() - 2)) << "the last line ends with CR LF";
  }
}

TEST(RegistrationScriptsTest, ApplyToTheKeysOfTheirClass) {
  const std::string cb = "{53C96D87-1D3A-40F6-AF4F-6700640FF670}";
  const std::string dp = "{53831E27-8A8C-4D13-AAED-7146321471E5}";
  // The two applied scripts, key by key.
  const std::string commandBars = "HKCR{VaNu.CommandBars.1='CommandBars Class'{CLSID='" + cb +
                                  "'};"
                                  "VaNu.CommandBars='CommandBars Class'{CLSID='" +
                                  cb +
                                  "';CurVer='VaNu.CommandBars.1'};"
                                  "NR:CLSID{FR:" +
                                  cb +
                                  "='CommandBars Class'{ProgID='VaNu.CommandBars.1';"
                                  "VersionIndependentProgID='VaNu.CommandBars';FR:Programmable;"
                                  "InprocServer32='" +
                                  kPath + "'(ThreadingModel='both');TypeLib='" + kLibId + "'}}}";
  const std::string documentProperties =
      "HKCR{Vanu.DocumentProperties.1='CDocumentProperties Class'{CLSID='" + dp +
      "'};"
      "Vanu.DocumentProperties='CDocumentProperties Class'{CurVer='Vanu.DocumentProperties.1'};"
      "NR:CLSID{FR:" +
      dp +
      "='CDocumentProperties Class'{ProgID='Vanu.DocumentProperties.1';"
      "VersionIndependentProgID='Vanu.DocumentProperties';FR:Programmable;"
      "InprocServer32='" +
      kPath + "'(ThreadingModel='Apartment');TypeLib='" + kLibId +
      "';"
      "Version='1.0'}}}";

  for (const ExpectedScript& row : kExpectedScripts) {
    SCOPED_TRACE(row.file);
    std::string expected;
    if (row.id == 101) {
      expected = commandBars;
    } else if (row.id == 125) {
      expected = documentProperties;
    } else if (row.progId[0] != '\0') {
      // 102 to 104: ProgIDs as in 101, no Version key.
      const std::string progId = row.progId;
      expected =
          "HKCR{" + progId + ".1='" + row.description + "'{CLSID='" + row.clsid + "'};" + progId +
          "='" + row.description + "'{CLSID='" + row.clsid + "';CurVer='" + progId + ".1'};" +
          ClassKey(row, "ProgID='" + progId + ".1';VersionIndependentProgID='" + progId + "';",
                   "") +
          "}";
    } else {
      // 105 to 124: the class key only, with Version.
      expected = "HKCR{" + ClassKey(row, "", ";Version='1.0'") + "}";
    }
    EXPECT_EQ(expected, ParsedTree(ReadFile(row.file)));
  }
}

}  // namespace
