// This file tests version blocks: writing them, finding them in ELF files and querying them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

#include "platform/version/ElfSection.h"
#include "platform/version/ModuleFileName.h"
#include "platform/version/VersionBlock.h"
#include "platform/version/VersionResource.h"
#include "tests/fixtures/ElfFile.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// Takes version blocks through the whole path: a block is built from sample contents, wrapped as a
// section of an ELF image, written to a temporary folder and read back through the version query
// calls. The sample mixes plain, non-ASCII and empty strings, so that the text conversion and the
// difference between empty and absent are both covered. Damaged images go the same way and must
// report a size of zero. The last test reads sections directly from a system program.
VersionBlockContents SampleContents() {
  return {.FileVersion = {2, 5, 0, 17},
          .ProductVersion = {2, 5, 0, 0},
          .Strings = {{"CompanyName", "Example Ltd"},
                      {"FileVersion", "2.5.0.17"},
                      {"LegalCopyright", "\xC2\xA9 2026 \xE2\x82\xAC\xF0\x9F\x98\x80"},
                      {"Comments", ""}}};
}

// Building the string from iterators keeps the zero bytes of the image, which a C string would cut
// off. Returns what WriteFile gives, used by the callers as the path.
std::string WriteImage(const TemporaryFolder& folder, const std::string& name,
                       const std::vector<std::uint8_t>& image) {
  return folder.WriteFile(name, std::string(image.begin(), image.end()));
}

// Reads the file's information and queries one value as text; nothing when a step fails.
std::optional<std::string> QueryText(const std::string& file, const std::string& subBlock) {
  // The calls depend on each other: the size comes first, then the data is loaded into a buffer of
  // that size, and only then can a value be looked up in it.
  std::uint32_t size = GetFileVersionInfoSize(file);
  if (size == 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(size);
  if (!GetFileVersionInfo(file, size, buffer.data())) return std::nullopt;
  void* value = nullptr;
  std::uint32_t length = 0;
  if (!VerQueryValue(buffer.data(), subBlock, &value, &length)) return std::nullopt;
  // The length counts the closing NUL, so the empty Comments string has length 1.
  EXPECT_EQ(length, std::strlen(static_cast<const char*>(value)) + 1) << subBlock;
  // The text is copied because the value may point into the buffer, which ends with this function.
  return std::string(static_cast<const char*>(value));
}

}  // namespace

TEST(VersionResource, ReadsStringsFromEveryElfKind) {
  TemporaryFolder folder;
  auto block = BuildVersionBlock(SampleContents());
  ASSERT_FALSE(block.empty());
  // The block is the same in all four rounds; only the word size and byte order of the ELF
  // container change.
  for (bool is64 : {true, false}) {
    for (bool bigEndian : {false, true}) {
      std::string file = WriteImage(folder, "lib.so",
                                    MakeElfWithSection(VersionSectionName, block, is64, bigEndian));
      SCOPED_TRACE(std::string(is64 ? "64" : "32") + (bigEndian ? " big" : " little"));
      EXPECT_EQ(QueryText(file, "\\StringFileInfo\\040904E4\\CompanyName"), "Example Ltd");
      // Both the table name and the string name are found regardless of case.
      EXPECT_EQ(QueryText(file, "\\StringFileInfo\\040904e4\\fileversion"), "2.5.0.17");
      // The characters take two, three and four bytes in UTF-8; the last one needs a surrogate
      // pair in UTF-16.
      EXPECT_EQ(QueryText(file, "\\StringFileInfo\\040904E4\\LegalCopyright"),
                "\xC2\xA9 2026 \xE2\x82\xAC\xF0\x9F\x98\x80");
      // An empty string is a value that exists, while a missing name or a missing table gives no
      // value at all.
      EXPECT_EQ(QueryText(file, "\\StringFileInfo\\040904E4\\Comments"), "");
      EXPECT_EQ(QueryText(file, "\\StringFileInfo\\040904E4\\ProductName"), std::nullopt);
      EXPECT_EQ(QueryText(file, "\\StringFileInfo\\040904B0\\CompanyName"), std::nullopt);
    }
  }
}

TEST(VersionResource, ReadsFixedInfoAndTranslation) {
  TemporaryFolder folder;
  std::string file =
      WriteImage(folder, "app", MakeElfWithSection(VersionSectionName, BuildVersionBlock(SampleContents())));
  std::uint32_t size = GetFileVersionInfoSize(file);
  std::vector<std::uint8_t> buffer(size);
  ASSERT_TRUE(GetFileVersionInfo(file, size, buffer.data()));
  // One byte less than the reported size must be refused, not filled in part.
  EXPECT_FALSE(GetFileVersionInfo(file, size - 1, buffer.data())) << "too small a buffer";

  void* value = nullptr;
  std::uint32_t length = 0;
  ASSERT_TRUE(VerQueryValue(buffer.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  // Copied rather than cast, as a pointer into a byte buffer need not be aligned for the
  // structure.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  // Each half packs two numbers, the first in the upper 16 bits: 2.5 becomes 0x00020005 and 0.17
  // becomes 0x00000011.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00000011u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);

  ASSERT_TRUE(VerQueryValue(buffer.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const std::uint8_t*>(value);
  // Put together from single bytes, low byte first, so the result does not depend on the host's
  // byte order. These two numbers form the table name 040904E4.
  EXPECT_EQ(translation[0] | translation[1] << 8, 0x0409);
  EXPECT_EQ(translation[2] | translation[3] << 8, 0x04E4);
}

// Needs the test program itself to be built with a version block; these texts must change together
// with the build's version data.
TEST(VersionResource, OurOwnBinaryCarriesTheProjectVersion) {
  std::string self = GetModuleFileName();
  EXPECT_EQ(QueryText(self, "\\StringFileInfo\\040904E4\\FileVersion"), "1.0.0.0");
  EXPECT_EQ(QueryText(self, "\\StringFileInfo\\040904E4\\OriginalFilename"), "platform_tests");
  EXPECT_EQ(QueryText(self, "\\StringFileInfo\\040904E4\\ProductName"), "Pravex");
}

TEST(VersionResource, FilesWithoutWellFormedBlockHaveNone) {
  TemporaryFolder folder;
  auto block = BuildVersionBlock(SampleContents());
  auto truncated = block;
  // The length at the start of the block still states the full size, so it now reaches past the
  // end of the section.
  truncated.resize(block.size() / 2);
  auto badLength = block;
  // The first two bytes are the block's length, low byte first. 4 is less than the header itself
  // takes.
  badLength[0] = 4, badLength[1] = 0;
  auto headerOnly = MakeElfWithSection(VersionSectionName, block);
  // 64 bytes is the size of a 64-bit ELF header, so the section table it refers to is cut off.
  headerOnly.resize(64);
  // The length of 12 is right, but the key "VS_" fills the block to its last byte without a
  // terminator; the search for one must stop at the end.
  auto unterminatedKey = std::vector<std::uint8_t>{12, 0, 0, 0, 0, 0, 'V', 0, 'S', 0, '_', 0};
  const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
      {"not ELF", std::vector<std::uint8_t>(block.begin(), block.end())},
      {"empty", {}},
      {"other section", MakeElfWithSection(".data", block)},
      {"truncated block", MakeElfWithSection(VersionSectionName, truncated)},
      {"length below header", MakeElfWithSection(VersionSectionName, badLength)},
      {"unterminated key", MakeElfWithSection(VersionSectionName, unterminatedKey)},
      {"ELF header only", headerOnly},
  };
  for (const auto& [name, image] : cases) {
    std::string file = WriteImage(folder, "case", image);
    EXPECT_EQ(GetFileVersionInfoSize(file), 0u) << name;
  }
  EXPECT_EQ(GetFileVersionInfoSize(folder / "missing"), 0u);
  EXPECT_EQ(GetFileVersionInfoSize(folder.Path()), 0u) << "a folder";
}

TEST(ElfSection, FindsSectionInSystemProgram) {
  // A real binary of the system: its section-name table itself is always there.
  auto names = ReadElfSection("/bin/sh", ".shstrtab");
  ASSERT_TRUE(names.has_value());
  // The table holds names separated by NULs, so the whole range is searched, not just the first
  // name.
  EXPECT_NE(std::string(names->begin(), names->end()).find(".text"), std::string::npos);
  EXPECT_FALSE(ReadElfSection("/bin/sh", VersionSectionName).has_value());
}
