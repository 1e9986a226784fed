#pragma once
// Frame-rate measurement over named stretches of play. A measurement starts and stops by label;
// every tick adds the time since the previous tick to each running measurement. Time comes from a
// wall clock in milliseconds that tests replace. One tracker exists per process; GameOptions makes
// it at its start and keeps it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct FpsMeasurement {
  // The first tick after the start counts nothing.
  std::int64_t frames = -1;
  // Milliseconds of frame time summed.
  double total = 0.0;
  // Frames per second; 0 until reported.
  double average = 0.0;
  double minimum = 10000.0;
  double maximum = 0.0;
  double deviation = 0.0;
  // The sum of the squared per-frame rates; their mean once reported.
  double sumOfSquares = 0.0;
  std::string comment;
};

// A finished measurement as a device report carries it. State 2: complete.
struct FpsResult {
  FpsResult() = default;
  FpsResult(std::int32_t resultState, double avg, double dev, double max, double min, std::string name)
      : state(resultState), average(avg), deviation(dev), maximum(max), minimum(min), label(std::move(name)) {}
  virtual ~FpsResult() = default;

  static constexpr std::int32_t kComplete = 2;
  std::int32_t state = 0;
  double average = 0.0;
  double deviation = 0.0;
  double maximum = 0.0;
  double minimum = 0.0;
  std::string label;
};

class FpsTracker {
 public:
  // The wall clock in milliseconds since 1970.
  using Clock = std::function<double()>;

  // The process-wide tracker, made when none exists yet.
  static FpsTracker& CreateOnce();
  static FpsTracker* Instance();
  // Forgets the process-wide tracker (tests start afresh).
  static void Reset();
  // Replaces the clock (an empty function: the system's wall clock again).
  static void SetClock(Clock clock);
  static double NowMs();

  // Ticks that frame is longer than this count nothing (a stall, the first frame after a gap).
  static constexpr double kLongestFrameMs = 5000.0;
  // A summary needs this many counted frames.
  static constexpr std::int64_t kFewestFrames = 15;

  std::map<std::string, std::unique_ptr<FpsMeasurement>> measurements;
  bool paused = false;
  double lastTick = 0.0;
};
