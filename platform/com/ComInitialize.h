// This file declares CoInitialize and CoUninitialize, the per-thread COM initialisation count.
#pragma once

#include "rtl/HRESULT.h"

// Enters the calling thread's apartment: S_OK for the first call on a thread, S_FALSE when the
// thread was already initialised. Every successful call (S_OK and S_FALSE alike) must be balanced
// by one CoUninitialize.
HRESULT CoInitialize(void* reserved = nullptr);

// Leaves the apartment once; an unbalanced call does nothing.
void CoUninitialize();

// How many successful CoInitialize calls of the calling thread are not yet balanced.
int ComInitializationCount();
