// The shape of a JNI method signature as the bridge needs it: one letter per parameter and one
// for the result, so that both sides know how many arguments a call carries and in which form
// each travels (bridge_wire.h, WriteValue). Plain C++, shared by both sides.
#pragma once

#include <string>

namespace vanu_bridge_wire {

struct MethodShape {
  std::string parameters;  // Z B C S I J F D, and L for every class or array type
  char result = 'V';       // the same letters, or V
};

// The letter of the field type that starts at `*at` (V only when `voidAllowed`), with `*at`
// moved past it; 0 when none starts there.
inline char ParseFieldType(const std::string& signature, size_t* at, bool voidAllowed) {
  if (*at >= signature.size()) return 0;
  const char c = signature[*at];
  if (c == '[') {
    while (*at < signature.size() && signature[*at] == '[') ++*at;
    return ParseFieldType(signature, at, false) != 0 ? 'L' : 0;
  }
  if (c == 'L') {
    const size_t end = signature.find(';', *at);
    if (end == std::string::npos || end == *at + 1) return 0;
    *at = end + 1;
    return 'L';
  }
  if (std::string("ZBCSIJFD").find(c) != std::string::npos || (voidAllowed && c == 'V')) {
    ++*at;
    return c;
  }
  return 0;
}

// Parses a signature such as "(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;".
// False, with `*shape` untouched, for anything that is not a whole, well-formed signature.
inline bool ParseMethodSignature(const std::string& signature, MethodShape* shape) {
  if (signature.empty() || signature[0] != '(') return false;
  size_t at = 1;
  std::string parameters;
  while (at < signature.size() && signature[at] != ')') {
    const char letter = ParseFieldType(signature, &at, false);
    if (letter == 0) return false;
    parameters.push_back(letter);
  }
  if (at >= signature.size()) return false;
  ++at;
  const char result = ParseFieldType(signature, &at, true);
  if (result == 0 || at != signature.size()) return false;
  shape->parameters = parameters;
  shape->result = result;
  return true;
}

}  // namespace vanu_bridge_wire
