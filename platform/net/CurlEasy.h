// This file declares CurlHandle, an owned libcurl easy handle, and the one-time libcurl set-up.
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
