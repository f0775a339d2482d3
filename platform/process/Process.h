// This file declares CreateProcess and WaitForProcess: starting a program and waiting for it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Splits a command line into arguments by the Windows command-line rules: blanks and tabs separate
// arguments; double quotes group; 2n backslashes before a quote give n backslashes and the quote
// groups, 2n+1 give n backslashes and a literal quote; other backslashes are literal; "" inside a
// quoted part is a literal quote. The program name (the first argument) ends at its closing quote
// or at the first blank and takes no backslash escapes.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

struct ProcessInformation {
  pid_t ProcessId = -1;
  bool Ended = false;
  int ExitCode = -1;  // the exit status, or 128 plus the signal that ended the program
};

// Starts arguments[0] (found on PATH unless it holds a "/") with the arguments as they are, the
// caller's environment and current folder, never through a shell. Only standard input, output and
// error are passed on. False, with errno set, when the program cannot be started.
bool SpawnProcess(const std::vector<std::string>& arguments, ProcessInformation& process);

// SpawnProcess with the command line split by SplitCommandLine. False, with errno set, when the
// program cannot be started (an empty command line: ENOENT).
bool CreateProcess(const std::string& commandLine, ProcessInformation& process);

enum class WaitResult { Ended, TimedOut, Failed };

// Waits at most timeoutMilliseconds (a negative value: without limit) for the program to end.
// Failed when the process is not ours to wait for.
WaitResult WaitForProcess(ProcessInformation& process, int timeoutMilliseconds);

// Lets go of the process. One that has not ended yet is collected later, when it ends, so that it
// leaves no zombie behind; it is neither stopped nor awaited.
void CloseProcess(ProcessInformation& process);
