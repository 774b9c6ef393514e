/*
 * Opens the current process token for query and classifies it by how many privileges it holds; any
 * failure along the way gives -1.
 */
#include "checks/privilege_class_win.h"

#include <cstring>
#include <vector>

#include "checks/pre_install_decision.h"
#include "scoped_handles_win.h"

int PrivilegeClassOfToken(HANDLE token) {
  DWORD size = 0;
  // The sizing call has no buffer, so it must fail with ERROR_INSUFFICIENT_BUFFER. A success,
  // another error, or a size too small for the count gives -1.
  if (GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size < sizeof(DWORD)) {
    return -1;
  }
  std::vector<BYTE> buffer(size);
  DWORD filled = 0;
  if (!GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &filled) ||
      filled < sizeof(DWORD)) {
    return -1;
  }
  DWORD count = 0;  // TOKEN_PRIVILEGES.PrivilegeCount, the structure's first field
  // Copied rather than cast, so the byte buffer's alignment does not matter.
  std::memcpy(&count, buffer.data(), sizeof count);
  return PrivilegeClassFromCount(count);
}

int GetPrivilegeClass() {
  ScopedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) || !token.IsValid()) {
    return -1;
  }
  return PrivilegeClassOfToken(token.get());
}
