// This file implements TSyncTransferHTTP.
#include "engine/TSyncTransferHTTP.h"

#include "platform/XmlHttpRequest.h"

TSyncTransferHTTP::TSyncTransferHTTP() = default;
TSyncTransferHTTP::~TSyncTransferHTTP() = default;

void TSyncTransferHTTP::SetParams(const std::vector<std::string>&) {}
bool TSyncTransferHTTP::DownloadFile() { return true; }  // FIXME: not written yet
bool TSyncTransferHTTP::UploadFile() { return false; }   // FIXME: not written yet

void TSyncTransferHTTP::DoStatus(TSyncStatusKind kind, const std::string& text,
                                 std::int32_t value1, std::int32_t value2) {
  if (FOnStatus) FOnStatus(kind, text, value1, value2);
}

void TSyncTransferHTTP::DownloadProgress(std::uint64_t, std::uint64_t, unsigned,
                                         const std::string&, bool& cancel) {
  cancel = FCancelled && *FCancelled;
}

void TSyncTransferHTTP::DownloadAttempt(bool&) {}
