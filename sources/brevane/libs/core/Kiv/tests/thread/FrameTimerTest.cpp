/*
 * Drives FrameTimer with a hand-moved clock, so that frame times, rates and waits come out exact
 * without real sleeping. Each test moves the clock, calls Tick and reads the timer's public
 * fields; the limiter tests also look at the recorded sleeps.
 */
#include "thread/FrameTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock the test moves; sleeping moves it by the milliseconds asked, yielding by 100 us.
struct FakeTime {
  std::int64_t now = 1'000'000'000;
  std::vector<std::uint32_t> sleeps;
  // Both callbacks capture this, so the FakeTime has to outlive the timer and stay where it is.
  kiv::FrameTimer Timer() {
    return kiv::FrameTimer([this] { return now; },
                           [this](std::uint32_t ms) {
                             sleeps.push_back(ms);
                             // A yield must move the clock too, or a timer waiting for its target
                             // would loop forever.
                             now += ms ? ms * 1000 : 100;
                           });
  }
};

TEST(FrameTimer, MeasuresFrameTimeAndRate) {
  FakeTime t;
  kiv::FrameTimer timer = t.Timer();
  EXPECT_EQ(timer.lastTick, t.now);
  t.now += 16667;
  timer.Tick(false);
  // 16667 us is cut to 16 whole milliseconds, while the rate uses the microseconds: 1000000 /
  // 16667 is about 59.9988.
  EXPECT_EQ(timer.frameTime, 16u);
  EXPECT_NEAR(timer.measuredRate, 59.998f, 0.001f);
  EXPECT_EQ(timer.lastTick, t.now);
  ASSERT_EQ(timer.samples.size(), 64u);
  EXPECT_EQ(timer.samples[0].time, t.now);
  EXPECT_EQ(timer.samples[0].rate, timer.measuredRate);
  EXPECT_EQ(timer.ringIndex, 1u);
}

TEST(FrameTimer, TicksInTheSameMicrosecondGiveZero) {
  FakeTime t;
  kiv::FrameTimer timer = t.Timer();
  t.now += 5000;
  timer.Tick(false);
  timer.Tick(false);
  EXPECT_EQ(timer.frameTime, 0u);
  EXPECT_EQ(timer.measuredRate, 0.0f);
  // The clock is now 10 us behind lastTick, so the difference is negative.
  t.now -= 10;  // a clock that went back counts as no time
  timer.Tick(false);
  EXPECT_EQ(timer.measuredRate, 0.0f);
}

TEST(FrameTimer, SixtyFifthTickOverwritesSampleZero) {
  FakeTime t;
  kiv::FrameTimer timer = t.Timer();
  for (int i = 0; i < 64; ++i) {
    t.now += 1000;
    timer.Tick(false);
  }
  // 64 ticks fill the ring and the index wraps from 63 to 0.
  EXPECT_EQ(timer.ringIndex, 0u);
  const std::int64_t first = timer.samples[0].time;
  t.now += 2000;
  timer.Tick(false);
  EXPECT_EQ(timer.ringIndex, 1u);
  EXPECT_EQ(timer.samples[0].time, t.now);
  EXPECT_NE(timer.samples[0].time, first);
  // 2000 us since the last tick is 500 frames per second.
  EXPECT_EQ(timer.samples[0].rate, 500.0f);
}

TEST(FrameTimer, LimitWithoutTargetDoesNotWait) {
  FakeTime t;
  kiv::FrameTimer timer = t.Timer();
  timer.Tick(true);
  EXPECT_TRUE(t.sleeps.empty());
}

TEST(FrameTimer, LimitSleepsThenYieldsUntilTarget) {
  FakeTime t;
  kiv::FrameTimer timer = t.Timer();
  timer.SetTargetRate(60);
  // 1000000 / 60 is 16666.67, cut to whole microseconds.
  EXPECT_EQ(timer.targetFrameTime, 16666);
  EXPECT_EQ(timer.targetRate, 60u);
  t.now += 5000;  // 11 666 us left
  timer.Tick(true);
  // One sleep of 11 ms, then yields of 100 us through the last 666 us.
  std::vector<std::uint32_t> expect = {11, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(t.sleeps, expect);
  // 5000 + 11000 + 7 * 100 = 16700 us, so the wait counts as part of the frame.
  EXPECT_EQ(timer.frameTime, 16u);
  EXPECT_GE(t.now - (1'000'000'000), 16666);

  // Late frames do not wait at all.
  t.sleeps.clear();
  t.now += 20000;
  timer.Tick(true);
  EXPECT_TRUE(t.sleeps.empty());
  EXPECT_EQ(timer.frameTime, 20u);
}

TEST(FrameTimer, ZeroRateMeansNoTarget) {
  FakeTime t;
  kiv::FrameTimer timer = t.Timer();
  timer.SetTargetRate(30);
  timer.SetTargetRate(0);
  // Zero clears the earlier target of 30 instead of being used as a divisor.
  EXPECT_EQ(timer.targetFrameTime, 0);
  timer.Tick(true);
  EXPECT_TRUE(t.sleeps.empty());
}

}  // namespace
