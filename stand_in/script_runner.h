// RunScript: runs one macro through a Windows Script engine (VBScript or JScript, as the
// system provides them), with named objects the macro can use by name.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <utility>
#include <vector>

enum class ScriptLanguage { kVBScript, kJScript };

// The language of a script file by its extension: ".vbs" VBScript, ".js" JScript. False for
// any other extension (nothing written).
bool LanguageOfFile(const std::wstring& path, ScriptLanguage* language);

// How a run ended.
struct ScriptOutcome {
  enum Kind {
    kCompleted,       // the script ran to its end
    kScriptError,     // the engine reported an error in the script (see the fields below)
    kEngineMissing,   // the language's engine could not be created or set up
  } kind = kCompleted;
  HRESULT code = S_OK;      // the error's code (kScriptError) or the failure (kEngineMissing)
  std::wstring description; // the engine's text; may be empty (some engines give none)
  ULONG line = 0;           // as the engine counts them (Wine's engines start at 0)
  LONG column = 0;          // Wine's engines give 0 for errors found while running
};

// One object the script sees under `name`; the runner adds a reference while it runs.
using ScriptItem = std::pair<std::wstring, IDispatch*>;

// Parses and runs `source` in a new engine of `language` on the calling thread (which must have
// initialised COM), with `objects` as visible named items; closes the engine before it
// returns, so that it holds no reference to any of them afterwards.
ScriptOutcome RunScript(ScriptLanguage language, const std::wstring& source,
                        const std::vector<ScriptItem>& objects);
