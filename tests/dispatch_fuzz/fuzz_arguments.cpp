/*
 * Builds random VARIANT arguments for automation calls and the storage they need. ArgumentMaker
 * picks each value's type from a parameter's declared type or at random, and fills in scalars,
 * BSTRs, SAFEARRAYs, object pointers and by-reference arguments; every pick is also appended to a
 * text description of the call. Strings, arrays and object references land either in an argument
 * or in a cell, and both belong to a CallArguments. By-reference arguments point into cells that
 * CallArguments::NewCell hands out. CallArguments::Clear frees the arguments first and then the
 * cells, so a by-reference argument never outlives what it points to.
 */
#include "fuzz_arguments.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace vanu_fuzz {

namespace {

// The scalar types an argument can have (each also by reference, but for EMPTY and NULL).
const VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I1,   VT_UI1,  VT_I2,      VT_UI2,
                                VT_I4,    VT_UI4,  VT_I8,   VT_UI8,  VT_INT,     VT_UINT,
                                VT_R4,    VT_R8,   VT_CY,   VT_DATE, VT_DECIMAL, VT_BOOL,
                                VT_ERROR, VT_BSTR, VT_DISPATCH, VT_UNKNOWN};

// Formats an SCODE for the description in upper-case hex, so E_FAIL prints as 0x80004005.
std::string Hex(unsigned long value) {
  char text[16];
  snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

}  // namespace

// Flag prefixes come first and the base type follows, so VT_BYREF|VT_I4 gives "BYREF|I4". A base
// type with no case gives its number, such as "type 36".
std::string TypeName(VARTYPE type) {
  std::string prefix;
  if (type & VT_BYREF) prefix += "BYREF|";
  if (type & VT_ARRAY) prefix += "ARRAY|";
  switch (type & VT_TYPEMASK) {
    case VT_EMPTY: return prefix + "EMPTY";
    case VT_NULL: return prefix + "NULL";
    case VT_I1: return prefix + "I1";
    case VT_UI1: return prefix + "UI1";
    case VT_I2: return prefix + "I2";
    case VT_UI2: return prefix + "UI2";
    case VT_I4: return prefix + "I4";
    case VT_UI4: return prefix + "UI4";
    case VT_I8: return prefix + "I8";
    case VT_UI8: return prefix + "UI8";
    case VT_INT: return prefix + "INT";
    case VT_UINT: return prefix + "UINT";
    case VT_R4: return prefix + "R4";
    case VT_R8: return prefix + "R8";
    case VT_CY: return prefix + "CY";
    case VT_DATE: return prefix + "DATE";
    case VT_DECIMAL: return prefix + "DECIMAL";
    case VT_BOOL: return prefix + "BOOL";
    case VT_ERROR: return prefix + "ERROR";
    case VT_BSTR: return prefix + "BSTR";
    case VT_DISPATCH: return prefix + "DISPATCH";
    case VT_UNKNOWN: return prefix + "UNKNOWN";
    case VT_VARIANT: return prefix + "VARIANT";
    default: return prefix + "type " + std::to_string(type & VT_TYPEMASK);
  }
}

// ---- CallArguments ------------------------------------------------------------------------

void CallArguments::Resize(size_t count) {
  // Clearing first frees the strings, arrays, references and cells of the previous call, so a
  // reused CallArguments never leaks them.
  Clear();
  args_.resize(count);
  for (VARIANT& arg : args_) VariantInit(&arg);
}

// A deque keeps the address of every earlier cell fixed when a new one is pushed, so pointers
// already stored in by-reference arguments stay valid.
VARIANT* CallArguments::NewCell(bool plain) {
  cells_.push_back(Cell{});
  VariantInit(&cells_.back().value);
  cells_.back().plain = plain;
  return &cells_.back().value;
}

void CallArguments::Clear() {
  // By-reference arguments only point into the cells, so the arguments go first.
  for (VARIANT& arg : args_) VariantClear(&arg);
  args_.clear();
  for (Cell& cell : cells_) {
    if (!cell.plain) VariantClear(&cell.value);
  }
  cells_.clear();
}

// ---- ArgumentMaker ------------------------------------------------------------------------

void ArgumentMaker::Make(VARTYPE declared, VARIANT* out, CallArguments& owner,
                         std::string* text) {
  // With a declared type, about 65 draws in 100 follow that type; the rest, and every call with no
  // declaration, may be any type.
  if (declared != VT_EMPTY && random_.Percent(65)) {
    MakeOfType(declared, out, owner, text);
  } else {
    MakeAny(out, owner, text, /*allowByRef=*/true);
  }
}

void ArgumentMaker::MakeAny(VARIANT* out, CallArguments& owner, std::string* text,
                            bool allowByRef) {
  // From Below(100): under 15 gives a reference, 15 to 21 an array, and the rest a scalar. With
  // allowByRef false, draws under 15 fall through to the array branch, so about 22 in 100 become
  // arrays.
  const uint32_t draw = random_.Below(100);
  if (allowByRef && draw < 15) {
    // By reference: a scalar, a VARIANT (as script engines pass variables), or an array.
    const uint32_t kind = random_.Below(10);
    // Of ten kinds, four are VARIANT references, one is an array reference and five are scalar
    // references.
    if (kind < 4) {
      MakeByRef(VT_VARIANT, out, owner, text);
    } else if (kind < 5) {
      MakeByRef(VT_ARRAY, out, owner, text);
    } else {
      VARTYPE type;
      // EMPTY and NULL are redrawn because they have no by-reference form.
      do type = random_.Pick(kScalarTypes);
      while (type == VT_EMPTY || type == VT_NULL);
      MakeByRef(type, out, owner, text);
    }
    return;
  }
  if (draw < 22) {
    MakeArray(out, text);
    return;
  }
  MakeScalar(random_.Pick(kScalarTypes), out, text);
}

void ArgumentMaker::MakeOfType(VARTYPE type, VARIANT* out, CallArguments& owner,
                               std::string* text) {
  // A declared by-reference type drops its flag and becomes a pointer to a fresh cell of the base
  // type.
  if (type & VT_BYREF) {
    MakeByRef(static_cast<VARTYPE>(type & ~VT_BYREF), out, owner, text);
    return;
  }
  switch (type) {
    case VT_VARIANT: {
      // What script engines pass for an optional VARIANT parameter.
      const VARTYPE kScriptTypes[] = {VT_I2, VT_I2, VT_I4, VT_R8, VT_BSTR, VT_BSTR, VT_BOOL,
                                      VT_ERROR, VT_EMPTY, VT_NULL, VT_DISPATCH};
      // One draw in eight passes a reference, either to a VARIANT or to a 16-bit integer.
      if (random_.OneIn(8)) {
        MakeByRef(random_.OneIn(2) ? VT_VARIANT : VT_I2, out, owner, text);
        return;
      }
      // Types listed twice, I2 and BSTR, come up twice as often as the others.
      const VARTYPE pick = random_.Pick(kScriptTypes);
      if (pick == VT_I2 && random_.Percent(70)) {
        // A small index, which the collections answer.
        V_VT(out) = VT_I2;
        V_I2(out) = static_cast<SHORT>(random_.Between(-1, 4));
        *text += "I2(" + std::to_string(V_I2(out)) + ")";
        return;
      }
      // DISP_E_PARAMNOTFOUND in a VT_ERROR is the standard automation marker for an omitted
      // optional argument.
      if (pick == VT_ERROR) {
        V_VT(out) = VT_ERROR;
        V_ERROR(out) = DISP_E_PARAMNOTFOUND;
        *text += "missing";
        return;
      }
      MakeScalar(pick, out, text);
      return;
    }
    case VT_USERDEFINED:  // the enumerations
    case VT_INT:
    case VT_I4:
      // Integer and enumeration parameters get I2, INT or I4, about a third each: I2 on one draw
      // in three, and otherwise INT or I4 on a coin flip.
      MakeScalar(random_.OneIn(3) ? VT_I2 : random_.OneIn(2) ? VT_INT : VT_I4, out, text);
      return;
    case VT_BSTR:
    case VT_BOOL:
    case VT_I2:
      MakeScalar(type, out, text);
      return;
    default:
      // Declared types without a case here get a value of any type.
      MakeAny(out, owner, text, /*allowByRef=*/true);
      return;
  }
}

void ArgumentMaker::MakeScalar(VARTYPE type, VARIANT* out, std::string* text) {
  // Every case sets only its own union member on a zeroed VARIANT, so the bytes it leaves
  // untouched stay zero.
  VariantInit(out);
  V_VT(out) = type;
  std::string value;
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_I1: V_I1(out) = static_cast<CHAR>(random_.Next32()); value = std::to_string(V_I1(out)); break;
    case VT_UI1: V_UI1(out) = static_cast<BYTE>(random_.Next32()); value = std::to_string(V_UI1(out)); break;
    case VT_I2: {
      const SHORT kValues[] = {0, 1, 2, 3, -1, 32767, -32768};
      // Three draws in four take an edge value from the table, and the rest take the low 16 bits
      // of a random word.
      V_I2(out) = random_.OneIn(4) ? static_cast<SHORT>(random_.Next32()) : random_.Pick(kValues);
      value = std::to_string(V_I2(out));
      break;
    }
    case VT_UI2: V_UI2(out) = static_cast<USHORT>(random_.Next32()); value = std::to_string(V_UI2(out)); break;
    case VT_I4:
    case VT_INT: {
      const LONG kValues[] = {0, 1, 2, -1, 65536, LONG_MAX, LONG_MIN, 2147483647};
      const LONG v = random_.OneIn(3) ? static_cast<LONG>(random_.Next32()) : random_.Pick(kValues);
      if (type == VT_I4) V_I4(out) = v; else V_INT(out) = v;
      value = std::to_string(v);
      break;
    }
    case VT_UI4: V_UI4(out) = random_.Next32(); value = std::to_string(V_UI4(out)); break;
    case VT_UINT: V_UINT(out) = random_.Next32(); value = std::to_string(V_UINT(out)); break;
    case VT_I8: V_I8(out) = static_cast<LONGLONG>(random_.Next()); value = std::to_string(V_I8(out)); break;
    case VT_UI8: V_UI8(out) = random_.Next(); value = std::to_string(V_UI8(out)); break;
    case VT_R4: {
      const float kValues[] = {0.0f, 1.0f, 1.5f, -0.0f, FLT_MAX, -FLT_MAX, FLT_MIN / 4,
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
      V_R4(out) = random_.Pick(kValues);
      value = std::to_string(V_R4(out));
      break;
    }
    case VT_R8:
    case VT_DATE: {
      // Dates from before year 100 to after 9999, and what no date is.
      const double kValues[] = {0.0, 1.0, 1.5, -1.5, 45000.25, -657434.0, 2958465.99, 1e300,
                                -1e300, DBL_MIN / 4, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
      const double v = random_.Pick(kValues);
      if (type == VT_R8) V_R8(out) = v; else V_DATE(out) = v;
      value = std::to_string(v);
      break;
    }
    case VT_CY: {
      const LONGLONG kValues[] = {0, 10000, -10000, LLONG_MAX, LLONG_MIN};
      V_CY(out).int64 = random_.OneIn(2) ? static_cast<LONGLONG>(random_.Next()) : random_.Pick(kValues);
      value = std::to_string(V_CY(out).int64);
      break;
    }
    case VT_DECIMAL: {
      DECIMAL d{};
      // A scale from Below(29) stays within the valid 0 to 28 range, unless malformed decimals are
      // switched on below.
      d.scale = static_cast<BYTE>(random_.Below(29));
      d.sign = random_.OneIn(2) ? DECIMAL_NEG : 0;
      if (malformedDecimals_ && random_.OneIn(4)) d.scale = static_cast<BYTE>(random_.Below(256));
      if (malformedDecimals_ && random_.OneIn(8)) d.sign = static_cast<BYTE>(random_.Next32());
      // Hi32 is zero half the time, so the value often fits in the low 64 bits.
      d.Hi32 = random_.OneIn(2) ? 0 : random_.Next32();
      d.Lo64 = random_.Next();
      V_DECIMAL(out) = d;
      V_VT(out) = VT_DECIMAL;  // the tag shares its place with DECIMAL's reserved field
      value = "scale " + std::to_string(d.scale);
      break;
    }
    case VT_BOOL: {
      const VARIANT_BOOL kValues[] = {VARIANT_TRUE, VARIANT_FALSE, 1, 0x1234};
      V_BOOL(out) = random_.Pick(kValues);
      value = std::to_string(V_BOOL(out));
      break;
    }
    case VT_ERROR: {
      const SCODE kValues[] = {DISP_E_PARAMNOTFOUND, DISP_E_PARAMNOTFOUND, E_FAIL, S_OK,
                               static_cast<SCODE>(0x80020004)};
      V_ERROR(out) = random_.OneIn(6) ? static_cast<SCODE>(random_.Next32()) : random_.Pick(kValues);
      value = Hex(static_cast<unsigned long>(V_ERROR(out)));
      break;
    }
    case VT_BSTR: V_BSTR(out) = MakeBstr(&value); break;
    case VT_DISPATCH: V_DISPATCH(out) = MakeDispatch(&value); break;
    case VT_UNKNOWN: V_UNKNOWN(out) = MakeUnknown(&value); break;
    default: V_VT(out) = VT_EMPTY; break;
  }
  *text += TypeName(type);
  // EMPTY and NULL carry no value, so their description is just the type name.
  if (!value.empty()) *text += "(" + value + ")";
}

void ArgumentMaker::MakeByRef(VARTYPE type, VARIANT* out, CallArguments& owner,
                              std::string* text) {
  VariantInit(out);
  if (type == VT_VARIANT) {
    // A VARIANT that the argument points to, holding any value but another reference.
    VARIANT* cell = owner.NewCell();
    *text += "BYREF|VARIANT->";
    // The inner value may not be another reference, because a VARIANT reference must not point to
    // a reference.
    MakeAny(cell, owner, text, /*allowByRef=*/false);
    V_VT(out) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(out) = cell;
    return;
  }
  if (type == VT_ARRAY) {
    VARIANT* cell = owner.NewCell();
    *text += "BYREF|";
    MakeArray(cell, text);
    // The tag becomes BYREF|ARRAY|element. It points at the SAFEARRAY pointer inside the cell, so
    // the callee can replace the array, and Clear still frees whichever array the cell holds.
    V_VT(out) = static_cast<VARTYPE>(VT_BYREF | V_VT(cell));
    V_ARRAYREF(out) = &V_ARRAY(cell);
    return;
  }
  // A DECIMAL fills the whole cell, tag included, so its cell is not cleared as a VARIANT.
  VARIANT* cell = owner.NewCell(/*plain=*/type == VT_DECIMAL);
  *text += "BYREF|";
  // The cell gets its value before the argument takes its tag, and the argument only points at it;
  // VariantClear on a by-reference argument frees nothing, so the cell's value is freed once, by
  // Clear.
  MakeScalar(type, cell, text);
  V_VT(out) = static_cast<VARTYPE>(VT_BYREF | type);
  if (type == VT_DECIMAL) {
    V_DECIMALREF(out) = &V_DECIMAL(cell);
  } else {
    V_BYREF(out) = &V_UI1(cell);  // every other value sits at the start of the union
  }
}

void ArgumentMaker::MakeArray(VARIANT* out, std::string* text) {
  VariantInit(out);
  const VARTYPE kElements[] = {VT_I4, VT_BSTR, VT_VARIANT, VT_UI1, VT_I2};
  const VARTYPE element = random_.Pick(kElements);
  const LONG lowerBounds[] = {0, 1, -5};
  const ULONG count = random_.Below(6);
  SAFEARRAY* array = nullptr;
  // Only I4 arrays are ever two-dimensional, on about a third of those draws. Their elements stay
  // as SafeArrayCreate zeroed them, because the fill loop below handles vectors only.
  bool twoDimensions = element == VT_I4 && random_.OneIn(3);
  if (twoDimensions) {
    // For count 3 and lower bound -5, the first dimension covers indices -5 to -3 and the second
    // has two elements starting at 0.
    SAFEARRAYBOUND bounds[2] = {{count, random_.Pick(lowerBounds)}, {2, 0}};
    array = SafeArrayCreate(element, 2, bounds);
  } else {
    array = SafeArrayCreateVector(element, random_.Pick(lowerBounds), count);
  }
  *text += "ARRAY|" + TypeName(element) + "[" + std::to_string(count) +
           (twoDimensions ? "x2" : "") + "]";
  // The description is appended before this test, so a failed creation is still logged with the
  // size that was asked for.
  if (array == nullptr) return;  // left VT_EMPTY
  if (!twoDimensions) {
    LONG lower = 0;
    // The lower bound is read back from the array, so indices start there; a -5 bound fills
    // indices -5, -4 and so on.
    SafeArrayGetLBound(array, 1, &lower);
    for (ULONG i = 0; i < count; ++i) {
      LONG index = lower + static_cast<LONG>(i);
      std::string ignored;
      switch (element) {
        case VT_BSTR: {
          BSTR text = MakeBstr(&ignored);
          // SafeArrayPutElement stores its own copy of a BSTR or VARIANT, so the local value is
          // freed right after.
          SafeArrayPutElement(array, &index, text);
          SysFreeString(text);
          break;
        }
        case VT_VARIANT: {
          VARIANT value;
          MakeScalar(random_.OneIn(2) ? VT_BSTR : VT_I2, &value, &ignored);
          SafeArrayPutElement(array, &index, &value);
          VariantClear(&value);
          break;
        }
        default: {
          // SafeArrayPutElement copies only the element's size from the start of this 64-bit
          // value, so I4, UI1 and I2 arrays get its low 4, 1 or 2 bytes.
          LONGLONG raw = static_cast<LONGLONG>(random_.Next());
          SafeArrayPutElement(array, &index, &raw);
          break;
        }
      }
    }
  }
  V_VT(out) = static_cast<VARTYPE>(VT_ARRAY | element);
  V_ARRAY(out) = array;
}

BSTR ArgumentMaker::MakeBstr(std::string* text) {
  // From Below(100): under 8 gives null, 8 to 9 huge, 10 to 13 odd byte length, 14 to 17 1000
  // units, 18 to 25 embedded NUL, and the rest one of the listed texts.
  const uint32_t draw = random_.Below(100);
  if (draw < 8) {
    *text += "null";
    return nullptr;
  }
  if (draw < 10) {
    // Hundreds of KiB, with NULs inside.
    const UINT length = static_cast<UINT>(random_.Between(64 * 1024, 400 * 1024));
    BSTR huge = SysAllocStringLen(nullptr, length);
    if (huge != nullptr) {
      // Unit 0 and every 97th unit after it are NUL, so C-string functions see an empty string
      // while SysStringLen reports the full length; the other units cycle through a to z.
      for (UINT i = 0; i < length; ++i) huge[i] = static_cast<OLECHAR>(i % 97 == 0 ? 0 : L'a' + i % 26);
    }
    *text += "huge " + std::to_string(length);
    return huge;
  }
  if (draw < 14) {
    *text += "odd byte length";
    // Three bytes make a BSTR whose byte length is odd, and whose SysStringLen rounds down to one
    // unit.
    return SysAllocStringByteLen("abc", 3);
  }
  if (draw < 18) {
    *text += "1000 units";
    std::wstring long_text(1000, L'z');
    return SysAllocStringLen(long_text.data(), static_cast<UINT>(long_text.size()));
  }
  if (draw < 26) {
    *text += "embedded NUL";
    // Nine units with a NUL at index 4, so a callee that stops at the first NUL sees only "Stan".
    return SysAllocStringLen(L"Stan\0dard", 9);
  }
  // The list includes the empty string, number-like and boolean-like texts, a surrogate pair and a
  // lone high surrogate.
  static const wchar_t* const kTexts[] = {L"", L"Standard", L"Menu Bar", L"Bar", L"True",
                                          L"12", L"1.5", L"-1", L"\xD83D\xDE00", L"\xD800",
                                          L"Caption", L"&File", L"standard.new"};
  const wchar_t* chosen = random_.Pick(kTexts);
  *text += "\"" + std::to_string(wcslen(chosen)) + " units\"";
  return SysAllocString(chosen);
}

IDispatch* ArgumentMaker::MakeDispatch(std::string* text) {
  // The draw comes before the allowed test, so the random sequence moves on by the same amount
  // whether objects are allowed or not.
  const uint32_t draw = random_.Below(10);
  if (!objects_.allowed) {
    *text += "null";
    return nullptr;
  }
  // Draws 0 to 5 ask for a Vanu.dll object and may still yield null; draws 6 and 7 give the
  // foreign dispatch object when there is one; the rest give null.
  if (draw < 6) {
    IDispatch* object = objects_.vanuObject ? objects_.vanuObject() : nullptr;
    *text += object != nullptr ? "vanu" : "null";
    return object;
  }
  if (draw < 8 && objects_.foreignDispatch != nullptr) {
    // The argument must own one reference, which the later VariantClear releases; the round's
    // reference check relies on this pairing.
    objects_.foreignDispatch->AddRef();
    *text += "foreign";
    return objects_.foreignDispatch;
  }
  *text += "null";
  return nullptr;
}

IUnknown* ArgumentMaker::MakeUnknown(std::string* text) {
  const uint32_t draw = random_.Below(10);
  if (!objects_.allowed) {
    *text += "null";
    return nullptr;
  }
  // Draws 0 to 2 give an enumerator, 3 to 4 a Vanu.dll object, 5 to 6 the foreign IUnknown, and 7
  // the foreign dispatch object. Anything else, or a missing object, gives null.
  if (draw < 3) {
    IUnknown* enumerator = objects_.enumerator ? objects_.enumerator() : nullptr;
    *text += enumerator != nullptr ? "enumerator" : "null";
    return enumerator;
  }
  if (draw < 5) {
    IDispatch* object = objects_.vanuObject ? objects_.vanuObject() : nullptr;
    *text += object != nullptr ? "vanu" : "null";
    return object;
  }
  if (draw < 7 && objects_.foreignUnknown != nullptr) {
    objects_.foreignUnknown->AddRef();
    *text += "foreign";
    return objects_.foreignUnknown;
  }
  if (draw < 8 && objects_.foreignDispatch != nullptr) {
    objects_.foreignDispatch->AddRef();
    *text += "foreign dispatch";
    return objects_.foreignDispatch;
  }
  *text += "null";
  return nullptr;
}

}  // namespace vanu_fuzz
