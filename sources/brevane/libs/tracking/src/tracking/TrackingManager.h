#pragma once
// vtotv3::TrackingManager: the public face of the tracking SDK. One per process: the game's services
// create it right after the online client, and every other library reaches it through GetInstance.
// It holds nothing but the way to the process's manager (tracking/TrackingManagerImpl.h) and
// forwards each call to it; all decisions live there. Releasing the creator's pointer shuts the
// manager down (its workers joined), after which a new facade can be created.
//
// Calling order expected of the game: Initialize once (the launch, before any event), OnResume as
// early as possible after it and on every return to the foreground, OnPause on every move to the
// background; events from the first OnResume on.
#include <memory>
#include <string>

#include "tracking/Value.h"

class Nyra;
class PlatformLayer;

namespace vtotv3 {

class Event;
struct EventValueList;

class TrackingManager {
 public:
  // Makes the process-wide facade and its manager (which starts its workers), or an empty pointer
  // while one made earlier is alive.
  static std::shared_ptr<TrackingManager> CreateSingleInstance(std::weak_ptr<Nyra> client);
  // The live facade; empty, with a log line, when there is none.
  static std::shared_ptr<TrackingManager> GetInstance();

  TrackingManager(const TrackingManager&) = delete;
  TrackingManager& operator=(const TrackingManager&) = delete;

  // The launch: the game's identifier and version, the events descriptor (JSON text), the client
  // identifier and the platform layer.
  void Initialize(int vgi, const std::string& version, const std::string& descriptorText, const std::string& clientId,
                  const std::shared_ptr<PlatformLayer>& platform);
  // 1 accepted, 2 refused.
  int AddEvent(const std::shared_ptr<Event>& event);
  // 1 accepted, 2 refused, 0 when the number of values does not match the descriptor.
  int AddEventWithValueList(const std::shared_ptr<EventValueList>& list);
  // The given values, the empty sentinels left out, paired in order with the descriptor's names.
  int AddEventWithParameters(
      int type, const Value& v0 = Value::Empty(), const Value& v1 = Value::Empty(), const Value& v2 = Value::Empty(),
      const Value& v3 = Value::Empty(), const Value& v4 = Value::Empty(), const Value& v5 = Value::Empty(),
      const Value& v6 = Value::Empty(), const Value& v7 = Value::Empty(), const Value& v8 = Value::Empty(),
      const Value& v9 = Value::Empty(), const Value& v10 = Value::Empty(), const Value& v11 = Value::Empty(),
      const Value& v12 = Value::Empty(), const Value& v13 = Value::Empty(), const Value& v14 = Value::Empty(),
      const Value& v15 = Value::Empty(), const Value& v16 = Value::Empty(), const Value& v17 = Value::Empty(),
      const Value& v18 = Value::Empty(), const Value& v19 = Value::Empty(), const Value& v20 = Value::Empty(),
      const Value& v21 = Value::Empty(), const Value& v22 = Value::Empty(), const Value& v23 = Value::Empty(),
      const Value& v24 = Value::Empty(), const Value& v25 = Value::Empty(), const Value& v26 = Value::Empty(),
      const Value& v27 = Value::Empty(), const Value& v28 = Value::Empty(), const Value& v29 = Value::Empty(),
      const Value& v30 = Value::Empty(), const Value& v31 = Value::Empty(), const Value& v32 = Value::Empty(),
      const Value& v33 = Value::Empty(), const Value& v34 = Value::Empty(), const Value& v35 = Value::Empty(),
      const Value& v36 = Value::Empty(), const Value& v37 = Value::Empty(), const Value& v38 = Value::Empty(),
      const Value& v39 = Value::Empty());
  // The remote configuration's result for the text (tracking/DomraConfigManager.h); -1 before
  // Initialize, nothing stored.
  int UpdateRemoteConfig(const std::string& configText);
  // The player's answer for tracking (TrackingManagerImpl::SetConsentGiven): while refused nothing
  // is queued or sent and what was stored is erased.
  void SetConsentGiven(bool given);
  bool ConsentGiven() const;
  // Lets a type be added while the game is paused without a report.
  static void IgnoreEventType(int type);
  void OnResume();
  void OnPause();
  // Between a resume and a pause; the game's launch pointcut waits for it.
  bool IsResumed() const;

 private:
  TrackingManager() = default;
  ~TrackingManager() = default;
  // Frees the manager (its shutdown), then the facade.
  static void Destroy(TrackingManager* facade);
};

}  // namespace vtotv3
