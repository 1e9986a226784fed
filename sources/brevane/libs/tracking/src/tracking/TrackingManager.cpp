#include "tracking/TrackingManager.h"

#include <atomic>
#include <utility>

#include "core/SoleInstance.h"
#include "tracking/DomraConfigManager.h"
#include "tracking/EventStore.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TrackingManagerImpl.h"

namespace vtotv3 {
namespace {

// The manager of the live facade: set at creation, cleared when the facade dies. A caller holding
// the facade keeps it set.
std::atomic<TrackingManagerImpl*> facadeManager{nullptr};

TrackingManagerImpl& Manager() { return *facadeManager.load(std::memory_order_acquire); }

}  // namespace

std::shared_ptr<TrackingManager> TrackingManager::CreateSingleInstance(std::weak_ptr<Nyra> client) {
  return kiv::SoleInstance<TrackingManager>::Create([&]() -> std::shared_ptr<TrackingManager> {
    facadeManager.store(TrackingManagerImpl::GetInstance(std::move(client)), std::memory_order_release);
    return std::shared_ptr<TrackingManager>(new TrackingManager(), &TrackingManager::Destroy);
  });
}

std::shared_ptr<TrackingManager> TrackingManager::GetInstance() {
  std::shared_ptr<TrackingManager> facade = kiv::SoleInstance<TrackingManager>::Get();
  if (!facade) VTOTv3::Log(msg::kManagerGetInstanceMethodShouldNotBeCalled, 3);
  return facade;
}

void TrackingManager::Destroy(TrackingManager* facade) {
  delete facadeManager.exchange(nullptr, std::memory_order_acq_rel);
  delete facade;
}

void TrackingManager::Initialize(int vgi, const std::string& version, const std::string& descriptorText,
                                 const std::string& clientId, const std::shared_ptr<PlatformLayer>& platform) {
  Manager().Initialize(static_cast<std::uint32_t>(vgi), version, descriptorText, clientId, platform);
}

int TrackingManager::AddEvent(const std::shared_ptr<Event>& event) { return Manager().AddEvent(event, false); }

int TrackingManager::AddEventWithValueList(const std::shared_ptr<EventValueList>& list) {
  return Manager().AddEventWithValueList(list);
}

int TrackingManager::AddEventWithParameters(
    int type, const Value& v0, const Value& v1, const Value& v2, const Value& v3, const Value& v4, const Value& v5,
    const Value& v6, const Value& v7, const Value& v8, const Value& v9, const Value& v10, const Value& v11,
    const Value& v12, const Value& v13, const Value& v14, const Value& v15, const Value& v16, const Value& v17,
    const Value& v18, const Value& v19, const Value& v20, const Value& v21, const Value& v22, const Value& v23,
    const Value& v24, const Value& v25, const Value& v26, const Value& v27, const Value& v28, const Value& v29,
    const Value& v30, const Value& v31, const Value& v32, const Value& v33, const Value& v34, const Value& v35,
    const Value& v36, const Value& v37, const Value& v38, const Value& v39) {
  return Manager().AddEventWithParameters(type, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15,
                                          v16, v17, v18, v19, v20, v21, v22, v23, v24, v25, v26, v27, v28, v29, v30,
                                          v31, v32, v33, v34, v35, v36, v37, v38, v39);
}

int TrackingManager::UpdateRemoteConfig(const std::string& configText) {
  // The store's reference: the launch publishes it there atomically, while this may run on an
  // online-client worker.
  DomraConfigManager* remote = Manager().store.remoteConfig.load();
  return remote != nullptr ? remote->Apply(configText) : -1;
}

void TrackingManager::IgnoreEventType(int type) { TrackingManagerImpl::IgnoreEventType(type); }

void TrackingManager::OnResume() { Manager().OnResume(); }

void TrackingManager::OnPause() { Manager().OnPause(); }

void TrackingManager::SetConsentGiven(bool given) { Manager().SetConsentGiven(given); }

bool TrackingManager::ConsentGiven() const { return Manager().ConsentGiven(); }

bool TrackingManager::IsResumed() const { return Manager().resumed.load(); }

}  // namespace vtotv3
