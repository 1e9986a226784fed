#pragma once
// The clock of the tracking SDK's one-second network tick, and the tick's timer on the manager's
// I/O service. The clock reads the steady clock unless a driven source is installed: then it
// answers the time that source gives, which its owner moves by hand, and the timer's waits are cut
// into slices of a millisecond so the I/O service notices a move at once instead of sleeping out
// the remaining real duration.
#include <chrono>
#include <utility>

// After <utility>: asio's headers use std::exchange without including it.
#include <boost/asio.hpp>

namespace vtotv3 {

struct TickClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TickClock, duration>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept;

  // A time that its owner sets; installed for the owner's lifetime.
  class Source {
   public:
    virtual ~Source() = default;
    virtual duration Now() = 0;
  };
  // Null puts the steady clock back.
  static void Install(Source* source);
  static bool Driven();
};

struct TickWaitTraits {
  static TickClock::duration to_wait_duration(const TickClock::duration& d);
  static TickClock::duration to_wait_duration(const TickClock::time_point& t);
};

class NetworkTimer : public boost::asio::basic_waitable_timer<TickClock, TickWaitTraits> {
 public:
  explicit NetworkTimer(boost::asio::io_context& io) : basic_waitable_timer(io) {}
};

}  // namespace vtotv3
