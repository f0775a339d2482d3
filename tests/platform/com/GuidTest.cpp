// Tests of GUID, its text forms and the HRESULT tests.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/com/Guid.h"
#include "rtl/HRESULT.h"

// Converts GUID texts to the 16-byte structure, by MakeGuid at compile time and by GuidFromString
// at run time, and back with GuidToString. A malformed text gives an empty result, not an
// exception. The last test pins HRESULT codes to their numbers, since callers compare them by
// value.
TEST(Guid, CompileTimeTextFillsTheDocumentedLayout) {
  constexpr GUID guid = MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2");
  static_assert(sizeof(GUID) == 16 && offsetof(GUID, Data4) == 8);
  EXPECT_EQ(guid.Data1, 0xD7276DA2u);
  EXPECT_EQ(guid.Data2, 0x8963);
  EXPECT_EQ(guid.Data3, 0x4915);
  // The last two groups, AE3F and 3A58190724F2, fill Data4 byte by byte in reading order, unlike
  // the first three groups, which are stored as numbers.
  const std::uint8_t tail[8] = {0xAE, 0x3F, 0x3A, 0x58, 0x19, 0x07, 0x24, 0xF2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guid.Data4[i], tail[i]) << i;
}

TEST(Guid, RegistryFormIsUpperCaseInBracesAndReadsBack) {
  GUID guid = MakeGuid("efdf6fcf-04aa-4d30-b6ed-34a1a005c498");
  EXPECT_EQ(GuidToString(guid), "{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}");
  EXPECT_EQ(GuidFromString(GuidToString(guid)), guid);
  // The braces may be left out when reading, but only as a pair.
  EXPECT_EQ(GuidFromString("EFDF6FCF-04AA-4D30-B6ED-34A1A005C498"), guid);
  EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, MalformedTextsAreRefused) {
  const char* texts[] = {
      "",
      "{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498",   // one brace
      "EFDF6FCF-04AA-4D30-B6ED-34A1A005C49",     // short
      "EFDF6FCF-04AA-4D30-B6ED-34A1A005C4988",   // long
      "EFDF6FCF_04AA-4D30-B6ED-34A1A005C498",    // wrong separator
      "EFDF6FCG-04AA-4D30-B6ED-34A1A005C498",    // not hexadecimal
      "(EFDF6FCF-04AA-4D30-B6ED-34A1A005C498)",  // wrong brackets
  };
  for (const char* text : texts) EXPECT_FALSE(GuidFromString(text)) << text;
}

TEST(HResult, FailureIsTheSignBit) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  // S_FALSE is 1 and therefore not negative, so SUCCEEDED cannot tell it from S_OK.
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(FAILED(CONNECT_E_CANNOTCONNECT));
  EXPECT_EQ(static_cast<std::uint32_t>(CONNECT_E_CANNOTCONNECT), 0x80040202u);
  EXPECT_EQ(static_cast<std::uint32_t>(CLASS_E_CLASSNOTAVAILABLE), 0x80040111u);
  EXPECT_EQ(static_cast<std::uint32_t>(E_UNEXPECTED), 0x8000FFFFu);
}
