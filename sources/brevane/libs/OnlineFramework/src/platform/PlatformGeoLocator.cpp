#include "platform/PlatformGeoLocator.h"

void PlatformGeoLocator::Start() {}

void PlatformGeoLocator::Stop() { state_.store(kStopped); }

std::int32_t PlatformGeoLocator::GetState() {
  const std::int32_t state = state_.load();
  return state >= 1 && state <= 7 ? state : 0;
}

bool PlatformGeoLocator::IsRunning() { return state_.load() > kStopped; }

void PlatformGeoLocator::Update() {}

bool PlatformGeoLocator::HasLocation() { return state_.load() == kLocationAvailable; }

PlatformGeoLocator::Location PlatformGeoLocator::GetLocation() {
  std::lock_guard<std::mutex> lock(locationMutex_);
  return location_;
}

void PlatformGeoLocator::SetState(std::int32_t state) {
  if (state_.load() == kStopped) return;
  state_.store(state);
}
