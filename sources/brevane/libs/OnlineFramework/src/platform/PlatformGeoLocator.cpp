#include "platform/PlatformGeoLocator.h"

#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "thread/MainThreadQueue.h"

namespace {

constexpr std::int32_t Code(GeoLocatorState state) { return static_cast<std::int32_t>(state); }

// Location services are off: nothing is ever reported.
class DisabledLocationSource final : public LocationSource {
 public:
  bool LocationServicesEnabled() override { return false; }
  void Begin(Delegate*) override {}
  void End() override {}
  void RequestWhenInUseAuthorization() override {}
  void StartUpdatingLocation() override {}
  void StopUpdatingLocation() override {}
};

// A location the user configured: authorisation is granted when asked, and every start of updates
// reports the location, each on a later turn of the main thread as a system would.
class FixedLocationSource final : public LocationSource {
 public:
  explicit FixedLocationSource(const GeoLocation& location) : location_(location) {}
  bool LocationServicesEnabled() override { return true; }
  void Begin(Delegate* delegate) override {
    delegate_ = delegate;
    ++generation_;
  }
  void End() override {
    delegate_ = nullptr;
    ++generation_;
  }
  void RequestWhenInUseAuthorization() override {
    Later([](Delegate* d, const GeoLocation&) { d->DidChangeAuthorizationStatus(4); });
  }
  void StartUpdatingLocation() override {
    Later([](Delegate* d, const GeoLocation& location) { d->DidUpdateLocation(location); });
  }
  void StopUpdatingLocation() override {}

 private:
  // Runs at the next drain, unless the manager has ended meanwhile.
  template <class Report>
  void Later(Report report) {
    const std::uint64_t generation = generation_;
    kiv::MainThreadQueue::Instance().PostAfter(0, [this, generation, report, alive = std::weak_ptr<int>(alive_)] {
      if (alive.expired() || generation != generation_ || !delegate_) return;
      report(delegate_, location_);
    });
  }
  GeoLocation location_;
  Delegate* delegate_ = nullptr;
  std::uint64_t generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::shared_ptr<LocationSource> LocationSource::FromSettings() {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  if (config.locationMode == "fixed") {
    return std::make_shared<FixedLocationSource>(
        GeoLocation{config.fixedLatitude, config.fixedLongitude, config.fixedAltitude, config.fixedAccuracy});
  }
  if (config.locationMode != "disabled")
    KIV_LOG(kiv::kLogWarning, "[PlatformGeoLocator] unknown location mode \"%s\": location services are off\n",
            config.locationMode.c_str());
  return std::make_shared<DisabledLocationSource>();
}

// ---- Adapter ----

void NativeGeoLocatorAdapter::Report(GeoLocatorState state) {
  std::int32_t current = state_.load();
  // A report never brings a stopped locator back.
  while (current != Code(GeoLocatorState::Stopped) && !state_.compare_exchange_weak(current, Code(state))) {
  }
}

void NativeGeoLocatorAdapter::OnLocationUpdated(double latitude, double longitude, double altitude,
                                                double horizontalAccuracy) {
  if (state_.load() == Code(GeoLocatorState::Stopped)) return;
  {
    std::lock_guard<std::mutex> lock(locationMutex_);
    location_ = GeoLocation{latitude, longitude, altitude, horizontalAccuracy};
  }
  Report(GeoLocatorState::LocationAvailable);
}

void NativeGeoLocatorAdapter::OnNotAuthorized() { Report(GeoLocatorState::NotAuthorized); }
void NativeGeoLocatorAdapter::OnServicesUnavailable() { Report(GeoLocatorState::ServicesUnavailable); }
void NativeGeoLocatorAdapter::OnLocationPending() { Report(GeoLocatorState::Pending); }

GeoLocation NativeGeoLocatorAdapter::Location() const {
  std::lock_guard<std::mutex> lock(locationMutex_);
  return location_;
}

// ---- Native locator ----

NativeGeoLocator::NativeGeoLocator(INativeGeoLocatorAdapter* adapter, std::shared_ptr<LocationSource> source,
                                   kiv::MainThreadQueue& queue)
    : adapter_(adapter), source_(std::move(source)), queue_(queue) {}

void NativeGeoLocator::Start() {
  std::shared_ptr<NativeGeoLocator> self = shared_from_this();
  if (!queue_.PostAndWait([self] { self->HandleStart(); }, kiv::PlatformConfig::Instance().mainThreadWaitMs))
    KIV_LOG(kiv::kLogWarning,
            "[PlatformGeoLocator] Start returns before the main thread started the location source\n");
}

void NativeGeoLocator::Stop() {
  std::shared_ptr<NativeGeoLocator> self = shared_from_this();
  if (!queue_.PostAndWait([self] { self->HandleStop(); }, kiv::PlatformConfig::Instance().mainThreadWaitMs))
    KIV_LOG(kiv::kLogWarning, "[PlatformGeoLocator] Stop returns before the main thread stopped the location source\n");
}

void NativeGeoLocator::Detach() {
  std::lock_guard<std::mutex> lock(adapterMutex_);
  adapter_ = nullptr;
}

template <class Call>
void NativeGeoLocator::Tell(Call call) {
  std::lock_guard<std::mutex> lock(adapterMutex_);
  if (adapter_) call(*adapter_);
}

void NativeGeoLocator::HandleStart() {
  if (managing_) HandleStop();
  managing_ = true;
  source_->Begin(this);
  source_->RequestWhenInUseAuthorization();
  source_->StartUpdatingLocation();
  if (!source_->LocationServicesEnabled()) {
    Tell([](INativeGeoLocatorAdapter& a) { a.OnServicesUnavailable(); });
    return;
  }
  RestartTimer();
  waitingForCallback_ = true;
}

void NativeGeoLocator::HandleStop() {
  if (!managing_) return;
  source_->StopUpdatingLocation();
  source_->End();
  managing_ = false;
  waitingForCallback_ = false;
  ++timerGeneration_;  // the pending re-check does nothing
}

void NativeGeoLocator::RestartTimer() {
  const std::uint64_t generation = ++timerGeneration_;
  std::weak_ptr<NativeGeoLocator> weak = weak_from_this();
  queue_.PostAfter(kRecheckMicros, [weak, generation] {
    const std::shared_ptr<NativeGeoLocator> self = weak.lock();
    if (self && self->timerGeneration_ == generation) self->UpdateLocation();
  });
}

void NativeGeoLocator::UpdateLocation() {
  if (!managing_) return;
  if (waitingForCallback_) Tell([](INativeGeoLocatorAdapter& a) { a.OnLocationPending(); });
  RestartTimer();
  waitingForCallback_ = true;
  source_->StartUpdatingLocation();
}

void NativeGeoLocator::DidUpdateLocation(const GeoLocation& location) {
  if (!managing_) return;
  source_->StopUpdatingLocation();
  waitingForCallback_ = false;
  Tell([&location](INativeGeoLocatorAdapter& a) {
    a.OnLocationUpdated(location.latitude, location.longitude, location.altitude, location.horizontalAccuracy);
  });
}

void NativeGeoLocator::DidFailWithError(bool locationError, std::int32_t code) {
  if (!managing_ || !locationError) return;
  if (code == 1) {
    if (source_->LocationServicesEnabled())
      Tell([](INativeGeoLocatorAdapter& a) { a.OnNotAuthorized(); });
    else
      Tell([](INativeGeoLocatorAdapter& a) { a.OnServicesUnavailable(); });
  } else {
    Tell([](INativeGeoLocatorAdapter& a) { a.OnLocationPending(); });
  }
  waitingForCallback_ = false;
}

void NativeGeoLocator::DidChangeAuthorizationStatus(std::int32_t status) {
  if (!managing_) return;
  switch (status) {
    case 0:
      Tell([](INativeGeoLocatorAdapter& a) { a.OnNotAuthorized(); });
      source_->RequestWhenInUseAuthorization();
      break;
    case 1:
      Tell([](INativeGeoLocatorAdapter& a) { a.OnServicesUnavailable(); });
      break;
    case 2:
      if (source_->LocationServicesEnabled()) {
        Tell([](INativeGeoLocatorAdapter& a) { a.OnNotAuthorized(); });
        source_->StartUpdatingLocation();
      } else {
        Tell([](INativeGeoLocatorAdapter& a) { a.OnServicesUnavailable(); });
      }
      break;
    case 3:
    case 4:
      Tell([](INativeGeoLocatorAdapter& a) { a.OnLocationPending(); });
      source_->StartUpdatingLocation();
      break;
    default:
      break;
  }
}

// ---- Platform locator ----

PlatformGeoLocator::PlatformGeoLocator(std::shared_ptr<LocationSource> source, kiv::MainThreadQueue* queue)
    : queue_(queue ? queue : &kiv::MainThreadQueue::Instance()),
      adapter_(std::make_unique<NativeGeoLocatorAdapter>()),
      native_(std::make_shared<NativeGeoLocator>(
          adapter_.get(), source ? std::move(source) : LocationSource::FromSettings(), *queue_)) {}

PlatformGeoLocator::~PlatformGeoLocator() {
  adapter_->SetState(Code(GeoLocatorState::Stopped));
  // The native side may outlive this object in a queued task: it reports to nobody from now on,
  // and its source is released on the main thread.
  native_->Detach();
  std::shared_ptr<NativeGeoLocator> native = native_;
  queue_->Post([native] { native->HandleStop(); });
}

void PlatformGeoLocator::Start() {
  std::int32_t state = adapter_->State();
  if (state != 1 && state != 5 && state != 6 && state != 7) return;
  if (!adapter_->ChangeState(state, Code(GeoLocatorState::Started))) return;
  native_->Start();
}

void PlatformGeoLocator::Stop() {
  if (adapter_->State() == Code(GeoLocatorState::Stopped)) return;
  native_->Stop();
  adapter_->SetState(Code(GeoLocatorState::Stopped));
}

std::int32_t PlatformGeoLocator::GetState() {
  const std::int32_t state = adapter_->State();
  return state >= 1 && state <= 7 ? state : 0;
}

bool PlatformGeoLocator::IsRunning() { return adapter_->State() > Code(GeoLocatorState::Stopped); }

void PlatformGeoLocator::Update() {}

bool PlatformGeoLocator::HasLocation() { return adapter_->State() == Code(GeoLocatorState::LocationAvailable); }

GeoLocation PlatformGeoLocator::GetLocation() { return adapter_->Location(); }
