#include "Profile/AppTrackingManager.h"

#include <json/value.h>

#include "core/Log.h"
#include "platform/PlatformLayer.h"
#include "tracking/TrackingManager.h"
#include "tracking/Value.h"

namespace {
AppTrackingManager* g_instance = nullptr;
// Until the game's events descriptor is built in, the SDK knows no event types.
constexpr char kNoEventsDescriptor[] = "{}";
}  // namespace

AppTrackingManager::AppTrackingManager() { g_instance = this; }

AppTrackingManager::AppTrackingManager(const Identity& identity) : AppTrackingManager() {
  const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance();
  if (!tracking) return;
  tracking->Initialize(identity.vgi, identity.version, kNoEventsDescriptor, identity.clientId,
                       PlatformLayer::GetInstance().lock());
  tracking->OnResume();
}

void AppTrackingManager::OnPause() {
  if (const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance()) {
    tracking->OnPause();
  }
}

void AppTrackingManager::OnResume() {
  if (const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance()) {
    tracking->OnResume();
  }
}

AppTrackingManager::~AppTrackingManager() {
  if (g_instance == this) g_instance = nullptr;
}

AppTrackingManager* AppTrackingManager::Instance() { return g_instance; }

void AppTrackingManager::AddEvent(AppTrackingEvent event) {
  if (addedEvents_.size() >= kMaxAddedEvents) {
    if (!dropLogged_)
      KIV_LOG(kiv::kLogWarning, "[AppTrackingManager] %u events kept; later events are dropped",
              static_cast<unsigned>(kMaxAddedEvents));
    dropLogged_ = true;
    return;
  }
  addedEvents_.push_back(std::move(event));
}

AppTrackingManager::ConnectServicesTracker::ConnectServicesTracker(AppTrackingManager& owner) : owner_(owner) {
  connections_ +=
      owner.connectToServices.Connect([this](bool success, std::int32_t code) { OnOnlineInitialized(success, code); });
  connections_ += owner.profileInitialized.Connect(
      [this](bool success, std::int32_t code) { OnProfileInitialized(success, code); });
}

void AppTrackingManager::ConnectServicesTracker::OnOnlineInitialized(bool /*success*/, std::int32_t /*code*/) {
  armed = true;
}

void AppTrackingManager::ConnectServicesTracker::OnProfileInitialized(bool /*success*/, std::int32_t /*code*/) {
  if (!armed) return;
  armed = false;
  if (!owner_.internet || !owner_.internet()) return;
  const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance();
  if (!tracking) return;
  tracking->AddEventWithParameters(kEventId, vtotv3::Value(kInteractionResult));
}
