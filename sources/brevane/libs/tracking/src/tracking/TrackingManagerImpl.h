#pragma once
// vtotv3::TrackingManagerImpl: the tracking SDK's manager. For now its least form: the session and
// game-time state that the store's records keep across runs (tracking/EventStore.h's
// NextSessionId, UpdateGameTime, DetectDevice), the values the store stamps on every event it
// stores (StampStoreParameters), the tracking service's address that the online-client link
// publishes, and its add operation, which hands an event to the store. The manager proper (its
// workers, resume and pause) drives these later.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tracking/Event.h"
#include "tracking/Messages.h"

class Nyra;
class PlatformLayer;

namespace vtotv3 {

class DNSClient;
class EventStore;
class NyraManager;

// Where packages go: the tracking service's host (with its port when the locator names one) and
// whether to speak TLS. Published whole: a reader holds an immutable copy.
struct TrackingService {
  std::string trackingHost = kDefaultServiceHost;
  bool useTls = true;
};

class TrackingManagerImpl {
 public:
  explicit TrackingManagerImpl(EventStore& store) : store(store) {}
  TrackingManagerImpl(const TrackingManagerImpl&) = delete;
  TrackingManagerImpl& operator=(const TrackingManagerImpl&) = delete;

  // Adds an event to the store (counted, waking the storing worker unless it is written now).
  bool AddEvent(const std::shared_ptr<Event>& event, bool writeNow);

  // The tracking service as last published; never null.
  std::shared_ptr<const TrackingService> GetTrackingService() const;
  // Publishes a new address: the host always, useTls only when set.
  void SetTrackingService(const std::string& host, const bool* useTls);

  // The session clock's elapsed seconds; 0 while it is not running.
  double SessionElapsed() const;
  void StartSessionClock();
  void StopSessionClock();

  EventStore& store;

  std::atomic<std::uint32_t> sessionNumber{0};
  // Accumulated seconds in game (read without the lock by an update that finds it taken), and the
  // session clock's reading at the last update (under the store's game-time lock).
  std::atomic<double> gameTime{0};
  double lastElapsed = 0;
  bool sessionClockRunning = false;
  std::chrono::steady_clock::time_point sessionClockStart{};
  std::atomic<std::uint32_t> lastUpdateTime{0};
  std::atomic<std::uint32_t> sessionTime{0};
  std::atomic<std::uint32_t> timeBetweenSessions{0};
  std::atomic<bool> resumed{false};
  std::atomic<bool> freshInstall{false};
  std::atomic<bool> sessionTimeTaken{false};
  std::atomic<bool> gapTaken{false};
  std::atomic<bool> deviceRestarted{false};

  // The game's identity, which keys the token cipher, and the version every stored event carries.
  std::uint32_t gameId = 0;
  std::string gameVersion;
  // The device: its connection type for the stamping, its file system for the old markers file.
  std::weak_ptr<PlatformLayer> platform;
  std::weak_ptr<Nyra> onlineClient;
  // The link to the online client; none until the manager builds it.
  std::shared_ptr<NyraManager> nyraManager;
  // The connectivity probe; none until the manager makes it (then counted as not connected).
  std::shared_ptr<DNSClient> dnsClient;
  // Set at the end of a resume, cleared at a pause.
  std::atomic<bool> active{false};
  // Set while the tracking service asks for less; every tenth blocked send trigger clears it.
  std::atomic<bool> networkOverwhelmed{false};
  std::atomic<std::uint32_t> sendTriggerCount{0};
  // The running number of stored events ("Token.bin").
  std::atomic<std::uint32_t> tokenNumber{0};
  // The session values at the last pause, stamped on events added while paused.
  std::atomic<double> pausedSessionTime{0};
  std::atomic<double> pausedGameTime{0};
  std::atomic<std::uint32_t> pausedSessionNumber{0};

 private:
  mutable std::mutex serviceLock_;
  std::shared_ptr<const TrackingService> service_ = std::make_shared<const TrackingService>();
};

}  // namespace vtotv3
