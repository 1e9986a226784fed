#pragma once
// A clock for the editor link's socket layer whose time-outs pass without sleeping them out: a
// wait for a descriptor looks (briefly, in real time) whether bytes come, and when none do the
// clock advances by the whole wait.
#include <poll.h>

#include <atomic>

#include "stream/editor/Socket.h"

namespace testkit {

class FakeNetClock final : public kiv::net::Clock {
 public:
  double Now() override { return now_.load(); }
  void WaitReadable(int fd, double seconds) override { Wait(fd, POLLIN, seconds); }
  void WaitWritable(int fd, double seconds) override { Wait(fd, POLLOUT, seconds); }
  void Advance(double seconds) {
    now_.store(now_.load() + seconds);
    ++waits_;
  }

 private:
  void Wait(int fd, short events, double seconds) {
    pollfd p{fd, events, 0};
    if (fd >= 0 && ::poll(&p, 1, kLookMs) > 0) return;  // ready: no time passes on this clock
    Advance(seconds);
  }
  static constexpr int kLookMs = 100;
  std::atomic<double> now_{1000.0};
  int waits_ = 0;
};

}  // namespace testkit
