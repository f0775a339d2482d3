// This file declares the maker's general routines: version values, temporary files, URL download,
// starting programs and the network identity.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "rtl/TStringList.h"

// The routines report failure only through their results and never log.

enum TVersionInfoKey {
  viCompanyName,
  viFileDescription,
  viFileVersion,
  viInternalName,
  viLegalCopyright,
  viLegalTradeMarks,
  viOriginalFilename,
  viProductName,
  viProductVersion,
  viComments,
};

extern const std::array<const char*, 10> VersionInfoKeyNames;

inline constexpr const char* TempFilePrefix = "QNL";
inline constexpr const char* TempFileMask = "QNL*.*";

// The key's value in the file's version resource (U.S. English, Windows-1252 string table only),
// or an empty text.
std::string GetVersionInfoValue(const std::string& fileName, TVersionInfoKey key);

// Frees the objects attached to the list's items, last to first, then empties the list.
void FreeStringListObjects(TStringList& list);

// Creates a new empty "QNL<hex>.tmp" file in the user's temporary folder and returns its path.
std::string NewTempFileName();

// Deletes every "QNL*.*" entry of the user's temporary folder; failures are skipped.
void DeleteTempFiles();

// Downloads the URL into the file (created or replaced); blocks, cannot be cancelled.
bool DownloadURLToFile(const std::string& url, const std::string& fileName);

// What a watched download adds to the plain one.
struct DownloadWatch {
  // Read at every report of the download (a few times a second, also while the server sends
  // nothing), after the message queue has been pumped; once set, the download fails.
  const bool* Cancelled = nullptr;
  // A larger answer fails, and TooLarge is set.
  std::uint64_t MaxBytes = std::numeric_limits<std::uint64_t>::max();
  bool TooLarge = false;
};

// As above, pumping the message queue at every report of the download and ending it when the
// watch's cancel flag is set or the answer grows past its bound. A failure leaves no file.
bool DownloadURLToFile(const std::string& url, const std::string& fileName, DownloadWatch& watch);

// ExecuteFile with an empty file name.
bool RunCommandLine(bool wait, const std::string& commandLine);

// Starts the command line as a program, optionally waiting for it while the message pump runs;
// when it cannot be started, hands the file (or the whole command line) to the shell's default
// action, which never waits (True when the opener could be started). The exit code is not
// examined.
bool ExecuteFile(bool wait, const std::string& fileName, const std::string& commandLine);

// "<domain>-<computer>-<user>", each with its "Unnamed..." default.
std::string GetNetworkID();
