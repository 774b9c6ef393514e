// Makes the registrar's key creation fail with ERROR_ACCESS_DENIED, as it does on a machine
// where the caller may not write below HKEY_CLASSES_ROOT (Wine never refuses), for the life
// of the object: for every key, or only for keys of one name. Records every name asked for.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "registry_script_applier.h"

class RefusedKeyCreation {
 public:
  // `name` empty: every creation is refused.
  explicit RefusedKeyCreation(std::wstring name = std::wstring()) {
    refused() = std::move(name);
    asked().clear();
    previous_ = SetRegistryKeyCreator(&Create);
  }
  ~RefusedKeyCreation() { SetRegistryKeyCreator(previous_); }
  RefusedKeyCreation(const RefusedKeyCreation&) = delete;
  RefusedKeyCreation& operator=(const RefusedKeyCreation&) = delete;

  // The names of the keys the registrar asked to create, in order.
  static std::vector<std::wstring>& asked() {
    static std::vector<std::wstring> names;
    return names;
  }

 private:
  static std::wstring& refused() {
    static std::wstring name;
    return name;
  }
  static LONG Create(HKEY parent, const wchar_t* name, HKEY* key) {
    asked().push_back(name);
    *key = nullptr;
    if (refused().empty() || _wcsicmp(refused().c_str(), name) == 0) return ERROR_ACCESS_DENIED;
    return RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key,
                           nullptr);
  }

  RegistryKeyCreator previous_ = nullptr;
};
