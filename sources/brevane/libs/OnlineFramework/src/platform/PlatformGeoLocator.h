#pragma once
// The device's coarse location as the platform layer offers it to the online side, which copies
// latitude and longitude into the player's online profile.
//
// Three pieces: PlatformGeoLocator, the interface the layer hands out; NativeGeoLocatorAdapter,
// which keeps the state and the last location and through which the native side reports; and
// NativeGeoLocator, which drives a LocationSource on the main thread: it asks for authorisation,
// takes one fix, stops updates, and re-checks every 300 seconds while started.
//
// States: 1 stopped, 2 started without a report yet, 3 a location is held, 4 authorised but no
// location yet, 5 not authorised, 6 location services off.
//
// On Linux nothing locates the computer: the source is "disabled" (location services off, state 6)
// unless the platform configuration names a fixed location, which is then reported as the fix once
// "authorised". Tests script a source of their own.
//
// Threads: Start and Stop may be called from any thread; they hand the work to the main thread and
// wait for it at most kiv::PlatformConfig's mainThreadWaitMs (on the main thread it runs at once), so a
// caller the main thread waits for is never stuck. Every source report runs on the main thread. A
// reader checks HasLocation first and then takes the location, whose four values are replaced and
// read as one unit.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kiv {
class MainThreadQueue;
}

enum class GeoLocatorState : std::int32_t {
  Stopped = 1,
  Started = 2,
  LocationAvailable = 3,
  Pending = 4,
  NotAuthorized = 5,
  ServicesUnavailable = 6,
};

struct GeoLocation {
  double latitude = 0;  // degrees
  double longitude = 0;
  double altitude = 0;            // metres
  double horizontalAccuracy = 0;  // metres
};

// What the native side reports; each report is ignored while the state is stopped.
class INativeGeoLocatorAdapter {
 public:
  virtual ~INativeGeoLocatorAdapter() = default;
  virtual void OnLocationUpdated(double latitude, double longitude, double altitude, double horizontalAccuracy) = 0;
  virtual void OnNotAuthorized() = 0;
  virtual void OnServicesUnavailable() = 0;
  virtual void OnLocationPending() = 0;
};

// The system location manager's role. Every call and every report happens on the main thread.
class LocationSource {
 public:
  // Authorisation statuses: 0 not determined, 1 restricted, 2 denied, 3 always, 4 when in use.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void DidUpdateLocation(const GeoLocation& location) = 0;
    // `locationError`: the error is one of the location service's own (code 1: access denied).
    virtual void DidFailWithError(bool locationError, std::int32_t code) = 0;
    virtual void DidChangeAuthorizationStatus(std::int32_t status) = 0;
  };
  virtual ~LocationSource() = default;

  // The source chosen by kiv::PlatformConfig's locationMode: "fixed", else disabled (an unknown mode
  // is logged).
  static std::shared_ptr<LocationSource> FromSettings();

  virtual bool LocationServicesEnabled() = 0;
  // A manager is made: reports go to the delegate until End.
  virtual void Begin(Delegate* delegate) = 0;
  virtual void End() = 0;
  virtual void RequestWhenInUseAuthorization() = 0;
  virtual void StartUpdatingLocation() = 0;
  virtual void StopUpdatingLocation() = 0;
};

// Keeps the state and the last location.
class NativeGeoLocatorAdapter final : public INativeGeoLocatorAdapter {
 public:
  void OnLocationUpdated(double latitude, double longitude, double altitude, double horizontalAccuracy) override;
  void OnNotAuthorized() override;
  void OnServicesUnavailable() override;
  void OnLocationPending() override;

  std::int32_t State() const { return state_.load(); }
  void SetState(std::int32_t state) { state_.store(state); }
  // Moves from one of the expected states to the new one; false when the state was another.
  bool ChangeState(std::int32_t expected, std::int32_t state) {
    return state_.compare_exchange_strong(expected, state);
  }
  GeoLocation Location() const;

 private:
  // A report's state, unless stopped.
  void Report(GeoLocatorState state);
  std::atomic<std::int32_t> state_{static_cast<std::int32_t>(GeoLocatorState::Stopped)};
  mutable std::mutex locationMutex_;
  GeoLocation location_;  // under locationMutex_
};

// Drives the source on the main thread and reports to the adapter.
class NativeGeoLocator final : public LocationSource::Delegate, public std::enable_shared_from_this<NativeGeoLocator> {
 public:
  static constexpr std::int64_t kRecheckMicros = 300'000'000;

  NativeGeoLocator(INativeGeoLocatorAdapter* adapter, std::shared_ptr<LocationSource> source,
                   kiv::MainThreadQueue& queue);
  NativeGeoLocator(const NativeGeoLocator&) = delete;
  NativeGeoLocator& operator=(const NativeGeoLocator&) = delete;

  // HandleStart / HandleStop on the main thread, waited for within the bound.
  void Start();
  void Stop();
  // No more reports reach the adapter (before it is destroyed).
  void Detach();

  void HandleStart();
  void HandleStop();
  void UpdateLocation();

  void DidUpdateLocation(const GeoLocation& location) override;
  void DidFailWithError(bool locationError, std::int32_t code) override;
  void DidChangeAuthorizationStatus(std::int32_t status) override;

 private:
  void RestartTimer();
  template <class Call>
  void Tell(Call call);

  std::mutex adapterMutex_;
  INativeGeoLocatorAdapter* adapter_;  // under adapterMutex_; null once detached
  std::shared_ptr<LocationSource> source_;
  kiv::MainThreadQueue& queue_;
  // Main thread only.
  bool managing_ = false;  // a location manager exists (started)
  bool waitingForCallback_ = false;
  std::uint64_t timerGeneration_ = 0;  // a timer of an older generation does nothing
};

class PlatformGeoLocator {
 public:
  // Null source: the one the settings choose; null queue: the process-wide main-thread queue.
  explicit PlatformGeoLocator(std::shared_ptr<LocationSource> source = nullptr, kiv::MainThreadQueue* queue = nullptr);
  // Stops the native side and detaches it before the adapter goes.
  virtual ~PlatformGeoLocator();
  PlatformGeoLocator(const PlatformGeoLocator&) = delete;
  PlatformGeoLocator& operator=(const PlatformGeoLocator&) = delete;

  // From state 1, 5, 6 or 7: state 2, then the native start; otherwise nothing.
  virtual void Start();
  // Unless stopped: the native stop, then state 1.
  virtual void Stop();
  // The state when it is 1 to 7, else 0.
  virtual std::int32_t GetState();
  // State above 1.
  virtual bool IsRunning();
  // Nothing to poll: reports arrive on the main thread.
  virtual void Update();
  // A location is held (state 3).
  virtual bool HasLocation();
  // The last stored location, all 0 before the first.
  virtual GeoLocation GetLocation();

 private:
  kiv::MainThreadQueue* queue_;
  std::unique_ptr<NativeGeoLocatorAdapter> adapter_;
  std::shared_ptr<NativeGeoLocator> native_;
};
