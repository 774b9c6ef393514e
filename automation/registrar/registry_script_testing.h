// For tests: a parsed registration script written on one line, so that a whole tree can be
// compared with one expected string.
#pragma once

#include <string>
#include <vector>

#include "registry_script.h"

// ASCII as it is, every other character as \uXXXX.
inline std::string RegistryScriptNarrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    }
  }
  return out;
}

// Keys separated by ";", each as [FR:|NR:]name['=default'](value='data',...){subkeys}.
inline std::string DescribeRegistryKeys(const std::vector<RegistryScriptKey>& keys) {
  std::string out;
  for (const RegistryScriptKey& key : keys) {
    if (!out.empty()) out += ";";
    if (key.modifier == RegistryKeyModifier::kForceRemove) out += "FR:";
    if (key.modifier == RegistryKeyModifier::kNoRemove) out += "NR:";
    out += RegistryScriptNarrow(key.name);
    if (key.defaultValue) out += "='" + RegistryScriptNarrow(*key.defaultValue) + "'";
    if (!key.values.empty()) {
      out += "(";
      for (std::size_t i = 0; i < key.values.size(); ++i) {
        if (i > 0) out += ",";
        out += RegistryScriptNarrow(key.values[i].name) + "='" +
               RegistryScriptNarrow(key.values[i].data) + "'";
      }
      out += ")";
    }
    if (!key.subkeys.empty()) out += "{" + DescribeRegistryKeys(key.subkeys) + "}";
  }
  return out;
}

// Each root block as HKCR{keys}.
inline std::string DescribeRegistryScript(const RegistryScript& script) {
  std::string out;
  for (const auto& block : script.classesRootBlocks) {
    out += "HKCR{" + DescribeRegistryKeys(block) + "}";
  }
  return out;
}
