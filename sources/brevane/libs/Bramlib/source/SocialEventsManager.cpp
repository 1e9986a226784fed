#include "Bramlib/SocialEventsManager.h"

#include <utility>

#include "core/SoleInstance.h"

SocialEventsManager::SocialEventsManager() = default;
SocialEventsManager::~SocialEventsManager() = default;

std::shared_ptr<SocialEventsManager> SocialEventsManager::Create() {
  return kiv::SoleInstance<SocialEventsManager>::Create([&]() -> std::shared_ptr<SocialEventsManager> {
    return std::shared_ptr<SocialEventsManager>(new SocialEventsManager());
  });
}

std::shared_ptr<SocialEventsManager> SocialEventsManager::GetInstance() {
  return kiv::SoleInstance<SocialEventsManager>::Get();
}

std::int32_t SocialEventsManager::Initialize(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                                             std::weak_ptr<vtotv3::TrackingManager> tracking) {
  if (platform.expired() || client.expired() || tracking.expired()) return kServiceGone;
  platform_ = std::move(platform);
  client_ = std::move(client);
  tracking_ = std::move(tracking);
  initialized_ = true;
  return 0;
}
