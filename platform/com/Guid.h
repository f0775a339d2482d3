// This file declares GUID, the 128-bit identifier of interfaces, classes and type libraries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The documented memory layout: one 32-bit, two 16-bit and eight 8-bit fields, in this order.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

namespace GuidDetail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without enclosing braces.
constexpr std::optional<GUID> Parse(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::uint8_t bytes[16] = {};
  int byteIndex = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  GUID guid{};
  guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

}  // namespace GuidDetail

// A GUID written as text at compile time: MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2").
// A malformed text does not compile.
consteval GUID MakeGuid(std::string_view text) {
  auto guid = GuidDetail::Parse(text);
  if (!guid) throw "malformed GUID text";
  return *guid;
}

// The registry form: upper-case hexadecimal digits in braces, "{D7276DA2-8963-...}".
std::string GuidToString(REFGUID guid);

// Reads the registry form, the braces optional; nothing for a malformed text.
std::optional<GUID> GuidFromString(std::string_view text);

inline constexpr GUID GUID_NULL = {};
inline constexpr IID IID_NULL = {};
