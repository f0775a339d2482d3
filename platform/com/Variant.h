// This file declares VARIANT, the tagged value of late-bound calls, with its functions and TVariant.
#pragma once

#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/IUnknown.h"

struct IDispatch;

using VARTYPE = USHORT;

// The type tags this runtime knows (documented values). VT_BYREF marks a pointer to a value.
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_USERDEFINED = 29,
  VT_RECORD = 36,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// The Automation Boolean: true is all bits set.
using VARIANT_BOOL = SHORT;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
inline constexpr VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The documented layout: the tag, three reserved words, then a 16-byte union (two pointers wide,
// as the record form needs), 24 bytes on this platform.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    double date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    char cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    SHORT* piVal;
    LONG* plVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    VARIANT* pvarVal;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } record;
  };
};
using VARIANTARG = VARIANT;

// Flags of VariantChangeType.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;

// Makes an empty variant; call it before first use.
void VariantInit(VARIANT* value);
// Frees what the variant owns (its BSTR, its interface reference; never what a VT_BYREF points
// at) and leaves it VT_EMPTY. DISP_E_BADVARTYPE for a tag this runtime does not know.
HRESULT VariantClear(VARIANT* value);
// Clears target and makes it a deep copy of source (a new BSTR, one more interface reference).
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Like VariantCopy, but a VT_BYREF source is copied as the value it points at (E_INVALIDARG
// when the pointer is null).
HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source);
// Converts source to type into target (target may be source). A source whose tag is no type a
// VARIANT may hold gives DISP_E_BADVARTYPE, a by-reference source whose pointer is null
// E_INVALIDARG (it is never dereferenced). Supported: among VT_EMPTY, VT_I2,
// VT_I4, VT_UI4, VT_INT, VT_UI1, VT_R8, VT_BOOL and VT_BSTR, from VT_NULL nothing, and between
// VT_UNKNOWN and VT_DISPATCH through QueryInterface. Numbers out of range fail with
// DISP_E_OVERFLOW, texts that are no number or Boolean with DISP_E_TYPEMISMATCH; a Boolean
// becomes the text "-1" or "0", or "True" or "False" with VARIANT_ALPHABOOL; a text becomes a
// Boolean from "True"/"False" (any case) or a number (non-zero is true). On failure target is
// left unchanged.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type);

// Owns one VARIANT and clears it; moves, never copies implicitly. Reads the layout directly:
// `value.Get().vt`.
class TVariant {
public:
  TVariant() { VariantInit(&FValue); }
  explicit TVariant(bool value);
  explicit TVariant(SHORT value);
  explicit TVariant(LONG value);
  explicit TVariant(std::string_view utf8);
  explicit TVariant(const char* utf8) : TVariant(std::string_view(utf8)) {}
  // One more reference on the interface.
  explicit TVariant(IDispatch* object);
  explicit TVariant(IUnknown* object);
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  TVariant(TVariant&& other) noexcept;
  TVariant& operator=(TVariant&& other) noexcept;
  ~TVariant() { VariantClear(&FValue); }

  // A deep copy; throws std::bad_alloc when memory runs out.
  static TVariant Copy(const VARIANT& source);
  // Takes over a variant made elsewhere; source becomes VT_EMPTY.
  static TVariant Attach(VARIANT& source);
  // Gives the value to the caller, who must clear it.
  VARIANT Detach();
  VARIANT& Get() { return FValue; }
  const VARIANT& Get() const { return FValue; }
  // Clears and hands out the slot for an [out] VARIANT parameter.
  VARIANT* Out();
  VARTYPE Type() const { return FValue.vt; }

private:
  VARIANT FValue;
};
