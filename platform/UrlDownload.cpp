// This file implements UrlDownloadToFile over libcurl's easy interface.
#include "platform/UrlDownload.h"

HRESULT UrlDownloadToFile(const std::string&, const std::string&, const UrlDownloadCallback&,
                          const UrlDownloadLimits&) {
  return E_NOTIMPL;  // FIXME: not written yet
}
