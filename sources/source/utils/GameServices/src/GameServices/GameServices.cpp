/*
 * Builds the game's online services in one constructor and keeps them in a single heap object
 * reached through g_services. Each creator is handed the services made before it, so the order of
 * the constructor's steps follows those needs. The destructor empties the slots one by one through
 * Release, which also reports each name to an observer. The CRM wiring and that observer are kept
 * outside the object, so they can be set before Create and stay set after Destroy.
 */
#include "GameServices/GameServices.h"

#include <utility>

#include "Bramlib/SocialEventsManager.h"
#include "OfflineItemsV2/OfflineStore.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "core/Log.h"
#include "crm/CrmManager.h"
#include "online-client/core/Nyra.h"
#include "OnlineFramework/OnlineFramework.h"
#include "platform/PlatformLayer.h"
#include "popupslib/PopUpsLib.h"
#include "tracking/TrackingManager.h"

namespace {
GameServices* g_services = nullptr;

// A static inside a function is built on first use, so a caller running during static
// initialisation still finds it ready.
std::function<void(CrmManager&)>& CrmWiring() {
  static std::function<void(CrmManager&)> wiring;
  return wiring;
}

std::function<void(const std::string&)>& ReleaseObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

// Empties a slot and tells the observer.
template <class T>
void Release(std::shared_ptr<T>& slot, const char* name) {
  // This drops only the slot's own reference; a service that someone else still shares lives on.
  // The observer hears the name even when the slot was already empty.
  slot.reset();
  if (ReleaseObserver()) ReleaseObserver()(name);
}

// The product code: the client identifier up to its first ':'.
std::string ProductCode(const std::string& clientId) { return clientId.substr(0, clientId.find(':')); }
// The device's location is taken from the start on (the online profile and the tracking envelope
// read it); when location services are off, that is said once here rather than by every reader.
void StartLocator(PlatformLayer* platform) {
  if (!platform || !platform->geoLocator) return;
  platform->geoLocator->Start();
  if (platform->geoLocator->GetState() == static_cast<std::int32_t>(GeoLocatorState::ServicesUnavailable))
    KIV_LOG(kiv::kLogInfo72,
            "[GameServices] no location is known: location services are off (no fixed location is set)");
}
}  // namespace

GameServices::GameServices(const std::string& clientId) {
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `Platform`");
  platform_ = PlatformLayer::Create();
  StartLocator(platform_.get());
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `Nyra`");
  nyra_ = Nyra::CreateInstance(clientId, platform_);
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `TrackingManager`");
  tracking_ = vtotv3::TrackingManager::CreateSingleInstance(nyra_);
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `PopUpsControl`");
  popUps_ = PopUpsLib::Create(tracking_, platform_, std::weak_ptr<void>(), nyra_, std::string());
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `CrmManager`");
  crm_ = CreateCrmManager(popUps_, std::weak_ptr<void>());
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `OnlineFramework`");
  // For "2590:55555:1.0.0:linux:appstore" the product code is "2590"; an identifier without ':' is
  // passed whole.
  framework_ = OnlineFramework::Create(ProductCode(clientId), platform_, nyra_, crm_, tracking_);
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `OfflineStore`");
  offlineStore_ = OfflineStore::Create(nyra_);
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `SaveGameManager`");
  saveGameManager_ = SaveGameManager::Create(nyra_, platform_);
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `SocialEventsManager`");
  socialEvents_ = SocialEventsManager::Create();
  // A missing service leaves the social events uninitialised; the game goes on without them.
  if (socialEvents_) socialEvents_->Initialize(platform_, nyra_, tracking_);
  KIV_LOG(kiv::kLogInfo72, "[GameServices] instances created");
}

GameServices::~GameServices() {
  KIV_LOG(kiv::kLogInfo72, "[GameServices] destroying instances");
  // The slots are emptied by hand because members would otherwise go in reverse order of
  // declaration, which puts framework_ before crm_ and popUps_ before tracking_.
  Release(socialEvents_, "SocialEventsManager");
  // The save-game library's destruction waits for its running workers.
  Release(saveGameManager_, "SaveGameManager");
  Release(offlineStore_, "OfflineStore");
  Release(crm_, "CrmManager");
  Release(tracking_, "TrackingManager");
  Release(framework_, "OnlineFramework");
  Release(popUps_, "PopUpsControl");
  Release(nyra_, "Nyra");
  Release(platform_, "Platform");
  KIV_LOG(kiv::kLogInfo72, "[GameServices] instances destroyed");
}

GameServices* GameServices::Create(const std::string& clientId) {
  // While an instance exists the new clientId is ignored. The pointer is set only after the
  // constructor returns, so Instance() still gives null to the CRM wiring that runs inside it.
  if (!g_services) g_services = new GameServices(clientId);
  return g_services;
}

void GameServices::Destroy() {
  delete g_services;
  g_services = nullptr;
}

GameServices* GameServices::Instance() { return g_services; }

std::shared_ptr<CrmManager> GameServices::CreateCrmManager(std::weak_ptr<PopUpsLib> popUps,
                                                           std::weak_ptr<void> /*unused*/) {
  std::shared_ptr<CrmManager> crm = CrmManager::CreateInstance(std::move(popUps));
  // With no new manager, the wiring is not called.
  if (!crm) return nullptr;
  crm->enabled = true;
  // Calling an empty std::function throws, hence the test. The wiring runs after the switch-on, so
  // what it sets on the manager stands.
  if (CrmWiring()) CrmWiring()(*crm);
  return crm;
}

// This reaches only managers created later; one that already exists is not wired again.
void GameServices::SetCrmWiring(std::function<void(CrmManager&)> wiring) { CrmWiring() = std::move(wiring); }

void GameServices::SetReleaseObserver(std::function<void(const std::string& name)> observer) {
  ReleaseObserver() = std::move(observer);
}
