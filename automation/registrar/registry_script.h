// Registration scripts: the text form in which a class describes the registry keys it needs,
// and the parser that turns one into a tree of keys and values. Pure C++ over UTF-16 text;
// applying a tree to the registry is the Windows layer's job (registry_script_applier.h).
//
// The language, as our scripts use it:
//
//   HKCR
//   {
//     VaNu.CommandBars = s 'CommandBars Class'
//     {
//       CLSID = s '{53C96D87-1D3A-40F6-AF4F-6700640FF670}'
//     }
//     NoRemove CLSID
//     {
//       ForceRemove {53C96D87-1D3A-40F6-AF4F-6700640FF670} = s 'CommandBars Class'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'both'
//         }
//       }
//     }
//   }
//
// - A script is a sequence of root keys, each followed by a block in braces. The only root
//   key is HKEY_CLASSES_ROOT, written HKCR or HKEY_CLASSES_ROOT.
// - In a block, a key is: an optional modifier (ForceRemove: delete the key with its subtree
//   before creating it at registration; NoRemove: never delete it at unregistration), its
//   name, optionally "= s 'text'" (its default value, a string), optionally a block of its
//   own. Inside a key's block (not a root's), "val name = s 'text'" sets a named string value.
// - Tokens are separated by white space (space, tab, CR, LF). A token that starts with a
//   single quote is a quoted text that ends at the next single quote not doubled; a doubled
//   quote inside stands for one. A quoted token must be followed by white space or the end.
//   Any other token runs to the next white space and may not contain a quote. So an unquoted
//   name may contain braces ({53C96D87-...} is a name); "{", "}" and "=" alone are symbols.
// - The words val, ForceRemove, NoRemove and Delete, the root names and the type letter s
//   are recognised without regard to ASCII case. To use such a word as a name, quote it.
//   Delete (removal of a key at registration) and value types other than s are not
//   supported: a script using them is rejected rather than half understood.
// - Before parsing, each %NAME% is replaced by the text registered for NAME (names compared
//   without regard to ASCII case), and %% stands for one percent sign. Replaced text is not
//   scanned again.
//
// Limits, those of the registry itself: a key name has 1 to 255 characters and no backslash
// (one key per name: the tree gives the path); a value name has 1 to 16,383 characters; keys
// nest at most 512 deep (root keys included). Value data, which the registry limits only by
// memory, is held to 32,767 characters, the longest path the platform's Unicode functions
// accept, which is more than any registration value needs. Characters are UTF-16 code units.
// No name and no value data may hold U+0000: the registry's functions take terminated text, so
// a name would silently name another key and data would be cut short.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

constexpr std::size_t kMaxRegistryKeyNameLength = 255;
constexpr std::size_t kMaxRegistryValueNameLength = 16383;
constexpr std::size_t kMaxRegistryValueDataLength = 32767;
constexpr std::size_t kMaxRegistryKeyDepth = 512;

// A named string value of a key.
struct RegistryScriptValue {
  std::u16string name;
  std::u16string data;
};

enum class RegistryKeyModifier {
  kNone,
  kForceRemove,  // deleted with its subtree before it is created at registration
  kNoRemove,     // kept at unregistration
};

// One key of a script, with what the script sets below it, in script order.
struct RegistryScriptKey {
  std::u16string name;
  RegistryKeyModifier modifier = RegistryKeyModifier::kNone;
  std::optional<std::u16string> defaultValue;
  std::vector<RegistryScriptValue> values;
  std::vector<RegistryScriptKey> subkeys;
};

// A parsed script: one entry per root-key block (each below HKEY_CLASSES_ROOT), in order.
struct RegistryScript {
  std::vector<std::vector<RegistryScriptKey>> classesRootBlocks;
};

// A text that %name% stands for.
struct RegistryScriptReplacement {
  std::u16string name;
  std::u16string text;
};

enum class RegistryScriptError {
  kNone,
  kUnknownReplacement,   // %name% with a name not registered
  kUnclosedReplacement,  // a percent sign without its closing one
  kSyntax,               // anything else the grammar does not allow
  kUnsupportedRootKey,   // a root other than HKCR
  kUnsupportedWord,      // Delete, or a value type other than s
  kBackslashInKeyName,
  kEmptyName,
  kKeyNameTooLong,
  kValueNameTooLong,
  kValueDataTooLong,
  kTooDeep,
  kNulCharacter,         // U+0000 in a name or in value data (Windows would cut the text there)
};

struct RegistryScriptParseResult {
  RegistryScriptError error = RegistryScriptError::kNone;
  // Where the error was found: an index into the text after replacement (into the text as
  // given for the two replacement errors). 0 when there is no error.
  std::size_t offset = 0;
  // The tree; empty unless error is kNone.
  RegistryScript script;

  bool ok() const { return error == RegistryScriptError::kNone; }
};

// Replaces the %name% references of `text` by `replacements` and parses the result. On any
// failure the result holds the first error found and an empty tree; nothing is thrown except
// std::bad_alloc.
RegistryScriptParseResult ParseRegistryScript(
    const std::u16string& text, const std::vector<RegistryScriptReplacement>& replacements);

// `text` with every single quote doubled, for a replacement that stands inside quotes.
std::u16string DoubleSingleQuotes(const std::u16string& text);
