// This file tests the private temporary folder, temporary file names and deletion by mask.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileMask.h"
#include "platform/files/TempFileName.h"
#include "platform/files/TempPath.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

std::string PrivateFolderIn(const TemporaryFolder& folder) {
  return folder / ("pravex-" + std::to_string(geteuid()));
}

}  // namespace

TEST(TempPath, CreatesPrivateFolderWithTrailingSlash) {
  TemporaryFolder folder;
  std::string path = GetTempPath();
  EXPECT_EQ(path, PrivateFolderIn(folder) + "/");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(ModeOf(PrivateFolderIn(folder)), 0700u);
  EXPECT_EQ(GetTempPath(), path) << "a second call finds the folder it made";
}

TEST(TempPath, ClosesOwnFolderThatOthersCanReach) {
  TemporaryFolder folder;
  mkdir(PrivateFolderIn(folder).c_str(), 0777);
  chmod(PrivateFolderIn(folder).c_str(), 0777);
  EXPECT_EQ(GetTempPath(), PrivateFolderIn(folder) + "/");
  EXPECT_EQ(ModeOf(PrivateFolderIn(folder)), 0700u);
}

TEST(TempPath, RefusesSymlinkAndPlainFile) {
  {
    TemporaryFolder folder;
    TemporaryFolder elsewhere(TemporaryFolder::KeepTmpDir);
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), PrivateFolderIn(folder).c_str()), 0);
    EXPECT_EQ(GetTempPath(), "");
  }
  {
    TemporaryFolder folder;
    folder.WriteFile("pravex-" + std::to_string(geteuid()), "");
    EXPECT_EQ(GetTempPath(), "");
  }
}

TEST(TempPath, RefusesFolderOwnedBySomeoneElse) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder that another user owns";
  TemporaryFolder folder;
  mkdir(PrivateFolderIn(folder).c_str(), 0700);
  ASSERT_EQ(chown(PrivateFolderIn(folder).c_str(), 65534, 65534), 0);
  EXPECT_EQ(GetTempPath(), "");
}

TEST(TempPath, SaysWhyItRefusesTheFolder) {
  std::string refusal;
  {
    TemporaryFolder folder;
    TemporaryFolder elsewhere(TemporaryFolder::KeepTmpDir);
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), PrivateFolderIn(folder).c_str()), 0);
    EXPECT_EQ(GetTempPath(refusal), "");
    EXPECT_EQ(refusal, "The temporary folder " + PrivateFolderIn(folder) + " is a symbolic link.");
  }
  {
    TemporaryFolder folder;
    folder.WriteFile("pravex-" + std::to_string(geteuid()), "");
    EXPECT_EQ(GetTempPath(refusal), "");
    EXPECT_EQ(refusal, "The temporary folder " + PrivateFolderIn(folder) + " is not a folder.");
  }
  {
    TemporaryFolder folder;
    setenv("TMPDIR", (folder / "missing").c_str(), 1);
    EXPECT_EQ(GetTempPath(refusal), "");
    EXPECT_EQ(refusal, "Cannot create the temporary folder " + folder / "missing/pravex-" +
                           std::to_string(geteuid()) + ". No such file or directory");
  }
  if (geteuid() == 0) {
    TemporaryFolder folder;
    mkdir(PrivateFolderIn(folder).c_str(), 0700);
    ASSERT_EQ(chown(PrivateFolderIn(folder).c_str(), 65534, 65534), 0);
    EXPECT_EQ(GetTempPath(refusal), "");
    EXPECT_EQ(refusal, "The temporary folder " + PrivateFolderIn(folder) +
                           " belongs to another user (uid 65534).");
  }
  TemporaryFolder folder;
  EXPECT_EQ(GetTempPath(refusal), PrivateFolderIn(folder) + "/");
  EXPECT_EQ(refusal, "") << "a usable folder clears the reason";
}

TEST(TempPath, FallsBackToTmpWhenTmpDirIsEmpty) {
  TemporaryFolder folder;
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempPath(), "/tmp/pravex-" + std::to_string(geteuid()) + "/");
}

TEST(TempFileName, CreatesDistinctEmptyPrivateFiles) {
  TemporaryFolder folder;
  const std::regex name(R"(QNL[0-9A-F]{1,4}\.tmp)");
  std::set<std::string> paths;
  for (int i = 0; i < 50; ++i) {
    std::string path = GetTempFileName(folder.Path() + "/", "QNLX");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(folder.Path() + "/", 0), 0u);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(path).filename().string(), name)) << path;
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(ModeOf(path), 0600u);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 50u);
}

TEST(TempFileName, FailsInMissingFolder) {
  TemporaryFolder folder;
  EXPECT_EQ(GetTempFileName(folder / "missing/", "QNL"), "");
}

TEST(FileMask, MatchesByWindowsRules) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  };
  const Case cases[] = {
      {"QNL1A.tmp", "QNL*.*", true},   {"QNL", "QNL*.*", true},
      {"QNLabc", "QNL*.*", true},      {"qnl2.TMP", "QNL*.*", true},
      {"QNL.a.b", "QNL*.*", true},     {"XQNL1.tmp", "QNL*.*", false},
      {"QN.tmp", "QNL*.*", false},     {"PXLOG.tmp", "QNL*.*", false},
      {"a.txt", "*.*", true},          {"noext", "*.*", true},
      {"abc", "a?c", true},            {"ac", "a?c", false},
      {"name.log", "*.log", true},     {"name.logx", "*.log", false},
      {"data", "data.*", true},        {"datax", "data.*", false},
      {"x", "*", true},                {"", "?", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Matches) << c.Name << " ~ " << c.Mask;
}

TEST(FileMask, DeleteMatchingRemovesFilesAndLinksOnly) {
  TemporaryFolder folder;
  TemporaryFolder outside(TemporaryFolder::KeepTmpDir);
  folder.WriteFile("QNL1.tmp", "old run");
  folder.WriteFile("QNLRO.tmp", "read-only", 0400);
  folder.WriteFile("qnl3", "lower case");
  folder.WriteFile("PXLOG.tmp", "stays");
  folder.WriteFile("AQNL.tmp", "stays");
  std::filesystem::create_directory(folder / "QNLdir");
  folder.WriteFile("QNLdir/QNLinner.tmp", "not descended into");
  std::string target = outside.WriteFile("QNLtarget.tmp", "never followed");
  ASSERT_EQ(symlink(target.c_str(), (folder / "QNLlink").c_str()), 0);

  EXPECT_EQ(DeleteMatching(folder.Path() + "/", "QNL*.*"), 4);

  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"PXLOG.tmp", "AQNL.tmp", "QNLdir"}));
  EXPECT_TRUE(std::filesystem::exists(folder / "QNLdir/QNLinner.tmp"));
  EXPECT_EQ(TemporaryFolder::ReadFile(target), "never followed");
}

TEST(FileMask, DeleteMatchingInMissingFolderDoesNothing) {
  TemporaryFolder folder;
  EXPECT_EQ(DeleteMatching(folder / "missing/", "*"), 0);
}
