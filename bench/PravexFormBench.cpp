// This file holds the form benchmark: the whole update of one signed program through the form
// (offscreen), from the Update run's start until the program has run and its temporary file is
// gone, against what a person does by hand (the curl tool's download of the program and its
// signature, then `openssl cms -verify`), and the run's peak resident memory at two sizes.
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/NginxServer.h"
#include "bench/PairedRounds.h"
#include "engine/TSyncUpdateFile.h"
#include "platform/files/TempPath.h"
#include "platform/trust/AppendedSignature.h"
#include "tests/control/FormTestSupport.h"
#include "tests/control/TestSite.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MiB = 1u << 20;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The site's configuration with its update programs on updateHost instead of the test server.
std::string ConfigurationWithUpdatesOn(const TestSite& site, const std::string& updateHost) {
  std::string configuration = site.Configuration();
  const std::string line = "FTPHost=" + site.Server.Host() + "\n";
  const std::size_t at = configuration.find(line);
  if (at == std::string::npos) throw std::runtime_error("the site names no update host");
  return configuration.replace(at, line.size(), "FTPHost=" + updateHost + "\n");
}

// This process's peak resident size in KiB, as its own memory map counts it: the wait status of
// a spawned child would also count its parent's size at the spawn.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

// One whole update run in this process: the form starts (not timed), then the Update run from
// the button's click until the session is freed, which deletes the downloaded file. Prints the
// seconds and the process's peak resident size; fails unless the program ran and its file is gone.
int RunOneUpdate(const std::string& configUrl, const std::string& marker) {
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(configUrl);
  Application->Guard(form.get(), [&] { form->tiInitTimer(form->tiInit); });
  if (!form->btnUpdate->Enabled()) throw std::runtime_error("the site queued nothing");
  std::string downloaded;
  TSyncSession* session = form->Session();
  TSyncStatusEvent display = session->OnStatus();
  session->SetOnStatus([&, display](TSyncStatusKind kind, const std::string& text,
                                    std::int32_t index, std::int32_t count, bool& cancel,
                                    TSyncJob* job) {
    if (kind == skExecuteJob && job && index > 0)
      downloaded = job->GetUpdateFile(index - 1)->GetLocalPath();
    display(kind, text, index, count, cancel, job);
  });
  const auto started = Clock::now();
  form->btnUpdate->Click();
  form->FreeSession();
  const double seconds = Seconds(Clock::now() - started);
  if (!boxes.Requests.empty()) throw std::runtime_error("the form said: " + boxes.Requests[0].Text);
  if (!std::filesystem::exists(marker)) throw std::runtime_error("the program did not run");
  if (downloaded.empty() || std::filesystem::exists(downloaded))
    throw std::runtime_error("the downloaded file was not deleted");
  std::printf("%.6f %ld\n", seconds, PeakResidentKiB());
  return 0;
}

// A site whose Writer program of about bytes bytes nginx serves, with the program's content
// and its signature as two files beside it, as a maker would publish them for a check by hand.
struct ServedUpdate {
  explicit ServedUpdate(std::size_t bytes)
      : Site({.Options = "_LOGUPLOADOFF_", .WriterPadding = bytes}),
        Served(TemporaryFolder::KeepTmpDir) {
    const std::string updates = Served / "site/updates";
    std::filesystem::create_directories(updates);
    for (const char* name : {"suite.sh", "writer.sh", "calc.sh"})
      Run({"curl", "-s", "-S", "-f", "-o", updates + "/" + name,
           Site.Server.Url(std::string("/updates/") + name)});
    SplitSignature(updates + "/writer.sh", updates + "/writer.bin", updates + "/writer.p7s");
    Nginx.emplace(Served / "nginx", Served / "site");
    Site.Server.Serve("/site/config.ini", ConfigurationWithUpdatesOn(Site, Nginx->Host()));
  }

  static void SplitSignature(const std::string& signedFile, const std::string& content,
                             const std::string& signature) {
    const std::string bytes = TemporaryFolder::ReadFile(signedFile);
    const SignatureBlock block = FindSignatureBlock(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (block.Status != SignatureBlockStatus::Found) throw std::runtime_error("no signature");
    std::ofstream(content, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.Content.data()),
               static_cast<std::streamsize>(block.Content.size()));
    std::ofstream(signature, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.Signature.data()),
               static_cast<std::streamsize>(block.Signature.size()));
  }

  // One child process's whole update; its time and peak resident size.
  ChildResult FormRun() {
    // A fresh state makes Writer stale again.
    std::filesystem::remove(Site.StateFile);
    std::filesystem::remove(Site.WriterMarker);
    const std::string output = Served / "form-time.txt";
    ChildResult child = Run({Self(), "--update-run", Site.ConfigUrl(), Site.WriterMarker}, output);
    std::ifstream(output) >> child.Seconds >> child.PeakResidentKiB;
    return child;
  }

  // By hand: the program and its signature downloaded by one curl command, the signature checked
  // against the trusted signers, the download deleted. Each tool's start and exit count.
  double ByHand() {
    const std::string program = Served / "hand/writer.bin";
    const std::string signature = Served / "hand/writer.p7s";
    std::filesystem::create_directories(Served / "hand");
    const auto started = Clock::now();
    Run({"curl", "-s", "-S", "-f", "-o", program, Nginx->Url("/updates/writer.bin"), "-o",
         signature, Nginx->Url("/updates/writer.p7s")});
    Run({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in", signature, "-content",
         program, "-CAfile", getenv("PRAVEX_TRUSTED_SIGNERS"), "-purpose", "any", "-out",
         "/dev/null"},
        Served / "openssl-output.txt");
    std::filesystem::remove(program);
    std::filesystem::remove(signature);
    return Seconds(Clock::now() - started);
  }

  static std::string Self() { return std::filesystem::read_symlink("/proc/self/exe"); }

  TestSite Site;
  TemporaryFolder Served;
  std::optional<NginxServer> Nginx;
};

int Measure(int rounds) {
  std::printf("whole update of one signed program from nginx on loopback, through the form "
              "(offscreen, a process per run):\nfrom the Update click until the program has run "
              "and its temporary file is deleted, against curl + openssl cms -verify by hand\n");
  for (const std::size_t bytes : {16 * MiB, 256 * MiB}) {
    ServedUpdate update(bytes);
    update.FormRun();  // warms up the disk cache and nginx
    long peak = 0;
    const PairedRatio ratio = RunPairedRounds(
        rounds,
        [&] {
          const ChildResult child = update.FormRun();
          peak = std::max(peak, child.PeakResidentKiB);
          return child.Seconds;
        },
        [&] { return update.ByHand(); });
    const double mebibytes = static_cast<double>(update.Site.WriterBytes) / MiB;
    std::printf("%.0f MiB: form %.3f s, by hand %.3f s (medians); peak resident size of the "
                "run %.1f MiB\n",
                mebibytes, ratio.MedianFirst, ratio.MedianSecond, peak / 1024.0);
    PrintPairedRatio("  time ratio (form / by hand)", ratio, "goal: at most 1.1");
  }
  return 0;
}

}  // namespace

// form_bench [rounds]: rounds (default 5) pairs of runs at each size.
// form_bench --update-run CONFIG_URL MARKER: one whole update in this process (used by the bench).
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  try {
    if (argc == 4 && std::string(argv[1]) == "--update-run") return RunOneUpdate(argv[2], argv[3]);
    return Measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "form_bench: %s\n", error.what());
    return 1;
  }
}
