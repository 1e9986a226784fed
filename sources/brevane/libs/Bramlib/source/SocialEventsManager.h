#pragma once
// SocialEventsManager: the game-wide owner of the community events library. One per process, made
// by the game's services and initialised with weak references to the platform layer, the online
// client and the tracking facade. It keeps the working part (SocialEventsManagerImpl: the worker,
// its queue, the local store and the listeners) behind a unique pointer; releasing the holder joins
// the worker.
#include <cstdint>
#include <memory>

class Nyra;
class PlatformLayer;
class SocialEventsManagerImpl;
namespace vtotv3 {
class TrackingManager;
}

class SocialEventsManager {
 public:
  static constexpr std::int32_t kServiceGone = 4;

  // Makes the process-wide manager (no thread yet), or an empty pointer while one made earlier is
  // alive.
  static std::shared_ptr<SocialEventsManager> Create();
  static std::shared_ptr<SocialEventsManager> GetInstance();

  ~SocialEventsManager();
  SocialEventsManager(const SocialEventsManager&) = delete;
  SocialEventsManager& operator=(const SocialEventsManager&) = delete;

  // kServiceGone, and nothing else, when one of the three services is gone; otherwise the working
  // part's Initialize: 0 with the worker started, 1 when it runs already, 5 when no thread could be
  // started.
  std::int32_t Initialize(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                          std::weak_ptr<vtotv3::TrackingManager> tracking);
  bool IsInitialized() const;
  SocialEventsManagerImpl& Impl() { return *impl_; }

 private:
  SocialEventsManager();

  std::unique_ptr<SocialEventsManagerImpl> impl_;
};
