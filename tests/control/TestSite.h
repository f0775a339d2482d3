// This file holds TestSite: an update site on the loopback HTTP server with a configuration, a
// version file, a company logo and signed update programs, for the control's end-to-end tests.
#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/SigningFixture.h"
#include "tests/fixtures/TemporaryFolder.h"

// The products of the site, in list order (a job before its dependents):
//   Office Suite (top, current, one update file)
//     Writer (dependent, stale until its program has run: its version goes from 1 to 2)
//     Calc (dependent, current, 2,500 bytes)
//   Old Tools (top, superseded)
//   Viewer (top, not installed)
struct TestSiteOptions {
  std::string Options = "";        // the GENERAL Options setting, "_AUTORUN_" for example
  std::size_t WriterPadding = 0;   // bytes added to Writer's program, for a longer download
  std::chrono::milliseconds ChunkDelay{0};  // pause between chunks of it
  std::size_t ChunkBytes = 64 * 1024;       // the size of those chunks
  std::chrono::milliseconds WriterSilence{0};  // nothing at all of it for this long first
  bool WriterSizeKnown = true;     // FileSizeFormula gives the program's size, or 1,500 bytes
  bool ViewerNameDownloads = false;  // Viewer's name formula downloads Writer's program
  bool WriterTwoFiles = false;     // Writer's job downloads and runs its program twice
};

class TestSite {
public:
  explicit TestSite(TestSiteOptions options = {}) : FOptions(std::move(options)) {
    setenv("PRAVEX_TRUSTED_SIGNERS", FSigning.TrustedSignersFile().c_str(), 1);
    WriterMarker = FFolder / "writer-ran";
    StateFile = FFolder / "state.ini";

    // A program that notes its run and ends before the padding and the appended signature.
    const std::string writer = "#!/bin/sh\necho \"$0\" > \"$1\"\nexit 0\n" +
                               std::string(FOptions.WriterPadding, '#') + "\n";
    FSigning.WriteSignedFile(FFolder / "writer.sh", writer);
    FSigning.WriteSignedFile(FFolder / "calc.sh", "#!/bin/sh\nexit 0\n");
    FSigning.WriteSignedFile(FFolder / "suite.sh", "#!/bin/sh\nexit 0\n");
    WriterBytes = static_cast<int>(std::filesystem::file_size(FFolder / "writer.sh"));
    HttpTestAnswer program{.Body = TemporaryFolder::ReadFile(FFolder / "writer.sh"),
                           .StallBefore = FOptions.WriterSilence,
                           .PieceDelay = FOptions.ChunkDelay,
                           .PieceBytes = FOptions.ChunkBytes};
    Server.Answer("/updates/writer.sh", program);
    Server.Serve("/updates/calc.sh", TemporaryFolder::ReadFile(FFolder / "calc.sh"));
    Server.Serve("/updates/suite.sh", TemporaryFolder::ReadFile(FFolder / "suite.sh"));
    Server.Serve("/updates/versions.txt", "[Versions]\nWriter=2\n");
    Server.AcceptPosts("/log/post");

    // A red block in a white frame: the header draws the logo transparent, leaving out the
    // colour of its bottom-left pixel.
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(QColor(255, 255, 255));
    for (int y = 3; y < 27; ++y)
      for (int x = 3; x < 37; ++x) logo.setPixelColor(x, y, QColor(200, 40, 40));
    // Served, since only a fetched logo (a "QNL" file of the private folder) is ever renamed.
    const std::string logoFile = FFolder / "company.logo";
    logo.save(QString::fromStdString(logoFile), "BMP");
    Server.Serve("/site/company.logo", TemporaryFolder::ReadFile(logoFile));

    Server.Serve("/site/config.ini", Configuration());
  }

  std::string ConfigUrl() const { return Server.Url("/site/config.ini"); }
  std::string WriterSizeFormula() const {
    return FOptions.WriterSizeKnown ? std::to_string(WriterBytes) : "1500";
  }

  std::string Configuration() const {
    const std::string host = Server.Host();
    return "[GENERAL]\n"
           "CompanyName=Example Industries\n"
           "CompanyURL=https://www.example.com/\n"
           "CompanyLogo=[GetURLFile(" + host + ",site,company.logo)]\n"
           "FTPHost=" + host + "\n"
           "FTPPath=updates\n"
           "Options=" + FOptions.Options + "\n"
           "Retries=0\n"
           "VersionFile=http://" + host + "/updates/versions.txt\n"
           "LogServer=http://" + host + "/log/post\n"
           "\n[VARIABLES]\n"
           "State=" + StateFile + "\n"
           "WriterVersion=[GetIniValue(%State%,Writer,Version,1)]\n"
           "\n[JOB_Suite]\n"
           "Name=Office Suite\n"
           "ExistFormula=1\n"
           "StaleFormula=0\n"
           "UPDATEFILE1=suite,suite.sh,none\n"
           "DEPENDENT1=SUB_Writer\n"
           "DEPENDENT2=SUB_Calc\n"
           "\n[SUB_Writer]\n"
           "Name=Writer\n"
           "ExistFormula=[LessThan(0,%WriterVersion%)]\n"
           "StaleFormula=[LessThan(%WriterVersion%,2)]\n"
           "FileSizeFormula=" + WriterSizeFormula() + "\n"
           "RefreshVersion=[SetIniValue(%State%,Writer,Version,2)]\n"
           "UPDATEFILE1=writer,writer.sh,\"" + WriterMarker + "\"\n"
           + (FOptions.WriterTwoFiles ? "UPDATEFILE2=writer2,writer.sh,\"" + WriterMarker + "\"\n"
                                      : std::string()) +
           "\n[SUB_Calc]\n"
           "Name=Calc\n"
           "ExistFormula=1\n"
           "StaleFormula=0\n"
           "FileSizeFormula=2500\n"
           "UPDATEFILE1=calc,calc.sh,none\n"
           "\n[JOB_Old]\n"
           "Name=Old Tools\n"
           "ExistFormula=1\n"
           "ExpiredFormula=1\n"
           "UPDATEFILE1=old,old.sh,none\n"
           "\n[JOB_Viewer]\n"
           "Name=" + (FOptions.ViewerNameDownloads ? "[GetURLFile(" + host + ",updates,writer.sh)]"
                                                    : std::string("Viewer")) + "\n"
           "ExistFormula=0\n"
           "FileSizeFormula=123456\n"
           "UPDATEFILE1=viewer,viewer.sh,none\n";
  }

  HttpTestServer Server;
  std::string WriterMarker;
  std::string StateFile;
  int WriterBytes = 0;

private:
  TestSiteOptions FOptions;
  TemporaryFolder FFolder{TemporaryFolder::PointTmpDir};
  SigningFixture FSigning;
};
