// This file implements the one-time libcurl set-up.
#include "platform/net/CurlEasy.h"

#include <mutex>

void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
