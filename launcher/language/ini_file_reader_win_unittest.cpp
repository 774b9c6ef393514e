/*
 * Exercises IniFileReader on real files written into a fresh temporary folder for each test. The
 * tables check text-mode line splitting and the 64 KiB line and 1 MiB file limits. Other tests
 * check that each lookup rereads the file, that missing files or files open elsewhere give
 * defaults, and that no handle stays open after a lookup.
 */
#include "language/ini_file_reader_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "temp_tree.h"

#include <string>
#include <vector>

namespace {

// A fresh folder for one test, removed with its files afterwards.
class TempFolder {
 public:
  TempFolder() : path_(MakeFreshFolder("vanu-ini-")) {}
  ~TempFolder() { RemoveTree(path_); }
  // Creates or truncates the file with no sharing and closes it at once, so the reader's exclusive
  // open can then succeed.
  std::string Write(const char* name, const std::string& bytes) {
    const std::string file = path_ + "\\" + name;
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return file;
  }
  std::string PathOf(const char* name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Copies the reader's lines into std::string values so that whole tables can be compared with
// EXPECT_EQ.
std::vector<std::string> LinesOf(const IniFileReader& reader) {
  std::vector<std::string> lines;
  for (int i = 0; i < reader.lines.GetSize(); ++i) lines.push_back(reader.lines[i].str());
  return lines;
}

using Lines = std::vector<std::string>;

// Each row's bytes are written raw through WriteFile, so the CR LF, Ctrl-Z and NUL bytes reach the
// run-time's text mode unchanged.
TEST(IniFileReaderTest, LoadReadsLinesInTextMode) {
  const struct {
    const char* name;
    std::string bytes;
    Lines expected;
  } rows[] = {
      {"CR LF pairs become line ends", "[ENG]\r\nHint=x\r\n", {"[ENG]", "Hint=x"}},
      {"no further empty line after the last line end", "a\nb\n", {"a", "b"}},
      {"a last line without line end", "a\nb", {"a", "b"}},
      {"empty lines are kept", "\n\na\n\n", {"", "", "a", ""}},
      {"an empty file has no lines", "", {}},
      {"a lone CR stays in its line", "a\rb\n", {"a\rb"}},
      {"Ctrl-Z ends the data in text mode", "a\n\x1A" "b\n", {"a"}},
      {"a NUL byte stays inside its line", std::string("a\0b\nc\n", 6), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& row : rows) {
    TempFolder folder;
    IniFileReader reader(folder.Write("f.ini", row.bytes).c_str());
    ASSERT_TRUE(reader.Load()) << row.name;
    EXPECT_TRUE(reader.opened) << row.name;
    EXPECT_EQ(row.expected, LinesOf(reader)) << row.name;
  }
}

// Lines up to 64 KiB and files up to 1 MiB are read; beyond either, the file counts as one that
// cannot be opened and every lookup gives its default (a medium's file made to be huge cannot
// exhaust memory).
TEST(IniFileReaderTest, LinesAndFilesBeyondTheLimitsGiveDefaults) {
  const std::size_t line = CStdioFile::kMaxLineLength;
  // The first row's Hint line is exactly 5 + 65531 = 65536 bytes, at the limit; the second row's
  // is 65537, and the third row's is 65541 with no line end.
  const std::string hint = "Hint=";
  std::string manyLines;
  while (manyLines.size() <= CStdioFile::kMaxFileLength) manyLines += "Other=0123456789\n";
  const struct {
    const char* name;
    std::string text;
    bool readable;
  } rows[] = {
      {"a line of the longest length", "[ENG]\r\n" + hint + std::string(line - hint.size(), 'v') + "\r\nNext=n\r\n", true},
      {"a line one byte longer", "[ENG]\r\n" + hint + std::string(line - hint.size() + 1, 'v') + "\r\nNext=n\r\n", false},
      {"a last line without a line end, too long", "[ENG]\r\nNext=n\r\n" + hint + std::string(line, 'v'), false},
      {"a file beyond the longest", "[ENG]\r\nNext=n\r\n" + manyLines, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    IniFileReader reader(folder.Write("f.ini", row.text).c_str());
    // Next comes after the long line, so finding n shows that reading went past it; d means the
    // whole file was refused.
    EXPECT_STREQ(row.readable ? "n" : "d", reader.GetValue("ENG", "Next", "d"));
    EXPECT_EQ(row.readable, reader.opened);
    if (!row.readable) EXPECT_TRUE(LinesOf(reader).empty());
  }
}

TEST(IniFileReaderTest, EveryLookupReadsTheFileAnew) {
  TempFolder folder;
  const std::string path = folder.Write("f.ini", "[ENG]\nHint=first\n");
  IniFileReader reader(path.c_str());
  EXPECT_STREQ("first", reader.GetValue("ENG", "Hint", "d"));
  // The rewrite between the two lookups must show up, because GetValue loads the file again each
  // time.
  folder.Write("f.ini", "[ENG]\nHint=second\n");
  EXPECT_STREQ("second", reader.GetValue("ENG", "Hint", "d"));
}

TEST(IniFileReaderTest, MissingFileGivesDefaultsAndKeepsLines) {
  TempFolder folder;
  const std::string path = folder.Write("f.ini", "[ENG]\nHint=x\n");
  IniFileReader reader(path.c_str());
  ASSERT_TRUE(reader.Load());
  DeleteFileA(path.c_str());
  // The failed Load keeps the earlier lines but clears opened, so GetValue still gives the
  // default.
  EXPECT_FALSE(reader.Load());
  EXPECT_FALSE(reader.opened);
  EXPECT_EQ(Lines({"[ENG]", "Hint=x"}), LinesOf(reader));
  EXPECT_STREQ("d", reader.GetValue("ENG", "Hint", "d"));

  // A file that never existed gives the default without any earlier Load.
  IniFileReader never(folder.PathOf("absent.ini").c_str());
  EXPECT_STREQ("d", never.GetValue("ENG", "Hint", "d"));
}

TEST(IniFileReaderTest, FileOpenElsewhereGivesDefaults) {
  TempFolder folder;
  const std::string path = folder.Write("f.ini", "[ENG]\nHint=x\n");
  // Another handle, even one that shares everything, makes the exclusive open fail.
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  IniFileReader reader(path.c_str());
  // The reader opens with sharing 0, which fails while any other handle is open; once that handle
  // closes, the value is found.
  EXPECT_STREQ("d", reader.GetValue("ENG", "Hint", "d"));
  CloseHandle(other);
  EXPECT_STREQ("x", reader.GetValue("ENG", "Hint", "d"));
}

TEST(IniFileReaderTest, ReaderLeavesNoHandleOpen) {
  TempFolder folder;
  const std::string path = folder.Write("f.ini", "[ENG]\nHint=x\n");
  IniFileReader reader(path.c_str());
  EXPECT_STREQ("x", reader.GetValue("ENG", "Hint", "d"));
  // An exclusive open by someone else succeeds only when the reader closed its handle.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
}

}  // namespace
