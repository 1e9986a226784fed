#pragma once
// A clock for the editor link's socket layer that advances by every wait instead of sleeping, so
// time-outs run at once in tests.
#include <atomic>

#include "stream/editor/Socket.h"

namespace testkit {

class FakeNetClock final : public kiv::net::Clock {
 public:
  double Now() override { return now_.load(); }
  void WaitReadable(int, double seconds) override { Advance(seconds); }
  void WaitWritable(int, double seconds) override { Advance(seconds); }
  void Advance(double seconds) {
    now_.store(now_.load() + seconds);
    ++waits_;
  }
  int Waits() const { return waits_; }

 private:
  std::atomic<double> now_{1000.0};
  int waits_ = 0;
};

}  // namespace testkit
