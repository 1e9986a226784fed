#pragma once
// SocialEventsManagerImpl: the community events library's working part. One worker thread first
// restores the events kept on the device (the local store: one XXTEA-enciphered JSON file under the
// documents folder's "EventConfig"), then authorises the player's account for the social scope and
// serves a queue of requests one at a time: applying the events configuration, reading the
// account's participations, reading the events and merging them, dismissing a finished event.
// Listeners hear of added, updated and removed events on the worker.
//
// Threads: the owner's thread makes, initialises, pushes and destroys; the worker does everything
// else, every online call (synchronously) and every listener call included. The event map and the
// id sets belong to the worker while it runs; destruction touches them only after the join.
// Locks: the state lock (load and save) and the queue lock are taken inside a pass, never the other
// way round.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Bramlib/SocialEvent.h"
#include "Bramlib/SocialEventsListener.h"
#include "Bramlib/SocialEventsRequest.h"
#include "online-client/core/NyraRequest.h"
#include "tracking/TrackingJson.h"

class Nyra;
class PlatformFileSystem;
class PlatformLayer;
namespace vtotv3 {
class Event;
class TrackingManager;
}  // namespace vtotv3
namespace vtwebtools {
class Clock;
}

class SocialEventsManagerImpl {
 public:
  // Results: 0, 1 already running, 3 member missing (SocialEvent), 4 a service handle expired, 5 the
  // worker thread could not be started.
  static constexpr std::int32_t kAlreadyRunning = 1;
  static constexpr std::int32_t kThreadNotStarted = 5;
  // The pause after every pass of the worker that was woken while running.
  static constexpr std::int32_t kPassPauseMs = 100;
  // The folder of the per-service stores and the legacy store's name.
  static constexpr char kStoreFolder[] = "EventConfig";
  static constexpr char kLegacyStoreName[] = "EventsConfig";
  // The tracking event of a new or changed event.
  static constexpr std::int32_t kTrackingEventType = 51927;

  // Starts a thread running the function; throws std::system_error when none can be started.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  // Takes the tracking events in place of the tracking facade's AddEvent (a recorder in tests); the
  // facade's handle must still be alive for an event to go anywhere.
  using TrackingSink = std::function<void(const std::shared_ptr<vtotv3::Event>&)>;

  SocialEventsManagerImpl();
  // Stops the worker (a wait ends at once), cancels the three reusable online requests (606) and
  // joins; queued requests are dropped unprocessed.
  ~SocialEventsManagerImpl();
  SocialEventsManagerImpl(const SocialEventsManagerImpl&) = delete;
  SocialEventsManagerImpl& operator=(const SocialEventsManagerImpl&) = delete;

  // kAlreadyRunning when running; otherwise keeps the handles and starts the worker: 0, or
  // kThreadNotStarted (logged, nothing running) when no thread can be had.
  std::int32_t Initialize(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                          std::weak_ptr<vtotv3::TrackingManager> tracking);
  bool IsRunning() const { return running_.load(); }

  // Appends the request to the queue and wakes the worker. Any thread.
  void PushRequest(std::shared_ptr<SocialEventsRequest> request);
  // Queues the events configuration (a copy of it) for the manager's account type.
  void QueueConfig(const vtotv3::JsonValue& config);
  // Queues the dismissal of a finished event.
  void QueueDismissal(const std::string& eventId);
  // Listeners are held weakly; an expired one is skipped and stays in the list.
  void AddListener(std::weak_ptr<SocialEventsListener> listener);
  void RemoveListener(const std::shared_ptr<SocialEventsListener>& listener);

  // Settings, called before Initialize: the worker reads them from its start on.
  void SetAccountType(std::int32_t accountType) { accountType_ = accountType; }
  void SetSummaryKey(const std::string& key) { summaryKey_ = key; }
  void SetLegacyFileName(bool legacy) { legacyFileName_ = legacy; }
  void SetClock(vtwebtools::Clock* clock) { clock_ = clock; }
  void SetThreadStarter(ThreadStarter starter) { threadStarter_ = std::move(starter); }
  void SetTrackingSink(TrackingSink sink) { trackingSink_ = std::move(sink); }

  // The store's file name (documents-relative) for the authentication service's address: the
  // address percent-encoded into one name inside kStoreFolder, so no "/" or ".." of it steers the
  // path.
  static std::string StoreFileName(const std::string& serviceUrl);
  // The store's JSON text for the events and finished ids, and its reading: false when the text is
  // no JSON; loaded receives the events of well-formed "data" elements in order, finished the
  // string ids.
  static std::string StoreText(const std::vector<std::shared_ptr<SocialEvent>>& events,
                               const std::set<std::string>& finished);
  static bool ReadStoreText(const std::string& text, std::vector<std::shared_ptr<SocialEvent>>& loaded,
                            std::set<std::string>& finished);
  // The answers' readers: the account's participation ids (false when the joined records are no
  // JSON document), the events of an events answer's records, and the summary's entries.
  static bool ReadParticipations(const std::string& joined, std::vector<std::string>& ids);
  static std::vector<std::shared_ptr<SocialEvent>> ReadEventRecords(const std::vector<std::string>& records);
  static std::vector<std::shared_ptr<SocialEvent>> ReadSummary(const std::string& text);
  // The summary text of the events, in the given order.
  static std::string SummaryText(const std::vector<std::shared_ptr<SocialEvent>>& events);

  // Worker-side state, read by tests after the worker has served what they pushed (the worker is
  // then waiting, or joined).
  std::set<std::string> FetchIds() const { return fetchIds_; }
  std::set<std::string> AdvertisementIds() const { return advertisementIds_; }
  std::set<std::string> ParticipationIds() const { return participationIds_; }
  std::set<std::string> ParticipatingIds() const { return participatingIds_; }
  std::set<std::string> FinishedIds() const { return finishedIds_; }
  std::vector<std::string> EventIds() const;
  std::shared_ptr<SocialEvent> FindEvent(const std::string& id) const;
  // Requests served so far (any kind, also the ignored ones).
  std::uint64_t ServedCount() const { return served_.load(); }
  // The three reusable online requests.
  const NyraRequest& AccountRequest() const { return accountRequest_; }
  const NyraRequest& SummaryWriteRequest() const { return summaryWriteRequest_; }
  const NyraRequest& SummaryReadRequest() const { return summaryReadRequest_; }

  // The worker's operations (public for the worker's own tests; they run on the worker).
  void WorkerMain();
  void LoadLocalState();
  void SaveLocalState();
  void ProcessRequest(const std::shared_ptr<SocialEventsRequest>& request);
  void ApplyConfig(const vtotv3::JsonValue& config, std::int32_t accountType);
  void FetchParticipations(std::int32_t accountType);
  void FetchEvents(const vtotv3::JsonValue& ids, std::int32_t accountType);
  void DismissEvent(const vtotv3::JsonValue& id);
  void MergeEvents(const std::vector<std::shared_ptr<SocialEvent>>& fetched, std::int32_t accountType);
  void UploadSummary();
  void TrackEvent(const std::string& eventId, const SocialEvent& event);
  enum class Notice { kUpdated, kAdded, kRemoved };
  // The listeners still alive, taken under the lock and returned in the order they were added.
  std::vector<std::shared_ptr<SocialEventsListener>> LiveListeners();
  void NotifyListeners(Notice notice, const SocialEventList& events);

 private:
  // The store's documents-relative name (false, logged, when there is none: no online client or
  // address); the file system and documents root of the platform layer (null when gone).
  bool StoreName(std::string& name);
  PlatformFileSystem* FileSystem(std::shared_ptr<PlatformLayer>& holder);
  // Reads the named store (documents-relative) within the size cap: 0, else the read's code.
  std::int32_t ReadStore(PlatformFileSystem& files, const std::string& name, std::string& bytes);
  // Inserts an event unless its id is present (the present record stays).
  void InsertEvent(const std::string& id, std::shared_ptr<SocialEvent> event);
  static std::string IdOf(const SocialEvent& event);

  std::atomic<bool> running_{false};
  std::atomic<bool> authorised_{false};
  std::deque<std::shared_ptr<SocialEventsRequest>> queue_;
  std::mutex queueLock_;
  // The event map keeps the order in which ids arrived beside the lookup: the store, the summary
  // and the lists handed out follow it, so runs are reproducible.
  std::unordered_map<std::string, std::shared_ptr<SocialEvent>> events_;
  std::vector<std::string> eventOrder_;
  std::set<std::string> fetchIds_;
  std::set<std::string> advertisementIds_;
  std::set<std::string> participationIds_;
  std::set<std::string> participatingIds_;
  std::set<std::string> finishedIds_;
  std::mutex stateLock_;
  // Signalled by a push and at destruction; waits on the queue lock, so a push between the check
  // and the wait is never missed.
  std::condition_variable wakeUp_;
  std::thread worker_;
  std::string lastConfigDigest_;
  vtotv3::JsonDocument scratch_;
  NyraRequest accountRequest_;
  NyraRequest summaryWriteRequest_;
  NyraRequest summaryReadRequest_;
  std::weak_ptr<PlatformLayer> platform_;
  std::weak_ptr<Nyra> client_;
  std::weak_ptr<vtotv3::TrackingManager> tracking_;
  std::mutex listenersLock_;
  std::vector<std::weak_ptr<SocialEventsListener>> listeners_;
  std::int32_t accountType_ = 0;
  std::uint32_t storageKey_[4] = {};
  std::string summaryKey_;
  bool legacyFileName_ = false;
  vtwebtools::Clock* clock_ = nullptr;
  ThreadStarter threadStarter_;
  TrackingSink trackingSink_;
  std::atomic<std::uint64_t> served_{0};
};
