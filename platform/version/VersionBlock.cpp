// This file implements BuildVersionBlock.
#include "platform/version/VersionBlock.h"

#include <cstdio>

#include "rtl/Utf16.h"
#include "platform/version/VersionResource.h"

namespace {

enum : std::uint16_t { BinaryValue = 0, TextValue = 1 };

struct Node {
  std::string Key;
  std::uint16_t Type = TextValue;
  std::vector<std::uint8_t> Value{};
  std::uint16_t ValueLength = 0;  // in characters for text, in bytes for binary values
  std::vector<Node> Children{};
};

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void AppendUtf16(std::vector<std::uint8_t>& out, const std::string& text) {
  for (char16_t unit : Utf8ToUtf16(text)) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

void Align(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// Offsets are relative to the block's start, which is itself 4-byte aligned.
void Write(std::vector<std::uint8_t>& out, const Node& node) {
  Align(out);
  std::size_t start = out.size();
  out.resize(start + 6);
  PutWord(out, start + 2, node.ValueLength);
  PutWord(out, start + 4, node.Type);
  AppendUtf16(out, node.Key);
  Align(out);
  out.insert(out.end(), node.Value.begin(), node.Value.end());
  for (const auto& child : node.Children) Write(out, child);
  PutWord(out, start, static_cast<std::uint16_t>(out.size() - start));
}

Node TextNode(const std::string& key, const std::string& value) {
  Node node{.Key = key};
  AppendUtf16(node.Value, value);
  node.ValueLength = static_cast<std::uint16_t>(node.Value.size() / 2);
  return node;
}

void AppendDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t High(const std::array<std::uint16_t, 4>& parts) {
  return (std::uint32_t{parts[0]} << 16) | parts[1];
}
std::uint32_t Low(const std::array<std::uint16_t, 4>& parts) {
  return (std::uint32_t{parts[2]} << 16) | parts[3];
}

}  // namespace

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockContents& contents) {
  Node root{.Key = "VS_VERSION_INFO", .Type = BinaryValue};
  const std::uint32_t fixed[] = {
      VS_FFI_SIGNATURE, 0x00010000, High(contents.FileVersion), Low(contents.FileVersion),
      High(contents.ProductVersion), Low(contents.ProductVersion),
      0x3F, 0, 0x00040004 /* VOS_NT_WINDOWS32 */, 1 /* VFT_APP */, 0, 0, 0};
  for (std::uint32_t value : fixed) AppendDword(root.Value, value);
  root.ValueLength = static_cast<std::uint16_t>(root.Value.size());

  char tableKey[16];
  std::snprintf(tableKey, sizeof tableKey, "%04X%04X", contents.Language, contents.CodePage);
  Node table{.Key = tableKey};
  for (const auto& [key, value] : contents.Strings) table.Children.push_back(TextNode(key, value));
  root.Children.push_back(Node{.Key = "StringFileInfo", .Children = {table}});

  Node translation{.Key = "Translation", .Type = BinaryValue};
  AppendDword(translation.Value,
              contents.Language | (static_cast<std::uint32_t>(contents.CodePage) << 16));
  translation.ValueLength = 4;
  root.Children.push_back(Node{.Key = "VarFileInfo", .Children = {translation}});

  std::vector<std::uint8_t> block;
  Write(block, root);
  // Every length is a 16-bit word; a block that does not fit cannot be written.
  if (block.size() > 0xFFFF) return {};
  return block;
}
