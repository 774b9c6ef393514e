/*
 * Checks ParseRegistryScript through tables: each row gives script text and either the one-line
 * tree that DescribeRegistryScript draws from the result, or the error kind and character offset
 * it must report. Most rows are ASCII widened to UTF-16; rows that need U+0000 or a character
 * above 0x7F build their text another way. kReplacements is shared by most tests. Its names match
 * without regard to case, each %NAME% is swapped for its value before the grammar is applied, and
 * %% gives one percent sign. Every failing parse is also checked to hand back no root blocks.
 */
#include "registry_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_script_testing.h"

namespace {

// Widens each char by its value, so it is used only for rows written in plain ASCII.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Describe(const RegistryScript& script) { return DescribeRegistryScript(script); }
std::string Narrow(const std::u16string& text) { return RegistryScriptNarrow(text); }

// Module's value keeps its quotes doubled and a lone percent sign. Its data comes back with
// "it's", and the lone % raises no kUnclosedReplacement. APPID replaces with nothing. Self's value
// stays as the literal text %APPID%.
const std::vector<RegistryScriptReplacement> kReplacements = {
    {u"Module", u"C:\\it''s 100% here\\Vanu.dll"},  // as registered: quotes doubled
    {u"APPID", u""},
    {u"Self", u"%APPID%"},  // replaced text is not scanned again
};

// A row's tree is empty when the script has no root block. Keys separated by ";" are siblings,
// braces hold subkeys, and parentheses hold named values in the order they appear.
TEST(RegistryScriptTest, ParsesKeysValuesAndModifiers) {
  const struct {
    const char* text;
    const char* tree;
  } rows[] = {
      {"", ""},
      {" \r\n\t ", ""},
      {"HKCR { A }", "HKCR{A}"},
      {"HKCR\r\n{\r\n\tA = s 'x'\r\n\t{\r\n\t}\r\n}\r\n", "HKCR{A='x'}"},
      {"HKCR { A } HKEY_CLASSES_ROOT { B }", "HKCR{A}HKCR{B}"},
      // The shape of a class script: ProgIDs, NoRemove CLSID, a ForceRemove class key with
      // an unquoted name in braces, a named value, keys after values.
      {"HKCR { P.1 = s 'Desc' { CLSID = s '{X}' } NoRemove CLSID { ForceRemove {X} = s 'Desc' "
       "{ ForceRemove 'Programmable' InprocServer32 = s 'C:\\a.dll' { val ThreadingModel = s "
       "'both' } 'TypeLib' = s '{L}' } } }",
       "HKCR{P.1='Desc'{CLSID='{X}'};NR:CLSID{FR:{X}='Desc'{FR:Programmable;"
       "InprocServer32='C:\\a.dll'(ThreadingModel='both');TypeLib='{L}'}}}"},
      // Words are recognised without regard to case.
      {"hkcr { noREMOVE a { VAL v = S 'x' } forceremove b }", "HKCR{NR:a(v='x');FR:b}"},
      // Quoted: doubled quotes, reserved words as names, empty data, braces and equals signs.
      {"HKCR { 'it''s' = s 'a''b''' 'val' 'NoRemove' { val 'val' = s '' } '{' '=' = s '}' }",
       "HKCR{it's='a'b'';val;NoRemove(val='');{;=='}'}"},
      // A backslash is allowed in a value name and in data, not in a key name.
      {"HKCR { A { val 'x\\y' = s 'C:\\z' } }", "HKCR{A(x\\y='C:\\z')}"},
      {"HKCR { A { val v = s '1' B val w = s '2' } }", "HKCR{A(v='1',w='2'){B}}"},
      {"HKCR { A { B { C { } } } }", "HKCR{A{B{C}}}"},
      {"HKCR { '\xe4' }", "HKCR{\\u00E4}"},
  };
  for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    std::u16string text;
    // Goes through unsigned char so that '\xe4' becomes U+00E4 rather than a sign-extended value.
    for (const char* p = rows[i].text; *p != '\0'; ++p) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    // On failure, the error code and offset are printed so that the rejected spot in the row can
    // be found.
    const RegistryScriptParseResult result = ParseRegistryScript(text, kReplacements);
    EXPECT_TRUE(result.ok()) << "row " << i << ": error " << static_cast<int>(result.error)
                             << " at " << result.offset;
    // The expected tree comes first, so a mismatch shows it as the expected side.
    EXPECT_EQ(rows[i].tree, Describe(result.script)) << "row " << i;
  }
}

// Offsets point at the first token that cannot stand where it is, or at the text's length when
// text runs out: "HKCR {" fails at 6. A rejected name is reported at its start, not at the
// backslash: "A\B" at 7. A replacement fault is reported at its percent sign: '100%' at 17, the
// fourth character inside the quote that opens at 13.
TEST(RegistryScriptTest, RejectsWhatTheGrammarDoesNotAllow) {
  using E = RegistryScriptError;
  const struct {
    const char* text;
    E error;
    std::size_t offset;
  } rows[] = {
      {"HKCR", E::kSyntax, 4},
      {"HKCR {", E::kSyntax, 6},
      {"HKCR { A", E::kSyntax, 8},
      {"HKCR { A { }", E::kSyntax, 12},
      {"HKCR { A } }", E::kSyntax, 11},
      {"{ A }", E::kSyntax, 0},
      {"'HKCR' { A }", E::kSyntax, 0},
      {"HKLM { A }", E::kUnsupportedRootKey, 0},
      {"HKCR { A } HKCU { A }", E::kUnsupportedRootKey, 11},
      {"HKCR { val v = s 'x' }", E::kSyntax, 7},  // a value needs a key
      {"HKCR { A = 'x' }", E::kSyntax, 11},
      {"HKCR { A = s x }", E::kSyntax, 13},
      {"HKCR { A = s }", E::kSyntax, 13},
      {"HKCR { A = s 'x' = s 'y' }", E::kSyntax, 17},
      {"HKCR { A = d '5' }", E::kUnsupportedWord, 11},
      {"HKCR { Delete A }", E::kUnsupportedWord, 7},
      {"HKCR { ForceRemove NoRemove A }", E::kSyntax, 19},
      {"HKCR { ForceRemove }", E::kSyntax, 19},
      {"HKCR { A { val = s 'x' } }", E::kSyntax, 15},
      {"HKCR { A { val v s 'x' } }", E::kSyntax, 17},
      {"HKCR { 'abc }", E::kSyntax, 7},   // unterminated quote
      {"HKCR { 'a'b }", E::kSyntax, 10},  // quoted text glued to a word
      {"HKCR { a'b }", E::kSyntax, 8},    // quote inside a word
      {"HKCR { A\\B }", E::kBackslashInKeyName, 7},
      {"HKCR { 'A\\B' = s 'x' }", E::kBackslashInKeyName, 7},
      {"HKCR { '' }", E::kEmptyName, 7},
      {"HKCR { A { val '' = s 'x' } }", E::kEmptyName, 15},
      {"HKCR { A = s '%NOPE%' }", E::kUnknownReplacement, 14},
      {"HKCR { A = s '%MODULE' }", E::kUnclosedReplacement, 14},
      {"HKCR { A = s '100%' }", E::kUnclosedReplacement, 17},
  };
  for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    // All rows here are ASCII, so U16 is enough.
    const RegistryScriptParseResult result = ParseRegistryScript(U16(rows[i].text), kReplacements);
    EXPECT_EQ(rows[i].error, result.error) << "row " << i << ": " << rows[i].text;
    EXPECT_EQ(rows[i].offset, result.offset) << "row " << i << ": " << rows[i].text;
    // A rejected script must not leave a partly built tree behind.
    EXPECT_TRUE(result.script.classesRootBlocks.empty()) << "row " << i;
  }
}

// U+0000 would cut a name or value short in the registry's terminated text: refused anywhere,
// also where a replacement brings it in.
TEST(RegistryScriptTest, RefusesNulCharactersInNamesAndData) {
  using E = RegistryScriptError;
  // U+0000 is built as a one-character string, because a C string literal would end at it.
  const std::u16string nul(1, u'\0');
  const struct {
    std::u16string text;
    std::size_t offset;
  } rows[] = {
      {u"HKCR { A" + nul + u"B }", 7},
      {u"HKCR { 'A" + nul + u"' = s 'x' }", 7},
      {u"HKCR { A { val 'v" + nul + u"' = s 'x' } }", 15},
      {u"HKCR { A = s 'x" + nul + u"y' }", 13},
      {u"HKCR { A { val v = s '" + nul + u"' } }", 21},
      {u"HKCR { A = s '%NUL%' }", 13},
  };
  // When NUL comes in through %NUL%, the error is reported at the quote that opens the text (13),
  // not at the percent sign (14). Unknown or unclosed names are reported at the percent sign.
  const std::vector<RegistryScriptReplacement> replacements = {{u"NUL", u"a" + nul}};
  for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    const RegistryScriptParseResult result = ParseRegistryScript(rows[i].text, replacements);
    EXPECT_EQ(E::kNulCharacter, result.error) << "row " << i;
    EXPECT_EQ(rows[i].offset, result.offset) << "row " << i;
    EXPECT_TRUE(result.script.classesRootBlocks.empty()) << "row " << i;
  }
}

// "%%%APPID%%%" reads as %%, then %APPID%, then %%. That gives "%", then nothing, then "%", so
// "%%". "%SELF%" gives "%APPID%" because the replaced text is not scanned again.
TEST(RegistryScriptTest, ReplacesPercentNamesBeforeParsing) {
  const struct {
    const char* data;  // the quoted default value of a key, before replacement
    std::u16string expected;
  } rows[] = {
      {"%MODULE%", u"C:\\it's 100% here\\Vanu.dll"},
      {"%module%", u"C:\\it's 100% here\\Vanu.dll"},
      {"[%Module%]", u"[C:\\it's 100% here\\Vanu.dll]"},
      {"%APPID%", u""},
      {"100%%", u"100%"},
      {"%%%APPID%%%", u"%%"},
      {"%SELF%", u"%APPID%"},
  };
  for (const auto& row : rows) {
    const RegistryScriptParseResult result =
        ParseRegistryScript(U16(std::string("HKCR { K = s '") + row.data + "' }"), kReplacements);
    ASSERT_TRUE(result.ok()) << row.data;
    ASSERT_EQ(1u, result.script.classesRootBlocks.size()) << row.data;
    // at(0) throws rather than reading past the end if the block has no key.
    const RegistryScriptKey& key = result.script.classesRootBlocks[0].at(0);
    ASSERT_TRUE(key.defaultValue.has_value()) << row.data;
    EXPECT_EQ(row.expected, *key.defaultValue) << row.data;
  }
  // Replacement is textual: a name may come from one, and the structure too.
  const RegistryScriptParseResult result =
      ParseRegistryScript(u"HKCR { %KEYS% }", {{u"Keys", u"A } HKCR { 'B''s'"}});
  ASSERT_TRUE(result.ok());
  // %KEYS% matches "Keys" without case. Its value closes the first block after A and opens a
  // second HKCR, and its 'B''s' is read as quoted text with the doubled quote collapsed. That
  // gives two blocks.
  EXPECT_EQ("HKCR{A}HKCR{B's}", Describe(result.script));
}

// DoubleSingleQuotes and the parser's collapsing of doubled quotes must cancel out for any path,
// both in a default value and in a named value. Examples are "'" becoming "''" and back, and an
// empty path giving empty data rather than no default.
TEST(RegistryScriptTest, DoubledQuotesComeBackUnchangedThroughAQuotedText) {
  for (const std::u16string path :
       {u"C:\\plain\\Vanu.dll", u"C:\\it's\\Vanu.dll", u"'C:\\''x'''\\'", u"'", u""}) {
    const RegistryScriptParseResult result =
        ParseRegistryScript(u"HKCR { K = s '%Module%' { val V = s '%Module%' } }",
                            {{u"Module", DoubleSingleQuotes(path)}});
    ASSERT_TRUE(result.ok()) << Narrow(path);
    const RegistryScriptKey& key = result.script.classesRootBlocks.at(0).at(0);
    // value_or turns a missing default into a visible mismatch instead of a thrown exception.
    EXPECT_EQ(path, key.defaultValue.value_or(u"<none>")) << Narrow(path);
    EXPECT_EQ(path, key.values.at(0).data) << Narrow(path);
  }
}

// Each limit is tested at its largest allowed size and one past it. Names are counted in
// characters: 255 for key names, 16383 for value names, and 32767 for data. Depth allows the root
// plus 511 nested keys.
TEST(RegistryScriptTest, HoldsNamesDataAndDepthToTheRegistryLimits) {
  using E = RegistryScriptError;
  const auto keyNamed = [](std::size_t length) {
    return u"HKCR { '" + std::u16string(length, u'k') + u"' }";
  };
  const auto valueNamed = [](std::size_t length) {
    return u"HKCR { K { val '" + std::u16string(length, u'v') + u"' = s 'x' } }";
  };
  const auto dataOf = [](std::size_t length) {
    return u"HKCR { K = s '" + std::u16string(length, u'd') + u"' }";
  };
  // `keys` keys nested in one another below the root.
  const auto nested = [](std::size_t keys) {
    std::u16string text = u"HKCR {";
    // Opens `keys` nested keys, then closes them all, followed by the root.
    for (std::size_t i = 0; i < keys; ++i) text += u" K {";
    for (std::size_t i = 0; i < keys; ++i) text += u" }";
    return text + u" }";
  };
  const struct {
    const char* what;
    std::u16string text;
    E error;
  } rows[] = {
      {"key name 255", keyNamed(255), E::kNone},
      {"key name 256", keyNamed(256), E::kKeyNameTooLong},
      {"value name 16383", valueNamed(16383), E::kNone},
      {"value name 16384", valueNamed(16384), E::kValueNameTooLong},
      {"data 32767", dataOf(32767), E::kNone},
      {"data 32768", dataOf(32768), E::kValueDataTooLong},
      {"root and 511 keys", nested(511), E::kNone},
      {"root and 512 keys", nested(512), E::kTooDeep},
      {"root and 100000 keys", nested(100000), E::kTooDeep},
  };
  for (const auto& row : rows) {
    // An empty replacement list is enough, since none of these texts contain a percent sign.
    EXPECT_EQ(row.error, ParseRegistryScript(row.text, {}).error) << row.what;
  }
}

}  // namespace
