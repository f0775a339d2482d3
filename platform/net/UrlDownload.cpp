// This file implements UrlDownloadToFile over libcurl's multi interface.
#include "platform/net/UrlDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>

#include "platform/net/CurlEasy.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far above libcurl's 16 KiB default: fewer write calls and callbacks per megabyte.
constexpr long ReceiveBufferSize = 512 * 1024;
constexpr long MaxRedirects = 20;

// The shortest wait for the network between two looks at the report clock, so that an interval
// of zero does not spin.
constexpr auto MinPollWait = std::chrono::milliseconds(1);

// State of one running download, shared with libcurl's callbacks.
struct Transfer {
  CURL* Curl = nullptr;
  int Fd = -1;
  const std::string* Url = nullptr;
  const UrlDownloadCallback* OnProgress = nullptr;
  UrlDownloadLimits Limits;

  std::uint64_t Received = 0;
  std::uint64_t Reported = 0;
  Clock::time_point Started;
  Clock::time_point LastReport;
  Clock::time_point LastActivity;
  // The stretch over which the speed floor is measured: its start and the count then.
  Clock::time_point SlowCheckStart;
  std::uint64_t SlowCheckReceived = 0;

  long HttpStatus = 0;
  bool Cancelled = false;
  bool Stalled = false;
  bool TooLarge = false;
  int WriteErrno = 0;
  std::exception_ptr CallbackError;
};

HRESULT HResultFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return E_ACCESSDENIED;
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

// Calls the callback; false when it asks to stop (or throws, which is kept for the caller).
bool Report(Transfer& transfer, BINDSTATUS status, std::uint64_t progress, std::uint64_t total) {
  if (!*transfer.OnProgress) return true;
  try {
    HRESULT answer = (*transfer.OnProgress)(UrlDownloadProgress{
        .Progress = progress, .ProgressMax = total, .StatusCode = status, .StatusText = *transfer.Url});
    if (FAILED(answer)) transfer.Cancelled = true;
  } catch (...) {
    transfer.CallbackError = std::current_exception();
  }
  return !transfer.Cancelled && !transfer.CallbackError;
}

std::uint64_t AnnouncedTotal(Transfer& transfer) {
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // Without a Content-Length the total is what has arrived so far.
  return std::max<std::uint64_t>(length > 0 ? static_cast<std::uint64_t>(length) : 0,
                                 transfer.Received);
}

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  size_t length = size * count;
  if (length > transfer.Limits.MaxBytes - transfer.Received) {
    transfer.TooLarge = true;
    return 0;
  }
  size_t written = 0;
  while (written < length) {
    ssize_t result = write(transfer.Fd, data + written, length - written);
    if (result < 0) {
      if (errno == EINTR) continue;
      transfer.WriteErrno = errno;
      return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
    }
    written += static_cast<size_t>(result);
  }
  transfer.Received += length;
  transfer.LastActivity = Clock::now();
  return length;
}

size_t ReceiveHeader(char*, size_t size, size_t count, void* context) {
  static_cast<Transfer*>(context)->LastActivity = Clock::now();
  return size * count;
}

// True when the last stretch of SlowTime brought fewer bytes than the floor asks for; each
// stretch is judged once, then the next one begins.
bool TooSlow(Transfer& transfer, Clock::time_point now) {
  const auto stretch = now - transfer.SlowCheckStart;
  if (stretch < transfer.Limits.SlowTime) return false;
  const double seconds = std::chrono::duration<double>(stretch).count();
  const bool slow = static_cast<double>(transfer.Received - transfer.SlowCheckReceived) <
                    static_cast<double>(transfer.Limits.SlowFloor) * seconds;
  transfer.SlowCheckStart = now;
  transfer.SlowCheckReceived = transfer.Received;
  return slow;
}

// The first bytes are reported at once; the first waiting report comes one interval after the
// start.
Clock::time_point WaitingReportBase(const Transfer& transfer) {
  return std::max(transfer.LastReport, transfer.Started);
}

// Runs between the network waits: one report when its interval is up (data when bytes arrived,
// waiting otherwise), then the stall and speed checks. False when the transfer must end.
bool Tick(Transfer& transfer) {
  Clock::time_point now = Clock::now();
  const bool arrived = transfer.Received != transfer.Reported;
  const Clock::time_point base = arrived ? transfer.LastReport : WaitingReportBase(transfer);
  if (now - base >= transfer.Limits.ReportInterval) {
    transfer.Reported = transfer.Received;
    transfer.LastReport = now;
    if (!Report(transfer, arrived ? BINDSTATUS_DOWNLOADINGDATA : BINDSTATUS_WAITINGFORDATA,
                transfer.Received, AnnouncedTotal(transfer)))
      return false;
    // The handlers may have run for a while; that is neither a stall nor a trickle of the server.
    const auto handled = Clock::now() - now;
    now += handled;
    transfer.LastActivity += handled;
    transfer.SlowCheckStart += handled;
  }
  if (now - transfer.LastActivity > transfer.Limits.StallTimeout || TooSlow(transfer, now)) {
    transfer.Stalled = true;
    return false;
  }
  return true;
}

// How long the network may be waited for before the next tick is due.
int PollWaitMs(const Transfer& transfer) {
  const auto due = WaitingReportBase(transfer) + transfer.Limits.ReportInterval - Clock::now();
  const auto wait = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(due), MinPollWait);
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 1000));
}

HRESULT HResultFromCurl(CURLcode code, const Transfer& transfer) {
  switch (code) {
    case CURLE_OK:
      return S_OK;
    case CURLE_ABORTED_BY_CALLBACK:
      return transfer.Stalled ? INET_E_CONNECTION_TIMEOUT : E_ABORT;
    case CURLE_FILESIZE_EXCEEDED:
      return E_FILE_TOO_LARGE;
    case CURLE_WRITE_ERROR:
      return transfer.TooLarge ? E_FILE_TOO_LARGE : HResultFromErrno(transfer.WriteErrno);
    case CURLE_OPERATION_TIMEDOUT:
      return INET_E_CONNECTION_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_COULDNT_CONNECT:
      return INET_E_CANNOT_CONNECT;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return INET_E_UNKNOWN_PROTOCOL;
    case CURLE_URL_MALFORMAT:
      return INET_E_INVALID_URL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return INET_E_SECURITY_PROBLEM;
    case CURLE_OUT_OF_MEMORY:
      return E_OUTOFMEMORY;
    case CURLE_HTTP_RETURNED_ERROR:
      return transfer.HttpStatus == 404 || transfer.HttpStatus == 410 ? INET_E_RESOURCE_NOT_FOUND
                                                                        : INET_E_DOWNLOAD_FAILURE;
    default:
      return INET_E_DOWNLOAD_FAILURE;
  }
}

void SetOptions(Transfer& transfer, CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_URL, transfer.Url->c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server must not send us to a local file.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MaxRedirects);
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(transfer.Limits.StallTimeout.count()));
  // An announced length above the bound fails before the body; WriteBody bounds the others.
  if (transfer.Limits.MaxBytes <= static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max()))
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(transfer.Limits.MaxBytes));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, ReceiveHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
}

// Runs the transfer into transfer.Fd; the caller owns the file. The multi interface lets the
// loop look at the report clock between short network waits, so the reports keep their pace
// while a server sends nothing.
CURLcode Perform(Transfer& transfer) {
  CurlHandle curl;
  CurlMultiHandle multi;
  if (!curl || !multi) return CURLE_OUT_OF_MEMORY;
  transfer.Curl = curl.get();
  SetOptions(transfer, curl.get());
  CurlMultiTransfer running(multi.get(), curl.get());
  if (!running) return CURLE_OUT_OF_MEMORY;

  transfer.Started = Clock::now();
  transfer.LastActivity = transfer.Started;
  transfer.LastReport = transfer.Started - transfer.Limits.ReportInterval;
  transfer.SlowCheckStart = transfer.Started;
  CURLcode code = CURLE_OK;
  for (;;) {
    int active = 0;
    if (curl_multi_perform(multi.get(), &active) != CURLM_OK) {
      code = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (active == 0) {
      code = running.Result();
      // The last bytes get their data report when one is due, as any other bytes would.
      if (code == CURLE_OK && transfer.Received != transfer.Reported &&
          Clock::now() - transfer.LastReport >= transfer.Limits.ReportInterval &&
          !Report(transfer, BINDSTATUS_DOWNLOADINGDATA, transfer.Received, AnnouncedTotal(transfer)))
        code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (!Tick(transfer)) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, PollWaitMs(transfer), nullptr);
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &transfer.HttpStatus);
  transfer.Curl = nullptr;
  return code;
}

// Puts the complete part file in the target's place. An existing regular file is swapped out
// rather than renamed over: ext4 writes a file renamed over another out at once, which for a
// large download costs as long as a good part of its transfer.
bool ReplaceTarget(const std::string& partName, const std::string& fileName) {
  struct stat status {};
  if (lstat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      renameat2(AT_FDCWD, partName.c_str(), AT_FDCWD, fileName.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(partName.c_str());
    return true;
  }
  return std::rename(partName.c_str(), fileName.c_str()) == 0;
}

}  // namespace

HRESULT UrlDownloadToFile(const std::string& url, const std::string& fileName,
                          const UrlDownloadCallback& onProgress, const UrlDownloadLimits& limits) {
  CurlGlobalInit();
  Transfer transfer;
  transfer.Url = &url;
  transfer.OnProgress = &onProgress;
  transfer.Limits = limits;

  if (!Report(transfer, BINDSTATUS_CONNECTING, 0, 0)) {
    if (transfer.CallbackError) std::rethrow_exception(transfer.CallbackError);
    return E_ABORT;
  }

  // The body goes to a private file beside the target, which replaces the target only once the
  // whole body has arrived.
  std::string partName = fileName + ".part-XXXXXX";
  transfer.Fd = mkostemp(partName.data(), O_CLOEXEC);
  if (transfer.Fd < 0) return HResultFromErrno(errno);

  CURLcode code = Perform(transfer);
  HRESULT result = HResultFromCurl(code, transfer);
  if (close(transfer.Fd) != 0 && SUCCEEDED(result)) result = HResultFromErrno(errno);
  if (SUCCEEDED(result) &&
      !Report(transfer, BINDSTATUS_ENDDOWNLOADDATA, transfer.Received, transfer.Received))
    result = E_ABORT;
  if (SUCCEEDED(result) && !ReplaceTarget(partName, fileName))
    result = HResultFromErrno(errno);
  if (FAILED(result)) unlink(partName.c_str());
  if (transfer.CallbackError) std::rethrow_exception(transfer.CallbackError);
  return result;
}
