#pragma once
// kiv::FrameTimer: measures the time between frames and the frame rate, keeps a ring of the last 64
// samples, and can hold a frame back until a target frame time has passed. Main thread only.
//
// Time comes from an injectable clock (microseconds since the epoch) and waiting goes through an
// injectable sleep (milliseconds; 0 yields), so tests drive time instead of sleeping.
#include <cstdint>
#include <functional>
#include <vector>

namespace kiv {

class FrameTimer {
 public:
  using Clock = std::function<std::int64_t()>;
  using Sleeper = std::function<void(std::uint32_t ms)>;

  struct Sample {
    std::int64_t time = 0;  // microseconds
    float rate = 0.0f;
  };
  static constexpr std::uint32_t kRingSize = 64;
  // Below this many microseconds left, waiting yields instead of sleeping.
  static constexpr std::int64_t kSpinMicros = 2000;

  // The wall clock and the engine's sleep.
  static std::int64_t WallClockMicros();

  // Stamped with the clock's current time; no target.
  explicit FrameTimer(Clock clock = nullptr, Sleeper sleeper = nullptr);

  // Target rate r: target frame time = 1 000 000 / r microseconds (0 for r = 0).
  void SetTargetRate(std::uint32_t rate);
  // With limit, first waits until the target frame time has passed since the last tick; then
  // measures the frame and records a sample.
  void Tick(bool limit);
  std::int64_t Now() const { return clock_(); }

  std::int64_t targetFrameTime = 0;  // microseconds, 0 = no limit
  std::int64_t lastTick = 0;         // microseconds since the epoch
  std::uint32_t frameTime = 0;       // milliseconds
  std::uint32_t targetRate = 0;      // frames per second
  float measuredRate = 0.0f;         // frames per second
  std::vector<Sample> samples;       // 64 once the first tick ran
  std::uint32_t ringIndex = 0;       // next sample to write

 private:
  Clock clock_;
  Sleeper sleeper_;
};

}  // namespace kiv
