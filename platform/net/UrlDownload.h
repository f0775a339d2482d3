// This file declares UrlDownloadToFile, the blocking download of a URL into a file with progress
// reports that can cancel.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "rtl/HRESULT.h"

// Status codes of a progress report, numbered as the URL-moniker binding numbers them.
enum BINDSTATUS : unsigned {
  BINDSTATUS_CONNECTING = 2,
  BINDSTATUS_DOWNLOADINGDATA = 5,
  BINDSTATUS_ENDDOWNLOADDATA = 6,
  // This stand-in's own report, beyond the moniker's numbers: the download is still running but
  // no new bytes arrived since the last report. It lets the caller pump its messages and cancel
  // while a server is silent.
  BINDSTATUS_WAITINGFORDATA = 0x10000,
};

// Failure codes of a download beside E_ABORT (cancelled by the callback), E_ACCESSDENIED (the
// target cannot be written), E_OUTOFMEMORY and E_FAIL.
inline constexpr HRESULT INET_E_INVALID_URL = MakeHResult(0x800C0002);
inline constexpr HRESULT INET_E_CANNOT_CONNECT = MakeHResult(0x800C0004);
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = MakeHResult(0x800C0005);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = MakeHResult(0x800C0008);
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = MakeHResult(0x800C000B);
inline constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = MakeHResult(0x800C000D);
inline constexpr HRESULT INET_E_SECURITY_PROBLEM = MakeHResult(0x800C000E);
// The answer is larger than UrlDownloadLimits::MaxBytes (the system's ERROR_FILE_TOO_LARGE).
inline constexpr HRESULT E_FILE_TOO_LARGE = MakeHResult(0x800700DF);

// One progress report. Progress and ProgressMax count bytes of the body; ProgressMax is the
// announced length, or the bytes received so far when the server announced none.
struct UrlDownloadProgress {
  std::uint64_t Progress = 0;
  std::uint64_t ProgressMax = 0;
  BINDSTATUS StatusCode = BINDSTATUS_CONNECTING;
  std::string StatusText;  // the URL
};

// Answers a report: any failure code (normally E_ABORT) stops the download, which then fails
// with E_ABORT. An exception thrown by the callback also stops it; UrlDownloadToFile cleans up
// and throws it on to its own caller.
using UrlDownloadCallback = std::function<HRESULT(const UrlDownloadProgress& report)>;

// Below this many bytes per second for LowSpeedTime a download is taken for a stalled one.
inline constexpr std::uint64_t LowSpeedFloor = 1000;
inline constexpr std::chrono::milliseconds LowSpeedTime = std::chrono::seconds(60);

struct UrlDownloadLimits {
  // A transfer (or a connection attempt) that receives nothing for this long fails.
  std::chrono::milliseconds StallTimeout = std::chrono::seconds(60);
  // One report per interval: a data report when bytes arrived since the last report, a waiting
  // report otherwise; the end-of-data report always comes.
  std::chrono::milliseconds ReportInterval = std::chrono::milliseconds(50);
  // A transfer that receives fewer than SlowFloor bytes per second over a stretch of SlowTime
  // fails as a stall does, so a trickling server cannot hold the caller for ever.
  std::uint64_t SlowFloor = LowSpeedFloor;
  std::chrono::milliseconds SlowTime = LowSpeedTime;
  // An answer larger than this fails with E_FILE_TOO_LARGE.
  std::uint64_t MaxBytes = std::numeric_limits<std::uint64_t>::max();
};

// Downloads an http, https or file URL into fileName, following redirects, on the calling thread.
// Reports, through onProgress when it is set: BINDSTATUS_CONNECTING once before the request;
// then once per report interval BINDSTATUS_DOWNLOADINGDATA when the count has changed, or
// BINDSTATUS_WAITINGFORDATA when it has not (also before the answer begins); and
// BINDSTATUS_ENDDOWNLOADDATA exactly once after the last byte, with the final count as both
// progress and total. An HTTP status of 400 or more, a broken connection, a stall, a trickle
// below the speed floor, an answer above the size bound and a cancel all fail. The body is written to a temporary file beside fileName that replaces fileName only
// on success, so a failure never leaves a partial file and keeps an existing one unchanged.
// Returns S_OK or a failure code (see above).
HRESULT UrlDownloadToFile(const std::string& url, const std::string& fileName,
                          const UrlDownloadCallback& onProgress = {},
                          const UrlDownloadLimits& limits = {});
