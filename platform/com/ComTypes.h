// This file declares the plain data types of the COM runtime: integers, characters, handles.
#pragma once

#include <cstdint>

#include "rtl/HRESULT.h"

// The widths are those of the documented ABI; LONG and ULONG stay 32 bits on this 64-bit platform.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
// A C header may have defined them as macros of the same values already.
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using LCID = DWORD;
using DISPID = LONG;
using MEMBERID = DISPID;
using SCODE = LONG;
using OLE_COLOR = DWORD;

// Text at the COM boundary is UTF-16.
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// A window handle. Host and control are both Qt programs here, so a window handle passed across
// the COM boundary is a QWidget* (the widget the control embeds itself into); this library never
// looks inside it.
using HWND = void*;
// Handles of the drawing system that interfaces carry but this runtime never realises.
using HFONT = void*;
using HDC = void*;

// A currency value: the amount times 10000 in a 64-bit integer (a font's point size is one).
struct CY {
  LONGLONG int64;
};

struct SIZEL {
  LONG cx;
  LONG cy;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPCRECT = const RECT*;

// The locale of "no particular language", and the one user locale this platform knows.
inline constexpr LCID LOCALE_NEUTRAL = 0;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
