#pragma once
// AppTrackingManager: the game's single front to the tracking SDK. It starts the SDK with the
// game's identity and the built-in events descriptor, checks every game event against the
// descriptor's parameter names and forwards it as a row of 35 values in the descriptor's order,
// owns the tracking hub (TrackingMgr) and its subscriptions, keeps the named play timers, the
// parameter storage the trackers park sets in across sessions, the purchase count, the first-launch
// flag and the tracking-authorisation status, persisted in the record "tracking". One instance,
// reachable process-wide while it exists; main thread only.
//
// Messages carry the prefixes "[AppTrackingManager][E] ", "[W] " and "[N] " and go to the log at
// the debug level (the SDK's refusals are its own).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Profile/PlayTimer.h"
#include "Profile/StoreManager.h"
#include "Profile/TrackingMgr.h"
#include "Profile/TrackingParams.h"
#include "core/KivString.h"
#include "mirel/RecordDB.h"

namespace vtotv3 {
class TrackingManager;
}
class TrackingSubscription;

class AppTrackingManager : public PurchaseListener {
 public:
  // The number of values of every row handed to the SDK.
  static constexpr std::size_t kRowSize = 35;
  // The record is written only with more free space than this.
  static constexpr std::uint64_t kMinFreeSpace = 10ull * 1024 * 1024;
  static constexpr std::int32_t kConsentEvent = 401629;
  // The event ids the manager subscribes to, in order.
  static constexpr std::int32_t kSubscribedEvents[] = {51903, 106282, 51817,  51904, 51906,
                                                       51909, 51908,  205672, 51833, 399023};

  // The game as the tracking SDK names it.
  struct Identity {
    std::int32_t vgi = 0;
    std::string version;
    std::string clientId;
  };

  // Sets the process-wide pointer, reads the descriptor's parameter names (the built-in descriptor
  // unless another text is given), builds the hub with the trackers the installed makers make and
  // subscribes to them. Nothing is loaded, nothing reaches the SDK until Init.
  AppTrackingManager();
  explicit AppTrackingManager(const std::string& descriptorText);
  ~AppTrackingManager() override;
  AppTrackingManager(const AppTrackingManager&) = delete;
  AppTrackingManager& operator=(const AppTrackingManager&) = delete;
  static AppTrackingManager* Instance();

  // The launch: starts the facade (when there is one) with the identity and the descriptor and
  // resumes it, joins the store's purchase listeners, loads the record, then fires the hub's launch
  // signal with the calendar time and the first-launch flag (cleared afterwards).
  void Init(const Identity& identity, std::shared_ptr<vtotv3::TrackingManager> facade);

  // Every frame: advances the running timers; while active, a pending purchase is signalled.
  void Update(std::uint32_t frameMs);
  // The move to the background: the hub's pause signal, the SDK's pause, inactive, the record saved.
  void OnPause();
  // The return to the foreground: the hub's resume signal, the SDK's resume, active again.
  void OnResume();
  // Writes the record when more than kMinFreeSpace bytes are free (else it stays in memory).
  void SaveRecord();

  // The one entry of game events: the values of the event's descriptor names in order ("0" with a
  // note for a missing one; extra ones are dropped), padded with empty sentinels or cut to 35, then
  // handed to the facade. An id the descriptor lacks is forwarded with 35 empty sentinels.
  void AddEvent(const TrackingParams& event);
  // The row AddEvent hands on, with the note of the missing names ("[name = 0 ]" each).
  std::vector<vtotv3::Value> MakeRow(const TrackingParams& event, std::string& note) const;
  // The platform's tracking authorisation (0 not determined, 1 authorised, 2 denied, 3 restricted):
  // kept, saved, and sent as event 401629.
  void TrackConsentStatus(std::int32_t status);

  // The parameter storage: sets parked under a key (integers, floats and texts; other values are
  // left out), loaded into a target (left unchanged when the key holds no object) and removed.
  // Saved with the record.
  void StoreParams(const std::string& key, const TrackingParams& params);
  void LoadStoredParams(const std::string& key, TrackingParams& target) const;
  void RemoveStoredParams(const std::string& key);
  const std::string& ParamsStorage() const { return paramsStorage_; }
  // Takes a stored text (outside bytes, as the record brings it): kept only when it is a JSON object
  // of objects, else the storage is emptied with a log line.
  void SetParamsStorage(const std::string& text);

  // A new paused timer at 0 under the name (holders of an older one keep it, no longer advanced);
  // the stored timer, or a new paused one that is not stored.
  void ResetTimer(const std::string& name);
  std::shared_ptr<PlayTimer> GetTimer(const std::string& name) const;

  // PurchaseListener: a successful purchase is counted (unless flagged not counted), kept, and
  // signalled in the next active frame.
  void OnPurchaseResult(const PurchaseRecord& record, std::int32_t result, const kiv::String& message,
                        std::int64_t extra) override;
  void OnPurchaseIdSeen(std::int32_t /*id*/) override {}

  TrackingMgr& Hub() { return *hub_; }
  // The hub of the live manager; null while there is none (firing code tests it).
  static TrackingMgr* LiveHub();
  // The parameter names of the event in descriptor order; null for an unknown id.
  const std::vector<kiv::String>* DescriptorNames(std::int32_t eventId) const;
  const std::set<std::shared_ptr<TrackingSubscription>>& Subscriptions() const { return subscriptions_; }
  std::int32_t PurchaseCount() const { return purchaseCount_; }
  std::int32_t TrackingAuthorized() const { return trackingAuthorized_; }
  bool FirstLaunch() const { return firstLaunch_; }
  bool Active() const { return active_; }

  // The last rows handed on (at most kKeptEvents, oldest dropped) and how many there were in all:
  // what the game's debug views and tests read.
  static constexpr std::size_t kKeptEvents = 256;
  const std::deque<TrackingParams>& AddedEvents() const { return addedEvents_; }
  std::uint64_t AddedEventCount() const { return addedEventCount_; }

 private:
  void ReadDescriptor(const std::string& text);
  void ConfigureRecord();
  void LoadRecord();

  // Weak: the game services own the facade, and releasing theirs shuts the SDK down.
  std::weak_ptr<vtotv3::TrackingManager> facade_;
  std::map<std::string, std::shared_ptr<PlayTimer>> timers_;
  std::map<std::int32_t, std::vector<kiv::String>> descriptor_;
  std::int32_t purchaseCount_ = 0;
  bool purchasePending_ = false;
  bool active_ = true;
  bool firstLaunch_ = true;
  RecordDB record_;
  std::string paramsStorage_;
  PurchaseRecord lastPurchase_;
  std::shared_ptr<TrackingMgr> hub_;
  std::int32_t trackingAuthorized_ = 0;
  std::set<std::shared_ptr<TrackingSubscription>> subscriptions_;
  std::deque<TrackingParams> addedEvents_;
  std::uint64_t addedEventCount_ = 0;
};
