// This file implements the filling of a property-page list.
#include "platform/com/PropertyPages.h"

#include <algorithm>

#include "platform/com/ComMemory.h"

// Hands the caller its own copy of the identifiers, setting pages to an empty list first so that
// any later failure leaves no stray pointer to free.
HRESULT FillPropertyPages(CAUUID* pages, const GUID* identifiers, ULONG count) {
  if (!pages) return E_POINTER;
  *pages = CAUUID{0, nullptr};
  if (count == 0) return S_OK;
  if (!identifiers) return E_POINTER;
  auto* copy = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * count));
  if (!copy) return E_OUTOFMEMORY;
  std::copy(identifiers, identifiers + count, copy);
  *pages = CAUUID{count, copy};
  return S_OK;
}
