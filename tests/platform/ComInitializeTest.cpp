// This file tests the per-thread COM initialisation count.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/ComInitialize.h"

// The test walks a per-thread count up to two and back to zero, showing that a nested CoInitialize
// yields S_FALSE, still a success code, and that a second thread starts from its own count.
TEST(ComInitialize, CountsPerThread) {
  EXPECT_EQ(CoInitialize(), S_OK);
  EXPECT_EQ(CoInitialize(), S_FALSE);
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(ComInitializationCount(), 2);

  std::thread other([] {
    EXPECT_EQ(CoInitialize(), S_OK) << "another thread has its own apartment";
    CoUninitialize();
  });
  other.join();

  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(ComInitializationCount(), 0);
  CoUninitialize();  // unbalanced: ignored
  EXPECT_EQ(ComInitializationCount(), 0);
  EXPECT_EQ(CoInitialize(), S_OK);
  CoUninitialize();
}
