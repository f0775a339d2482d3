// This file implements HostErrorLog.
#include "host/HostErrorLog.h"

#include <string>

#include "host/HostOutput.h"

// Builds one line per refused property, adding code and description only when an exception record
// came with it, and returns S_OK in every case.
HRESULT HostErrorLog::AddError(LPCOLESTR propertyName, EXCEPINFO* exception) {
  std::string line = "parameter " + Utf16ToUtf8(propertyName ? propertyName : u"") + " refused";
  if (exception) {
    line += " (" + HResultText(exception->scode) + ")";
    if (exception->bstrDescription) line += ": " + BstrToUtf8(exception->bstrDescription);
  }
  PrintError(line);
  return S_OK;
}
