// This file implements the per-thread COM initialisation count.
#include "platform/com/ComInitialize.h"

namespace {

thread_local int initializationCount = 0;

}  // namespace

HRESULT CoInitialize(void* /*reserved*/) { return ++initializationCount == 1 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (initializationCount > 0) --initializationCount;
}

int ComInitializationCount() { return initializationCount; }
