// Text for the Windows calls of the COM layer, held as char16_t strings (the platform's wide
// characters are the same UTF-16 code units).
//
// std::wstring is avoided on purpose: the C++ library declares its members as instantiated in
// the library itself, so any use links that whole object (about 35 KiB) into Vanu.dll, while a
// char16_t string instantiates only the members that are used.
#pragma once

#include <cstddef>
#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the platform's wide characters are UTF-16");

// The characters of `text` as the pointer Windows calls take (terminated).
inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// `length` wide characters from `text` as a char16_t string.
inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
