// This file declares the owned libcurl handles (easy, multi, an easy one added to a multi one) and
// the one-time libcurl set-up.
#pragma once

#include <curl/curl.h>

#include <memory>

// Initialises libcurl once per process; safe to call from any thread, any number of times.
void CurlGlobalInit();

// An easy handle freed with its owner; empty when libcurl could not make one.
class CurlHandle {
public:
  CurlHandle() : FHandle(curl_easy_init()) {}
  CURL* get() const { return FHandle.get(); }
  explicit operator bool() const { return FHandle != nullptr; }

private:
  struct Cleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };
  std::unique_ptr<CURL, Cleanup> FHandle;
};

// A multi handle freed with its owner; empty when libcurl could not make one.
class CurlMultiHandle {
public:
  CurlMultiHandle() : FHandle(curl_multi_init()) {}
  CURLM* get() const { return FHandle.get(); }
  explicit operator bool() const { return FHandle != nullptr; }

private:
  struct Cleanup {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
  };
  std::unique_ptr<CURLM, Cleanup> FHandle;
};

// One easy handle added to a multi handle for the owner's lifetime; both must outlive it.
class CurlMultiTransfer {
public:
  CurlMultiTransfer(CURLM* multi, CURL* easy)
      : FMulti(multi), FEasy(easy), FAdded(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
  ~CurlMultiTransfer() {
    if (FAdded) curl_multi_remove_handle(FMulti, FEasy);
  }
  CurlMultiTransfer(const CurlMultiTransfer&) = delete;
  CurlMultiTransfer& operator=(const CurlMultiTransfer&) = delete;
  explicit operator bool() const { return FAdded; }

  // The transfer's result once it has ended; a failure when libcurl has none to give.
  CURLcode Result() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(FMulti, &left))
      if (message->msg == CURLMSG_DONE && message->easy_handle == FEasy) return message->data.result;
    return CURLE_FAILED_INIT;
  }

private:
  CURLM* FMulti;
  CURL* FEasy;
  bool FAdded;
};
