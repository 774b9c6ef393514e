// RegisteredVanu: Vanu.dll as the suite's Java application reaches it: the library that the
// registry names for "VaNu.CommandBars", loaded into the process and handed the host and the
// Java environment through InitServices, so that the CommandBars that COM then creates by its
// ProgID come from the same, started library.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <jni.h>

#include <string>
#include <vector>

#include "java_host.h"

class RegisteredVanu {
 public:
  RegisteredVanu() = default;
  RegisteredVanu(const RegisteredVanu&) = delete;
  RegisteredVanu& operator=(const RegisteredVanu&) = delete;
  // The library stays loaded for the life of the process, as it does in the application.
  ~RegisteredVanu() = default;

  // Finds the library registered for "VaNu.CommandBars", loads it and calls its InitServices
  // with `host` and `env`. False with `*error` set (in words for the user) when the ProgID is
  // not registered, the registered file cannot be loaded or has no InitServices.
  bool Start(IJavaHost* host, JNIEnv* env, std::wstring* error);

  // A new CommandBars created through COM by its ProgID, as IDispatch; the COM error otherwise.
  HRESULT CreateCommandBars(IDispatch** bars) const;

  // What the library's DllCanUnloadNow answers (S_OK: no object of it is alive).
  HRESULT CanUnloadNow() const;

  // Releases, on their holders' behalf, the references to the library's class objects that
  // someone other than the library's own cache holds, and names each such class object once
  // ("the class object of VaNu.CommandBars"). Called after the script engine is closed, when
  // nobody may hold one any more: what it finds, the platform kept. It counts on the library's
  // class objects answering AddRef with their exact count.
  std::vector<std::wstring> LetGoOfKeptClassObjects() const;

  // The library file the registry names.
  const std::wstring& path() const { return m_path; }

 private:
  CLSID m_clsid = CLSID_NULL;
  std::wstring m_path;
  HMODULE m_module = nullptr;
};
