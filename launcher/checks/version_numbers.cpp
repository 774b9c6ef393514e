/*
 * Turns version text into numbers. ClassifyPlatform maps the platform query's three values to a
 * class, and IsVersionPlausible checks the form of an installed version. VersionParser::Parse cuts
 * a string at its dots, reads the four fixed fields from the start field on with ReadFieldNumber,
 * and hands each later field to ClassifyTrailingField.
 */
#include "checks/version_numbers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kPlatformWindows = 1;  // VER_PLATFORM_WIN32_WINDOWS
constexpr std::uint32_t kPlatformNt = 2;       // VER_PLATFORM_WIN32_NT

// N dots give N+1 fields, and a trailing dot gives an empty last field, so "1.2.3." splits into 1,
// 2, 3 and an empty field.
std::vector<CString> SplitAtDots(const CString& text) {
  std::vector<CString> fields;
  int start = 0;
  for (;;) {
    const int dot = text.Find('.', start);
    if (dot < 0) {
      fields.push_back(text.Mid(start));
      return fields;
    }
    fields.push_back(text.Mid(start, dot - start));
    start = dot + 1;
  }
}

bool IsCapital(char ch) { return ch >= 'A' && ch <= 'Z'; }

// The first test that matches decides. A four-character field not starting with two capitals, such
// as "1234", sets nothing, while "X1" falls through to number, which reads 0.
void ClassifyTrailingField(const CString& field, VersionRecord& record) {
  const int length = field.GetLength();
  if (field.Left(2).CompareNoCase("SP") == 0) {
    record.sp = ReadFieldNumber(field.Mid(2));
  } else if (length == 4) {
    if (IsCapital(field.GetAt(0)) && IsCapital(field.GetAt(1))) {
      record.letters = field.Left(2);
      record.letters_number = ReadFieldNumber(field.Right(2));
    }
  } else if (length == 2 && (field.GetAt(0) == 'A' || field.GetAt(0) == 'B' ||
                             field.GetAt(0) == 'L' || field.GetAt(0) == 'T')) {
    record.tag = field;
  } else if (length < 6) {
    record.number = ReadFieldNumber(field);
  } else {
    record.irregular = 1;
  }
}

}  // namespace

int ClassifyPlatform(std::uint32_t platformId, std::uint32_t majorVersion,
                     std::uint32_t minorVersion) {
  if (platformId == kPlatformNt) return 0;
  if (platformId != kPlatformWindows) return 3;
  if (majorVersion > 4) return 1;
  if (majorVersion == 4) return minorVersion > 0 ? 1 : 2;
  return 3;
}

bool IsVersionPlausible(const CString& version) {
  if (version.GetLength() < 14) return false;
  int at = version.Find("6.");
  if (at < 0) at = version.Find("5.");
  if (at < 0) at = version.Find("4.");
  if (at < 0) return false;
  return at + 3 < version.GetLength() && version.GetAt(at + 3) == '.';
}

std::int32_t ReadFieldNumber(const CString& field) {
  const char* p = field.GetString();
  while (IsSpaceByte(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping at one past INT32_MAX stops the value from growing and still lets a negative value
    // reach INT32_MIN exactly; a positive cap is cut back to INT32_MAX below.
    if (value > INT32_MAX + std::int64_t{1}) value = INT32_MAX + std::int64_t{1};
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

bool VersionParser::Parse(const CString& text, VersionRecord& record) const {
  if (text.IsEmpty()) return false;
  const std::vector<CString> fields = SplitAtDots(text);
  if (fields.size() < 4) return false;  // fewer than three dots

  // With no one-character field the start stays 0. A later start marks the record irregular:
  // "10.1.2.3.4" starts at "1" and gives 1, 2, 3 and code "4".
  std::size_t start = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].GetLength() == 1) {
      start = i;
      break;
    }
  }
  // The four fixed fields must all exist from the start field on.
  if (start + 4 > fields.size()) return false;

  // Filling a local record and copying it out only at the end leaves the caller's record untouched
  // on failure and resets every field on success.
  VersionRecord parsed;
  parsed.irregular = start != 0 ? 1 : 0;
  parsed.major = ReadFieldNumber(fields[start]);
  parsed.minor = ReadFieldNumber(fields[start + 1]);
  parsed.build = ReadFieldNumber(fields[start + 2]);
  // Only the last two characters form the code: "131ZH" gives "ZH".
  parsed.code = fields[start + 3].Right(2);
  for (std::size_t i = start + 4; i < fields.size(); ++i) {
    ClassifyTrailingField(fields[i], parsed);
  }
  record = parsed;
  return true;
}

int CompareVersionCodes(const VersionRecord& offered, const VersionRecord& installed) {
  return offered.code.CompareNoCase(installed.code) == 0 ? 2 : 3;
}
