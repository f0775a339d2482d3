// This file implements the error object, the thread's error-information slot and the catch-all.
#include "platform/com/ErrorInfo.h"

#include <new>

#include "platform/com/TComObject.h"

namespace {

// Keeps one error object per thread and turns C++ exceptions into HRESULTs that come with such an
// object. HandleComException picks the code and passes the message to ReportComError, which fills
// a new object through ICreateErrorInfo and places its IErrorInfo side in the thread's slot.
// GetErrorInfo later takes it out of that slot, so the error must be fetched on the thread that
// reported it.
class ErrorInfo final : public TComObject<IErrorInfo, ICreateErrorInfo> {
public:
  HRESULT GetGUID(GUID* iid) override {
    if (!iid) return E_INVALIDARG;
    *iid = FIid;
    return S_OK;
  }
  HRESULT GetSource(BSTR* source) override { return CopyOut(FSource, source); }
  HRESULT GetDescription(BSTR* description) override { return CopyOut(FDescription, description); }
  HRESULT GetHelpFile(BSTR* helpFile) override { return CopyOut(FHelpFile, helpFile); }
  HRESULT GetHelpContext(DWORD* helpContext) override {
    if (!helpContext) return E_INVALIDARG;
    *helpContext = FHelpContext;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID iid) override {
    FIid = iid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR source) override { return CopyIn(source, FSource); }
  HRESULT SetDescription(LPOLESTR description) override { return CopyIn(description, FDescription); }
  HRESULT SetHelpFile(LPOLESTR helpFile) override { return CopyIn(helpFile, FHelpFile); }
  HRESULT SetHelpContext(DWORD helpContext) override {
    FHelpContext = helpContext;
    return S_OK;
  }

private:
  // Each call allocates a new BSTR for the caller to free. An empty field still yields a non-null
  // BSTR of length 0, so null can only mean that the allocation failed.
  static HRESULT CopyOut(const std::u16string& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // A null text is stored as an empty string. The text is read up to its first null character, and
  // running out of memory becomes a return code because no exception may cross the interface.
  static HRESULT CopyIn(LPOLESTR text, std::u16string& field) {
    try {
      field = text ? text : u"";
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  GUID FIid = GUID_NULL;
  std::u16string FSource;
  std::u16string FDescription;
  std::u16string FHelpFile;
  DWORD FHelpContext = 0;
};

// The slot owns one reference; it is released when the thread ends.
thread_local ComPtr<IErrorInfo> threadErrorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  try {
    *result = MakeComObject<ErrorInfo>().Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT SetErrorInfo(ULONG /*reserved*/, IErrorInfo* errorInfo) {
  threadErrorInfo = ComPtr<IErrorInfo>(errorInfo);
  return S_OK;
}

HRESULT GetErrorInfo(ULONG /*reserved*/, IErrorInfo** result) {
  // Detach passes the slot's own reference to the caller, so a second call in a row returns
  // S_FALSE.
  if (!result) return E_INVALIDARG;
  *result = threadErrorInfo.Detach();
  return *result ? S_OK : S_FALSE;
}

HRESULT ReportComError(HRESULT code, std::string_view description, std::string_view source,
                       REFIID iid) {
  ComPtr<ICreateErrorInfo> error;
  // Failing to build the error object never hides the original failure: code is returned and the
  // slot keeps what it held before.
  if (FAILED(CreateErrorInfo(error.Out()))) return code;
  try {
    std::u16string wideDescription = Utf8ToUtf16(description);
    std::u16string wideSource = Utf8ToUtf16(source);
    error->SetGUID(iid);
    error->SetDescription(wideDescription.data());
    error->SetSource(wideSource.data());
  } catch (const std::bad_alloc&) {
    return code;
  }
  SetErrorInfo(0, error.As<IErrorInfo>().Get());
  return code;
}

HRESULT HandleComException(std::string_view source) noexcept {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this ends the
    // process. The handlers for derived types must stay ahead of std::exception, which would
    // otherwise catch them and give E_UNEXPECTED.
    throw;
  } catch (const EOleSysError& error) {
    return ReportComError(error.ErrorCode(), error.what(), source);
  } catch (const std::bad_alloc& error) {
    return ReportComError(E_OUTOFMEMORY, error.what(), source);
  } catch (const std::exception& error) {
    return ReportComError(E_UNEXPECTED, error.what(), source);
  } catch (...) {
    return ReportComError(E_UNEXPECTED, "Unexpected error", source);
  }
}
