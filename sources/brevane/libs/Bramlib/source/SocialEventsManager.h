#pragma once
// SocialEventsManager: the community events library's manager. One per process, made by the game's
// services and initialised with weak references to the platform layer, the online client and the
// tracking facade. For now the least of it: its creation and initialisation; the events it fetches
// come with the library.
#include <cstdint>
#include <memory>

class Nyra;
class PlatformLayer;
namespace vtotv3 {
class TrackingManager;
}

class SocialEventsManager {
 public:
  static constexpr std::int32_t kServiceGone = 4;

  // Makes the process-wide manager, or an empty pointer while one made earlier is alive.
  static std::shared_ptr<SocialEventsManager> Create();
  static std::shared_ptr<SocialEventsManager> GetInstance();

  ~SocialEventsManager();
  SocialEventsManager(const SocialEventsManager&) = delete;
  SocialEventsManager& operator=(const SocialEventsManager&) = delete;

  // 0, or kServiceGone when one of the three services is gone (the manager stays uninitialised).
  std::int32_t Initialize(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                          std::weak_ptr<vtotv3::TrackingManager> tracking);
  bool IsInitialized() const { return initialized_; }

 private:
  SocialEventsManager();

  std::weak_ptr<PlatformLayer> platform_;
  std::weak_ptr<Nyra> client_;
  std::weak_ptr<vtotv3::TrackingManager> tracking_;
  bool initialized_ = false;
};
