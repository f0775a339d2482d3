// This file declares TSyncTransferHTTP, the engine's HTTP client: file downloads with retries and
// the log POST, and TTransferStatusEvent, its status event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/TSyncStatusKind.h"
#include "platform/net/UrlDownload.h"

class XmlHttpRequest;

// Kinds raised: skConnected "Connected" (0, 0) at the start of each download attempt and of each
// upload; skDisconnected "Disconnected" (0, 0) at the end of each attempt, successful or not, and
// when an upload has ended; skProgress "Active" (bytes received so far, total bytes) while a
// download's data arrives and when it has ended. Byte counts beyond the 32-bit range are
// reported as INT32_MAX.
using TTransferStatusEvent = std::function<void(TSyncStatusKind kind, const std::string& text,
                                                std::int32_t value1, std::int32_t value2)>;

// Created and owned by the session, used on its thread only. Every caller sets all five
// parameters with SetParams before each DownloadFile or UploadFile; between uses the object keeps
// the last ones. Both operations block; the status handler runs inside them (and may pump the
// message queue), so the session's cancel flag can change while a download runs.
//
// Cancellation: the owner hands over its cancel flag with SetCancelFlag (the session passes the
// address of its Cancelled field, which outlives this object). The flag is read at every progress
// report of a download; when it is set, the download stops and the attempt fails. Without a flag
// nothing cancels. While a server sends nothing the download still reports at its steady pace:
// those reports raise no event but pump the message queue themselves, so the form stays alive
// and a Cancel reaches the flag.
class TSyncTransferHTTP {
public:
  // The most attempts one DownloadFile makes, whatever Retries asks for: the default makes 3,
  // and 10 in a row against a server that keeps failing is already far more than useful, while
  // a hostile value could otherwise flood the server and hold the caller.
  static constexpr std::int32_t MaxDownloadAttempts = 10;

  TSyncTransferHTTP();
  virtual ~TSyncTransferHTTP();
  TSyncTransferHTTP(const TSyncTransferHTTP&) = delete;
  TSyncTransferHTTP& operator=(const TSyncTransferHTTP&) = delete;

  // Entries: 0 host, 1 server path, 2 source, 3 destination, 4 size as decimal text (empty counts
  // as "0"). Entries beyond the list leave their fields as they were. A size that is no number
  // throws EConvertError "'<text>' is not a valid integer value"; the entries before it are
  // stored by then.
  void SetParams(const std::vector<std::string>& params);

  // Downloads "http://" host "/" path "/" source into the destination, making up to Retries + 1
  // attempts. A destination without a dot names a folder: the source's file name is appended
  // once per call, and Destination() then holds the full path. The file's folder is created when
  // it is missing (one level only). Returns true, or throws the error of the last attempt
  // ("Error downloading URL: <url>", "Couldn't create directory: <folder>", or whatever a status
  // handler threw); never returns false. Each failed attempt is logged.
  bool DownloadFile();

  // Posts the source file (CR LF pairs sent as "_CRLF_") in the XML envelope with the
  // destination and the path to the log server. True for status 200; false, logged, for any
  // other status. A file that exists but cannot be read throws before any request; a transport
  // failure throws Exception (class "EOleException") with the system's text of the failure.
  bool UploadFile();

  void DoStatus(TSyncStatusKind kind, const std::string& text, std::int32_t value1,
                std::int32_t value2);

  // The handler of the download's progress reports: reads the cancel flag first, then raises
  // skProgress for the data and end-of-data reports; a waiting report pumps the message queue
  // and then reads the flag. cancel is set when the flag was set.
  void DownloadProgress(std::uint64_t progress, std::uint64_t progressMax, unsigned statusCode,
                        const std::string& statusText, bool& cancel);

  // Owner settings, made once by the session at start-up.
  void SetCancelFlag(const bool* cancelled) { FCancelled = cancelled; }
  void SetOnStatus(TTransferStatusEvent onStatus) { FOnStatus = std::move(onStatus); }
  // Values above MaxDownloadAttempts - 1 are cut to it, with a log line.
  void SetRetries(std::int32_t retries);
  void SetLogServer(const std::string& logServer) { FLogServer = logServer; }
  void SetHost(const std::string& host) { FHost = host; }
  // Stall time-out and report interval of the downloads (the platform's defaults otherwise).
  void SetDownloadLimits(const UrlDownloadLimits& limits) { FDownloadLimits = limits; }

  const std::string& Source() const { return FSource; }
  const std::string& Destination() const { return FDestination; }
  std::int32_t Size() const { return FSize; }
  const std::string& LogServer() const { return FLogServer; }
  const std::string& Host() const { return FHost; }
  const std::string& Path() const { return FPath; }
  std::int32_t Retries() const { return FRetries; }
  // The current (or last) download's bytes so far and its total, as last reported, in full:
  // the status event carries them cut to the 32-bit range.
  std::uint64_t Received() const { return FReceived; }
  std::uint64_t ReceiveTotal() const { return FReceiveTotal; }

private:
  // One attempt; folder is the target folder, resolved by the first attempt of a call.
  void DownloadAttempt(std::optional<std::string>& folder);

  const bool* FCancelled = nullptr;  // the owner's cancel flag; not owned
  std::string FSource;
  std::string FDestination;
  std::int32_t FSize = 0;
  TTransferStatusEvent FOnStatus;
  UrlDownloadLimits FDownloadLimits;
  std::unique_ptr<XmlHttpRequest> FRequest;  // exists only while a POST runs
  std::string FLogServer;
  std::string FHost;
  std::string FPath;
  std::int32_t FRetries = 0;
  std::uint64_t FReceived = 0;
  std::uint64_t FReceiveTotal = 0;
};
