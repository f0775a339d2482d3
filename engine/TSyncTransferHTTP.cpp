// This file implements TSyncTransferHTTP.
#include "engine/TSyncTransferHTTP.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/LogEnvelope.h"
#include "platform/files/FileSystem.h"
#include "platform/files/RegularFile.h"
#include "platform/net/XmlHttpRequest.h"
#include "platform/system/MessagePump.h"
#include "rtl/Exception.h"
#include "rtl/StrToInt.h"
#include "support/QNL_LoggerObj.h"

namespace {

constexpr char PathDelimiter = '/';

void Log(const std::string& message) {
  if (Logger) Logger->Log(message);
}

std::int32_t ClampToInt32(std::uint64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// The path part up to and including the last delimiter; empty when there is none.
std::string ExtractFilePath(const std::string& fileName) {
  std::size_t delimiter = fileName.rfind(PathDelimiter);
  return delimiter == std::string::npos ? std::string() : fileName.substr(0, delimiter + 1);
}

std::string ExtractFileName(const std::string& fileName) {
  std::size_t delimiter = fileName.rfind(PathDelimiter);
  return delimiter == std::string::npos ? fileName : fileName.substr(delimiter + 1);
}

// The file's bytes, whole. Throws the file errors of the system's stream class; anything but a
// regular file cannot be opened, since a pipe or a device could hold the upload for ever.
std::string ReadWholeFile(const std::string& fileName) {
  std::string contents;
  int error = 0;
  switch (ReadRegularFile(fileName, contents, error)) {
    case RegularFileRead::Done:
      return contents;
    case RegularFileRead::CannotRead:
      throw Exception("Stream read error", "EReadError");
    case RegularFileRead::CannotOpen:
    case RegularFileRead::NotRegular:
      break;
  }
  throw Exception("Cannot open file \"" + fileName + "\". " + std::strerror(error), "EFOpenError");
}

}  // namespace

TSyncTransferHTTP::TSyncTransferHTTP() = default;

TSyncTransferHTTP::~TSyncTransferHTTP() = default;

void TSyncTransferHTTP::SetParams(const std::vector<std::string>& params) {
  std::size_t count = params.size();
  if (count > 0) SetHost(params[0]);
  if (count > 1) FPath = params[1];
  if (count > 2) FSource = params[2];
  if (count > 3) FDestination = params[3];
  if (count > 4) {
    std::string text = params[4].empty() ? "0" : params[4];
    std::int32_t size = 0;
    if (!TryStrToInt(text, size))
      throw Exception("'" + text + "' is not a valid integer value", "EConvertError");
    FSize = size;
  }
}

void TSyncTransferHTTP::SetRetries(std::int32_t retries) {
  constexpr std::int32_t MaxRetries = MaxDownloadAttempts - 1;
  FRetries = std::min(retries, MaxRetries);
  if (retries > MaxRetries)
    Log("Retries=" + std::to_string(retries) + " cut to " + std::to_string(MaxRetries) +
        ": a download makes at most " + std::to_string(MaxDownloadAttempts) + " attempts.");
}

bool TSyncTransferHTTP::DownloadFile() {
  std::optional<std::string> folder;
  for (int attempts = 0;;) {
    try {
      DownloadAttempt(folder);
      DoStatus(skDisconnected, "Disconnected", 0, 0);
      return true;
    } catch (const std::exception& error) {
      DoStatus(skDisconnected, "Disconnected", 0, 0);
      Log(std::string("### Error: ") + error.what());
      ++attempts;
      if (attempts > FRetries) {
        Log("Failed " + std::to_string(attempts) +
            " attempts for DownloadFile. Aborted. See log for details.");
        throw;
      }
    }
  }
}

void TSyncTransferHTTP::DownloadAttempt(std::optional<std::string>& folder) {
  DoStatus(skConnected, "Connected", 0, 0);

  // A destination with a dot names the file; without one it names the folder, and the source's
  // file name is added. Resolved once per call, so that later attempts write to the same path.
  if (!folder) {
    if (FDestination.find('.') != std::string::npos) {
      folder = ExtractFilePath(FDestination);
    } else {
      folder = FDestination;
      if (FDestination.empty() || FDestination.back() != PathDelimiter) FDestination += PathDelimiter;
      FDestination += ExtractFileName(FSource);
    }
  }

  if (!DirectoryExists(*folder) && !CreateDirectory(*folder))
    throw Exception("Couldn't create directory: " + *folder);

  std::string url = "http://" + FHost + "/" + FPath + "/" + FSource;
  FReceived = 0;
  FReceiveTotal = 0;
  auto onProgress = [this](const UrlDownloadProgress& report) {
    bool cancel = false;
    DownloadProgress(report.Progress, report.ProgressMax, report.StatusCode, report.StatusText,
                     cancel);
    return cancel ? E_ABORT : S_OK;
  };
  if (FAILED(UrlDownloadToFile(url, FDestination, onProgress, FDownloadLimits)))
    throw Exception("Error downloading URL: " + url, "EDownloadError");
}

void TSyncTransferHTTP::DownloadProgress(std::uint64_t progress, std::uint64_t progressMax,
                                         unsigned statusCode, const std::string&, bool& cancel) {
  if (statusCode == BINDSTATUS_WAITINGFORDATA) {
    // No event to raise, but the form must stay alive while the server is silent.
    ProcessMessages();
    cancel = FCancelled && *FCancelled;
    return;
  }
  // Read before the event: a cancel asked for while the event is handled stops the next report.
  cancel = FCancelled && *FCancelled;
  if (statusCode == BINDSTATUS_DOWNLOADINGDATA || statusCode == BINDSTATUS_ENDDOWNLOADDATA) {
    FReceived = progress;
    FReceiveTotal = progressMax;
    DoStatus(skProgress, "Active", ClampToInt32(progress), ClampToInt32(progressMax));
  }
}

bool TSyncTransferHTTP::UploadFile() {
  DoStatus(skConnected, "Connected", 0, 0);
  bool result = false;

  std::string contents;
  if (FileExists(FSource)) contents = ReadWholeFile(FSource);
  const std::string body = BuildLogEnvelope(FSource, FDestination, FPath, contents);

  FRequest = std::make_unique<XmlHttpRequest>();
  auto finish = [this] {
    FRequest.reset();
    DoStatus(skDisconnected, "Disconnected", 0, 0);
  };
  try {
    Log("POST attempt to: " + FLogServer);
    FRequest->Open("POST", FLogServer, false);
    FRequest->Send(body);
    int status = FRequest->Status();
    if (status == 200) {
      result = true;
      Log("Log transfer successful.");
    } else {
      Log("Log transfer failed with status " + std::to_string(status) + " and message " +
          FRequest->StatusText() + ".");
    }
  } catch (const XmlHttpError& error) {
    finish();
    throw Exception(error.what(), "EOleException");
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return result;
}

void TSyncTransferHTTP::DoStatus(TSyncStatusKind kind, const std::string& text,
                                 std::int32_t value1, std::int32_t value2) {
  if (FOnStatus) FOnStatus(kind, text, value1, value2);
}
