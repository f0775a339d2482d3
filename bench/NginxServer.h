// This file declares NginxServer: nginx serving a folder on a free loopback port, for the
// transfer benchmarks.
#pragma once

#include <sys/types.h>

#include <string>

// nginx as a plain process of ours: no daemon, no master, its own configuration, logs and
// temporary files in the folder prefix (created when missing), files served from root as they
// are at request time. Running once constructed (or the constructor throws); stopped with the
// object. Needs no privileges.
class NginxServer {
public:
  NginxServer(const std::string& prefix, const std::string& root);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  // "127.0.0.1:<port>": the host part of a URL.
  std::string Host() const;
  // "http://127.0.0.1:<port>" followed by path (which begins with "/").
  std::string Url(const std::string& path) const;

private:
  int FPort;
  pid_t FPid = -1;
};
