// End-to-end tests of the form against the loopback update site: the start, the product rows,
// the summary, the Update run with real downloads and signed programs, Cancel and the autorun.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <optional>
#include <regex>

#include "control/TransferMeter.h"
#include "engine/TSyncSession.h"
#include "tests/control/FormTestSupport.h"
#include "tests/control/TestSite.h"

#ifndef PRAVEX_SCREENSHOT_DIR
// Used only when the build defines no folder of its own. The path is relative, so the images land
// under the directory the tests are started from.
#define PRAVEX_SCREENSHOT_DIR "screenshots"
#endif

namespace {

struct RowView {
  std::string Caption;
  int Indent;
  std::string Status;
  std::string Progress;
  int Image;
  bool operator==(const RowView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowView& row) {
  return out << "{" << row.Caption << ", " << row.Indent << ", \"" << row.Status << "\", \""
             << row.Progress << "\", " << row.Image << "}";
}

std::vector<RowView> Rows(TPravex& form) {
  std::vector<RowView> rows;
  TListItems* items = form.lvProducts->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TListItem* row = items->Item(i);
    rows.push_back({row->Caption(), row->Indent(), Column(row, 0), Column(row, 1),
                    row->ImageIndex()});
  }
  return rows;
}

// The cast is unchecked: it relies on the form storing a TSyncJob pointer as the data of each row.
// The index must name an existing row, so tests check the row count or have filled the list first.
TSyncJob* JobOfRow(TPravex& form, int index) {
  return static_cast<TSyncJob*>(form.lvProducts->Items()->Item(index)->Data());
}

bool SameImage(const TBitmap& a, const TBitmap& b) { return a.Image() == b.Image(); }

// An existing folder is left as it is, and an image of the same name is written again under the
// same path. A failed save marks the test as failed but lets it go on, since the picture is only a
// by-product.
std::string Screenshot(TPravex& form, const std::string& name) {
  std::filesystem::create_directories(PRAVEX_SCREENSHOT_DIR);
  const std::string path = std::string(PRAVEX_SCREENSHOT_DIR) + "/" + name + ".png";
  EXPECT_TRUE(form.SaveScreenshot(path)) << path;
  return path;
}

// What the form showed while a download was under way.
struct TransferSnapshot {
  std::string Message;
  std::string Bytes;
  std::string Rate;
  std::string RowProgress;
  int Bar = -1;
  int MessageWidth = 0;
  bool BarShown = false;
  bool LampGreen = false;
};

// Starts the form on the site as the timer's tick does, without waiting for the timer.
void Start(TPravex& form, const TestSite& site) {
  form.SetConfigFile(site.ConfigUrl());
  Application->Guard(&form, [&] { form.tiInitTimer(form.tiInit); });
}

TEST(PravexSession, StartListsValidatesAndSummarises) {
  TestSite site({.WriterPadding = 5000});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());
  EXPECT_TRUE(form->tiInit->Enabled());
  // The real tick, a second after the assignment.
  ASSERT_TRUE(PumpUntil([&] { return form->lvProducts->Items()->Count() == 5 && !form->InCommand(); }));
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
  EXPECT_FALSE(form->tiInit->Enabled());

  const std::vector<RowView> expected = {
      {"Office Suite", 0, "Current", "", 1},  // marked as the parent of a queued row only
      {"Writer", 1, "Update Available", "Queued (" + std::to_string(site.WriterBytes / 1000) +
                                            std::string(site.WriterBytes / 1000 < 10 ? 3 : 2, ' ') +
                                            " KB)",
       1},
      {"Calc", 1, "Current", "", 0},
      {"Old Tools", 0, "Superseded", "", 0},
      {"Viewer", 0, "Not Installed", "", 0},
  };
  EXPECT_EQ(Rows(*form), expected);
  EXPECT_FALSE(JobOfRow(*form, 0)->Selected());
  EXPECT_TRUE(JobOfRow(*form, 1)->Selected());
  EXPECT_TRUE(form->HasQueued());

  const int kilobytes = site.WriterBytes / 1000;
  EXPECT_EQ(Panel(*form, 0), "Click the 'Update' button to update the 1 queued items. (" +
                                 std::to_string(kilobytes) + " KB)");
  EXPECT_EQ(form->lblStatus->Caption(),
            "Please press the button.     >>>\r\nUpdate for 1 item(s) available.");
  EXPECT_TRUE(form->btnUpdate->Enabled());
  EXPECT_FALSE(form->btnCancel->Visible());
  EXPECT_FALSE(form->pnlCheckButtons->Visible());
  EXPECT_TRUE(form->pnlDetail->Visible());

  // The header: company texts, the link target and the logo, slid in to its place.
  EXPECT_EQ(form->lblCompanyName->Caption(), "Example Industries");
  EXPECT_EQ(form->lblCompanyURL->Caption(), "https://www.example.com/");
  EXPECT_EQ(form->lblCompanyURL->Hint(), "https://www.example.com/");
  EXPECT_EQ(form->imgCompanyLogo->Picture()->Width(), 40);
  EXPECT_EQ(form->imgCompanyLogo->Picture()->Height(), 30);
  EXPECT_EQ(form->imgCompanyLogo->Top(), form->pnlHeader->Height() + 2 - 60);
  // The watermark after the animation.
  EXPECT_EQ(form->lblBackground->Caption(), "Quorbell");
  EXPECT_EQ(form->lblBackground1->Caption(), "Q       u       o       r       b       e       l       l");

  EXPECT_EQ(form->Session()->Status(), stSucceeded);
  EXPECT_TRUE(LogHas("ManualMode=OFF"));
  Screenshot(*form, "1-listed");
}

TEST(PravexSession, UpdateRunDownloadsRunsAndFinishes) {
  TestSite site({.WriterPadding = 3'000'000, .ChunkDelay = std::chrono::milliseconds(5)});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  ASSERT_TRUE(form->btnUpdate->Enabled());

  // Look at the form right after it has handled each report of the download.
  std::vector<TransferSnapshot> snapshots;
  bool sawCancelShown = false;
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  session->SetOnStatus([&](TSyncStatusKind kind, const std::string& text, std::int32_t index,
                           std::int32_t count, bool& cancel, TSyncJob* job) {
    display(kind, text, index, count, cancel, job);
    if (kind == skTransferJob) sawCancelShown = form->btnCancel->Visible();
    if (kind != skProgress || index == count || !TransferActive) return;
    TBitmap green;
    form->ilConnection->GetBitmap(1, &green);
    snapshots.push_back({Panel(*form, 0), Panel(*form, 1), form->lblRate->Caption(),
                         Column(form->lvProducts->Items()->Item(1), 1),
                         form->pbTransfer->Position(),
                         form->sbDetail->Panels()->Items(0)->Width(), form->pbTransfer->Visible(),
                         SameImage(*form->imgConnection->Picture()->Bitmap(), green)});
    if (snapshots.size() == 5) Screenshot(*form, "2-transferring");
  });

  form->btnUpdate->Click();

  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
  EXPECT_TRUE(sawCancelShown);
  ASSERT_GE(snapshots.size(), 5u);
  const std::regex rate(R"(\d+ Min \d+ sec remaining at \d+KB/sec)");
  const std::regex bytes(R"((\d+)KB of (\d+)KB)");
  const std::string total = std::to_string((site.WriterBytes + 500) / 1000);
  int lastBar = 0;
  for (const TransferSnapshot& shot : snapshots) {
    EXPECT_EQ(shot.Message, "Transferring 1 of 1 total file(s)...");
    EXPECT_EQ(shot.RowProgress, "Transferring 1 of 1 file(s)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(shot.Bytes, parts, bytes)) << shot.Bytes;
    EXPECT_EQ(parts[2].str(), total);
    EXPECT_TRUE(shot.Rate.empty() || std::regex_match(shot.Rate, rate)) << shot.Rate;
    EXPECT_GE(shot.Bar, lastBar);
    lastBar = shot.Bar;
    EXPECT_EQ(shot.MessageWidth, 280);
    EXPECT_TRUE(shot.BarShown);
    EXPECT_TRUE(shot.LampGreen);
  }
  EXPECT_TRUE(std::regex_match(snapshots.back().Rate, rate)) << snapshots.back().Rate;
  EXPECT_GT(lastBar, 50);

  // The signed program ran, its version moved on and the re-validation found nothing to do.
  EXPECT_TRUE(std::filesystem::exists(site.WriterMarker));
  EXPECT_EQ(Column(form->lvProducts->Items()->Item(1), 0), "Current");
  EXPECT_EQ(form->lblStatus->Caption(), "Finished!\r\nYou may close this window.");
  EXPECT_EQ(Panel(*form, 0), "Finished! All items are updated. You may close this window.");
  EXPECT_FALSE(form->btnUpdate->Enabled());
  EXPECT_FALSE(form->btnCancel->Visible());
  EXPECT_FALSE(form->pbTransfer->Visible());
  EXPECT_FALSE(form->lblRate->Visible());
  EXPECT_EQ(form->sbDetail->Panels()->Items(0)->Width(), 500);
  EXPECT_EQ(form->Session()->Status(), stSucceeded);
  EXPECT_GT(form->MaxRate(), 0);
  EXPECT_TRUE(LogHas("Maximum transfer rate: " + std::to_string(form->MaxRate()) + " bytes/sec"));
  EXPECT_FALSE(LogHas("### Update(s) didn't apply."));
  Screenshot(*form, "3-finished");

  form->miDebug->Click();
  EXPECT_TRUE(form->pnlDebug->Visible());
  EXPECT_FALSE(form->pnlDetail->Visible());
  EXPECT_GE(form->memLog->Lines()->Count(), static_cast<int>(LogLines().size()));
  Screenshot(*form, "4-log");
  // Opened again, the view shows a fresh copy of the log, not a second one.
  form->miDebug->Click();
  int shownTransfers = 0;
  for (int i = 0; i < form->memLog->Lines()->Count(); ++i)
    if (form->memLog->Lines()->Strings(i).find(">>> JobsTransfer Begin") != std::string::npos)
      ++shownTransfers;
  EXPECT_GE(shownTransfers, 1);
  EXPECT_EQ(shownTransfers, LogCount(">>> JobsTransfer Begin"));
}

TEST(PravexSession, AJobsFirstFileCountsOnceWhenItsSecondBegins) {
  // Pieces further apart than the download's report interval: every piece is reported, the
  // last one with the file's full count, which the end of the data then reports once more.
  TestSite site({.WriterPadding = 300'000,
                 .ChunkDelay = std::chrono::milliseconds(60),
                 .WriterTwoFiles = true});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  ASSERT_TRUE(form->btnUpdate->Enabled());

  // The form at the first report of the second file, with that report's byte count.
  std::optional<std::int32_t> secondFileIndex;
  std::string bytesText;
  int bar = -1;
  bool secondFileBegun = false;
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  session->SetOnStatus([&](TSyncStatusKind kind, const std::string& text, std::int32_t index,
                           std::int32_t count, bool& cancel, TSyncJob* job) {
    display(kind, text, index, count, cancel, job);
    if (kind == skTransferJob && index == 2) secondFileBegun = true;
    if (kind != skProgress || !secondFileBegun || secondFileIndex || index == count) return;
    secondFileIndex = index;
    bytesText = Panel(*form, 1);
    bar = form->pbTransfer->Position();
  });

  form->btnUpdate->Click();

  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
  ASSERT_TRUE(secondFileIndex);
  // Both files are Writer's program: the first one's bytes stand once in the count.
  const TransferView expected = ComputeTransferView({.BytesDone = site.WriterBytes,
                                                     .Index = *secondFileIndex,
                                                     .TotalBytes = 2 * site.WriterBytes,
                                                     .NoSizeKnown = false,
                                                     .StartTime = 0,
                                                     .Now = 0});
  EXPECT_EQ(bytesText, expected.BytesText);
  EXPECT_EQ(bar, expected.BarPosition);
  EXPECT_EQ(form->Session()->Status(), stSucceeded);
}

TEST(PravexSession, CancelAnsweredNoThenYesDuringTheTransfer) {
  TestSite site({.WriterPadding = 2'000'000, .ChunkDelay = std::chrono::milliseconds(5)});
  AnsweringBoxes boxes;
  boxes.Answer({IDNO, IDYES});
  auto form = MakeForm();
  Start(*form, site);

  // Two clicks on Cancel arrive through the message queue while the download runs.
  bool clicked = false;
  bool cancelledAfterNo = true;
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  session->SetOnStatus([&](TSyncStatusKind kind, const std::string& text, std::int32_t index,
                           std::int32_t count, bool& cancel, TSyncJob* job) {
    if (kind == skProgress && TransferActive && !clicked) {
      clicked = true;
      QTimer::singleShot(0, [&] {
        form->btnCancel->Click();
        cancelledAfterNo = form->Session()->Cancelled() || !form->btnCancel->Visible();
        form->btnCancel->Click();
      });
    }
    display(kind, text, index, count, cancel, job);
  });
  form->btnUpdate->Click();

  ASSERT_EQ(boxes.Requests.size(), 2u);
  for (const MessageBoxRequest& request : boxes.Requests) {
    EXPECT_EQ(request.Text, "Cancel processing?");
    EXPECT_EQ(request.Caption, "Cancel?");
    EXPECT_EQ(request.Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(request.Owner, form.get());
  }
  EXPECT_FALSE(cancelledAfterNo) << "No changes nothing";
  EXPECT_TRUE(LogHas("### Process cancelled."));
  EXPECT_FALSE(std::filesystem::exists(site.WriterMarker)) << "no program was started";
  // The re-validation ran with the flag still set: the rows keep their marks.
  EXPECT_EQ(form->lvProducts->Items()->Item(1)->ImageIndex(), 1);
  EXPECT_TRUE(LogHas("### Update(s) didn't apply."));
  EXPECT_TRUE(form->btnUpdate->Enabled());
  EXPECT_FALSE(form->btnCancel->Visible());
  EXPECT_FALSE(form->Session()->Cancelled());
  EXPECT_EQ(form->Session()->Status(), stFailed) << "the cancelled download failed the job";
}

TEST(PravexSession, AutorunUpdatesAndHidesTheForm) {
  TestSite site({.Options = "Mode=_autorun_"});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
  EXPECT_TRUE(std::filesystem::exists(site.WriterMarker));
  EXPECT_FALSE(form->HasQueued());
  EXPECT_FALSE(form->Visible()) << "closed when nothing is left to do";
  EXPECT_EQ(form->Session()->Status(), stSucceeded);
}

TEST(PravexSession, ManualModeChecksClearsTogglesAndInspects) {
  TestSite site({.WriterSizeKnown = false});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());
  form->miManual->Click();
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
  EXPECT_TRUE(form->miManual->Checked());
  EXPECT_TRUE(form->Session()->ManualMode());
  EXPECT_TRUE(form->pnlCheckButtons->Visible());
  EXPECT_TRUE(LogHas("ManualMode=ON"));
  ASSERT_EQ(form->lvProducts->Items()->Count(), 5);
  EXPECT_EQ(Column(form->lvProducts->Items()->Item(1), 0), "") << "no validation in manual mode";

  // Inspect: states, the installed value in the Progress column, no ancestor marks.
  form->btnExamine->Click();
  EXPECT_EQ(Rows(*form), (std::vector<RowView>{{"Office Suite", 0, "Current", "", 0},
                                               {"Writer", 1, "Update Available", "1", 1},
                                               {"Calc", 1, "Current", "", 0},
                                               {"Old Tools", 0, "Superseded", "", 0},
                                               {"Viewer", 0, "Not Installed", "", 0}}));
  EXPECT_EQ(Panel(*form, 0), "Click the 'Update' button to update the 1 queued items. (1 KB)");
  EXPECT_NE(form->Session()->Status(), stSucceeded);

  // Check All queues every job with update files, whatever its state.
  form->btnCheckAll->Click();
  const std::vector<std::string> queued = {"Queued", "Queued (1    KB)", "Queued (2    KB)",
                                           "Queued", "Queued (123  KB)"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Column(form->lvProducts->Items()->Item(i), 1), queued[i]) << i;
    EXPECT_EQ(form->lvProducts->Items()->Item(i)->ImageIndex(), 1);
  }
  EXPECT_EQ(Panel(*form, 0), "Click the 'Update' button to update the 5 queued items. (126 KB)");
  EXPECT_EQ(form->lblStatus->Caption(),
            "Please press the button.     >>>\r\nUpdate for 5 item(s) available.");

  form->btnUncheckAll->Click();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(JobOfRow(*form, i)->Selected());
  EXPECT_EQ(Panel(*form, 0), "Finished! All items are updated. You may close this window.");
  EXPECT_FALSE(form->btnUpdate->Enabled());

  // A press on the parent queues its subtree, never its parent; a press below the rows only
  // refreshes the summary; the space bar toggles the focused row.
  TListView* list = form->lvProducts;
  ASSERT_TRUE(static_cast<bool>(list->OnMouseDown));
  const TRect suite = list->Items()->Item(0)->DisplayRect();
  list->OnMouseDown(list, mbRight, {ssAlt}, suite.Left + 5, (suite.Top + suite.Bottom) / 2);
  EXPECT_TRUE(JobOfRow(*form, 0)->Selected());
  EXPECT_TRUE(JobOfRow(*form, 1)->Selected());
  EXPECT_TRUE(JobOfRow(*form, 2)->Selected());
  EXPECT_FALSE(JobOfRow(*form, 3)->Selected());
  EXPECT_EQ(Panel(*form, 0), "Click the 'Update' button to update the 3 queued items. (3 KB)");
  list->OnMouseDown(list, mbLeft, {}, 5, list->Height() - 2);
  EXPECT_EQ(Panel(*form, 0), "Click the 'Update' button to update the 3 queued items. (3 KB)");

  list->SetItemFocused(list->Items()->Item(1));
  std::uint16_t space = VK_SPACE;
  list->OnKeyDown(list, space, {});
  EXPECT_EQ(space, VK_SPACE) << "the list's own handling goes on";
  EXPECT_FALSE(JobOfRow(*form, 1)->Selected());
  EXPECT_EQ(list->Items()->Item(1)->ImageIndex(), 0);
  EXPECT_TRUE(JobOfRow(*form, 0)->Selected()) << "un-queuing never touches the parent";
  std::uint16_t other = 'A';
  list->OnKeyDown(list, other, {});
  EXPECT_FALSE(JobOfRow(*form, 1)->Selected());

  // The tips follow the Status column, in any letter case.
  std::string tip = "Writer";
  form->lvProductsInfoTip(list, list->Items()->Item(1), tip);
  EXPECT_EQ(tip, "Writer has an update available.");
  tip = "Viewer";
  form->lvProductsInfoTip(list, list->Items()->Item(4), tip);
  EXPECT_EQ(tip, "Viewer is not installed. \r\nContact Quenlor to purchase.");

  // An Update run in manual mode leaves Update disabled and does not succeed the session.
  form->btnUpdate->Click();
  EXPECT_FALSE(form->btnUpdate->Enabled());
  EXPECT_NE(form->Session()->Status(), stSucceeded);
  EXPECT_FALSE(std::filesystem::exists(site.WriterMarker));
}

TEST(PravexSession, RowsOfFailedJobsDrawRed) {
  TestSite site;
  AnsweringBoxes boxes;
  auto form = MakeForm();
  site.Server.Fail("/updates/writer.sh", 404);
  // Manual mode, so that no re-validation clears the job's error after the run.
  form->SetConfigFile(site.ConfigUrl());
  form->miManual->Click();
  form->btnExamine->Click();
  form->btnUpdate->Click();
  TListItem* writer = form->lvProducts->Items()->Item(1);
  EXPECT_EQ(Column(writer, 0), "Undetermined");
  EXPECT_EQ(Column(writer, 1), "Transfer failed");
  EXPECT_EQ(form->Session()->Status(), stFailed);
  bool defaultDraw = false;
  form->lvProductsCustomDrawItem(form->lvProducts, writer, {}, defaultDraw);
  EXPECT_TRUE(defaultDraw);
  EXPECT_EQ(form->lvProducts->Canvas()->Font()->Color(), RGB(255, 0, 0));
  form->lvProductsCustomDrawItem(form->lvProducts, form->lvProducts->Items()->Item(2), {},
                                 defaultDraw);
  EXPECT_EQ(form->lvProducts->Canvas()->Font()->Color(), clWindowText);
  std::string tip = "Writer";
  form->lvProductsInfoTip(form->lvProducts, writer, tip);
  EXPECT_EQ(tip, "Writer is not available online. \r\nPlease contact Quenlor.");
}

TEST(PravexSession, LaterStartsRebuildFromTheFirstConfiguration) {
  TestSite site;
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  const int configFetches = site.Server.RequestCount("/site/config.ini");
  form->SetConfigFile("http://127.0.0.1:1/other.ini");
  Application->Guard(form.get(), [&] { form->tiInitTimer(form->tiInit); });
  EXPECT_EQ(form->ConfigFile(), "http://127.0.0.1:1/other.ini");
  EXPECT_EQ(form->Session()->ConfigFile(), site.ConfigUrl());
  EXPECT_EQ(site.Server.RequestCount("/site/config.ini"), configFetches);
  EXPECT_EQ(form->lvProducts->Items()->Count(), 5);
  EXPECT_TRUE(boxes.Requests.empty());
}

TEST(PravexSession, FreeingTheSessionInsideAPhaseWaitsForThePhase) {
  TestSite site({.WriterPadding = 1'000'000, .ChunkDelay = std::chrono::milliseconds(5)});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  bool freed = false;
  session->SetOnStatus([&](TSyncStatusKind kind, const std::string& text, std::int32_t index,
                           std::int32_t count, bool& cancel, TSyncJob* job) {
    if (kind == skProgress && TransferActive && !freed) {
      freed = true;
      QTimer::singleShot(0, [&] { form->DestroyEvent(form.get()); });
    }
    display(kind, text, index, count, cancel, job);
  });
  form->btnUpdate->Click();
  EXPECT_TRUE(freed);
  EXPECT_EQ(form->Session(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(site.WriterMarker)) << "the run stopped";
  // The retired session is freed from the event loop, which uploads its log.
  EXPECT_TRUE(PumpUntil([&] { return site.Server.RequestCount("/log/post") > 0; }));
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
}

TEST(PravexSession, FreeingTheSessionWhileANameDownloadsEndsTheListing) {
  TestSite site({.WriterPadding = 1'000'000,
                 .ChunkDelay = std::chrono::milliseconds(5),
                 .ViewerNameDownloads = true});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  ASSERT_EQ(form->lvProducts->Items()->Count(), 5);
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  bool freed = false;
  session->SetOnStatus([&](TSyncStatusKind kind, const std::string& text, std::int32_t index,
                           std::int32_t count, bool& cancel, TSyncJob* job) {
    // The only download of a start made again is the one of Viewer's name; freed at its end,
    // the download itself succeeds.
    if (kind == skProgress && count > 0 && index == count && !freed) {
      freed = true;
      QTimer::singleShot(0, [&] { form->DestroyEvent(form.get()); });
    }
    display(kind, text, index, count, cancel, job);
  });
  form->SetConfigFile(site.ConfigUrl());
  Application->Guard(form.get(), [&] { form->tiInitTimer(form->tiInit); });
  EXPECT_TRUE(freed);
  EXPECT_EQ(form->Session(), nullptr);
  EXPECT_EQ(form->lvProducts->Items()->Count(), 4) << "Viewer's row was not added";
  EXPECT_TRUE(PumpUntil([&] { return site.Server.RequestCount("/log/post") > 0; }));
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
}

TEST(PravexSession, RequestsDuringARunAreRefusedOrDeferred) {
  TestSite site({.WriterPadding = 1'000'000, .ChunkDelay = std::chrono::milliseconds(5)});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());
  form->miManual->Click();
  form->btnCheckAll->Click();
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  bool tried = false;
  int validationsInside = 0;
  session->SetOnStatus([&](TSyncStatusKind kind, const std::string& text, std::int32_t index,
                           std::int32_t count, bool& cancel, TSyncJob* job) {
    if (kind == skValidateBegin) ++validationsInside;
    if (kind == skProgress && TransferActive && !tried) {
      tried = true;
      QTimer::singleShot(0, [&] {
        form->btnExamine->Click();
        form->btnUncheckAll->Click();
        form->miManual->Click();
        form->SetConfigFile(site.ConfigUrl());
        form->tiInitTimer(form->tiInit);
      });
    }
    display(kind, text, index, count, cancel, job);
  });
  form->btnUpdate->Click();
  EXPECT_TRUE(tried);
  EXPECT_EQ(validationsInside, 0) << "Inspect was refused";
  EXPECT_TRUE(form->miManual->Checked()) << "Manual was refused";
  EXPECT_TRUE(JobOfRow(*form, 1)->Selected()) << "Clear All was refused";
  EXPECT_TRUE(std::filesystem::exists(site.WriterMarker));
  // The tick was deferred: the timer is still on and starts the list again afterwards.
  EXPECT_TRUE(form->tiInit->Enabled());
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
}

}  // namespace

// The logged maximum rate of a slow trickle is one the trickle could have reached: above zero,
// and no more than the whole program over the silence before its first byte.
TEST(PravexSession, MaximumRateOfATrickleIsOneItCouldReach) {
  constexpr auto Silence = std::chrono::milliseconds(300);
  TestSite site({.WriterPadding = 20'000,
                 .ChunkDelay = std::chrono::milliseconds(50),
                 .ChunkBytes = 2'000,
                 .WriterSilence = Silence});
  AnsweringBoxes boxes;
  auto form = MakeForm();
  Start(*form, site);
  ASSERT_TRUE(form->btnUpdate->Enabled());
  const auto start = std::chrono::steady_clock::now();
  form->btnUpdate->Click();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(boxes.Requests.empty()) << boxes.Requests.front().Text;
  EXPECT_GT(form->MaxRate(), 0);
  EXPECT_LE(form->MaxRate(), static_cast<int64_t>(site.WriterBytes / (Silence.count() / 1000.0)));
  EXPECT_GE(form->MaxRate(), static_cast<int64_t>(site.WriterBytes / seconds));
  EXPECT_TRUE(LogHas("Maximum transfer rate: " + std::to_string(form->MaxRate()) + " bytes/sec"));
}
