/*
 * Runs one script text through a Windows Script engine picked by language, and reports how the run
 * ended. RunScript finds the engine's class by ProgID, creates the engine, gets its parse
 * interface and connects a ScriptSite that lives on its own stack. It then adds each named item,
 * parses the text, starts the engine and closes it. The site answers the engine's lookups of named
 * items from the caller's vector and records the first error the engine reports, and RunScript
 * returns that as the outcome. A failure before parsing is reported as kEngineMissing.
 */
#include "script_runner.h"

#include <activscp.h>

#include <cwctype>

#include "com_owners_win.h"

namespace {

// The engine's view of the program: the named objects, and where errors are reported.
class ScriptSite : public IActiveScriptSite {
 public:
  // Only a reference to the caller's vector is kept, so the vector must outlive the site;
  // RunScript's parameter does.
  explicit ScriptSite(const std::vector<ScriptItem>& objects) : m_objects(objects) {}

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScriptSite)) {
      *ppv = static_cast<IActiveScriptSite*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The site lives on the runner's stack, longer than the engine that counts on it.
  STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
  STDMETHOD_(ULONG, Release)() override { return --m_refs; }

  STDMETHOD(GetLCID)(LCID*) override { return E_NOTIMPL; }

  STDMETHOD(GetItemInfo)(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override {
    if (item != nullptr) *item = nullptr;
    if (info != nullptr) *info = nullptr;
    for (const ScriptItem& object : m_objects) {
      // Names match exactly and case-sensitively: an item added as "WScript" is not found as
      // "wscript".
      if (object.first != name) continue;
      if ((mask & SCRIPTINFO_IUNKNOWN) != 0 && item != nullptr) {
        // The engine receives a reference of its own, which it must release.
        object.second->AddRef();
        *item = object.second;
      }
      // Missing type info is not an error: the item is still found and S_OK is returned.
      if ((mask & SCRIPTINFO_ITYPEINFO) != 0 && info != nullptr &&
          FAILED(object.second->GetTypeInfo(0, 0, info))) {
        *info = nullptr;
      }
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  STDMETHOD(GetDocVersionString)(BSTR*) override { return E_NOTIMPL; }
  STDMETHOD(OnScriptTerminate)(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHOD(OnStateChange)(SCRIPTSTATE) override { return S_OK; }
  STDMETHOD(OnEnterScript)() override { return S_OK; }
  STDMETHOD(OnLeaveScript)() override { return S_OK; }

  // The first error the engine reports is the one the run ends with.
  STDMETHOD(OnScriptError)(IActiveScriptError* error) override {
    // Later errors are ignored, and a null error pointer changes nothing.
    if (m_outcome.kind == ScriptOutcome::kScriptError || error == nullptr) return S_OK;
    m_outcome.kind = ScriptOutcome::kScriptError;
    ExcepInfo info;
    if (SUCCEEDED(error->GetExceptionInfo(info.Receive()))) {
      info.Complete();
      // scode wins when it is nonzero; otherwise wCode becomes the code, so wCode 5 with scode 0
      // gives code 5.
      m_outcome.code = info.get().scode != 0 ? info.get().scode
                                             : static_cast<HRESULT>(info.get().wCode);
      if (info.get().bstrDescription != nullptr) m_outcome.description = info.get().bstrDescription;
    }
    DWORD context = 0;
    // The context cookie is discarded; line and column go straight into the outcome.
    error->GetSourcePosition(&context, &m_outcome.line, &m_outcome.column);
    return S_OK;
  }

  const ScriptOutcome& outcome() const { return m_outcome; }

 private:
  const std::vector<ScriptItem>& m_objects;
  // The count starts at 1 for the stack owner, and Release never deletes.
  ULONG m_refs = 1;
  ScriptOutcome m_outcome;
};

ScriptOutcome EngineMissing(HRESULT hr) {
  ScriptOutcome outcome;
  outcome.kind = ScriptOutcome::kEngineMissing;
  outcome.code = hr;
  return outcome;
}

}  // namespace

bool LanguageOfFile(const std::wstring& path, ScriptLanguage* language) {
  // A dot followed by a slash or backslash belongs to a directory, so "C:\a.b\macro" has no
  // extension.
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos)
    return false;
  std::wstring extension = path.substr(dot + 1);
  // Lowercasing lets "RUN.VBS" match "vbs".
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  if (extension == L"vbs") {
    *language = ScriptLanguage::kVBScript;
  } else if (extension == L"js") {
    *language = ScriptLanguage::kJScript;
  } else {
    return false;
  }
  return true;
}

ScriptOutcome RunScript(ScriptLanguage language, const std::wstring& source,
                        const std::vector<ScriptItem>& objects) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(language == ScriptLanguage::kVBScript ? L"VBScript" : L"JScript",
                               &clsid);
  if (FAILED(hr)) return EngineMissing(hr);
  ComPtr<IActiveScript> engine;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript), engine.ReceiveVoid());
  if (FAILED(hr)) return EngineMissing(hr);
  ComPtr<IActiveScriptParse> parser;
  hr = engine->QueryInterface(__uuidof(IActiveScriptParse), parser.ReceiveVoid());
  if (FAILED(hr)) return EngineMissing(hr);

  ScriptSite site(objects);
  // The site must be attached after InitNew. Close on failure makes the engine drop the site
  // before it leaves scope.
  if (FAILED(hr = parser->InitNew()) || FAILED(hr = engine->SetScriptSite(&site))) {
    engine->Close();
    return EngineMissing(hr);
  }
  for (const ScriptItem& object : objects) {
    // Visible items are resolved later through the site's GetItemInfo.
    hr = engine->AddNamedItem(object.first.c_str(), SCRIPTITEM_ISVISIBLE);
    if (FAILED(hr)) {
      engine->Close();
      return EngineMissing(hr);
    }
  }
  // The text is parsed now and runs when the engine starts; errors of either step reach the
  // site, which keeps the first.
  ExcepInfo parseError;
  hr = parser->ParseScriptText(source.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr,
                               parseError.Receive());
  // The engine starts only when parsing succeeded; parse errors have already reached the site.
  if (SUCCEEDED(hr)) engine->SetScriptState(SCRIPTSTATE_STARTED);
  // Close is always called, so the engine lets go of the site and every named item before the site
  // is destroyed.
  engine->Close();

  ScriptOutcome outcome = site.outcome();
  if (outcome.kind == ScriptOutcome::kCompleted && FAILED(hr)) {
    // An error the engine did not report to the site.
    outcome.kind = ScriptOutcome::kScriptError;
    // Only the code is known here; the description stays empty and the line and column stay 0.
    outcome.code = hr;
  }
  return outcome;
}
