// This file implements BuildLogEnvelope.
#include "engine/LogEnvelope.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr std::string_view CrLfMark = "_CRLF_";
constexpr std::string_view CDataEnd = "]]>";
constexpr std::string_view CDataSplit = "]]]]><![CDATA[>";

// Element text escapes markup; CDATA contents keep it but mark line ends and split "]]>".
enum class ValueKind { ElementText, CDataContents };

bool IsXmlAsciiCharacter(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
}

// XML 1.0's Char production above ASCII; UTF-8 decoding already excludes the surrogates.
bool IsXmlCharacter(std::uint32_t codePoint) {
  return codePoint <= 0xD7FF || (codePoint >= 0xE000 && codePoint <= 0xFFFD) ||
         (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

struct Decoded {
  std::size_t Length = 1;  // bytes consumed: the whole character, or the invalid part
  bool Valid = false;
  std::uint32_t CodePoint = 0;
};

// Decodes the multi-byte sequence at text[at]. An invalid sequence consumes its longest valid
// beginning (at least one byte), so each bad part yields one replacement character.
Decoded DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {};
  }
  std::size_t used = 1;
  for (; used < length && at + used < text.size(); ++used) {
    const auto next = static_cast<unsigned char>(text[at + used]);
    if (next < (used == 1 ? low : 0x80) || next > (used == 1 ? high : 0xBF)) break;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  if (used < length) return {.Length = used};
  return {.Length = length, .Valid = true, .CodePoint = codePoint};
}

class EnvelopeWriter {
public:
  explicit EnvelopeWriter(std::size_t expectedSize) { FOut.reserve(expectedSize); }

  void Markup(std::string_view text) { FOut += text; }

  void Value(std::string_view text, ValueKind kind) {
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
      // Runs of ordinary ASCII text are copied in one piece.
      std::size_t run = at;
      while (run < size && IsPlainAscii(static_cast<unsigned char>(text[run]), kind)) ++run;
      FOut.append(text.data() + at, run - at);
      at = run;
      if (at < size) at = Special(text, at, kind);
    }
  }

  std::string Take() { return std::move(FOut); }

private:
  static bool IsPlainAscii(unsigned char byte, ValueKind kind) {
    if (byte >= 0x80 || !IsXmlAsciiCharacter(byte)) return false;
    if (kind == ValueKind::ElementText) return byte != '&' && byte != '<' && byte != '>';
    return byte != '\r' && byte != ']';
  }

  // Writes what the byte at text[at] stands for; returns the position after it.
  std::size_t Special(std::string_view text, std::size_t at, ValueKind kind) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (!IsXmlAsciiCharacter(byte)) {
        FOut += ReplacementCharacter;
      } else if (kind == ValueKind::ElementText) {
        FOut += byte == '&' ? "&amp;" : byte == '<' ? "&lt;" : "&gt;";
      } else if (text.substr(at).starts_with("\r\n")) {
        FOut += CrLfMark;
        return at + 2;
      } else if (text.substr(at).starts_with(CDataEnd)) {
        FOut += CDataSplit;
        return at + CDataEnd.size();
      } else {
        FOut += static_cast<char>(byte);
      }
      return at + 1;
    }
    const Decoded decoded = DecodeUtf8(text, at);
    if (decoded.Valid && IsXmlCharacter(decoded.CodePoint))
      FOut.append(text.data() + at, decoded.Length);
    else
      FOut += ReplacementCharacter;
    return at + decoded.Length;
  }

  std::string FOut;
};

}  // namespace

std::string BuildLogEnvelope(std::string_view source, std::string_view destination,
                             std::string_view path, std::string_view contents) {
  // Room for the markup, and for the few marks and escapes a log holds, so that the buffer
  // is rarely moved.
  constexpr std::size_t MarkupReserve = 256;
  EnvelopeWriter writer(source.size() + destination.size() + path.size() + contents.size() +
                        contents.size() / 8 + MarkupReserve);
  writer.Markup("<QNL><SourceFile>");
  writer.Value(source, ValueKind::ElementText);
  writer.Markup("</SourceFile><DestinationFile>");
  writer.Value(destination, ValueKind::ElementText);
  writer.Markup("</DestinationFile><DestinationPath>");
  writer.Value(path, ValueKind::ElementText);
  writer.Markup("</DestinationPath><FileContents><![CDATA[");
  writer.Value(contents, ValueKind::CDataContents);
  writer.Markup("]]></FileContents></QNL>");
  return writer.Take();
}
