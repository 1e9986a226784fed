#pragma once
// vtotv3::TrackingManagerImpl: the tracking SDK's manager. For now its least form: the session and
// game-time state that the store's records keep across runs (tracking/EventStore.h's
// NextSessionId, UpdateGameTime, DetectDevice), and its add operation, which hands an event to the
// store. The manager proper (its workers, resume and pause) drives these later.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "tracking/Event.h"

namespace vtotv3 {

class EventStore;

class TrackingManagerImpl {
 public:
  explicit TrackingManagerImpl(EventStore& store) : store(store) {}
  TrackingManagerImpl(const TrackingManagerImpl&) = delete;
  TrackingManagerImpl& operator=(const TrackingManagerImpl&) = delete;

  // Adds an event to the store (counted, waking the storing worker unless it is written now).
  bool AddEvent(const std::shared_ptr<Event>& event, bool writeNow);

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
};

}  // namespace vtotv3
