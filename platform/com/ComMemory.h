// This file declares the task allocator that COM callers and callees share for [out] memory.
#pragma once

#include <cstddef>

// Memory handed across an interface (an array of property-page identifiers, say) comes from
// here and is freed by the receiver with CoTaskMemFree. nullptr when memory runs out.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);
