// This file implements the version-resource functions over the ELF section of our binaries.
#include "platform/version/VersionResource.h"

#include <cctype>
#include <cstring>

#include "platform/version/ElfSection.h"
#include "rtl/AsciiCase.h"
#include "rtl/Utf16.h"

// The buffer that GetFileVersionInfo fills: the block (padded to 4 bytes), then twice as much
// spare room. The 8-bit copy of the text at offset o of the block goes to offset 2*o of the spare
// room: a UTF-16 text of n units takes 2n+2 bytes in the block and at most 3n+1 as UTF-8, so the
// copies never overlap and always fit.

namespace {

constexpr std::uint16_t TextValue = 1;

std::size_t Align4(std::size_t value) { return (value + 3) & ~std::size_t{3}; }

std::uint16_t Word(const std::uint8_t* block, std::size_t at) {
  return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

std::size_t BufferSizeFor(std::size_t blockLength) { return 3 * Align4(blockLength) + 4; }

struct Node {
  std::size_t End = 0;
  std::uint16_t Type = 0;
  std::u16string Key;
  std::size_t ValueStart = 0;
  std::size_t ValueBytes = 0;
  std::size_t ChildrenStart = 0;
};

// Reads the node at start, which must end at or before limit.
bool ParseNode(const std::uint8_t* block, std::size_t start, std::size_t limit, Node& node) {
  if (start > limit || limit - start < 6) return false;
  std::uint16_t length = Word(block, start);
  if (length < 6 || length > limit - start) return false;
  node.End = start + length;
  std::uint16_t valueLength = Word(block, start + 2);
  node.Type = Word(block, start + 4);
  node.Key.clear();
  std::size_t at = start + 6;
  while (true) {
    if (node.End - at < 2) return false;
    std::uint16_t unit = Word(block, at);
    at += 2;
    if (unit == 0) break;
    node.Key += static_cast<char16_t>(unit);
  }
  node.ValueBytes = node.Type == TextValue ? std::size_t{valueLength} * 2 : valueLength;
  node.ValueStart = std::min(Align4(at), node.End);
  if (node.End - node.ValueStart < node.ValueBytes) return false;
  node.ChildrenStart = Align4(node.ValueStart + node.ValueBytes);
  return true;
}

bool SameKey(const std::u16string& key, const std::string& name) {
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char16_t unit = key[i];
    auto letter = static_cast<unsigned char>(name[i]);
    if (unit >= 0x80 || letter >= 0x80) {
      if (unit != letter) return false;
    } else if (AsciiLower(static_cast<char>(unit)) != AsciiLower(static_cast<char>(letter))) {
      return false;
    }
  }
  return true;
}

bool FindChild(const std::uint8_t* block, const Node& parent, const std::string& name,
               Node& child) {
  for (std::size_t at = parent.ChildrenStart; at < parent.End; at = Align4(child.End)) {
    if (!ParseNode(block, at, parent.End, child)) return false;
    if (SameKey(child.Key, name)) return true;
  }
  return false;
}

// The file's block, checked to hold at least a well-formed root node.
std::optional<std::vector<std::uint8_t>> ReadBlock(const std::string& fileName) {
  auto section = ReadElfSection(fileName, VersionSectionName);
  if (!section || section->size() < 6) return std::nullopt;
  std::size_t length = Word(section->data(), 0);
  Node root;
  if (!ParseNode(section->data(), 0, std::min(section->size(), length), root))
    return std::nullopt;
  section->resize(length);
  return section;
}

}  // namespace

std::uint32_t GetFileVersionInfoSize(const std::string& fileName) {
  auto block = ReadBlock(fileName);
  return block ? static_cast<std::uint32_t>(BufferSizeFor(block->size())) : 0;
}

bool GetFileVersionInfo(const std::string& fileName, std::uint32_t size, void* data) {
  auto block = ReadBlock(fileName);
  if (!block || !data || size < BufferSizeFor(block->size())) return false;
  std::memset(data, 0, size);
  std::memcpy(data, block->data(), block->size());
  return true;
}

bool VerQueryValue(void* block, const std::string& subBlock, void** value, std::uint32_t* length) {
  if (!block || !value) return false;
  auto* bytes = static_cast<std::uint8_t*>(block);
  std::size_t blockLength = Word(bytes, 0);
  Node node;
  if (!ParseNode(bytes, 0, blockLength, node)) return false;

  std::size_t at = 0;
  while (at < subBlock.size()) {
    std::size_t next = subBlock.find('\\', at);
    if (next == std::string::npos) next = subBlock.size();
    if (next > at) {
      Node child;
      if (!FindChild(bytes, node, subBlock.substr(at, next - at), child)) return false;
      node = std::move(child);
    }
    at = next + 1;
  }

  if (node.Type != TextValue) {
    *value = bytes + node.ValueStart;
    if (length) *length = static_cast<std::uint32_t>(node.ValueBytes);
    return true;
  }
  std::u16string text;
  for (std::size_t offset = 0; offset < node.ValueBytes; offset += 2) {
    std::uint16_t unit = Word(bytes, node.ValueStart + offset);
    if (unit == 0) break;
    text += static_cast<char16_t>(unit);
  }
  std::string converted = Utf16ToUtf8(text);
  auto* copy = reinterpret_cast<char*>(bytes + Align4(blockLength) + 2 * node.ValueStart);
  std::memcpy(copy, converted.c_str(), converted.size() + 1);
  *value = copy;
  if (length) *length = static_cast<std::uint32_t>(converted.size() + 1);
  return true;
}
