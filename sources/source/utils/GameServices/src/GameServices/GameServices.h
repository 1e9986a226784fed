#pragma once
// GameServices: the owner of the game's nine process-wide services, on which everything online
// rests. Create makes them in a fixed order (platform layer, online client, tracking facade, web
// pop-ups library, CRM manager, online framework, store catalogue, save-game library, social events
// manager), each step after its log line; Destroy releases them in its own order (the CRM manager
// before the tracking facade, the tracking facade before the online framework). Every service's
// creator keeps a weak reference to what it made and gives nothing while that lives, so a second
// creation never replaces a live service: its slot stays empty. Services are handed to each other
// as weak references only. Main thread only; the online client is released on it.
#include <functional>
#include <memory>
#include <string>

class CrmManager;
class Nyra;
class OfflineStore;
class OnlineFramework;
class PlatformLayer;
class PopUpsLib;
class SaveGameManager;
class SocialEventsManager;
namespace vtotv3 {
class TrackingManager;
}

class GameServices {
 public:
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // Makes the instance when there is none, creating its services in their order with the game's
  // client identifier (its first ':' field is the product code); answers the instance.
  static GameServices* Create(const std::string& clientId);
  // Releases the services in their order and ends the instance; nothing without one.
  static void Destroy();
  // The instance between Create and Destroy; null otherwise.
  static GameServices* Instance();

  // The CRM manager's creation step: the process-wide manager (empty while one is alive), switched
  // on for the frame and handed to the wiring the game installed.
  static std::shared_ptr<CrmManager> CreateCrmManager(std::weak_ptr<PopUpsLib> popUps, std::weak_ptr<void> unused);
  // What the game adds to a new CRM manager (its listeners); may be empty.
  static void SetCrmWiring(std::function<void(CrmManager&)> wiring);
  // Told the log name of each service Destroy has just released (diagnostics); may be empty.
  static void SetReleaseObserver(std::function<void(const std::string& name)> observer);

  const std::shared_ptr<PlatformLayer>& GetPlatform() const { return platform_; }
  const std::shared_ptr<Nyra>& GetNyra() const { return nyra_; }
  const std::shared_ptr<vtotv3::TrackingManager>& GetTrackingManager() const { return tracking_; }
  const std::shared_ptr<PopUpsLib>& GetPopUpsControl() const { return popUps_; }
  const std::shared_ptr<CrmManager>& GetCrmManager() const { return crm_; }
  const std::shared_ptr<OnlineFramework>& GetOnlineFramework() const { return framework_; }
  const std::shared_ptr<OfflineStore>& GetOfflineStore() const { return offlineStore_; }
  const std::shared_ptr<SaveGameManager>& GetSaveGameManager() const { return saveGameManager_; }
  const std::shared_ptr<SocialEventsManager>& GetSocialEventsManager() const { return socialEvents_; }

 private:
  explicit GameServices(const std::string& clientId);
  ~GameServices();

  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  std::shared_ptr<vtotv3::TrackingManager> tracking_;
  std::shared_ptr<PopUpsLib> popUps_;
  std::shared_ptr<CrmManager> crm_;
  std::shared_ptr<OnlineFramework> framework_;
  std::shared_ptr<OfflineStore> offlineStore_;
  std::shared_ptr<SaveGameManager> saveGameManager_;
  std::shared_ptr<SocialEventsManager> socialEvents_;
};
