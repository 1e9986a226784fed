#pragma once
// GeolocationToProfile: the body of the framework's geolocation thread. Once the online client has
// merged the player's profile (the user profile's `fresh` mark) and the device knows its location,
// it writes the latitude and longitude as the "location" object of the player's online profile,
// once, unless the profile holds a location already. The loop checks every 500 ms on its clock and
// ends once the write was accepted, or when the framework clears `running`.
//
// On Linux the platform's locator has location services off unless the platform settings name a
// fixed location, so by default nothing is written, and the thread then sleeps until it is stopped
// rather than checking every 500 ms.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class Nyra;
class PlatformLayer;
namespace vtwebtools {
class Clock;
}

class GeolocationToProfile {
 public:
  static constexpr std::int32_t kCheckIntervalMs = 500;
  static constexpr std::int32_t kAnonymousAccount = 20;
  static constexpr std::int32_t kProfileVisibility = 4;

  // Null clock: the system's time, and a stop ends the wait between two checks at once; a clock
  // given (tests) lets each 500 ms pass on it. The clock outlives the writer.
  GeolocationToProfile(std::weak_ptr<Nyra> nyra, std::weak_ptr<PlatformLayer> platform,
                       vtwebtools::Clock* clock = nullptr);
  GeolocationToProfile(const GeolocationToProfile&) = delete;
  GeolocationToProfile& operator=(const GeolocationToProfile&) = delete;

  // The thread body: an attempt at once, then one after every 500 ms, until done or stopped.
  void Run();
  // One attempt; true when the write was accepted (the thread's work is done).
  bool Attempt();
  // The platform layer is gone, has no locator, or its locator says location services are off (on
  // this platform nothing switches them on during a run): the thread then waits only for its stop.
  bool NoLocationWillCome();
  // Clears `running` and wakes the wait between two checks.
  void Stop();

  std::atomic<bool> running{true};

 private:
  std::weak_ptr<Nyra> nyra_;
  std::weak_ptr<PlatformLayer> platform_;
  vtwebtools::Clock* clock_;
  std::mutex waitMutex_;
  std::condition_variable stopped_;
};
