// This file implements XmlHttpRequest over libcurl's easy interface.
#include "platform/XmlHttpRequest.h"

void XmlHttpRequest::Open(const std::string& method, const std::string& url, bool) {
  FMethod = method;
  FUrl = url;
  FOpened = true;
}

void XmlHttpRequest::Send(const std::string&) {
  throw XmlHttpError(E_NOTIMPL, "Not implemented");  // FIXME: not written yet
}

int XmlHttpRequest::Status() const { return FStatus; }

std::string XmlHttpRequest::StatusText() const { return FStatusText; }
