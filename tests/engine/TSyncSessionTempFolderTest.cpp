// This file tests the session's private temporary folder: a refused one ends the start-up, and
// the files the session makes there are its own, never followed through a planted link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "rtl/Exception.h"
#include "tests/engine/SessionTestSupport.h"

namespace {

using TempFolder = SessionTest;

const std::string OneJob = "[JOB_A]\r\nName=App\r\nUPDATEFILE=a,a.exe,\r\n";
const std::string VictimText = "the victim's own bytes\n";

mode_t ModeOf(const std::string& path) {
  struct stat status{};
  lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Makes folder the current folder until the scope ends.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::string& folder)
      : FOld(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(FOld); }

private:
  std::filesystem::path FOld;
};

std::string PrivateName(const TemporaryFolder& parent) {
  return parent / ("pravex-" + std::to_string(geteuid()));
}

struct Refusal {
  const char* Case;
  // Spoils the private folder's place inside tmpDir; false when this machine cannot.
  std::function<bool(const TemporaryFolder& tmpDir, const TemporaryFolder& elsewhere)> Plant;
  std::string Reason;  // the end of the start-up's error
};

TEST_F(TempFolder, RefusedFolderEndsTheStartupAndNothingIsWrittenElsewhere) {
  const std::vector<Refusal> refusals = {
      {"a link planted as the folder",
       [](const TemporaryFolder& tmpDir, const TemporaryFolder& elsewhere) {
         return symlink(elsewhere.Path().c_str(), PrivateName(tmpDir).c_str()) == 0;
       },
       " is a symbolic link."},
      {"a folder pre-created by another user",
       [](const TemporaryFolder& tmpDir, const TemporaryFolder&) {
         return geteuid() == 0 && mkdir(PrivateName(tmpDir).c_str(), 0700) == 0 &&
                chown(PrivateName(tmpDir).c_str(), 65534, 65534) == 0;
       },
       " belongs to another user (uid 65534)."},
      {"a folder that cannot be made",
       [](const TemporaryFolder& tmpDir, const TemporaryFolder&) {
         setenv("TMPDIR", (tmpDir / "missing").c_str(), 1);
         return true;
       },
       ". No such file or directory"},
  };
  FServer.Serve("/site/config.ini", Configuration("", OneJob));
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.Case);
    TemporaryFolder tmpDir;
    TemporaryFolder elsewhere(TemporaryFolder::KeepTmpDir);
    TemporaryFolder current(TemporaryFolder::KeepTmpDir);
    if (!refusal.Plant(tmpDir, elsewhere)) {
      ADD_FAILURE() << "cannot plant: only root can give a folder to another user";
      continue;
    }
    const std::string victim = current.WriteFile("victim", VictimText);
    ASSERT_EQ(symlink(victim.c_str(), (current / "PXLOG.tmp").c_str()), 0);
    CurrentFolder inside(current.Path());

    FEvents.clear();
    FSession = std::make_unique<TSyncSession>();
    FSession->SetConfigFile(FServer.Url("/site/config.ini"));
    EXPECT_EQ(FSession->TempDir(), "");
    EXPECT_EQ(Logger->FileName(), "") << "no log name outside the private folder";
    std::string message;
    try {
      FSession->Startup();
    } catch (const Exception& error) {
      message = error.Message();
    }
    EXPECT_TRUE(message.starts_with("The temporary folder ") ||
                message.starts_with("Cannot create the temporary folder "))
        << message;
    EXPECT_TRUE(message.ends_with(refusal.Reason)) << message;
    EXPECT_EQ(FSession->Status(), stPending);
    EXPECT_EQ(FSession->Config(), nullptr);
    FSession->Destroy();
    FSession.reset();
    Logger->SaveToFile();

    EXPECT_EQ(TemporaryFolder::ReadFile(victim), VictimText);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(current.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PXLOG.tmp", "victim"}));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
  }
  EXPECT_EQ(FServer.RequestCount("/site/config.ini"), 0) << "nothing was fetched";
  EXPECT_EQ(FServer.RequestCount("/log/LogServer.asp"), 0) << "no log was posted";
}

TEST_F(TempFolder, LogIsPrivateAndALinkPlantedAsItIsNeverFollowed) {
  StartSession(Configuration("", OneJob));
  const std::string log = FSession->TempDir() + "PXLOG.tmp";
  ASSERT_EQ(Logger->FileName(), log);
  // A log of a looser program before keeps no access for others.
  chmod(log.c_str(), 0644);
  Logger->SaveToFile();
  EXPECT_EQ(ModeOf(log), 0600u);
  for (const char* name : {"PXCONFIG.tmp", "PXVER.tmp"})
    EXPECT_EQ(ModeOf(FSession->TempDir() + name), 0600u) << name;

  TemporaryFolder elsewhere(TemporaryFolder::KeepTmpDir);
  const std::string victim = elsewhere.WriteFile("victim", VictimText);
  std::filesystem::remove(log);
  ASSERT_EQ(symlink(victim.c_str(), log.c_str()), 0);
  Logger->Log("after the link was planted");
  Logger->SaveToFile();
  FSession.reset();
  EXPECT_EQ(TemporaryFolder::ReadFile(victim), VictimText);
  EXPECT_TRUE(std::filesystem::is_symlink(log));
}

}  // namespace
