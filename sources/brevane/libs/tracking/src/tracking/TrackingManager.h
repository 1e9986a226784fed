#pragma once
// vtotv3::TrackingManager: the tracking SDK's facade. One per process, made by the game's services
// with a weak reference to the online client. For now the least of it: the instance, whether its
// initialisation finished (the pointcut manager postpones launch and resume pointcuts until it
// has), and the events sent through it, kept in order (their upload comes with the SDK).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

class Nyra;

namespace vtotv3 {

class TrackingManager {
 public:
  // One sent event: its id and its parameters.
  struct Event {
    std::int32_t id = 0;
    Json::Value parameters;
  };

  // Makes the process-wide facade, or an empty pointer while one made earlier is alive.
  static std::shared_ptr<TrackingManager> CreateSingleInstance(std::weak_ptr<Nyra> client);
  // The live facade, empty when there is none.
  static std::shared_ptr<TrackingManager> GetInstance();

  ~TrackingManager();
  TrackingManager(const TrackingManager&) = delete;
  TrackingManager& operator=(const TrackingManager&) = delete;

  // Records an event.
  void SendEvent(std::int32_t id, const Json::Value& parameters);
  // The events sent so far, oldest first.
  std::vector<Event> SentEvents() const;

  // Set once the facade finished its initialisation (at creation, while nothing is uploaded).
  bool IsInitialized() const { return initialized_; }
  const std::weak_ptr<Nyra>& Client() const { return client_; }

 private:
  explicit TrackingManager(std::weak_ptr<Nyra> client);

  std::weak_ptr<Nyra> client_;
  bool initialized_ = true;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace vtotv3
