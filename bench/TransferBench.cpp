// This file holds the transfer benchmark: DownloadFile against the curl tool from a loopback nginx,
// and the peak memory of a download.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/TSyncTransferHTTP.h"
#include "platform/MessagePump.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MiB = 1024 * 1024;

// The bench's own folder below /tmp: the served site, nginx's files and the downloads.
class BenchFolder {
public:
  BenchFolder() {
    std::string pattern = "/tmp/pravex-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the bench folder");
    FPath = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

void WriteFile(const std::string& path, std::size_t size) {
  std::vector<char> block(MiB);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 4099);
  std::ofstream file(path, std::ios::binary);
  for (std::size_t written = 0; written < size; written += block.size())
    file.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
  if (!file) throw std::runtime_error("cannot write " + path);
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Starts a program, without a shell; its standard output goes to outputFile when one is named.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputFile = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error(arguments[0] + ": " + std::strerror(error));
  return pid;
}

struct ChildResult {
  double Seconds = 0;
  long PeakResidentKiB = 0;
};

// Runs a program to its end; throws unless it exits with 0.
ChildResult Run(const std::vector<std::string>& arguments, const std::string& outputFile = {}) {
  Clock::time_point started = Clock::now();
  pid_t pid = Spawn(arguments, outputFile);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  ChildResult result{std::chrono::duration<double>(Clock::now() - started).count(), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments[0] + " failed");
  return result;
}

// nginx as a plain process of ours: no daemon, no master, its own configuration and files, a
// free port on loopback. Stopped with the object.
class Nginx {
public:
  Nginx(const BenchFolder& folder, const std::string& root) : FPort(FreePort()) {
    std::string prefix = folder / "nginx";
    std::filesystem::create_directories(prefix);
    std::string config = prefix + "/nginx.conf";
    std::ofstream(config) << "daemon off;\n"
                             "master_process off;\n"
                             "worker_processes 1;\n"
                             "error_log " << prefix << "/error.log;\n"
                             "pid " << prefix << "/nginx.pid;\n"
                             "events { worker_connections 64; }\n"
                             "http {\n"
                             "  access_log off;\n"
                             "  sendfile on;\n"
                             "  tcp_nopush on;\n"
                             "  default_type application/octet-stream;\n"
                             "  client_body_temp_path " << prefix << "/body;\n"
                             "  proxy_temp_path " << prefix << "/proxy;\n"
                             "  fastcgi_temp_path " << prefix << "/fastcgi;\n"
                             "  uwsgi_temp_path " << prefix << "/uwsgi;\n"
                             "  scgi_temp_path " << prefix << "/scgi;\n"
                             "  server { listen 127.0.0.1:" << FPort << "; root " << root << "; }\n"
                             "}\n";
    FPid = Spawn({"nginx", "-p", prefix, "-e", prefix + "/error.log", "-c", config});
    for (int tries = 0; !Accepts(FPort); ++tries) {
      if (tries == 500 || waitpid(FPid, nullptr, WNOHANG) == FPid)
        throw std::runtime_error("nginx did not start; see " + prefix + "/error.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Nginx() {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  std::string Host() const { return "127.0.0.1:" + std::to_string(FPort); }

private:
  int FPort;
  pid_t FPid = -1;
};

struct DownloadCount {
  int Events = 0;
  int ProgressEvents = 0;
};

// One DownloadFile as the transfer phase makes it, with a status handler that does what the
// control's does at the least: look at the event and pump the message queue.
DownloadCount Download(const std::string& host, const std::string& source, const std::string& target) {
  DownloadCount count;
  bool cancelled = false;
  TSyncTransferHTTP transfer;
  transfer.SetCancelFlag(&cancelled);
  transfer.SetOnStatus([&count](TSyncStatusKind kind, const std::string&, std::int32_t, std::int32_t) {
    ++count.Events;
    if (kind == skProgress) ++count.ProgressEvents;
    ProcessMessages();
  });
  transfer.SetParams({host, "bench", source, target, ""});
  transfer.DownloadFile();
  return count;
}

// The curl tool's own time for the transfer, without its start and exit: the stricter measure.
double CurlTransferSeconds(const BenchFolder& folder, const std::string& url,
                           const std::string& target) {
  std::string timeFile = folder / "curl-time.txt";
  Run({"curl", "-s", "-S", "-f", "-o", target, "-w", "%{time_total}", url}, timeFile);
  double seconds = 0;
  std::ifstream(timeFile) >> seconds;
  if (seconds <= 0) throw std::runtime_error("curl reported no time");
  return seconds;
}

double MegabytesPerSecond(std::size_t bytes, double seconds) { return bytes / seconds / 1e6; }

int RunChildDownload(char** argv) {
  try {
    Download(argv[2], argv[3], argv[4]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

}  // namespace

// transfer_bench [runs]: best of runs (default 5) downloads of 256 MiB each way.
// transfer_bench --download HOST SOURCE TARGET: one download in a process of its own, so that its
// peak resident size can be measured (used by the bench itself).
int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--download") return RunChildDownload(argv);
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  try {
    BenchFolder folder;
    std::string site = folder / "site";
    std::filesystem::create_directories(site + "/bench");
    const std::size_t bigSize = 256 * MiB, smallSize = 16 * MiB;
    WriteFile(site + "/bench/big.bin", bigSize);
    WriteFile(site + "/bench/small.bin", smallSize);
    Nginx server(folder, site);
    std::string url = "http://" + server.Host() + "/bench/big.bin";
    std::string target = folder / "download.bin";

    // One fetch first, so that neither side pays for a cold start.
    Run({"curl", "-s", "-S", "-f", "-o", target, url});
    std::filesystem::remove(target);

    // What the server gives when nothing is written: it must not be what limits the two below.
    double bestServer = 1e9;
    for (int run = 0; run < runs; ++run)
      bestServer = std::min(bestServer, CurlTransferSeconds(folder, url, "/dev/null"));

    double bestCurl = 1e9, bestOurs = 1e9;
    DownloadCount count;
    for (int run = 0; run < runs; ++run) {
      bestCurl = std::min(bestCurl, CurlTransferSeconds(folder, url, target));
      if (std::filesystem::file_size(target) != bigSize) throw std::runtime_error("curl: wrong size");
      std::filesystem::remove(target);

      Clock::time_point started = Clock::now();
      count = Download(server.Host(), "big.bin", target);
      bestOurs = std::min(bestOurs, std::chrono::duration<double>(Clock::now() - started).count());
      if (std::filesystem::file_size(target) != bigSize) throw std::runtime_error("DownloadFile: wrong size");
      std::filesystem::remove(target);
    }
    double curlRate = MegabytesPerSecond(bigSize, bestCurl);
    double ourRate = MegabytesPerSecond(bigSize, bestOurs);
    std::printf("256 MiB from nginx on loopback, best of %d runs:\n", runs);
    std::printf("  nginx served:  %8.1f MB/s  (curl tool into /dev/null)\n",
                MegabytesPerSecond(bigSize, bestServer));
    std::printf("  curl tool:     %8.1f MB/s  (its own transfer time, start and exit left out)\n",
                curlRate);
    std::printf("  DownloadFile:  %8.1f MB/s  (%d status events, %d of them progress)\n", ourRate,
                count.Events, count.ProgressEvents);
    std::printf("  ratio:         %8.3f  (goal: at least 0.9)\n", ourRate / curlRate);

    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::printf("Peak resident size of a process that runs one DownloadFile:\n");
    for (auto [source, size] : {std::pair{"small.bin", smallSize}, std::pair{"big.bin", bigSize}}) {
      ChildResult child = Run({self, "--download", server.Host(), source, target});
      if (std::filesystem::file_size(target) != size) throw std::runtime_error("child: wrong size");
      std::filesystem::remove(target);
      std::printf("  %3zu MiB file:  %6ld KiB\n", size / MiB, child.PeakResidentKiB);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "transfer_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
