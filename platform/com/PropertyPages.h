// This file declares ISpecifyPropertyPages, through which a host asks for an object's property pages.
#pragma once

#include "platform/com/IUnknown.h"

// A counted array of identifiers; pElems comes from CoTaskMemAlloc and the receiver frees it.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("B196B28B-BAB4-101A-B69C-00AA00341D07");

  virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
  ~ISpecifyPropertyPages() = default;
};

// Fills pages with copies of the identifiers (an empty list: 0 and nullptr).
HRESULT FillPropertyPages(CAUUID* pages, const GUID* identifiers, ULONG count);
