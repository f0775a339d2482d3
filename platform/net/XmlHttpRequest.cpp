// This file implements XmlHttpRequest over libcurl's easy interface.
#include "platform/net/XmlHttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/net/CurlEasy.h"
#include "rtl/AsciiCase.h"

namespace {

constexpr long MaxRedirects = 20;

// The one table from libcurl's failures to the codes and system texts that callers see. Callers
// search these texts for fixed phrases ("CANNOT FIND THE FILE"), so keep them as they stand.
struct TransportFailure {
  CURLcode Code;
  HRESULT Result;
  const char* Text;
};

constexpr TransportFailure TransportFailures[] = {
    {CURLE_FILE_COULDNT_READ_FILE, MakeHResult(0x80070002),
     "The system cannot find the file specified."},
    {CURLE_COULDNT_RESOLVE_HOST, MakeHResult(0x80072EE7),
     "The server name or address could not be resolved"},
    {CURLE_COULDNT_RESOLVE_PROXY, MakeHResult(0x80072EE7),
     "The server name or address could not be resolved"},
    {CURLE_COULDNT_CONNECT, MakeHResult(0x80072EFD),
     "A connection with the server could not be established"},
    {CURLE_OPERATION_TIMEDOUT, MakeHResult(0x80072EE2), "The operation timed out"},
    {CURLE_GOT_NOTHING, MakeHResult(0x80072EFE),
     "The connection with the server was terminated abnormally"},
    {CURLE_SEND_ERROR, MakeHResult(0x80072EFE),
     "The connection with the server was terminated abnormally"},
    {CURLE_RECV_ERROR, MakeHResult(0x80072EFE),
     "The connection with the server was terminated abnormally"},
    {CURLE_PARTIAL_FILE, MakeHResult(0x80072EFE),
     "The connection with the server was terminated abnormally"},
    {CURLE_URL_MALFORMAT, MakeHResult(0x80072EE5), "The URL is invalid"},
    {CURLE_UNSUPPORTED_PROTOCOL, MakeHResult(0x80072EE6),
     "The URL does not use a recognized protocol"},
    {CURLE_TOO_MANY_REDIRECTS, MakeHResult(0x80072F9C), "The HTTP redirect request failed"},
    {CURLE_PEER_FAILED_VERIFICATION, MakeHResult(0x80072F0D),
     "The certificate authority is invalid or incorrect"},
    {CURLE_SSL_CONNECT_ERROR, MakeHResult(0x80072F7D),
     "An error occurred in the secure channel support"},
    {CURLE_OUT_OF_MEMORY, E_OUTOFMEMORY,
     "Not enough storage is available to complete this operation."},
};

constexpr const char* UnspecifiedError = "Unspecified error";
constexpr const char* NotYetAvailable =
    "The data necessary to complete this operation is not yet available.";
constexpr HRESULT E_PENDING = MakeHResult(0x8000000A);

[[noreturn]] void ThrowTransportFailure(CURLcode code) {
  auto found = std::find_if(std::begin(TransportFailures), std::end(TransportFailures),
                            [code](const TransportFailure& failure) { return failure.Code == code; });
  if (found == std::end(TransportFailures)) throw XmlHttpError(E_FAIL, UnspecifiedError);
  throw XmlHttpError(found->Result, found->Text);
}

struct StatusLine {
  int Status = 0;
  std::string Reason;
};

// Keeps the last status line: a redirect or an interim "100 Continue" is followed by another.
size_t ReceiveHeader(char* data, size_t size, size_t count, void* context) {
  size_t length = size * count;
  std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    auto& status = *static_cast<StatusLine*>(context);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    size_t codeStart = line.find(' ');
    status = {};
    if (codeStart != std::string_view::npos) {
      std::string_view rest = line.substr(codeStart + 1);
      size_t codeEnd = rest.find(' ');
      std::string_view code = rest.substr(0, codeEnd);
      for (char digit : code)
        if (std::isdigit(static_cast<unsigned char>(digit))) status.Status = status.Status * 10 + (digit - '0');
      if (codeEnd != std::string_view::npos) status.Reason = std::string(rest.substr(codeEnd + 1));
    }
  }
  return length;
}

size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// Scheme, host and port of an absolute URL (the port filled in when the URL has none), in lower
// case; empty when the URL cannot be parsed.
std::string OriginOf(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* value = nullptr;
    if (curl_url_get(parts.get(), part, &value, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
    origin += value;
    origin += ' ';
    curl_free(value);
  }
  return AsciiLowerCase(origin);
}

bool IsFollowedRedirect(long responseCode) {
  return responseCode == 301 || responseCode == 302 || responseCode == 303 ||
         responseCode == 307 || responseCode == 308;
}

// Performs the request set up on the handle and follows its redirects as libcurl would (301,
// 302 and 303 turn a POST into a GET, 307 and 308 repeat it with its body), but only while they
// stay on the scheme, host and port of the URL: the body must not reach another server. A
// redirect elsewhere, or more than MaxRedirects, fails as a failed redirect.
CURLcode PerformFollowingSameOrigin(CURL* handle, const std::string& url, bool isPost) {
  std::string current = url;
  const std::string origin = OriginOf(url);
  for (long redirects = 0;; ++redirects) {
    curl_easy_setopt(handle, CURLOPT_URL, current.c_str());
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) return code;
    long responseCode = 0;
    char* location = nullptr;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr || !IsFollowedRedirect(responseCode)) return CURLE_OK;
    if (redirects == MaxRedirects || origin.empty() || OriginOf(location) != origin)
      return CURLE_TOO_MANY_REDIRECTS;
    if (isPost && responseCode <= 303) {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      isPost = false;
    }
    current = location;
  }
}

}  // namespace

void XmlHttpRequest::Open(const std::string& method, const std::string& url, bool async) {
  if (async) throw XmlHttpError(E_NOTIMPL, "Not implemented");
  FMethod = method;
  FUrl = url;
  FOpened = true;
  FDone = false;
  FStatus = 0;
  FStatusText.clear();
}

void XmlHttpRequest::Send(const std::string& body) {
  if (!FOpened) throw XmlHttpError(E_PENDING, NotYetAvailable);
  CurlGlobalInit();
  CurlHandle curl;
  if (!curl) ThrowTransportFailure(CURLE_OUT_OF_MEMORY);
  CURL* handle = curl.get();

  StatusLine status;
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // Redirects are followed here, one by one, so that none leads to another server.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // HTTP/1.1 keeps the reason phrase, which HTTP/2 does not carry.
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(FTotalTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, ReceiveHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &status);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardBody);

  curl_slist* headers = nullptr;
  if (SameTextAscii(FMethod, "GET")) {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (!SameTextAscii(FMethod, "POST")) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, FMethod.c_str());
    headers = curl_slist_append(headers, "Content-Type: text/plain;charset=UTF-8");
    // A server that ignores "Expect: 100-continue" would cost every large body a second's wait.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  }
  const CURLcode code = PerformFollowingSameOrigin(handle, FUrl, SameTextAscii(FMethod, "POST"));
  curl_slist_free_all(headers);
  if (code != CURLE_OK) ThrowTransportFailure(code);

  long responseCode = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
  if (responseCode == 0) {
    // A file URL has no status line: it was read, so it answers as a found resource would.
    status = {.Status = 200, .Reason = "OK"};
  }
  FStatus = status.Status;
  FStatusText = status.Reason;
  FDone = true;
}

int XmlHttpRequest::Status() const {
  if (!FDone) throw XmlHttpError(E_PENDING, NotYetAvailable);
  return FStatus;
}

std::string XmlHttpRequest::StatusText() const {
  if (!FDone) throw XmlHttpError(E_PENDING, NotYetAvailable);
  return FStatusText;
}
