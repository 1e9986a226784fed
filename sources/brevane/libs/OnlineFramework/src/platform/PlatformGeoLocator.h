#pragma once
// The device's coarse location as the platform layer offers it to the online side, which copies
// latitude and longitude into the player's online profile.
//
// States: 1 stopped, 2 started without a report yet, 3 a location is held, 4 authorised but no
// location yet, 5 not authorised, 6 location services off. Linux has no location source: this
// locator never leaves the stopped state, so nothing is ever copied into a profile. A layer that
// has a source (or a test) derives from it and reports through SetLocation and SetState.
//
// Threads: any thread may read; a reader checks HasLocation first and then takes the location,
// whose four values are read and replaced as one unit.
#include <atomic>
#include <cstdint>
#include <mutex>

class PlatformGeoLocator {
 public:
  enum State : std::int32_t {
    kStopped = 1,
    kStarted = 2,
    kLocationAvailable = 3,
    kPending = 4,
    kNotAuthorized = 5,
    kServicesUnavailable = 6,
  };
  struct Location {
    double latitude = 0;  // degrees
    double longitude = 0;
    double altitude = 0;            // metres
    double horizontalAccuracy = 0;  // metres
  };

  PlatformGeoLocator() = default;
  virtual ~PlatformGeoLocator() = default;
  PlatformGeoLocator(const PlatformGeoLocator&) = delete;
  PlatformGeoLocator& operator=(const PlatformGeoLocator&) = delete;

  // Without a location source there is nothing to start: the locator stays stopped.
  virtual void Start();
  // Back to the stopped state; later reports are ignored until a start.
  virtual void Stop();
  // The state when it is 1 to 7, else 0.
  virtual std::int32_t GetState();
  // Started in any way (state above 1).
  virtual bool IsRunning();
  // Nothing to poll.
  virtual void Update();
  // A location is held (state 3).
  virtual bool HasLocation();
  // The last stored location, all 0 before the first.
  virtual Location GetLocation();

 protected:
  // A report of the location source; ignored while stopped. The values are stored before state 3.
  void SetState(std::int32_t state);

 private:
  std::atomic<std::int32_t> state_{kStopped};
  std::mutex locationMutex_;
  Location location_;  // under locationMutex_
};
