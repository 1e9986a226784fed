#include "tracking/TrackingManager.h"

#include <utility>

#include "core/SoleInstance.h"

namespace vtotv3 {

TrackingManager::TrackingManager(std::weak_ptr<Nyra> client) : client_(std::move(client)) {}

TrackingManager::~TrackingManager() = default;

std::shared_ptr<TrackingManager> TrackingManager::CreateSingleInstance(std::weak_ptr<Nyra> client) {
  return kiv::SoleInstance<TrackingManager>::Create([&]() -> std::shared_ptr<TrackingManager> {
    return std::shared_ptr<TrackingManager>(new TrackingManager(std::move(client)));
  });
}

std::shared_ptr<TrackingManager> TrackingManager::GetInstance() { return kiv::SoleInstance<TrackingManager>::Get(); }

void TrackingManager::SendEvent(std::int32_t id, const Json::Value& parameters) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(Event{id, parameters});
}

std::vector<TrackingManager::Event> TrackingManager::SentEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

}  // namespace vtotv3
