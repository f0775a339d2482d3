// This file declares XmlHttpRequest, the synchronous HTTP request object (open, send, status,
// statusText) and XmlHttpError, the error that its transport failures raise.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include "rtl/HRESULT.h"

// A failed operation of the request object: the code and the Windows-style system text of the
// failure (for a file URL that names a missing file: "The system cannot find the file
// specified.").
class XmlHttpError : public std::runtime_error {
public:
  XmlHttpError(HRESULT code, const std::string& message)
      : std::runtime_error(message), FCode(code) {}
  HRESULT Code() const { return FCode; }

private:
  HRESULT FCode;
};

// One synchronous request over http, https or file URLs. Open names the method and the URL, Send
// transmits the body as given (a text body: "Content-Type: text/plain;charset=UTF-8") and blocks
// until the answer has arrived, following redirects that stay on the URL's scheme, host and port
// (one to anywhere else fails as a failed redirect, so the body reaches no other server). Status and StatusText give the answer's
// status code and reason phrase (a file URL that could be read answers 200 "OK"); the answer's
// body is not kept. Transport
// failures throw XmlHttpError; so do Send before Open and Status before a completed Send. The
// whole exchange is bounded by the total time-out, so a server that never answers cannot block
// for ever.
class XmlHttpRequest {
public:
  XmlHttpRequest() = default;
  XmlHttpRequest(const XmlHttpRequest&) = delete;
  XmlHttpRequest& operator=(const XmlHttpRequest&) = delete;

  // Only synchronous requests exist: async = true throws XmlHttpError (E_NOTIMPL).
  void Open(const std::string& method, const std::string& url, bool async = false);
  void Send(const std::string& body = {});
  int Status() const;
  std::string StatusText() const;

  void SetTotalTimeout(std::chrono::milliseconds timeout) { FTotalTimeout = timeout; }

private:
  std::string FMethod;
  std::string FUrl;
  bool FOpened = false;
  bool FDone = false;
  int FStatus = 0;
  std::string FStatusText;
  std::chrono::milliseconds FTotalTimeout = std::chrono::seconds(60);
};
