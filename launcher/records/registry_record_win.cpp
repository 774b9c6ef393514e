/*
 * Reads one registry value into a fixed buffer and keeps only its text up to the first zero byte.
 * Keys are opened through a replaceable function pointer, so tests can swap the open call.
 * ReadRegistryText wraps the try form and returns empty text on any failure.
 */
#include "records/registry_record_win.h"

#include <cstring>

#include "scoped_handles_win.h"

namespace {

RegistryOpenFunction g_openKey = RegOpenKeyExA;

}  // namespace

bool TryReadRegistryText(HKEY root, const char* keyName, const char* valueName, CString& text) {
  ScopedRegistryKey key;
  if (g_openKey(root, keyName, 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS ||
      !key.IsValid()) {
    return false;
  }
  char buffer[kRegistryRecordCapacity] = {};
  // size goes in as the buffer's capacity and comes back as the number of bytes written; a value
  // larger than the buffer makes the query fail.
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key.get(), valueName, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
    return false;
  }
  // A value that fills the buffer without a zero byte would be read past its end.
  const void* zero = std::memchr(buffer, 0, sizeof buffer);
  if (zero == nullptr) return false;
  // The length is the distance to the first zero byte, so the bytes "ab\0cd\0" give the text "ab".
  text = CString(buffer, static_cast<const char*>(zero) - buffer);
  return true;
}

CString ReadRegistryText(HKEY root, const char* keyName, const char* valueName) {
  CString text;
  TryReadRegistryText(root, keyName, valueName, text);
  return text;
}

RegistryOpenFunction SetRegistryOpenFunction(RegistryOpenFunction replacement) {
  RegistryOpenFunction previous = g_openKey;
  g_openKey = replacement != nullptr ? replacement : RegOpenKeyExA;
  return previous;
}
