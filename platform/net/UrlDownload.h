// This file declares UrlDownloadToFile, the blocking download of a URL into a file with progress
// reports that can cancel.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "rtl/HRESULT.h"

// Status codes of a progress report, numbered as the URL-moniker binding numbers them.
enum BINDSTATUS : unsigned {
  BINDSTATUS_CONNECTING = 2,
  BINDSTATUS_DOWNLOADINGDATA = 5,
  BINDSTATUS_ENDDOWNLOADDATA = 6,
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

struct UrlDownloadLimits {
  // A transfer (or a connection attempt) that receives nothing for this long fails.
  std::chrono::milliseconds StallTimeout = std::chrono::seconds(60);
  // Data reports come at most once per interval; the end-of-data report always comes.
  std::chrono::milliseconds ReportInterval = std::chrono::milliseconds(50);
};

// Downloads an http, https or file URL into fileName, following redirects, on the calling thread.
// Reports, through onProgress when it is set: BINDSTATUS_CONNECTING once before the request;
// BINDSTATUS_DOWNLOADINGDATA while bytes arrive, only when the count has changed; and
// BINDSTATUS_ENDDOWNLOADDATA exactly once after the last byte, with the final count as both
// progress and total. An HTTP status of 400 or more, a broken connection, a stall and a cancel
// all fail. The body is written to a temporary file beside fileName that replaces fileName only
// on success, so a failure never leaves a partial file and keeps an existing one unchanged.
// Returns S_OK or a failure code (see above).
HRESULT UrlDownloadToFile(const std::string& url, const std::string& fileName,
                          const UrlDownloadCallback& onProgress = {},
                          const UrlDownloadLimits& limits = {});
