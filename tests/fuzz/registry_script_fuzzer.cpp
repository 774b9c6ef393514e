// Feeds arbitrary text to the registration-script parser with the replacements the module
// registers. Each byte is one character (as 8-bit scripts arrive in a single-byte code page),
// except that 0xFF takes the next two bytes as one UTF-16 unit, so any character can occur.
// A parsed tree must keep the registry's limits, and written back as a script (every name
// and text quoted, percent signs doubled) it must parse again to the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "registry_script.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::u16string Quoted(const std::u16string& text) {
  std::u16string out = u"'";
  for (char16_t c : text) {
    if (c == u'%')
      out += u"%%";
    else if (c == u'\'')
      out += u"''";
    else
      out.push_back(c);
  }
  return out + u"'";
}

void Write(const std::vector<RegistryScriptKey>& keys, std::u16string& out) {
  for (const RegistryScriptKey& key : keys) {
    if (key.modifier == RegistryKeyModifier::kForceRemove) out += u" ForceRemove";
    if (key.modifier == RegistryKeyModifier::kNoRemove) out += u" NoRemove";
    out += u" " + Quoted(key.name);
    if (key.defaultValue) out += u" = s " + Quoted(*key.defaultValue);
    if (key.values.empty() && key.subkeys.empty()) continue;
    out += u" {";
    for (const RegistryScriptValue& value : key.values) {
      out += u" val " + Quoted(value.name) + u" = s " + Quoted(value.data);
    }
    Write(key.subkeys, out);
    out += u" }";
  }
}

void CheckLimits(const std::vector<RegistryScriptKey>& keys, std::size_t depth) {
  Check(depth <= kMaxRegistryKeyDepth);
  for (const RegistryScriptKey& key : keys) {
    Check(!key.name.empty() && key.name.size() <= kMaxRegistryKeyNameLength);
    Check(key.name.find(u'\\') == std::u16string::npos);
    if (key.defaultValue) Check(key.defaultValue->size() <= kMaxRegistryValueDataLength);
    for (const RegistryScriptValue& value : key.values) {
      Check(!value.name.empty() && value.name.size() <= kMaxRegistryValueNameLength);
      Check(value.data.size() <= kMaxRegistryValueDataLength);
    }
    CheckLimits(key.subkeys, depth + 1);
  }
}

bool Same(const std::vector<RegistryScriptKey>& a, const std::vector<RegistryScriptKey>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].modifier != b[i].modifier ||
        a[i].defaultValue != b[i].defaultValue || a[i].values.size() != b[i].values.size() ||
        !Same(a[i].subkeys, b[i].subkeys)) {
      return false;
    }
    for (std::size_t j = 0; j < a[i].values.size(); ++j) {
      if (a[i].values[j].name != b[i].values[j].name ||
          a[i].values[j].data != b[i].values[j].data) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      text.push_back(static_cast<char16_t>(data[i + 1] | data[i + 2] << 8));
      i += 2;
    } else {
      text.push_back(data[i]);
    }
  }
  const std::u16string module = DoubleSingleQuotes(u"C:\\it's 100%\\Vanu.dll");
  const RegistryScriptParseResult result =
      ParseRegistryScript(text, {{u"Module", module}, {u"Module_Raw", module}, {u"APPID", u""}});
  if (!result.ok()) {
    Check(result.script.classesRootBlocks.empty());
    return 0;
  }
  std::u16string written;
  for (const auto& block : result.script.classesRootBlocks) {
    CheckLimits(block, 2);
    written += u"HKCR {";
    Write(block, written);
    written += u" }\r\n";
  }
  const RegistryScriptParseResult again = ParseRegistryScript(written, {});
  Check(again.ok());
  Check(again.script.classesRootBlocks.size() == result.script.classesRootBlocks.size());
  for (std::size_t i = 0; i < again.script.classesRootBlocks.size(); ++i) {
    Check(Same(again.script.classesRootBlocks[i], result.script.classesRootBlocks[i]));
  }
  return 0;
}
