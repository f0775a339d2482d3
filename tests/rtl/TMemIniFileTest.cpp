// This file tests TMemIniFile, the in-memory reading of a configuration file.
#include "rtl/TMemIniFile.h"

#include <gtest/gtest.h>

#include "rtl/Exception.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

TEST(TMemIniFile, FollowsTheLineRules) {
  const TMemIniFile ini = TMemIniFile::FromText(
      "Key=before any section\r\n"
      "[ General ]\r\n"
      "  retries   =  5  \r\n"
      "; Comment=ignored\r"
      "Text=a;b=c\n"
      "\t\n"
      "[Other] ; a comment makes this no header\n"
      "NoEquals\n"
      "[other]\n"
      "Name=last\n");
  EXPECT_EQ(ini.ReadString("GENERAL", "Retries", "x"), "5");
  EXPECT_EQ(ini.ReadString("general", "TEXT", "x"), "a;b=c");
  EXPECT_EQ(ini.ReadString("General", "; Comment", "none"), "none");
  EXPECT_EQ(ini.ReadString("General", "Key", "none"), "none");
  EXPECT_EQ(ini.ReadString("General", "[Other] ; a comment makes this no header", "none"),
            "none");
  ASSERT_EQ(ini.SectionLines("General").size(), 4u);
  EXPECT_EQ(ini.SectionLines("General")[3].Text(), "NoEquals");
  EXPECT_EQ(ini.SectionLines("General")[2].Text(), "[Other] ; a comment makes this no header");
  EXPECT_FALSE(ini.SectionLines("General")[2].HasEquals);
  EXPECT_EQ(ini.SectionNames().Texts(), (std::vector<std::string>{"General", "other"}));
  EXPECT_EQ(ini.ReadString("OTHER", "Name", ""), "last");
}

TEST(TMemIniFile, RepeatedNamesSeeTheLastSectionAndChooseTheirLine) {
  const TMemIniFile ini = TMemIniFile::FromText(
      "[GENERAL]\nCompanyName=First\n"
      "[JOB_A]\nKey=one\nkey=two\n=empty name\n"
      "[General]\nCompanyName=Second\ncompanyname=Third\n");
  EXPECT_EQ(ini.SectionNames().Texts(),
            (std::vector<std::string>{"GENERAL", "JOB_A", "General"}));
  EXPECT_EQ(ini.ReadString("GENERAL", "CompanyName", ""), "Third");
  EXPECT_EQ(ini.ReadFirstString("general", "CompanyName", ""), "Second");
  EXPECT_EQ(ini.ReadString("JOB_A", "KEY", ""), "two");
  EXPECT_EQ(ini.ReadFirstString("JOB_A", "KEY", ""), "one");
  EXPECT_EQ(ini.ReadString("JOB_A", "", "no key"), "no key");
  TStringList lines;
  lines.Add("kept");
  ini.ReadSectionValues("job_a", lines);
  EXPECT_EQ(lines.Texts(), (std::vector<std::string>{"kept", "Key=one", "key=two", "=empty name"}));
  EXPECT_TRUE(ini.SectionExists("Job_A"));
  EXPECT_FALSE(ini.SectionExists("JOB_B"));
  EXPECT_TRUE(ini.SectionLines("JOB_B").empty());
}

TEST(TMemIniFile, LineEndsOfEveryKindDivideLines) {
  const TMemIniFile ini = TMemIniFile::FromText("[S]\rA=1\nB=2\r\nC=3\r\r\nD=4");
  EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "B", ""), "2");
  EXPECT_EQ(ini.ReadString("S", "C", ""), "3");
  EXPECT_EQ(ini.ReadString("S", "D", ""), "4");
  EXPECT_EQ(ini.SectionLines("S").size(), 4u);
}

TEST(TMemIniFile, BracketsAloneAndEmptyHeaders) {
  const TMemIniFile ini = TMemIniFile::FromText("[]\nA=1\n[\nB=2\n[ ]\nC=3\n");
  EXPECT_EQ(ini.SectionNames().Texts(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ini.ReadString("", "C", ""), "3");
  EXPECT_EQ(ini.ReadString("", "A", "gone"), "gone");
}

TEST(TMemIniFile, WriteStringChangesMemoryOnly) {
  TemporaryFolder folder;
  const std::string path = folder.WriteFile("config.ini", "[CustInfo]\nID=1\nid=2\n[Other]\nX=1\n");
  TMemIniFile ini(path);
  ini.WriteString("CUSTINFO", "Id", "77");
  ini.WriteString("CustInfo", "Name", "Acme");
  ini.WriteString("New", "Key", "v");
  EXPECT_EQ(ini.ReadString("custinfo", "ID", ""), "77");
  EXPECT_EQ(ini.ReadFirstString("custinfo", "ID", ""), "1");
  TStringList lines;
  ini.ReadSectionValues("CustInfo", lines);
  EXPECT_EQ(lines.Texts(), (std::vector<std::string>{"ID=1", "id=77", "Name=Acme"}));
  EXPECT_EQ(ini.ReadString("NEW", "key", ""), "v");
  EXPECT_EQ(TemporaryFolder::ReadFile(path), "[CustInfo]\nID=1\nid=2\n[Other]\nX=1\n");
}

TEST(TMemIniFile, MissingFileIsEmptyAndUnreadableFileFails) {
  TemporaryFolder folder;
  const TMemIniFile missing(folder / "absent.ini");
  EXPECT_EQ(missing.SectionNames().Count(), 0);
  EXPECT_EQ(missing.ReadString("GENERAL", "Retries", "2"), "2");
  try {
    TMemIniFile unreadable(folder.Path());
    FAIL() << "a folder was read as a configuration file";
  } catch (const Exception& error) {
    EXPECT_NE(error.Message().find("Cannot read the configuration file"), std::string::npos);
  }
}

struct NameCase {
  const char* Written;
  const char* Asked;
  bool Found;
};

// Section and key names compare by their Unicode simple case folding when they are UTF-8, and
// by the ASCII letters alone when they are not.
TEST(TMemIniFile, NamesCompareByTheirCaseFolding) {
  const NameCase cases[] = {
      {"JOB_\xC3\x84", "job_\xC3\xA4", true},              // Ä, ä
      {"\xCE\xA3\xCE\xA6\xCE\xA3", "\xCF\x83\xCF\x86\xCF\x82", true},  // ΣΦΣ, σφς
      {"\xE2\x84\xAA" "ey", "KEY", true},                   // the Kelvin sign folds to k
      {"Stra\xC3\x9F" "e", "STRASSE", false},                // ß is no ss in simple folding
      {"JOB_\xC4", "job_\xE4", false},                       // Latin-1 bytes stay as they are
      {"JOB_\xC4", "job_\xC4", true},
  };
  for (const NameCase& entry : cases) {
    const std::string written = entry.Written;
    TMemIniFile ini = TMemIniFile::FromText("[" + written + "]\n" + written + "=value\n");
    EXPECT_EQ(ini.SectionExists(entry.Asked), entry.Found) << entry.Asked;
    EXPECT_EQ(ini.ReadString(written, entry.Asked, "none"), entry.Found ? "value" : "none")
        << entry.Asked;
    EXPECT_EQ(ini.ReadFirstString(entry.Asked, written, "none"), entry.Found ? "value" : "none")
        << entry.Asked;
    ini.WriteString(entry.Asked, entry.Asked, "written");
    EXPECT_EQ(ini.SectionNames().Count(), entry.Found ? 1 : 2) << entry.Asked;
    EXPECT_EQ(ini.ReadString(written, written, "none"), entry.Found ? "written" : "value")
        << entry.Asked;
  }
}

TEST(TMemIniFile, LookupsFindSectionsAmongMany) {
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "[Section" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
  const TMemIniFile ini = TMemIniFile::FromText(text);
  EXPECT_EQ(ini.SectionNames().Count(), 2000);
  EXPECT_EQ(ini.ReadString("SECTION1999", "key", ""), "1999");
  EXPECT_EQ(ini.ReadString("section0", "KEY", ""), "0");
}

}  // namespace
