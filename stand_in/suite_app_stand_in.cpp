// suite_app_stand_in.exe: stands in for the suite's Java application where Vanu.dll lives.
// It reaches the Java side through the JNI bridge (the real JVM with the Java model), starts
// the registered Vanu.dll with the bridge's host and environment, creates CommandBars by its
// ProgID and has the host bind it to the model's root object, and runs one macro through the
// Windows Script engines with CommandBars, Application and WScript as named objects.
//
//   suite_app_stand_in.exe [--language vbscript|jscript] [--model-before] MACRO
//
// Output (UTF-8), in this order:
//   with --model-before, "== model before" and the model's state before the macro runs;
//   every line the macro echoes (WScript.Echo);
//   "== model" ("== model after" with --model-before), then the Java model's whole state
//   (vanumodel.Application.describe);
//   when the closed engine still holds references to the library's objects or class objects
//   (Wine's engines keep some: see engine_references.h), "== the script engine kept, and was
//   let go of: " and what it kept ("an enumerator", "the class object of VaNu.CommandBars",
//   ...), after which those references are released on its behalf;
//   "== Vanu.dll: no object alive" once the engine is closed and the program's own objects
//   are released, or "== Vanu.dll: objects still alive" when DllCanUnloadNow says otherwise.
// A failure is one line on standard error, starting "suite_app_stand_in: ". A script error
// gives its code, its line and column (counted from 1) and the engine's text (or ours, when
// the engine gives none).
//
// Exit status: 0 the macro ran and nothing is left alive; 1 script error; 2 bad command line
// or unreadable macro; 3 Vanu.dll not registered or not loadable; 4 the Java side cannot be
// reached or fails; 5 Vanu objects still alive after the macro.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com_owners_win.h"
#include "engine_references.h"
#include "jni_bridge.h"
#include "registered_vanu.h"
#include "script_objects.h"
#include "script_runner.h"
#include "scoped_handles_win.h"

namespace {

enum ExitCode {
  kOk = 0,
  kScriptFailed = 1,
  kBadInput = 2,
  kNoVanu = 3,
  kNoJava = 4,
  kObjectsAlive = 5,
};

void Write(FILE* out, const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size,
                        nullptr, nullptr);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fflush(out);
}

void Line(const std::wstring& text) { Write(stdout, text + L"\n"); }

int Fail(ExitCode code, const std::wstring& text) {
  Write(stderr, L"suite_app_stand_in: " + text + L"\n");
  return code;
}

// The macro's text: UTF-16 with its byte-order mark, otherwise UTF-8 (a mark is skipped),
// otherwise the ANSI code page. False when the file cannot be read.
bool ReadMacro(const std::wstring& path, std::wstring* text) {
  const ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
    bytes.append(buffer, got);
  if (!ok) return false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    return true;
  }
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(codePage, flags, bytes.data() + start,
                                           static_cast<int>(bytes.size() - start), nullptr, 0);
    if (length <= 0 && bytes.size() > start) continue;
    text->assign(static_cast<size_t>(length), L'\0');
    if (length > 0) {
      MultiByteToWideChar(codePage, flags, bytes.data() + start,
                          static_cast<int>(bytes.size() - start), &(*text)[0], length);
    }
    return true;
  }
  return false;
}

std::wstring Hex(HRESULT hr) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// The Java exception the host takes over, as text for the user.
std::wstring JavaFailure(JNIEnv* env, const wchar_t* what) {
  const HRESULT hr = vanu_bridge::Host()->EndJavaCall(env);
  return std::wstring(what) + L" (" + Hex(hr) + L")";
}

struct Arguments {
  std::wstring macro;
  bool modelBefore = false;
  bool languageGiven = false;
  ScriptLanguage language = ScriptLanguage::kVBScript;
};

// False with a message when the command line does not fit the usage.
bool ParseArguments(std::wstring* error, Arguments* arguments) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {
    *error = L"cannot read the command line";
    return false;
  }
  std::vector<std::wstring> args(words + 1, words + count);
  LocalFree(words);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--language" && i + 1 < args.size()) {
      const std::wstring& name = args[++i];
      arguments->languageGiven = true;
      if (name == L"vbscript" || name == L"vbs") {
        arguments->language = ScriptLanguage::kVBScript;
      } else if (name == L"jscript" || name == L"js") {
        arguments->language = ScriptLanguage::kJScript;
      } else {
        *error = L"unknown language \"" + name + L"\" (vbscript or jscript)";
        return false;
      }
    } else if (args[i] == L"--model-before") {
      arguments->modelBefore = true;
    } else if (arguments->macro.empty()) {
      arguments->macro = args[i];
    } else {
      *error = L"one macro at a time";
      return false;
    }
  }
  if (arguments->macro.empty()) {
    *error = L"usage: suite_app_stand_in.exe [--language vbscript|jscript] [--model-before] MACRO";
    return false;
  }
  if (!arguments->languageGiven && !LanguageOfFile(arguments->macro, &arguments->language)) {
    *error = L"cannot tell the language of " + arguments->macro +
             L" (.vbs or .js, or give --language)";
    return false;
  }
  return true;
}

// Runs the macro against a CommandBars bound to a new model; its result is the exit code.
int RunMacro(const Arguments& arguments, const std::wstring& source) {
  std::string connectError;
  JNIEnv* env = vanu_bridge::ConnectFromEnvironment(&connectError);
  if (env == nullptr) {
    return Fail(kNoJava, L"the Java side cannot be reached: " +
                             std::wstring(connectError.begin(), connectError.end()));
  }
  RegisteredVanu vanu;
  std::wstring error;
  if (!vanu.Start(vanu_bridge::Host(), env, &error)) return Fail(kNoVanu, error);

  const jobject root = vanu_bridge::NewModelRoot(env);
  if (env->ExceptionCheck() || root == nullptr)
    return Fail(kNoJava, JavaFailure(env, L"the Java model could not be made"));

  // The model's state as text, under `title`; false when it cannot be read.
  const auto printModel = [&](const wchar_t* title) {
    std::wstring state;
    if (!vanu_bridge::DescribeModel(env, root, &state)) return false;
    Line(title);
    Write(stdout, state);
    if (!state.empty() && state.back() != L'\n') Line(L"");
    return true;
  };
  if (arguments.modelBefore && !printModel(L"== model before"))
    return Fail(kNoJava, JavaFailure(env, L"the model's state could not be read"));

  // The references the script engine takes to the library's objects, counted.
  EngineReferences engineReferences;
  NameObject application(L"Vanu Suite");
  NameObject window(L"Main Window");
  EchoObject echo([](const std::wstring& line) { Line(line); });
  ScriptOutcome outcome;
  {
    ComPtr<IDispatch> bars;
    const HRESULT created = vanu.CreateCommandBars(bars.Receive());
    if (FAILED(created))
      return Fail(kNoVanu, L"CommandBars could not be created (" + Hex(created) + L")");
    // The application binds the new CommandBars to its root object, its application and the
    // window it belongs to, as its host does for every CommandBars a client creates.
    const HRESULT bound =
        vanu_bridge::Host()->BindObject(env, root, bars.get(), &application, &window);
    if (FAILED(bound)) {
      return Fail(kNoJava, L"CommandBars could not be bound to the model (" + Hex(bound) + L")");
    }
    const ComPtr<IDispatch> handed(engineReferences.Hand(bars.get()));
    bars.Close();
    if (!handed) return Fail(kNoVanu, L"CommandBars could not be handed to the macro");
    outcome = RunScript(arguments.language, source,
                        {{L"CommandBars", handed.get()},
                         {L"Application", &application},
                         {L"WScript", &echo}});
  }
  if (outcome.kind == ScriptOutcome::kEngineMissing) {
    return Fail(kScriptFailed, L"the script engine could not be started (" + Hex(outcome.code) +
                                   L")");
  }

  if (!printModel(arguments.modelBefore ? L"== model after" : L"== model"))
    return Fail(kNoJava, JavaFailure(env, L"the model's state could not be read"));

  int code = kOk;
  if (outcome.kind == ScriptOutcome::kScriptError) {
    const std::wstring text =
        outcome.description.empty() ? L"the script engine gave no description" : outcome.description;
    code = Fail(kScriptFailed, L"script error " + Hex(outcome.code) + L" in " + arguments.macro +
                                   L", line " + std::to_wstring(outcome.line + 1) + L", column " +
                                   std::to_wstring(outcome.column + 1) + L": " + text);
  }
  // The engine is closed: a reference it still holds is one the platform kept, and is let go
  // of before the library is asked whether an object of its own is alive.
  std::vector<std::wstring> kept = engineReferences.Kept();
  engineReferences.LetGo();
  for (const std::wstring& classObject : vanu.LetGoOfKeptClassObjects()) kept.push_back(classObject);
  if (!kept.empty()) {
    std::wstring line = L"== the script engine kept, and was let go of: " + kept[0];
    for (size_t i = 1; i < kept.size(); ++i) line += L", " + kept[i];
    Line(line);
  }
  const bool alive = vanu.CanUnloadNow() != S_OK;
  Line(alive ? L"== Vanu.dll: objects still alive" : L"== Vanu.dll: no object alive");
  if (alive && code == kOk) code = kObjectsAlive;
  return code;
}

}  // namespace

int main() {
  Arguments arguments;
  std::wstring error;
  if (!ParseArguments(&error, &arguments)) return Fail(kBadInput, error);
  std::wstring source;
  if (!ReadMacro(arguments.macro, &source))
    return Fail(kBadInput, L"cannot read the macro " + arguments.macro);
  if (FAILED(CoInitialize(nullptr))) return Fail(kBadInput, L"COM could not be started");
  const int code = RunMacro(arguments, source);
  // The process ends here: the bridge's connections and Vanu.dll go with it, as in the
  // application when it closes.
  return code;
}
