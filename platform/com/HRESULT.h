// This file declares HRESULT, the COM status code, with its common values and tests.
#pragma once

#include <cstdint>

// Bit 31 set means failure; the low 16 bits carry the code within its facility.
using HRESULT = std::int32_t;

// The conversion keeps the bit pattern, so a code with bit 31 set turns negative: 0x80004005
// becomes -2147467259. The literals are unsigned 32-bit values, and the explicit cast keeps them
// usable in brace initialisation, where narrowing would not compile.
inline constexpr HRESULT MakeHResult(std::uint32_t value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT S_OK = 0;
// A success code despite its name: it is 1, so SUCCEEDED accepts it. A caller that needs to tell
// it from S_OK compares the value, as with the answer of IFont::IsEqual.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
// Codes of the form 0x8007xxxx wrap a Win32 error number in the low 16 bits: 0x80070005 holds
// error 5, 0x8007000E error 14 and 0x80070057 error 87.
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MakeHResult(0x80010106);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);

// Bit 31 is the sign bit, so a sign test is enough. Do not test against S_OK instead: S_FALSE and
// OLE_S_USEREG are positive and count as success.
inline constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline constexpr bool FAILED(HRESULT result) { return result < 0; }
