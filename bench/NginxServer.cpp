// This file implements NginxServer.
#include "bench/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "bench/BenchProcess.h"

namespace {

// Runs a private nginx on loopback for as long as the object lives. The constructor picks a port,
// writes a configuration around it, spawns the server and polls until a connection succeeds, so
// callers can use Host and Url at once. The destructor ends and reaps the process through the same
// process id.
sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// Binding to port 0 lets the system choose an unused port, and getsockname then tells which one.
// The socket is closed before returning so that nginx can bind the port itself.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  bool found = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (fd >= 0) close(fd);
  if (!found) throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

// A completed connect is enough to show that something listens; no request is sent.
bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address = LoopbackAddress(port);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

NginxServer::NginxServer(const std::string& prefix, const std::string& root) : FPort(FreePort()) {
  std::filesystem::create_directories(prefix);
  const std::string config = prefix + "/nginx.conf";
  // With neither daemon nor master process, the spawned process id is the server itself, so
  // signals and waits reach it directly. The temporary stream closes at the end of this statement,
  // which completes the file before nginx reads it.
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
  // Up to 500 pauses of 10 ms give nginx about five seconds to start.
  for (int tries = 0; !Accepts(FPort); ++tries) {
    // WNOHANG makes waitpid return 0 while nginx still runs. A match means it has exited and is
    // already reaped, so it must not be signalled or waited for again.
    const bool ended = waitpid(FPid, nullptr, WNOHANG) == FPid;
    if (ended || tries == 500) {
      // One that is still there but does not answer is stopped before the failure is reported.
      if (!ended && kill(FPid, SIGTERM) == 0) waitpid(FPid, nullptr, 0);
      // The destructor does not run when the constructor throws, which is why the process is dealt
      // with before this point.
      throw std::runtime_error("nginx did not start; see " + prefix + "/error.log");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

NginxServer::~NginxServer() {
  kill(FPid, SIGTERM);
  // Waits until nginx is gone, leaving no zombie behind.
  waitpid(FPid, nullptr, 0);
}

std::string NginxServer::Host() const { return "127.0.0.1:" + std::to_string(FPort); }

std::string NginxServer::Url(const std::string& path) const { return "http://" + Host() + path; }
