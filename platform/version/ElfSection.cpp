// This file implements ReadElfSection: a bounds-checked walk of an ELF file's section headers.
#include "platform/version/ElfSection.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ElfImage {
public:
  ElfImage(std::span<const std::uint8_t> image) : FImage(image) {}

  bool ReadHeader() {
    if (FImage.size() < 16 || std::memcmp(FImage.data(), "\x7F" "ELF", 4) != 0) return false;
    if (FImage[4] != 1 && FImage[4] != 2) return false;
    if (FImage[5] != 1 && FImage[5] != 2) return false;
    F64 = FImage[4] == 2;
    FBigEndian = FImage[5] == 2;
    return true;
  }

  bool Is64() const { return F64; }

  // Reads an unsigned field of size bytes at offset; false when it lies outside the image.
  bool Read(std::uint64_t offset, unsigned size, std::uint64_t& value) const {
    if (offset > FImage.size() || FImage.size() - offset < size) return false;
    value = 0;
    for (unsigned i = 0; i < size; ++i) {
      unsigned byte = FBigEndian ? i : size - 1 - i;
      value = (value << 8) | FImage[offset + byte];
    }
    return true;
  }

  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= FImage.size() && FImage.size() - offset >= length;
  }

  std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t length) const {
    return FImage.subspan(offset, length);
  }

private:
  std::span<const std::uint8_t> FImage;
  bool F64 = false;
  bool FBigEndian = false;
};

struct SectionHeader {
  std::uint64_t Name = 0, Type = 0, Offset = 0, Size = 0, Link = 0;
};

constexpr std::uint64_t SHT_NOBITS = 8;
constexpr std::uint64_t SHN_XINDEX = 0xFFFF;

bool ReadSectionHeader(const ElfImage& elf, std::uint64_t at, SectionHeader& header) {
  if (elf.Is64())
    return elf.Read(at, 4, header.Name) && elf.Read(at + 4, 4, header.Type) &&
           elf.Read(at + 24, 8, header.Offset) && elf.Read(at + 32, 8, header.Size) &&
           elf.Read(at + 40, 4, header.Link);
  return elf.Read(at, 4, header.Name) && elf.Read(at + 4, 4, header.Type) &&
         elf.Read(at + 16, 4, header.Offset) && elf.Read(at + 20, 4, header.Size) &&
         elf.Read(at + 24, 4, header.Link);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ElfSectionFromImage(std::span<const std::uint8_t> image,
                                                             const std::string& name) {
  ElfImage elf(image);
  if (!elf.ReadHeader()) return std::nullopt;

  std::uint64_t tableOffset = 0, entrySize = 0, count = 0, namesIndex = 0;
  bool headerRead = elf.Is64() ? elf.Read(0x28, 8, tableOffset) && elf.Read(0x3A, 2, entrySize) &&
                                     elf.Read(0x3C, 2, count) && elf.Read(0x3E, 2, namesIndex)
                               : elf.Read(0x20, 4, tableOffset) && elf.Read(0x2E, 2, entrySize) &&
                                     elf.Read(0x30, 2, count) && elf.Read(0x32, 2, namesIndex);
  if (!headerRead || tableOffset == 0 || entrySize < (elf.Is64() ? 64u : 40u)) return std::nullopt;

  // Files with very many sections keep the real count and names index in section 0.
  if (count == 0 || namesIndex == SHN_XINDEX) {
    SectionHeader first;
    if (!ReadSectionHeader(elf, tableOffset, first)) return std::nullopt;
    if (count == 0) count = first.Size;
    if (namesIndex == SHN_XINDEX) namesIndex = first.Link;
  }
  if (count == 0 || namesIndex >= count || count > image.size() / entrySize ||
      !elf.Contains(tableOffset, count * entrySize))
    return std::nullopt;

  SectionHeader names;
  if (!ReadSectionHeader(elf, tableOffset + namesIndex * entrySize, names) ||
      names.Type == SHT_NOBITS || !elf.Contains(names.Offset, names.Size))
    return std::nullopt;
  auto nameTable = elf.Bytes(names.Offset, names.Size);

  for (std::uint64_t index = 0; index < count; ++index) {
    SectionHeader section;
    if (!ReadSectionHeader(elf, tableOffset + index * entrySize, section)) return std::nullopt;
    if (section.Name >= nameTable.size() || nameTable.size() - section.Name < name.size() + 1)
      continue;
    if (std::memcmp(nameTable.data() + section.Name, name.c_str(), name.size() + 1) != 0) continue;
    if (section.Type == SHT_NOBITS || !elf.Contains(section.Offset, section.Size))
      return std::nullopt;
    auto bytes = elf.Bytes(section.Offset, section.Size);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadElfSection(const std::string& fileName,
                                                        const std::string& name) {
  int file = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    close(file);
    return std::nullopt;
  }
  auto size = static_cast<std::size_t>(status.st_size);
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
  close(file);
  if (mapping == MAP_FAILED) return std::nullopt;
  auto section = ElfSectionFromImage({static_cast<const std::uint8_t*>(mapping), size}, name);
  munmap(mapping, size);
  return section;
}
