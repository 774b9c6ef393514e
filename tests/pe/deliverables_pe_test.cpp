// Checks the headers of the built deliverables: 32-bit images, a GUI program, the DLL's
// exact export table, imports from system DLLs only, and the version numbers they carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "expected_registration_scripts.h"
#include "pe_image.h"

namespace {

const std::string kBinDir = VANU_WIN32_BIN_DIR;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

PeImage Load(const char* name) {
  PeImage image;
  std::string error;
  EXPECT_TRUE(ReadPeImage(kBinDir + "/" + name, image, error)) << name << ": " << error;
  return image;
}

void ExpectSystemImportsOnly(const PeImage& image, const char* name) {
  static const std::set<std::string> kSystem = {
      "kernel32.dll", "user32.dll",   "gdi32.dll",   "advapi32.dll", "shell32.dll",
      "ole32.dll",    "oleaut32.dll", "msvcrt.dll",  "comctl32.dll", "comdlg32.dll",
      "shlwapi.dll",  "version.dll",  "rpcrt4.dll",  "ntdll.dll",    "ws2_32.dll"};
  EXPECT_FALSE(image.imports.empty()) << name;
  for (const std::string& dll : image.imports) {
    EXPECT_EQ(1u, kSystem.count(Lower(dll))) << name << " imports " << dll;
  }
}

void Expect32Bit(const PeImage& image, const char* name) {
  EXPECT_EQ(0x14c, image.machine) << name << " is not an i386 image";
  EXPECT_EQ(0x10b, image.optionalMagic) << name << " is not PE32";
}

TEST(DeliverablesPeTest, SetupIsA32BitGuiProgram) {
  const PeImage image = Load("setup.exe");
  Expect32Bit(image, "setup.exe");
  EXPECT_EQ(2, image.subsystem) << "setup.exe must be a GUI-subsystem program";
  EXPECT_EQ(0, image.characteristics & 0x2000) << "setup.exe is marked as a DLL";
  ExpectSystemImportsOnly(image, "setup.exe");
}

// The five entry points, undecorated, with their ordinals; system imports only.
void ExpectVanuExports(const PeImage& image, const char* name) {
  EXPECT_NE(0, image.characteristics & 0x2000) << name << " is not marked as a DLL";
  std::set<std::pair<std::string, std::uint32_t>> exports;
  for (const PeExport& e : image.exports) exports.insert({e.name, e.ordinal});
  const std::set<std::pair<std::string, std::uint32_t>> expected = {
      {"InitServices", 1},      {"DllCanUnloadNow", 2},     {"DllGetClassObject", 3},
      {"DllRegisterServer", 4}, {"DllUnregisterServer", 5}};
  EXPECT_EQ(expected, exports) << name;
  EXPECT_EQ(expected.size(), image.exports.size()) << name;
  ExpectSystemImportsOnly(image, name);
}

TEST(DeliverablesPeTest, VanuExportsExactlyTheFiveEntryPoints) {
  const PeImage image = Load("Vanu.dll");
  Expect32Bit(image, "Vanu.dll");
  ExpectVanuExports(image, "Vanu.dll");
}

// The x64 Vanu.dll, for 64-bit Java runtimes: the same entry points in a PE32+ image.
TEST(DeliverablesPeTest, X64VanuExportsTheSameEntryPoints) {
  PeImage image;
  std::string error;
  ASSERT_TRUE(ReadPeImage(std::string(VANU_WIN64_BIN_DIR) + "/Vanu.dll", image, error)) << error;
  EXPECT_EQ(0x8664, image.machine) << "not an x86-64 image";
  EXPECT_EQ(0x20b, image.optionalMagic) << "not PE32+";
  ExpectVanuExports(image, "x64 Vanu.dll");
  for (const std::string& section : image.sections)
    EXPECT_NE(0u, section.rfind(".debug", 0)) << section;
}

// What users receive carries no debug information: it stands in <file>.debug beside the
// shipped file, which names it in its .gnu_debuglink section.
TEST(DeliverablesPeTest, ShippedFilesCarryNoDebugInformation) {
  for (const char* name : {"setup.exe", "Vanu.dll"}) {
    SCOPED_TRACE(name);
    const PeImage image = Load(name);
    ASSERT_FALSE(image.sections.empty());
    for (const std::string& section : image.sections)
      EXPECT_NE(0u, section.rfind(".debug", 0)) << section;
    EXPECT_EQ(1, std::count(image.sections.begin(), image.sections.end(), ".gnu_debuglink"));
    std::ifstream debug(kBinDir + "/" + name + ".debug", std::ios::binary | std::ios::ate);
    EXPECT_TRUE(debug.good() && debug.tellg() > 0) << "the debug information beside it";
  }
}

// The resource of `type` and `name`, or null.
const PeResource* FindResource(const PeImage& image, const std::string& type,
                               const std::string& name) {
  for (const PeResource& r : image.resources) {
    if (r.type == type && r.name == name) return &r;
  }
  return nullptr;
}

// UTF-16LE bytes of an ASCII text.
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Its manifest (type 24, resource 1, the one the loader reads for a program) asks for an
// administrator and nothing else: requestedExecutionLevel requireAdministrator, and neither
// supported-system entries nor dependencies, which would change what the launcher's version
// and window checks see.
TEST(DeliverablesPeTest, SetupAsksToRunAsAnAdministratorAndForNothingElse) {
  const PeImage image = Load("setup.exe");
  const PeResource* manifest = FindResource(image, "#24", "#1");
  ASSERT_NE(nullptr, manifest);
  const std::string xml(manifest->data.begin(), manifest->data.end());
  const std::string element = "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>";
  const std::size_t at = xml.find(element);
  EXPECT_NE(std::string::npos, at) << xml;
  EXPECT_EQ(at, xml.rfind("<requestedExecutionLevel")) << "exactly one such element";
  for (const char* absent : {"<dependency", "<compatibility", "supportedOS", "<application"}) {
    EXPECT_EQ(std::string::npos, xml.find(absent)) << absent;
  }
  int manifests = 0;
  for (const PeResource& r : image.resources) manifests += r.type == "#24";
  EXPECT_EQ(1, manifests);
}

TEST(DeliverablesPeTest, VanuCarriesItsTypeLibraryVersionStringAndManifest) {
  const PeImage image = Load("Vanu.dll");
  const PeResource* typelib = FindResource(image, "TYPELIB", "#1");
  ASSERT_NE(nullptr, typelib);
  ASSERT_GE(typelib->data.size(), 4u);
  EXPECT_EQ("MSFT", std::string(typelib->data.begin(), typelib->data.begin() + 4));

  // String 100 is the fifth string of block 7 (ids 96 to 111): lengths-prefixed UTF-16.
  const PeResource* strings = FindResource(image, "#6", "#7");
  ASSERT_NE(nullptr, strings);
  std::size_t at = 0;
  for (int i = 0; i < 4 && at + 2 <= strings->data.size(); ++i) {
    at += 2 + 2 * (strings->data[at] | strings->data[at + 1] << 8);
  }
  ASSERT_LE(at + 2 + 8, strings->data.size());
  EXPECT_EQ(4, strings->data[at] | strings->data[at + 1] << 8);
  EXPECT_EQ(Utf16("VaNu"), std::string(strings->data.begin() + at + 2,
                                        strings->data.begin() + at + 10));

  const PeResource* manifest = FindResource(image, "#24", "#2");
  ASSERT_NE(nullptr, manifest);
  const std::string xml(manifest->data.begin(), manifest->data.end());
  EXPECT_NE(std::string::npos, xml.find("level=\"asInvoker\"")) << xml;
  EXPECT_NE(std::string::npos, xml.find("uiAccess=\"false\"")) << xml;

  const PeResource* version = FindResource(image, "#16", "#1");
  ASSERT_NE(nullptr, version);
  EXPECT_EQ(0x0409, version->language);
  const std::string block(version->data.begin(), version->data.end());
  for (const char* text : {"040904B0", "VaNu Module", "VaNu.DLL", "InternalName"}) {
    EXPECT_NE(std::string::npos, block.find(Utf16(text))) << text;
  }
  // Translation: language 0x0409, code page 1200, after the key, its terminator and padding.
  const std::size_t key = block.find(Utf16("Translation"));
  ASSERT_NE(std::string::npos, key);
  EXPECT_EQ(key + 26, block.find("\x09\x04\xB0\x04", key));
}

// The dot-separated numbers of `version` ("1.0.0.1"); empty when it holds anything else.
std::vector<std::uint16_t> VersionNumbers(const std::string& version) {
  std::vector<std::uint16_t> numbers;
  std::size_t at = 0;
  while (at <= version.size()) {
    const std::size_t dot = std::min(version.find('.', at), version.size());
    const std::string part = version.substr(at, dot - at);
    if (part.empty() || part.size() > 5 ||
        part.find_first_not_of("0123456789") != std::string::npos || std::stoul(part) > 0xFFFF)
      return {};
    numbers.push_back(static_cast<std::uint16_t>(std::stoul(part)));
    at = dot + 1;
  }
  return numbers;
}

std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The value of the StringFileInfo string `key` in a version block (UTF-16LE, the block
// starting on a 4-byte boundary): after the key and its terminator, padded to 4 bytes, up to
// its terminator. "<missing>" when the block has no such key or the value is cut short.
std::string VersionString(const std::string& block, const std::string& key) {
  const std::size_t found = block.find(Utf16(key) + std::string(2, '\0'));
  if (found == std::string::npos) return "<missing>";
  std::size_t at = (found + 2 * key.size() + 2 + 3) & ~std::size_t{3};
  std::string value;
  for (; at + 1 < block.size(); at += 2) {
    if (block[at] == '\0' && block[at + 1] == '\0') return value;
    value += block[at + 1] == '\0' ? block[at] : '?';
  }
  return "<missing>";
}

// Every version number a deliverable carries is the one defined in cmake/VanuVersions.cmake
// (passed to this test as VANU_SETUP_VERSION, VANU_MODULE_VERSION, VANU_TYPELIB_VERSION):
// the version block's fixed file and product versions and its FileVersion and
// ProductVersion texts ("1, 0, 0, 1"), and the version of the type library that each
// Vanu.dll carries (TYPELIB 1: the MSFT header's version, major in the low word).
TEST(DeliverablesPeTest, VersionNumbersAreTheDefinedOnes) {
  struct Row {
    const char* folder;
    const char* file;
    const char* version;
    const char* typelibVersion;  // null: no type library
  };
  const Row rows[] = {
      {VANU_WIN32_BIN_DIR, "setup.exe", VANU_SETUP_VERSION, nullptr},
      {VANU_WIN32_BIN_DIR, "Vanu.dll", VANU_MODULE_VERSION, VANU_TYPELIB_VERSION},
      {VANU_WIN64_BIN_DIR, "Vanu.dll", VANU_MODULE_VERSION, VANU_TYPELIB_VERSION},
  };
  for (const Row& row : rows) {
    const std::string path = std::string(row.folder) + "/" + row.file;
    SCOPED_TRACE(path);
    PeImage image;
    std::string error;
    ASSERT_TRUE(ReadPeImage(path, image, error)) << error;

    const std::vector<std::uint16_t> v = VersionNumbers(row.version);
    ASSERT_EQ(4u, v.size()) << row.version;
    const PeResource* version = FindResource(image, "#16", "#1");
    ASSERT_NE(nullptr, version);
    const std::string block(version->data.begin(), version->data.end());
    // VS_FIXEDFILEINFO: signature, structure version, file version MS and LS, product
    // version MS and LS.
    const std::size_t fixed = block.find("\xBD\x04\xEF\xFE");
    ASSERT_NE(std::string::npos, fixed);
    ASSERT_GE(block.size(), fixed + 24);
    const std::uint32_t ms = std::uint32_t{v[0]} << 16 | v[1];
    const std::uint32_t ls = std::uint32_t{v[2]} << 16 | v[3];
    EXPECT_EQ(ms, ReadU32(block, fixed + 8)) << "file version, high";
    EXPECT_EQ(ls, ReadU32(block, fixed + 12)) << "file version, low";
    EXPECT_EQ(ms, ReadU32(block, fixed + 16)) << "product version, high";
    EXPECT_EQ(ls, ReadU32(block, fixed + 20)) << "product version, low";
    const std::string text = std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
                             std::to_string(v[2]) + ", " + std::to_string(v[3]);
    EXPECT_EQ(text, VersionString(block, "FileVersion"));
    EXPECT_EQ(text, VersionString(block, "ProductVersion"));

    if (row.typelibVersion == nullptr) continue;
    const std::vector<std::uint16_t> t = VersionNumbers(row.typelibVersion);
    ASSERT_EQ(2u, t.size()) << row.typelibVersion;
    const PeResource* typelib = FindResource(image, "TYPELIB", "#1");
    ASSERT_NE(nullptr, typelib);
    ASSERT_GE(typelib->data.size(), 28u);
    const std::string header(typelib->data.begin(), typelib->data.begin() + 28);
    EXPECT_EQ("MSFT", header.substr(0, 4));
    EXPECT_EQ(std::uint32_t{t[1]} << 16 | t[0], ReadU32(header, 24)) << "type library version";
  }
}

// The registration scripts: resources of type REGISTRY 101 to 125, each under language 2052
// (Chinese, PRC) only and byte for byte the script file it was built from.
TEST(DeliverablesPeTest, VanuCarriesItsTwentyFiveRegistrationScripts) {
  const PeImage image = Load("Vanu.dll");
  std::set<std::string> names;
  for (const PeResource& r : image.resources) {
    if (r.type == "REGISTRY") names.insert(r.name);
  }
  EXPECT_EQ(25u, names.size());
  for (const ExpectedScript& row : kExpectedScripts) {
    const std::string name = "#" + std::to_string(row.id);
    SCOPED_TRACE(name + " " + row.file);
    int copies = 0;
    for (const PeResource& r : image.resources) {
      if (r.type != "REGISTRY" || r.name != name) continue;
      ++copies;
      EXPECT_EQ(2052, r.language);
      std::ifstream in(std::string(VANU_REGISTRY_SCRIPTS_DIR) + "/" + row.file, std::ios::binary);
      const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ASSERT_FALSE(file.empty());
      EXPECT_EQ(file, std::string(r.data.begin(), r.data.end()));
    }
    EXPECT_EQ(1, copies);
  }
}

}  // namespace
