// This file declares the thread's error information (IErrorInfo) and the catch-all of COM methods.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/IUnknown.h"

struct IErrorInfo : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("1CF2B120-547D-101B-8E65-08002B2BD119");

  virtual HRESULT GetGUID(GUID* iid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("22F03340-547D-101B-8E65-08002B2BD119");

  virtual HRESULT SetGUID(REFGUID iid) = 0;
  virtual HRESULT SetSource(LPOLESTR source) = 0;
  virtual HRESULT SetDescription(LPOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
  ~ICreateErrorInfo() = default;
};

// An object answers S_OK for the interfaces whose failures come with error information.
struct ISupportErrorInfo : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");

  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
  ~ISupportErrorInfo() = default;
};

inline constexpr IID IID_IErrorInfo = IErrorInfo::Iid;
inline constexpr IID IID_ICreateErrorInfo = ICreateErrorInfo::Iid;
inline constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::Iid;

// A new, empty error object (it answers for both interfaces).
HRESULT CreateErrorInfo(ICreateErrorInfo** result);
// Makes errorInfo (nullptr to clear) the calling thread's error information, replacing the one
// before. The slot is shared by every module of the process, so a host sees what the control set.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo);
// Hands out the thread's error information and clears the slot: S_OK with the object, or S_FALSE
// and nullptr when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** result);

// Sets the thread's error information from the texts (UTF-8) and returns code, so a method can
// end with `return ReportComError(E_FAIL, "...", "Pravex.Pravex");`.
HRESULT ReportComError(HRESULT code, std::string_view description, std::string_view source,
                       REFIID iid = IID_NULL);

// An error that carries its own HRESULT, returned as it is by ComGuard (the system's OLE errors).
class EOleSysError : public std::runtime_error {
public:
  EOleSysError(const std::string& message, HRESULT errorCode)
      : std::runtime_error(message), FErrorCode(errorCode) {}
  HRESULT ErrorCode() const { return FErrorCode; }

private:
  HRESULT FErrorCode;
};

// Turns the exception being handled into an HRESULT with error information (its message as the
// description, source as the source): EOleSysError gives its own code, std::bad_alloc
// E_OUTOFMEMORY, any other error E_UNEXPECTED. Call it only inside a catch block.
HRESULT HandleComException(std::string_view source) noexcept;

// The one catch-all of every interface method and export: runs body (returning HRESULT or
// nothing, which means S_OK) and lets no exception escape.
//   HRESULT TPravex::put_ConfigFile(BSTR value) {
//     return ComGuard("Pravex.Pravex", [&] { FConfigFile = BstrToUtf8(value); ... });
//   }
template <typename Body>
HRESULT ComGuard(std::string_view source, Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (...) {
    return HandleComException(source);
  }
}
