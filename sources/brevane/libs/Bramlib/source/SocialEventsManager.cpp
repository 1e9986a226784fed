/*
 * A thin shell around SocialEventsManagerImpl that ties its lifetime to one shared instance;
 * Create comes first, then Initialize, which starts the work.
 */
#include "Bramlib/SocialEventsManager.h"

#include <utility>

#include "Bramlib/SocialEventsManagerImpl.h"
#include "core/SoleInstance.h"

SocialEventsManager::SocialEventsManager() : impl_(std::make_unique<SocialEventsManagerImpl>()) {}
SocialEventsManager::~SocialEventsManager() = default;

std::shared_ptr<SocialEventsManager> SocialEventsManager::Create() {
  // The constructor is private, so std::make_shared could not reach it; hence the plain new.
  return kiv::SoleInstance<SocialEventsManager>::Create([&]() -> std::shared_ptr<SocialEventsManager> {
    return std::shared_ptr<SocialEventsManager>(new SocialEventsManager());
  });
}

std::shared_ptr<SocialEventsManager> SocialEventsManager::GetInstance() {
  return kiv::SoleInstance<SocialEventsManager>::Get();
}

std::int32_t SocialEventsManager::Initialize(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                                             std::weak_ptr<vtotv3::TrackingManager> tracking) {
  // Checked before the move; the services are held weakly and may still go later.
  if (platform.expired() || client.expired() || tracking.expired()) return kServiceGone;
  return impl_->Initialize(std::move(platform), std::move(client), std::move(tracking));
}

bool SocialEventsManager::IsInitialized() const { return impl_->IsRunning(); }
