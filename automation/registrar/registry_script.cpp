/*
 * Parses a registration script in two passes. ExpandReplacements first rewrites every %NAME% into
 * a new text, then Parser tokenises that text and builds a RegistryScript tree by recursive
 * descent. Parser keeps one token of lookahead in token_, filled by Advance from position_. Each
 * parse method starts on the first token of its construct and leaves the token after it current.
 * Fail records only the first error and returns false, so every caller unwinds at once, and Run
 * then drops any partial tree.
 */
#include "registry_script.h"

#include <utility>

namespace {

// Only a to z are folded, so other letters compare by exact code unit.
char16_t FoldAsciiCase(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }

// True when `a` and `b` are equal without regard to ASCII case.
bool EqualsIgnoringAsciiCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

// Only these four count as separators. Any other space character becomes part of a token.
bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// On error, offset indexes the text as given, and text holds only what was expanded so far, which
// ParseRegistryScript ignores.
struct Expansion {
  RegistryScriptError error = RegistryScriptError::kNone;
  std::size_t offset = 0;
  std::u16string text;
};

Expansion ExpandReplacements(const std::u16string& text,
                             const std::vector<RegistryScriptReplacement>& replacements) {
  Expansion result;
  result.text.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t percent = text.find(u'%', i);
    if (percent == std::u16string::npos) {
      result.text.append(text, i, std::u16string::npos);
      break;
    }
    result.text.append(text, i, percent - i);
    // The closing sign is the next percent after the opener, so a name cannot hold a percent. For
    // example, "a%b" gives kUnclosedReplacement at offset 1.
    const std::size_t close = text.find(u'%', percent + 1);
    if (close == std::u16string::npos) {
      result.error = RegistryScriptError::kUnclosedReplacement;
      result.offset = percent;
      return result;
    }
    // For example, "100%%" expands to "100%".
    if (close == percent + 1) {
      result.text.push_back(u'%');
    } else {
      const std::u16string name = text.substr(percent + 1, close - percent - 1);
      const RegistryScriptReplacement* found = nullptr;
      // When names repeat, the first registered match wins.
      for (const RegistryScriptReplacement& r : replacements) {
        if (EqualsIgnoringAsciiCase(r.name, name)) {
          found = &r;
          break;
        }
      }
      if (found == nullptr) {
        result.error = RegistryScriptError::kUnknownReplacement;
        result.offset = percent;
        return result;
      }
      // Replaced text is appended without being scanned, so a percent inside it is kept as it is.
      result.text += found->text;
    }
    // For example, with MODULE registered as "m.dll", "x%MODULE%y" appends "x", then "m.dll", then
    // resumes at index 9 and appends "y".
    i = close + 1;
  }
  return result;
}

enum class TokenKind { kEnd, kWord, kQuoted, kOpen, kClose, kEquals };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::u16string text;  // the word, or the quoted text with doubled quotes undone
  std::size_t offset = 0;
};

class Parser {
 public:
  explicit Parser(const std::u16string& text) : text_(text) {}

  RegistryScriptParseResult Run() {
    RegistryScriptParseResult result;
    // The first token is read before the loop. Each pass parses one root block, and the loop stops
    // at end of text or at the first failure.
    if (Advance()) {
      while (token_.kind != TokenKind::kEnd && ParseRoot(result.script)) {
      }
    }
    if (error_ != RegistryScriptError::kNone) {
      result.error = error_;
      result.offset = errorOffset_;
      // Root blocks parsed before the error are dropped as well, so a caller never receives part
      // of a script.
      result.script = RegistryScript();
    }
    return result;
  }

 private:
  bool Fail(RegistryScriptError error, std::size_t offset) {
    // Later calls keep the first error and only return false.
    if (error_ == RegistryScriptError::kNone) {
      error_ = error;
      errorOffset_ = offset;
    }
    return false;
  }

  // Reads the next token into token_. False (with the error recorded) on a malformed token.
  bool Advance() {
    std::size_t i = position_;
    while (i < text_.size() && IsWhiteSpace(text_[i])) ++i;
    token_ = Token();
    token_.offset = i;
    // At end of text the token stays kEnd, with its offset equal to the text size.
    if (i == text_.size()) {
      position_ = i;
      return true;
    }
    if (text_[i] == u'\'') {
      ++i;
      for (;;) {
        if (i == text_.size()) return Fail(RegistryScriptError::kSyntax, token_.offset);
        if (text_[i] == u'\'') {
          // For example, 'it''s' yields the text it's.
          if (i + 1 < text_.size() && text_[i + 1] == u'\'') {
            token_.text.push_back(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        token_.text.push_back(text_[i++]);
      }
      // A closing quote must be followed by white space, so 'a'b fails at the offset of b.
      if (i < text_.size() && !IsWhiteSpace(text_[i])) {
        return Fail(RegistryScriptError::kSyntax, i);
      }
      token_.kind = TokenKind::kQuoted;
      position_ = i;
      return true;
    }
    const std::size_t start = i;
    while (i < text_.size() && !IsWhiteSpace(text_[i])) {
      // An unquoted token containing a quote fails at the quote, so abc'def is rejected instead of
      // being split.
      if (text_[i] == u'\'') return Fail(RegistryScriptError::kSyntax, i);
      ++i;
    }
    token_.text = text_.substr(start, i - start);
    position_ = i;
    // Symbols are recognised only as whole tokens, so {53C9...} stays a word and can be a key
    // name.
    if (token_.text == u"{") {
      token_.kind = TokenKind::kOpen;
    } else if (token_.text == u"}") {
      token_.kind = TokenKind::kClose;
    } else if (token_.text == u"=") {
      token_.kind = TokenKind::kEquals;
    } else {
      token_.kind = TokenKind::kWord;
    }
    return true;
  }

  bool IsWord(const char16_t* word) const {
    return token_.kind == TokenKind::kWord && EqualsIgnoringAsciiCase(token_.text, word);
  }

  // True when the current token is a word that has a meaning of its own.
  bool IsReservedWord() const {
    // Delete is reserved so that ParseName can report it as kUnsupportedWord instead of taking it
    // as a name.
    return IsWord(u"val") || IsWord(u"ForceRemove") || IsWord(u"NoRemove") || IsWord(u"Delete");
  }

  bool Expect(TokenKind kind) {
    if (token_.kind != kind) return Fail(RegistryScriptError::kSyntax, token_.offset);
    return Advance();
  }

  // root := HKCR "{" { key } "}"
  bool ParseRoot(RegistryScript& script) {
    // A quoted root gives kSyntax, and any other word gives kUnsupportedRootKey.
    if (token_.kind != TokenKind::kWord) return Fail(RegistryScriptError::kSyntax, token_.offset);
    if (!IsWord(u"HKCR") && !IsWord(u"HKEY_CLASSES_ROOT")) {
      return Fail(RegistryScriptError::kUnsupportedRootKey, token_.offset);
    }
    if (!Advance() || !Expect(TokenKind::kOpen)) return false;
    std::vector<RegistryScriptKey> keys;
    // If the text ends without a closing brace, ParseKey fails in ParseName, because kEnd is
    // neither a word nor quoted.
    while (token_.kind != TokenKind::kClose) {
      // val is allowed only inside a key's block, not directly under a root.
      if (IsWord(u"val")) return Fail(RegistryScriptError::kSyntax, token_.offset);
      keys.emplace_back();
      if (!ParseKey(keys.back(), 2)) return false;
    }
    if (!Advance()) return false;
    // The block is stored only after its closing brace has been consumed.
    script.classesRootBlocks.push_back(std::move(keys));
    return true;
  }

  // A name: a quoted text, or a word that is not reserved.
  bool ParseName(std::u16string& name, std::size_t maxLength, RegistryScriptError tooLong,
                 bool isKey) {
    // A quoted token is accepted even when its text is a reserved word, which is how 'val' can be
    // a name.
    if (token_.kind != TokenKind::kQuoted &&
        (token_.kind != TokenKind::kWord || IsReservedWord())) {
      return Fail(
          IsWord(u"Delete") ? RegistryScriptError::kUnsupportedWord : RegistryScriptError::kSyntax,
          token_.offset);
    }
    // Only a quoted token can be empty, as in ''.
    if (token_.text.empty()) return Fail(RegistryScriptError::kEmptyName, token_.offset);
    if (token_.text.size() > maxLength) return Fail(tooLong, token_.offset);
    // Backslashes are rejected only in key names. A value name may contain them.
    if (isKey && token_.text.find(u'\\') != std::u16string::npos) {
      return Fail(RegistryScriptError::kBackslashInKeyName, token_.offset);
    }
    if (token_.text.find(u'\0') != std::u16string::npos) {
      return Fail(RegistryScriptError::kNulCharacter, token_.offset);
    }
    name = std::move(token_.text);
    return Advance();
  }

  // "= s 'text'", the current token being "=".
  bool ParseStringAssignment(std::u16string& data) {
    if (!Expect(TokenKind::kEquals)) return false;
    // A symbol or a quoted text after "=" is a syntax error. A different word, such as a type
    // letter other than s, gives kUnsupportedWord.
    if (token_.kind != TokenKind::kWord) return Fail(RegistryScriptError::kSyntax, token_.offset);
    if (!IsWord(u"s")) return Fail(RegistryScriptError::kUnsupportedWord, token_.offset);
    if (!Advance()) return false;
    if (token_.kind != TokenKind::kQuoted) return Fail(RegistryScriptError::kSyntax, token_.offset);
    // The limit applies to the text after doubled quotes are undone.
    if (token_.text.size() > kMaxRegistryValueDataLength) {
      return Fail(RegistryScriptError::kValueDataTooLong, token_.offset);
    }
    if (token_.text.find(u'\0') != std::u16string::npos) {
      return Fail(RegistryScriptError::kNulCharacter, token_.offset);
    }
    data = std::move(token_.text);
    return Advance();
  }

  // key := [ForceRemove | NoRemove] name ["=" s 'text'] ["{" { key | val } "}"]
  // `depth` counts the key itself and the root above it.
  bool ParseKey(RegistryScriptKey& key, std::size_t depth) {
    // A top-level key has depth 2, so keys at depths 2 to 512 parse. The 512th key in one nested
    // chain fails.
    if (depth > kMaxRegistryKeyDepth) return Fail(RegistryScriptError::kTooDeep, token_.offset);
    if (IsWord(u"ForceRemove")) {
      key.modifier = RegistryKeyModifier::kForceRemove;
      if (!Advance()) return false;
    } else if (IsWord(u"NoRemove")) {
      key.modifier = RegistryKeyModifier::kNoRemove;
      if (!Advance()) return false;
    }
    if (!ParseName(key.name, kMaxRegistryKeyNameLength, RegistryScriptError::kKeyNameTooLong,
                   true)) {
      return false;
    }
    if (token_.kind == TokenKind::kEquals) {
      key.defaultValue.emplace();
      if (!ParseStringAssignment(*key.defaultValue)) return false;
    }
    // Without a block, the key ends here, and the current token belongs to the enclosing block.
    if (token_.kind != TokenKind::kOpen) return true;
    if (!Advance()) return false;
    while (token_.kind != TokenKind::kClose) {
      // A key block that is cut off by the end of text is reported at the end offset.
      if (token_.kind == TokenKind::kEnd) return Fail(RegistryScriptError::kSyntax, token_.offset);
      if (IsWord(u"val")) {
        if (!Advance()) return false;
        RegistryScriptValue value;
        if (!ParseName(value.name, kMaxRegistryValueNameLength,
                       RegistryScriptError::kValueNameTooLong, false) ||
            !ParseStringAssignment(value.data)) {
          return false;
        }
        key.values.push_back(std::move(value));
      } else {
        key.subkeys.emplace_back();
        if (!ParseKey(key.subkeys.back(), depth + 1)) return false;
      }
    }
    // Consumes the closing brace of this key's block.
    return Advance();
  }

  // A reference into the caller's text. ParseRegistryScript keeps the expansion alive for as long
  // as the Parser exists.
  const std::u16string& text_;
  std::size_t position_ = 0;
  Token token_;
  RegistryScriptError error_ = RegistryScriptError::kNone;
  std::size_t errorOffset_ = 0;
};

}  // namespace

RegistryScriptParseResult ParseRegistryScript(
    const std::u16string& text, const std::vector<RegistryScriptReplacement>& replacements) {
  // Expansion runs over the whole text first, so parse error offsets refer to the expanded text.
  const Expansion expansion = ExpandReplacements(text, replacements);
  if (expansion.error != RegistryScriptError::kNone) {
    RegistryScriptParseResult result;
    result.error = expansion.error;
    result.offset = expansion.offset;
    return result;
  }
  return Parser(expansion.text).Run();
}

std::u16string DoubleSingleQuotes(const std::u16string& text) {
  std::u16string doubled;
  doubled.reserve(text.size());
  for (char16_t c : text) {
    doubled.push_back(c);
    // For example, it's becomes it''s, which parses back to it's inside quotes.
    if (c == u'\'') doubled.push_back(u'\'');
  }
  return doubled;
}
