// This file holds site-server, which serves an update site's folder over HTTP and stores the
// session logs posted to it.
#include "tools/LogFileName.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* Usage =
    "usage: site-server --root DIR --logs DIR [--port N] [--bind ADDRESS]\n"
    "Serves DIR over HTTP and stores every POSTed body as a file in the logs folder, named\n"
    "after the envelope's DestinationFile (numbered when that name is taken).\n"
    "Port 0 (the default) picks a free port; the address defaults to 127.0.0.1.\n";

// Posted logs are the maker's diagnostics, not something to grow without bound in memory.
constexpr std::size_t MaximumBody = 64 * 1024 * 1024;

struct ServerOptions {
  std::string Root;
  std::string Logs;
  std::string Bind = "127.0.0.1";
  int Port = 0;
};

bool ParseArguments(int argc, char** argv, ServerOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (i + 1 == argc) return false;
    const std::string value = argv[++i];
    if (argument == "--root") options.Root = value;
    else if (argument == "--logs") options.Logs = value;
    else if (argument == "--bind") options.Bind = value;
    else if (argument == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) return false;
      options.Port = static_cast<int>(port);
    } else {
      return false;
    }
  }
  return !options.Root.empty() && !options.Logs.empty();
}

bool WriteAll(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Stores each posted body under the name its envelope gives, numbered when that name is taken
// (the generic and the customer-specific copy of a log share one name): an existing file is
// never replaced.
class LogStore {
public:
  explicit LogStore(std::string folder) : FFolder(std::move(folder)) {}

  // The stored file's name, or empty when it could not be written.
  std::string Store(const std::string& body, const std::string& requestPath) {
    const std::lock_guard lock(FMutex);
    const std::string wanted = LogFileName(body, requestPath);
    for (unsigned attempt = 1; attempt <= 10000; ++attempt) {
      const std::string name = NumberedFileName(wanted, attempt);
      const std::string path = FFolder + "/" + name;
      const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (descriptor < 0 && errno == EEXIST) continue;
      if (descriptor < 0) return {};
      const bool written = WriteAll(descriptor, body);
      if (close(descriptor) != 0 || !written) {
        unlink(path.c_str());
        return {};
      }
      return name;
    }
    return {};
  }

private:
  std::string FFolder;
  std::mutex FMutex;
};

void Print(const std::string& line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (!ParseArguments(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(options.Root, error)) {
    std::fprintf(stderr, "site-server: \"%s\" is not a folder\n", options.Root.c_str());
    return 1;
  }
  std::filesystem::create_directories(options.Logs, error);
  if (!std::filesystem::is_directory(options.Logs, error)) {
    std::fprintf(stderr, "site-server: cannot create the logs folder \"%s\"\n",
                 options.Logs.c_str());
    return 1;
  }

  // SIGINT and SIGTERM are taken by a thread of their own, which stops the server in an orderly
  // way; the server's threads inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  httplib::Server server;
  LogStore logs(options.Logs);
  server.set_payload_max_length(MaximumBody);
  if (!server.set_mount_point("/", options.Root)) {
    std::fprintf(stderr, "site-server: cannot serve \"%s\"\n", options.Root.c_str());
    return 1;
  }
  server.Post(".*", [&logs](const httplib::Request& request, httplib::Response& response) {
    const std::string name = logs.Store(request.body, request.path);
    if (name.empty()) {
      response.status = 500;
      response.set_content("Cannot store the log\n", "text/plain");
      return;
    }
    Print("Stored " + name);
    response.status = 200;
    response.set_content("OK\n", "text/plain");
  });
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    Print(request.method + " " + request.path + " " + std::to_string(response.status));
  });

  const int port = options.Port == 0 ? server.bind_to_any_port(options.Bind)
                                     : (server.bind_to_port(options.Bind, options.Port)
                                            ? options.Port
                                            : -1);
  if (port <= 0) {
    std::fprintf(stderr, "site-server: cannot listen on %s:%d\n", options.Bind.c_str(),
                 options.Port);
    return 1;
  }

  std::thread stopper([&server, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  Print("Listening on http://" + options.Bind + ":" + std::to_string(port) + "/");
  const bool listened = server.listen_after_bind();
  // When the server ended by itself, the stopper still waits: wake it.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return listened ? 0 : 1;
}
