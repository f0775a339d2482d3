// This file declares TToolProcess, a tool started as a real child process with its output read
// line by line.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class TToolProcess {
public:
  // Starts the program with the arguments (no shell); its standard output comes to this object,
  // its standard error goes to the test's, or comes here too with withErrors. Throws when it
  // cannot be started.
  explicit TToolProcess(const std::vector<std::string>& arguments, bool withErrors = false);
  // Ends a program still running (SIGTERM, then SIGKILL after a second) and collects it.
  ~TToolProcess();
  TToolProcess(const TToolProcess&) = delete;
  TToolProcess& operator=(const TToolProcess&) = delete;

  // The next output line without its line feed; false at the end of the output or after timeout.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Sends SIGTERM and waits; the exit status, or 128 plus the signal that ended it.
  int Stop();
  // Waits for the program to end by itself; the exit status as for Stop.
  int Wait();

private:
  pid_t FProcess = -1;
  int FOutput = -1;
  std::string FPending;
  int FExitCode = -1;
};

// Runs the program to its end; its exit status, its standard output into output.
int RunTool(const std::vector<std::string>& arguments, std::string& output);
