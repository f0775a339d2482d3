// This file implements VARIANT's functions: clearing, copying and the conversions of late binding.
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "platform/com/Dispatch.h"

namespace {

// Converts, copies and frees tagged values, where vt decides which union member is live.
// VariantChangeType resolves a reference through Dereferenced, then Convert builds a separate
// result, reading the source through ToNumber or ToText, and only then is the target cleared and
// overwritten. Dereferenced yields a borrowed value, while VariantCopy and Convert yield values
// that own their string or interface reference, so the two kinds must be kept apart when clearing.
// TVariant puts the same functions behind constructors, moves and a destructor.
bool IsKnownScalar(VARTYPE type) {
  switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_ERROR: case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2:
    case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Whether type is a tag a VARIANT may carry: a defined base type, perhaps marked as an array or
// as a reference. Anything else (15, say) is no type at all, not merely an unconvertible one.
bool IsVariantType(VARTYPE type) {
  if (type & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  const VARTYPE base = type & VT_TYPEMASK;
  // The accepted bases are 0 to 14, 16 to 23 and 36, so VT_VOID (24) to VT_USERDEFINED (29) fall
  // outside although the enum names them.
  return base <= VT_DECIMAL || (base >= VT_I1 && base <= VT_UINT) || base == VT_RECORD;
}

// A number read from a variant: an integer when it was one, else a real.
struct Number {
  // Tells which of the two fields below holds the value. Integers are kept apart because a double
  // is exact only to 53 bits.
  bool IsInteger = true;
  LONGLONG Integer = 0;
  double Real = 0;

  double AsReal() const { return IsInteger ? static_cast<double>(Integer) : Real; }
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// word must be in lower case, since only text is folded, and only its letters A to Z.
bool EqualsIgnoringCase(std::u16string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(word[i])) return false;
  }
  return true;
}

// The result is a view into the BSTR's own characters and must not outlive it.
std::u16string_view Trimmed(BSTR text) {
  std::u16string_view view = BstrView(text);
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  return view;
}

// Reads a decimal number, independent of the locale (the host may have set any).
HRESULT ParseNumber(std::u16string_view text, Number& number) {
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return DISP_E_TYPEMISMATCH;
    ascii += static_cast<char>(c);
  }
  std::string_view digits = ascii;
  // std::from_chars accepts a minus sign but no plus sign.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && digits.size() == 1))
    return DISP_E_TYPEMISMATCH;
  const char* end = digits.data() + digits.size();
  LONGLONG integer = 0;
  // An integer counts only if it uses up the whole text: "12" ends here, while "1.5" stops after
  // the 1 and "99999999999999999999" is out of range, so both go on to be read as reals.
  auto [integerEnd, integerError] = std::from_chars(digits.data(), end, integer);
  if (integerError == std::errc() && integerEnd == end) {
    number = {.IsInteger = true, .Integer = integer};
    return S_OK;
  }
  double real = 0;
  auto [realEnd, realError] = std::from_chars(digits.data(), end, real);
  // Leftover characters are checked before the range, so "1e999x" is a type mismatch and "1e999"
  // an overflow.
  if (realEnd != end) return DISP_E_TYPEMISMATCH;
  if (realError == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (realError != std::errc()) return DISP_E_TYPEMISMATCH;
  number = {.IsInteger = false, .Real = real};
  return S_OK;
}

// Gives the conversions one common form to work from. Tags without a case, such as VT_DATE,
// VT_ERROR and VT_UI8, are a type mismatch.
HRESULT ToNumber(const VARIANT& source, Number& number) {
  switch (source.vt) {
    case VT_EMPTY: number = {}; return S_OK;
    // Any non-zero boolVal becomes -1, so a true Boolean overflows the unsigned targets.
    case VT_BOOL: number = {.Integer = source.boolVal ? -1 : 0}; return S_OK;
    case VT_I1: number = {.Integer = source.cVal}; return S_OK;
    case VT_UI1: number = {.Integer = source.bVal}; return S_OK;
    case VT_I2: number = {.Integer = source.iVal}; return S_OK;
    case VT_UI2: number = {.Integer = source.uiVal}; return S_OK;
    case VT_I4: case VT_INT: number = {.Integer = source.lVal}; return S_OK;
    case VT_UI4: case VT_UINT: number = {.Integer = source.ulVal}; return S_OK;
    case VT_I8: number = {.Integer = source.llVal}; return S_OK;
    case VT_R4: number = {.IsInteger = false, .Real = source.fltVal}; return S_OK;
    case VT_R8: number = {.IsInteger = false, .Real = source.dblVal}; return S_OK;
    // Currency is stored in ten-thousandths: an int64 of 12345 reads as 1.2345.
    case VT_CY: number = {.IsInteger = false, .Real = source.cyVal.int64 / 10000.0}; return S_OK;
    case VT_BSTR: return ParseNumber(Trimmed(source.bstrVal), number);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Rounds a real to an integer of the range [low, high] the way Automation does: half to even.
HRESULT ToInteger(const Number& number, LONGLONG low, LONGLONG high, LONGLONG& result) {
  if (number.IsInteger) {
    if (number.Integer < low || number.Integer > high) return DISP_E_OVERFLOW;
    result = number.Integer;
    return S_OK;
  }
  // NaN would pass both comparisons below, and casting it to an integer is undefined.
  if (!std::isfinite(number.Real)) return DISP_E_OVERFLOW;
  double rounded = std::nearbyint(number.Real);  // the default rounding mode is to nearest even
  // The range applies to the rounded value: for VT_UI1, 254.5 becomes 254 and fits, while 255.5
  // becomes 256 and overflows.
  if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
    return DISP_E_OVERFLOW;
  result = static_cast<LONGLONG>(rounded);
  return S_OK;
}

HRESULT ToText(const VARIANT& source, USHORT flags, std::u16string& text) {
  char buffer[64];
  switch (source.vt) {
    case VT_EMPTY: text.clear(); return S_OK;
    case VT_BSTR: text = BstrView(source.bstrVal); return S_OK;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL)
        text = source.boolVal ? u"True" : u"False";
      else
        text = source.boolVal ? u"-1" : u"0";
      return S_OK;
    case VT_R4: case VT_R8: {
      double value = source.vt == VT_R4 ? source.fltVal : source.dblVal;
      // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3; 1e20 prints as
      // 1E+20.
      std::snprintf(buffer, sizeof buffer, "%.15G", value);
      break;
    }
    case VT_CY: {
      LONGLONG value = source.cyVal.int64;
      // The sign is added separately, because -5000 / 10000 is 0 and would lose it. The quotient
      // is negated rather than value, as the smallest 64-bit integer has no positive counterpart.
      std::string digits = std::to_string(value < 0 ? -(value / 10000) : value / 10000);
      LONGLONG fraction = value % 10000;
      if (fraction < 0) fraction = -fraction;
      std::string fractionDigits;
      if (fraction != 0) {
        // Padding to four digits keeps the place value: 10500 leaves 500, written 0500, trimmed to
        // 05 and joined as 1.05. The trimming loop ends because a non-zero fraction has a non-zero
        // digit.
        std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(fraction));
        fractionDigits = buffer;
        while (fractionDigits.back() == '0') fractionDigits.pop_back();
      }
      std::string all = (value < 0 ? "-" : "") + digits + (fractionDigits.empty() ? "" : "." + fractionDigits);
      text = Utf8ToUtf16(all);
      return S_OK;
    }
    default: {
      Number number;
      // Only integer tags get through ToNumber here, since Booleans, reals, currency and strings
      // have cases above, so Integer can be printed without checking IsInteger.
      if (HRESULT result = ToNumber(source, number); FAILED(result)) return result;
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(number.Integer));
      break;
    }
  }
  text = Utf8ToUtf16(buffer);
  return S_OK;
}

// The value a VT_BYREF variant points at, as a variant that owns nothing. A null pointer is a
// bad argument of whatever kind the reference is.
HRESULT Dereferenced(const VARIANT& source, VARIANT& value) {
  // The tag is judged before the pointer, so an undefined tag gives DISP_E_BADVARTYPE even when
  // the reference is null.
  if (!IsVariantType(source.vt)) return DISP_E_BADVARTYPE;
  if (!source.byref) return E_INVALIDARG;
  value = VARIANT{};
  value.vt = source.vt & ~VT_BYREF;
  switch (value.vt) {
    // Tags are grouped by width, not sign: bVal and cVal share the same byte, so storing through
    // one and reading through the other works.
    case VT_I1: case VT_UI1: value.bVal = *static_cast<BYTE*>(source.byref); break;
    case VT_I2: case VT_UI2: case VT_BOOL: value.iVal = *source.piVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR:
      value.lVal = *source.plVal;
      break;
    case VT_R4: value.fltVal = *static_cast<float*>(source.byref); break;
    case VT_R8: case VT_DATE: value.dblVal = *static_cast<double*>(source.byref); break;
    case VT_I8: case VT_UI8: case VT_CY: value.llVal = *static_cast<LONGLONG*>(source.byref); break;
    // The pointer is taken without a copy or an AddRef, so value must not be cleared and is good
    // only while the referenced slot keeps its contents.
    case VT_BSTR: value.bstrVal = *source.pbstrVal; break;
    case VT_DISPATCH: value.pdispVal = *source.ppdispVal; break;
    case VT_UNKNOWN: value.punkVal = *source.ppunkVal; break;
    case VT_VARIANT:
      // One level of indirection is followed. The inner variant then replaces value as a whole, so
      // the caller sees the inner tag and not VT_VARIANT.
      if ((source.pvarVal->vt & VT_BYREF) || !IsVariantType(source.pvarVal->vt))
        return DISP_E_BADVARTYPE;
      value = *source.pvarVal;
      break;
    // References to arrays, to records and to types without a value, such as VT_NULL, end here.
    default: return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

// Converts a by-value source into a new variant that owns its contents.
HRESULT Convert(const VARIANT& source, USHORT flags, VARTYPE type, VARIANT& result) {
  // result is overwritten without being cleared, so it must own nothing on entry;
  // VariantChangeType passes it uninitialized. VariantCopy below needs the reset, as it clears its
  // target first.
  result = VARIANT{};
  if (type == source.vt) return VariantCopy(&result, &source);
  if (source.vt == VT_NULL && type != VT_EMPTY) return DISP_E_TYPEMISMATCH;
  struct Range {
    LONGLONG Low, High;
  };
  // Shared path of the integer targets. The tag is set only once the value is known to fit, and
  // store picks the union member for the type.
  auto integerTarget = [&](Range range, auto store) -> HRESULT {
    Number number;
    if (HRESULT code = ToNumber(source, number); FAILED(code)) return code;
    LONGLONG value = 0;
    if (HRESULT code = ToInteger(number, range.Low, range.High, value); FAILED(code)) return code;
    result.vt = type;
    store(value);
    return S_OK;
  };
  switch (type) {
    case VT_EMPTY:
      return S_OK;
    case VT_I1: return integerTarget({-128, 127}, [&](LONGLONG v) { result.cVal = static_cast<char>(v); });
    case VT_UI1: return integerTarget({0, 255}, [&](LONGLONG v) { result.bVal = static_cast<BYTE>(v); });
    case VT_I2: return integerTarget({-32768, 32767}, [&](LONGLONG v) { result.iVal = static_cast<SHORT>(v); });
    case VT_UI2: return integerTarget({0, 65535}, [&](LONGLONG v) { result.uiVal = static_cast<USHORT>(v); });
    case VT_I4: case VT_INT:
      return integerTarget({std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()},
                           [&](LONGLONG v) { result.lVal = static_cast<LONG>(v); });
    case VT_UI4: case VT_UINT:
      return integerTarget({0, std::numeric_limits<ULONG>::max()},
                           [&](LONGLONG v) { result.ulVal = static_cast<ULONG>(v); });
    case VT_I8:
      return integerTarget({std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max()},
                           [&](LONGLONG v) { result.llVal = v; });
    case VT_R8: case VT_R4: {
      Number number;
      if (HRESULT code = ToNumber(source, number); FAILED(code)) return code;
      result.vt = type;
      if (type == VT_R8)
        result.dblVal = number.AsReal();
      else
        result.fltVal = static_cast<float>(number.AsReal());
      return S_OK;
    }
    case VT_CY: {
      Number number;
      if (HRESULT code = ToNumber(source, number); FAILED(code)) return code;
      double scaled = std::nearbyint(number.AsReal() * 10000.0);
      // The limit lies just under 2^63 (about 9.22e18), so the integer product below cannot
      // overflow either.
      if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return DISP_E_OVERFLOW;
      result.vt = VT_CY;
      // An integer is scaled in integer arithmetic to stay exact; a real uses the rounded product,
      // so 1.23456 becomes 12346.
      result.cyVal.int64 = number.IsInteger ? number.Integer * 10000 : static_cast<LONGLONG>(scaled);
      return S_OK;
    }
    case VT_BOOL: {
      if (source.vt == VT_BSTR) {
        std::u16string_view text = Trimmed(source.bstrVal);
        // The two words are tried first and other text must parse as a number: "0.5" is true, "0"
        // is false and "yes" is a type mismatch.
        if (EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "false")) {
          result.vt = VT_BOOL;
          result.boolVal = ToVariantBool(EqualsIgnoringCase(text, "true"));
          return S_OK;
        }
      }
      Number number;
      if (HRESULT code = ToNumber(source, number); FAILED(code)) return code;
      result.vt = VT_BOOL;
      result.boolVal = ToVariantBool(number.IsInteger ? number.Integer != 0 : number.Real != 0);
      return S_OK;
    }
    case VT_BSTR: {
      if (source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
      std::u16string text;
      // Building the string can throw, while callers expect an HRESULT.
      try {
        if (HRESULT code = ToText(source, flags, text); FAILED(code)) return code;
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      if (!copy) return E_OUTOFMEMORY;
      result.vt = VT_BSTR;
      result.bstrVal = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* object = source.vt == VT_DISPATCH ? static_cast<IUnknown*>(source.pdispVal)
                         : source.vt == VT_UNKNOWN ? source.punkVal
                                                   : nullptr;
      // VT_EMPTY is let through and becomes a null pointer of the requested interface type.
      if (source.vt != VT_DISPATCH && source.vt != VT_UNKNOWN && source.vt != VT_EMPTY)
        return DISP_E_TYPEMISMATCH;
      result.vt = type;
      if (!object) return S_OK;
      if (type == VT_UNKNOWN) {
        object->AddRef();
        result.punkVal = object;
        return S_OK;
      }
      // A successful QueryInterface has already added the reference that result owns, so no AddRef
      // follows.
      if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result.pdispVal)))) {
        result = VARIANT{};
        return DISP_E_TYPEMISMATCH;
      }
      return S_OK;
    }
    default:
      // A known scalar with no conversion, such as VT_DATE, is a mismatch; an array or record tag
      // is a bad type.
      return IsKnownScalar(type) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  }
}

}  // namespace

// Nothing is freed, so calling this on a variant that owns a string or object leaks it.
void VariantInit(VARIANT* value) { *value = VARIANT{}; }

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (value->vt & VT_BYREF) {
    // What a reference points at belongs to the caller.
  } else if (value->vt == VT_BSTR) {
    SysFreeString(value->bstrVal);
  } else if (value->vt == VT_DISPATCH) {
    if (value->pdispVal) value->pdispVal->Release();
  } else if (value->vt == VT_UNKNOWN) {
    if (value->punkVal) value->punkVal->Release();
  } else if (!IsKnownScalar(value->vt)) {
    // Returning before the reset leaves the variant as it was.
    return DISP_E_BADVARTYPE;
  }
  *value = VARIANT{};
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  // Without this, clearing target would free the very contents about to be copied.
  if (target == source) return S_OK;
  // Checked before target is cleared, so an unsupported tag leaves target intact. A reference
  // passes whatever its base type and is copied as a bare pointer.
  if (!(source->vt & VT_BYREF) && !IsKnownScalar(source->vt) && source->vt != VT_BSTR &&
      source->vt != VT_DISPATCH && source->vt != VT_UNKNOWN)
    return DISP_E_BADVARTYPE;
  if (HRESULT code = VariantClear(target); FAILED(code)) return code;
  VARIANT copy = *source;
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    // Copying by stored length keeps embedded zero characters. If the allocation fails, target has
    // already been cleared and stays VT_EMPTY.
    copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if (copy.vt == VT_DISPATCH && copy.pdispVal) {
    copy.pdispVal->AddRef();
  } else if (copy.vt == VT_UNKNOWN && copy.punkVal) {
    copy.punkVal->AddRef();
  }
  *target = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  if (!(source->vt & VT_BYREF)) return VariantCopy(target, source);
  VARIANT value;
  if (HRESULT code = Dereferenced(*source, value); FAILED(code)) return code;
  // The copy is finished before target is cleared, because target may own the value that the
  // reference points at.
  VARIANT copy{};
  if (HRESULT code = VariantCopy(&copy, &value); FAILED(code)) return code;
  VariantClear(target);
  *target = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type) {
  if (!target || !source) return E_INVALIDARG;
  if (type & VT_BYREF) return DISP_E_TYPEMISMATCH;
  if (!IsVariantType(source->vt)) return DISP_E_BADVARTYPE;
  // This bitwise copy borrows the source's string or object, so it is never cleared here. It also
  // lets target be the source.
  VARIANT value = *source;
  if (source->vt & VT_BYREF) {
    if (HRESULT code = Dereferenced(*source, value); FAILED(code)) return code;
  }
  VARIANT result;
  if (HRESULT code = Convert(value, flags, type, result); FAILED(code)) return code;
  // Only now is the target given up, so a failed conversion leaves it as it was.
  if (HRESULT code = VariantClear(target); FAILED(code)) {
    // target was refused and keeps its tag, so the finished result has no owner and must be freed
    // here.
    VariantClear(&result);
    return code;
  }
  *target = result;
  return S_OK;
}

TVariant::TVariant(bool value) : TVariant() {
  FValue.vt = VT_BOOL;
  FValue.boolVal = ToVariantBool(value);
}

TVariant::TVariant(SHORT value) : TVariant() {
  FValue.vt = VT_I2;
  FValue.iVal = value;
}

TVariant::TVariant(LONG value) : TVariant() {
  FValue.vt = VT_I4;
  FValue.lVal = value;
}

TVariant::TVariant(std::string_view utf8) : TVariant() {
  // The string is stored before the tag: if the conversion throws, the destructor runs, as the
  // delegated constructor has finished, and must still find VT_EMPTY.
  FValue.bstrVal = Utf8ToBstr(utf8);
  FValue.vt = VT_BSTR;
}

TVariant::TVariant(IDispatch* object) : TVariant() {
  // A null object is allowed and gives VT_DISPATCH with a null pointer, not VT_EMPTY.
  if (object) object->AddRef();
  FValue.vt = VT_DISPATCH;
  FValue.pdispVal = object;
}

TVariant::TVariant(IUnknown* object) : TVariant() {
  if (object) object->AddRef();
  FValue.vt = VT_UNKNOWN;
  FValue.punkVal = object;
}

TVariant::TVariant(TVariant&& other) noexcept : FValue(other.Detach()) {}

TVariant& TVariant::operator=(TVariant&& other) noexcept {
  if (this != &other) {
    // The old value is freed first; the self-check above keeps a self-move from destroying it.
    VariantClear(&FValue);
    FValue = other.Detach();
  }
  return *this;
}

TVariant TVariant::Copy(const VARIANT& source) {
  TVariant result;
  HRESULT code = VariantCopy(&result.FValue, &source);
  // Only lack of memory throws. After another failure, such as an unsupported tag, the result is
  // an empty variant.
  if (code == E_OUTOFMEMORY) throw std::bad_alloc();
  return result;
}

TVariant TVariant::Attach(VARIANT& source) {
  TVariant result;
  // Ownership moves without a copy or an AddRef, and emptying source keeps the contents from being
  // freed twice.
  result.FValue = std::exchange(source, VARIANT{});
  return result;
}

VARIANT TVariant::Detach() { return std::exchange(FValue, VARIANT{}); }

VARIANT* TVariant::Out() {
  // The callee overwrites the slot without freeing it, so the old value has to go first.
  VariantClear(&FValue);
  return &FValue;
}
