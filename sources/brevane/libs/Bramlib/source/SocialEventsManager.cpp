#include "Bramlib/SocialEventsManager.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<SocialEventsManager>& Instance() {
  static std::weak_ptr<SocialEventsManager> instance;
  return instance;
}

}  // namespace

SocialEventsManager::SocialEventsManager() = default;
SocialEventsManager::~SocialEventsManager() = default;

std::shared_ptr<SocialEventsManager> SocialEventsManager::Create() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  if (!Instance().expired()) return nullptr;
  std::shared_ptr<SocialEventsManager> made(new SocialEventsManager());
  Instance() = made;
  return made;
}

std::shared_ptr<SocialEventsManager> SocialEventsManager::GetInstance() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  return Instance().lock();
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
