// This file drives whole update sessions as a plain caller would, against the loopback server,
// real INI files, real signed programs and real processes.
#include <gtest/gtest.h>

#include "support/QNL_General.h"
#include "tests/engine/SessionTestSupport.h"

namespace {

class SessionRun : public SessionTest {
protected:
  // What the control does with the validation results in automatic mode: a job whose update is
  // available (stale, with update files) is queued, every other validated job is not.
  void QueueByValidation() {
    FOnEvent = [](RecordedEvent& event, bool&) {
      if (event.Kind == skListJob && event.Job) event.Job->SetSelected(false);
      if (event.Kind == skValidated && event.Job && event.Text.empty())
        event.Job->SetSelected(event.Job->Stale() && event.Job->UpdateFileCount() > 0);
      if (event.Kind == skValidated && event.Job && !event.Text.empty())
        event.Job->SetSelected(false);
    };
  }

  int QueuedCount() const {
    int count = 0;
    for (const std::string section : {"JOB_SUITE", "JOB_APP", "JOB_PLUGIN", "JOB_ADDON", "JOB_OPTIONAL"})
      if (TSyncJob* job = Job(section)) count += job->Selected();
    return count;
  }

  // One Update run: transfer and execute, then validate again; succeeded when nothing is left.
  void UpdateRun() {
    FSession->SetStatus(stPending);
    FSession->JobsTransfer();
    FSession->JobsExecute();
    FSession->SetCancelled(false);
    FSession->JobsValidate();
    if (QueuedCount() == 0) FSession->SetStatus(stSucceeded);
  }
};

TEST_F(SessionRun, UpdatesAStaleProductAndPostsItsLog) {
  const std::string install = FFolder / "install";
  std::filesystem::create_directory(install);
  FFolder.WriteFile("install/product.ini", "[Product]\r\nVersion=1.0\r\n");
  FFolder.WriteFile("install/plugin.ini", "[Plugin]\r\nVersion=1.0\r\n");
  FFolder.WriteFile("install/addon.ini", "[Addon]\r\nVersion=2.0\r\n");
  ServeSignedProgram("app-setup.sh");
  ServeSignedProgram("plugin-setup.sh");
  const std::string appMarker = FFolder / "app-ran";
  const std::string pluginMarker = FFolder / "plugin-ran";

  // A product counts as stale when its installed version sorts below the version file's.
  auto product = [](const std::string& section, const std::string& name, const std::string& ini,
                    const std::string& iniSection, const std::string& key) {
    const std::string installed = "[GetIniValue(%InstallDir%/" + ini + "," + iniSection + ",Version,)]";
    const std::string latest = "[GetIniValue(%Latest%,Versions," + key + ",)]";
    return "[" + section + "]\r\nName=" + name + "\r\nExistFormula=[Exists(%InstallDir%/" + ini +
           ")]\r\nExpiredFormula=0\r\nStaleFormula=[LessThan(" + installed + "," + latest +
           ")]\r\nRefreshVersion=[SetIniValue(%InstallDir%/" + ini + "," + iniSection +
           ",Version," + latest + ")]\r\nFileSizeFormula=%Size" + key + "%\r\n";
  };
  const std::string configuration = Configuration(
      "Options=_AUTORUN_\r\n",
      "[VARIABLES]\r\nInstallDir=" + install + "\r\nLatest=%TempDir%PXVER.tmp\r\n"
      "QB_USERACTID=C-100\r\nSpecificLogPath=logs/customers\r\nSizeApp=2500\r\nSizePlugin=0x400\r\n"
      "SizeSuite=\r\nSizeAddon=1\r\nSizeOptional=1\r\n"
      "[CustInfo]\r\nLongACTID=c-100\r\nQB_USERACTID=placeholder\r\n" +
          product("JOB_SUITE", "Suite", "product.ini", "Product", "Suite") +
          "DEPENDENT=JOB_APP\r\n" +
          product("JOB_APP", "Application", "product.ini", "Product", "App") +
          "UPDATEFILE=app,app-setup.sh,\"" + appMarker + " --quiet\"\r\nDEPENDENT=JOB_PLUGIN\r\n" +
          product("JOB_PLUGIN", "Plug-in", "plugin.ini", "Plugin", "Plugin") +
          "UPDATEFILE=plugin,plugin-setup.sh,\"" + pluginMarker + " --plugin\"\r\n" +
          product("JOB_ADDON", "Add-on", "addon.ini", "Addon", "Addon") +
          "UPDATEFILE=addon,addon.sh,\r\n" +
          product("JOB_OPTIONAL", "Optional", "optional.ini", "Optional", "Optional") +
          "UPDATEFILE=optional,optional.sh,\r\n");
  const std::string versions =
      "[Versions]\r\nSuite=1.0\r\nApp=2.0\r\nPlugin=1.5\r\nAddon=2.0\r\nOptional=9.0\r\n";

  // The start routine's first run, then the listing and the start's validation.
  QueueByValidation();
  StartSession(configuration, versions);
  FSession->SetCancelled(false);
  FSession->ListJobs();
  EXPECT_EQ(FSession->GetJobDepth(Job("JOB_PLUGIN")), 2);
  FSession->JobsValidate();
  EXPECT_EQ(FSession->Status(), stPending);  // the ids agree
  EXPECT_TRUE(Job("JOB_APP")->Stale());
  EXPECT_TRUE(Job("JOB_APP")->Selected());
  EXPECT_FALSE(Job("JOB_SUITE")->Selected());  // installed and current
  EXPECT_FALSE(Job("JOB_PLUGIN")->Selected());  // its parent is stale: removed for now
  EXPECT_FALSE(Job("JOB_ADDON")->Selected());
  EXPECT_FALSE(Job("JOB_OPTIONAL")->Exist());
  EXPECT_FALSE(Job("JOB_OPTIONAL")->Selected());
  std::int32_t files = 0, bytes = 0;
  FSession->GetTransferSize(files, bytes);
  EXPECT_EQ(files, 1);
  EXPECT_EQ(bytes, 2500);
  EXPECT_TRUE(FSession->HasOption("_autorun_"));

  // First Update run: the application is updated, which lets its plug-in be validated.
  UpdateRun();
  EXPECT_EQ(TemporaryFolder::ReadFile(appMarker), appMarker + " --quiet\n");
  EXPECT_TRUE(Contains(TemporaryFolder::ReadFile(install + "/product.ini"), "Version=2.0"));
  EXPECT_EQ(CountLogged("RefreshVersion: 2.0"), 1);
  EXPECT_FALSE(Job("JOB_APP")->Stale());
  EXPECT_TRUE(Job("JOB_PLUGIN")->Stale());
  EXPECT_TRUE(Job("JOB_PLUGIN")->Selected());
  EXPECT_EQ(FSession->Status(), stPending);

  // Second Update run: the plug-in; then nothing is left and the session has succeeded.
  UpdateRun();
  EXPECT_EQ(TemporaryFolder::ReadFile(pluginMarker), pluginMarker + " --plugin\n");
  EXPECT_TRUE(Contains(TemporaryFolder::ReadFile(install + "/plugin.ini"), "Version=1.5"));
  EXPECT_EQ(QueuedCount(), 0);
  EXPECT_EQ(FSession->Status(), stSucceeded);
  EXPECT_EQ(FServer.RequestCount("/updates/addon.sh"), 0);
  for (const std::string section : {"JOB_SUITE", "JOB_APP", "JOB_PLUGIN", "JOB_ADDON"})
    EXPECT_FALSE(Job(section)->Error()) << section;

  const std::string temp = FSession->TempDir();
  const std::string downloaded = Job("JOB_APP")->GetUpdateFile(0)->GetLocalPath();
  ASSERT_TRUE(PathExists(downloaded));
  FOnEvent = nullptr;
  FSession->Destroy();

  // The generic copy and the customer's upload, both under the "OK_" name without "NoSuite_".
  std::vector<HttpTestRequest> posts = FServer.Requests("/log/LogServer.asp");
  ASSERT_EQ(posts.size(), 2u);
  const std::string name = "OK_" + GetNetworkID() + "-";
  for (const HttpTestRequest& post : posts) {
    EXPECT_EQ(post.Method, "POST");
    EXPECT_TRUE(Contains(post.Body, "<DestinationFile>" + name)) << post.Body.substr(0, 300);
    EXPECT_TRUE(Contains(post.Body, "<SourceFile>" + temp + "PXLOG.tmp</SourceFile>"));
  }
  EXPECT_TRUE(Contains(posts[0].Body, "<DestinationPath>logs/generic</DestinationPath>"));
  EXPECT_TRUE(Contains(posts[1].Body, "<DestinationPath>logs/customers/C-100</DestinationPath>"));
  const std::string& log = posts[1].Body;
  EXPECT_TRUE(Contains(log, "*** Last entry before uploading above log file._CRLF_]]></FileContents></QNL>"));
  for (const char* line : {">>> Startup Begin", "QB_USERACTID=C-100", ">>> JobsExecute Begin",
                           "RefreshVersion: 1.5", "SessionStatus=OK_", ">>> UploadLogFile Begin"})
    EXPECT_TRUE(Contains(log, line)) << line;
  // The generic copy went first and holds the log as it stood then.
  const std::size_t copyStart = posts[0].Body.find("<![CDATA[") + 9;
  const std::size_t copyEnd = posts[0].Body.find("]]></FileContents>");
  EXPECT_TRUE(Contains(log, posts[0].Body.substr(copyStart, copyEnd - copyStart)));

  // The session's temporary downloads are gone; its fixed files stay.
  EXPECT_FALSE(PathExists(downloaded));
  EXPECT_TRUE(PathExists(temp + "PXVER.tmp"));
  EXPECT_TRUE(Contains(TemporaryFolder::ReadFile(temp + "PXLOG.tmp"),
                       "*** Last entry before uploading above log file."));
}

}  // namespace
