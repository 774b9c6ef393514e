// verify_trust [--trust CERTIFICATE.der] FILE...
// Asks WinVerifyTrust about each FILE, as Windows judges a signed program (the generic
// Authenticode policy, WINTRUST_ACTION_GENERIC_VERIFY_V2, without any user interface and
// without revocation checks, which would need the network), and prints one line per file:
// its result as 0x%08lx, a space and the file's name as given.
// With --trust the certificate (DER) is first added to the current user's Root store, so that
// the answers are those of a machine that trusts it; it is removed again before the program
// ends, whatever happened.
// Exit status: 0 when every file was asked about (whatever the answers); 2 for a bad command
// line, an unreadable certificate or a store that refused it.
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The certificate added to the Root store for the program's run; removed by the destructor.
class TrustedForThisRun {
 public:
  TrustedForThisRun() = default;
  TrustedForThisRun(const TrustedForThisRun&) = delete;
  TrustedForThisRun& operator=(const TrustedForThisRun&) = delete;
  ~TrustedForThisRun() {
    if (added_ != nullptr) CertDeleteCertificateFromStore(added_);  // frees the context too
    if (store_ != nullptr) CertCloseStore(store_, 0);
  }

  // Reads the DER certificate at `path` and adds it to the current user's Root store.
  // False, with a message on standard error, when it cannot be read or added.
  bool Add(const wchar_t* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> der((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    if (der.empty() || der.size() > 64 * 1024) {
      std::fwprintf(stderr, L"verify_trust: cannot read the certificate %ls\n", path);
      return false;
    }
    store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER,
                           L"Root");
    if (store_ == nullptr ||
        !CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING,
                                          reinterpret_cast<const BYTE*>(der.data()),
                                          static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_REPLACE_EXISTING, &added_)) {
      std::fwprintf(stderr, L"verify_trust: the Root store refused %ls (error %lu)\n", path,
                    GetLastError());
      return false;
    }
    return true;
  }

 private:
  HCERTSTORE store_ = nullptr;
  PCCERT_CONTEXT added_ = nullptr;
};

// WinVerifyTrust's answer for the file at `path`; the verification's state is closed again.
LONG VerifyTrust(const wchar_t* path) {
  WINTRUST_FILE_INFO file = {};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = path;
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  TrustedForThisRun trusted;
  if (argc > 2 && std::wstring(argv[1]) == L"--trust") {
    if (!trusted.Add(argv[2])) return 2;
    first = 3;
  }
  if (first >= argc) {
    std::fwprintf(stderr, L"usage: verify_trust [--trust CERTIFICATE.der] FILE...\n");
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    std::wprintf(L"0x%08lx %ls\n", static_cast<unsigned long>(VerifyTrust(argv[i])), argv[i]);
  }
  return 0;
}
