// This file tests the case folding of section and key names.
#include "rtl/CaseFold.h"

#include <gtest/gtest.h>

namespace {

struct FoldingCase {
  const char* Name;
  const char* Folded;
};

TEST(CaseFold, FoldsUtf8BySimpleFoldingAndOtherBytesByTheAsciiLettersOnly) {
  const FoldingCase cases[] = {
      {"JOB_Update 1", "job_update 1"},
      {"", ""},
      {"JOB_\xC3\x84", "job_\xC3\xA4"},                          // Ä
      {"\xCE\xA3\xCE\xA6\xCF\x82", "\xCF\x83\xCF\x86\xCF\x83"},  // ΣΦς: final sigma too
      {"\xE2\x84\xAA", "k"},                                      // the Kelvin sign
      {"STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},                   // ß stays: simple folding
      {"\xC4\xB0", "\xC4\xB0"},                                   // İ has no simple folding
      {"JOB_\xC4", "job_\xC4"},                                   // Latin-1 Ä: not UTF-8
      {"\xC3\x84\xFF", "\xC3\x84\xFF"},                           // a stray byte anywhere
      {"\xED\xA0\x80" "A", "\xED\xA0\x80" "a"},                   // an encoded surrogate
      {"\xC0\xC1" "A", "\xC0\xC1" "a"},                           // an overlong encoding
  };
  std::string scratch;
  for (const FoldingCase& entry : cases) {
    EXPECT_EQ(FoldCase(entry.Name), entry.Folded) << entry.Name;
    EXPECT_TRUE(FoldsTo(entry.Name, entry.Folded, scratch)) << entry.Name;
  }
  EXPECT_FALSE(FoldsTo("JOB_A", "job_b", scratch));
  EXPECT_FALSE(FoldsTo("JOB_\xC3\x84", "job_\xC3\x84x", scratch));
}

TEST(CaseFold, ReusesTheCallersBuffer) {
  std::string folded = "a longer text that was there before";
  FoldCaseInto("\xC3\x84", folded);
  EXPECT_EQ(folded, "\xC3\xA4");
}

}  // namespace
