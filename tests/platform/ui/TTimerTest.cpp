// Tests of the timer: ticks, enabling without restarting the count, errors in the tick.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "UiTestSupport.h"

namespace {

// Pumps messages until done() or the limit; true when done() became true.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    Application->ProcessMessages();
    QTest::qSleep(1);
  }
  return true;
}

TEST(TTimer, TicksWhileEnabledAndATickThatDisablesItTicksOnce) {
  TTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  int ticks = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
    timer.SetEnabled(false);  // as a one-shot start does
  };
  timer.SetInterval(20);
  ASSERT_TRUE(PumpUntil([&] { return ticks == 1; }));
  QTest::qWait(100);
  EXPECT_EQ(ticks, 1);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks == 2; }));
}

TEST(TTimer, EnablingAnEnabledTimerDoesNotRestartItsCount) {
  TTimer timer(nullptr);
  timer.SetInterval(100);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  // Enabled again every few milliseconds: a restarted count would never run out.
  EXPECT_TRUE(PumpUntil([&] {
    timer.SetEnabled(true);
    return ticks > 0;
  }));
}

TEST(TTimer, DisabledTimerDoesNotTick) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  QTest::qWait(80);
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(timer.Enabled());
}

TEST(TTimer, AnErrorInTheTickGoesToTheApplicationHandler) {
  ScopedErrorRecorder recorder;
  TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.OnTimer = [&](TObject*) {
    timer.SetEnabled(false);
    throw Exception("Invalid ConfigFile");
  };
  ASSERT_TRUE(PumpUntil([&] { return !recorder.Errors().empty(); }));
  EXPECT_EQ(recorder.Errors()[0].Sender, &timer);
  EXPECT_EQ(recorder.Errors()[0].Message, "Invalid ConfigFile");
}

}  // namespace
