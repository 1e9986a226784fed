#pragma once
// The two wall-clock timers of the online services, both on the online clock (milliseconds).
#include <cstdint>

// The wait between the attempts of an online operation: it doubles from the initial delay with
// every attempt, up to the maximum. Only an armed timer ever expires.
class BackoffTimer {
 public:
  BackoffTimer(std::uint32_t initialMs, std::uint32_t maximumMs);
  // Starts (on) or stops (off) a wait; a started wait lasts min(initial x 2^attempt, maximum).
  void Arm(bool on);
  // True once strictly more than the delay has passed since the wait started. A waiting task asks
  // every frame, so the unarmed answer is given here without a call.
  bool IsExpired() const { return armed && WaitPassed(); }
  // Back to the first wait: attempt 0, the initial delay, not armed.
  void Reset();

  bool busy = false;       // an attempt is in flight (the owner sets it)
  bool succeeded = false;  // an attempt succeeded (the owner sets it)
  std::int64_t start = 0;
  bool armed = false;
  std::int32_t attempt = 0;  // attempts made after the first
  std::int64_t delay = 0;
  std::uint32_t initialDelay = 0;
  std::uint32_t maximumDelay = 0;

 private:
  // Whether strictly more than the delay has passed since the wait started.
  bool WaitPassed() const;
};

// A wait of a fixed duration; a new timer is due at once, a stopped one never.
class Timer {
 public:
  explicit Timer(std::uint32_t durationMs);
  // Starts the wait now; a stopped timer stays not due until started again unstopped.
  void Start(bool stopped);
  bool IsExpired() const;
  // Makes the timer due now (the stopped flag stays as it is).
  void Expire();

  bool stopped = false;
  bool succeeded = false;  // free for the owner
  std::int64_t start = 0;
  std::uint32_t duration = 0;
};
