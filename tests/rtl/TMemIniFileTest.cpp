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
  TTemporaryFolder folder;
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
  EXPECT_EQ(TTemporaryFolder::ReadFile(path), "[CustInfo]\nID=1\nid=2\n[Other]\nX=1\n");
}

TEST(TMemIniFile, MissingFileIsEmptyAndUnreadableFileFails) {
  TTemporaryFolder folder;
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
