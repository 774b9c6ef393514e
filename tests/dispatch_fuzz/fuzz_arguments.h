// The VARIANT arguments of the dispatch fuzzer's calls: every type a script engine or another
// automation client can pass, by value and by reference, and SAFEARRAYs of a few element
// types; objects of Vanu.dll's own and foreign ones, and null pointers; BSTRs empty, null,
// with embedded NULs, of odd byte length and hundreds of KiB long.
//
// CallArguments owns everything one call's arguments hold (strings, arrays, object
// references, the cells that by-reference arguments point to) and frees it with
// VariantClear after the call, so that a callee that freed or kept what it does not own shows
// up as a crash or a reference count that does not come back.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foreign_objects.h"
#include "fuzz_random.h"

namespace vanu_fuzz {

class CallArguments {
 public:
  CallArguments() = default;
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;
  ~CallArguments() { Clear(); }

  // `count` empty arguments (VT_EMPTY), replacing any held before.
  void Resize(size_t count);
  VARIANT* data() { return args_.empty() ? nullptr : args_.data(); }
  VARIANT& operator[](size_t i) { return args_[i]; }
  size_t size() const { return args_.size(); }
  // A new cell (VT_EMPTY) that a by-reference argument can point to; it lives until Clear.
  // A cell made `plain` holds no owned value (its bytes may be a DECIMAL) and is not cleared.
  VARIANT* NewCell(bool plain = false);
  // Clears every argument and every cell (VariantClear), and forgets them.
  void Clear();

 private:
  std::vector<VARIANT> args_;
  struct Cell {
    VARIANT value;
    bool plain;
  };
  std::deque<Cell> cells_;
};

// Where arguments get objects from. Each function returns one added reference (null when
// there is none to give).
struct ArgumentObjects {
  std::function<IDispatch*()> vanuObject;  // any object of Vanu.dll the fuzzer holds
  std::function<IUnknown*()> enumerator;   // any enumerator the fuzzer holds
  ForeignDispatch* foreignDispatch = nullptr;
  ForeignUnknown* foreignUnknown = nullptr;
  // While false, object arguments are null (the fuzzer sets it for calls known to leak them).
  bool allowed = true;
};

class ArgumentMaker {
 public:
  ArgumentMaker(FuzzRandom& random, const ArgumentObjects& objects)
      : random_(random), objects_(objects) {}

  // Whether DECIMALs may be malformed (a scale above 28, a sign byte other than 0 and 0x80).
  // Off by default: Wine's own conversions crash on them (VarBstrFromDec with scale 255).
  void AllowMalformedDecimals(bool allow) { malformedDecimals_ = allow; }

  // A value for a parameter declared with type `declared` (VT_EMPTY when there is no
  // declaration): of that type in most draws, any type in the others. Everything it holds
  // belongs to `owner`. Appends a short description to `text`.
  void Make(VARTYPE declared, VARIANT* out, CallArguments& owner, std::string* text);

 private:
  void MakeAny(VARIANT* out, CallArguments& owner, std::string* text, bool allowByRef);
  void MakeOfType(VARTYPE type, VARIANT* out, CallArguments& owner, std::string* text);
  void MakeScalar(VARTYPE type, VARIANT* out, std::string* text);
  void MakeByRef(VARTYPE type, VARIANT* out, CallArguments& owner, std::string* text);
  void MakeArray(VARIANT* out, std::string* text);
  BSTR MakeBstr(std::string* text);
  IDispatch* MakeDispatch(std::string* text);
  IUnknown* MakeUnknown(std::string* text);

  FuzzRandom& random_;
  const ArgumentObjects& objects_;
  bool malformedDecimals_ = false;
};

// "I4", "BSTR", "BYREF|VARIANT", "ARRAY|I4": a type tag as text.
std::string TypeName(VARTYPE type);

}  // namespace vanu_fuzz
