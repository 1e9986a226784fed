#pragma once
// vtotv3::EventStore: the storage hub of the tracking SDK, one per manager. It holds the paths of
// the store files in the data folder, one open stream writer per event queue file, the events
// descriptor and its index by type, the in-memory queues that feed the storing worker, the per-type
// counters, the tunable limits and the flags. The parts of the SDK work directly on these fields
// under the locks named beside them.
//
// An event enters through Push, which refuses it (tracking disabled or refused by the player, type
// deactivated), chooses its
// queue kind, counts it per type, and either appends it to its queue file at once (write-now) or
// hands it to the storing worker through incomingQueue without ever waiting on the worker: while
// the worker holds incomingLock, events wait in overflowQueue and the next push that gets the lock
// moves them, in order, in front of itself.
//
// Three one-record state files keep the session number ("Sessions.bin"), the game time
// ("Timer.bin") and the last device event sent ("Device.bin") across runs, for the manager's
// resume and pause. Each is replaced whole (a kill leaves the old record or the new one); a
// damaged one is reported and started afresh.
//
// Every stored event can be mirrored for testers (MirrorEvent): appended as a text line to
// "Quorrin.bin" while the QA switch LOG is on, and sent to the QA server's clients while TCP is.
//
// Sending: every send interval the one-second network tick pushes a send trigger; the storing
// worker hands the filled queue files over (".Async") and wakes the batching worker, whose sending
// cycle builds packages of the non-batched queues (at most packagesLimit events per version and
// token), merges and promotes the batched ones (Batcher), and hands each package to one of at most
// sixteen upload clients; a package no client takes goes back into the queue files. Once per
// store, the first send trigger posts the recovery of what a killed run left: crash backups of
// packages in flight and hand-over files no cycle consumed. Delivery is at least once.
//
// Lock order where two are held: incomingLock before overflowLock; batchLock, then tokenFileLock,
// then a state file's own lock. A queue writer's own lock and FileSystemLock are taken inside any
// of them; FileSystemLock is innermost. clientsLock is held alone.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tracking/Event.h"
#include "tracking/Stream.h"
#include "tracking/TrackingJson.h"

namespace boost::asio {
class io_context;
}

namespace vtotv3 {

class AsyncHTTPClient;
class DomraConfigManager;
class EventList;
class NetworkTimer;
class TCPServer;
class TrackingManagerImpl;

// Per-type counts of added events: a fixed table of (type, count) slots, type 0 marking a free
// slot. A type's home slot is the MurmurHash3 finaliser of the type masked to the table; a taken
// slot moves it on to the next (wrapping). Slots are claimed with a compare-and-swap, so two types
// never share one; the walk stops after one turn, so a type that finds no slot in a full table is
// not counted. The network tick reads and resets the counts for its rate check.
class TypeCounters {
 public:
  static constexpr std::uint32_t kCapacity = 1024;

  struct Slot {
    std::atomic<std::uint32_t> type{0};
    std::atomic<std::uint32_t> count{0};
  };

  static std::uint32_t HomeSlot(std::uint32_t type);
  // Adds one to the type's count; false when the table has no slot for it (or type is 0).
  bool Count(std::uint32_t type);
  // The type's count, 0 when it has no slot.
  std::uint32_t CountOf(std::uint32_t type) const;
  // Sets the type's count back to 0 (a type without a slot has nothing to reset).
  void Reset(std::uint32_t type);
  // The slot that holds the type, or -1.
  int SlotOf(std::uint32_t type) const;

  std::array<Slot, kCapacity> slots;
};

// A cached access token: the clear token (the temporary one in the temporary record), the text as
// stored in its file (enciphered; empty in the temporary record) and the file.
struct TokenRecord {
  bool loaded = false;
  std::string token;
  std::string stored;
  std::string path;
};

// What a read of the current temporary token found.
struct TemporaryTokenResult {
  bool found = false;
  std::string token;
  std::string path;
};

// Temporary token to the (enciphered) access token linked to it, for one sending cycle.
using LinkedTokenMap = std::map<std::string, std::string>;

// (version, access token) to the package collecting the events of that pair, for one sending cycle.
using PackageMap = std::map<std::pair<std::string, std::string>, std::shared_ptr<EventList>>;

// (type, count) of every counted type, in slot order.
using TypeCounts = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The prefix of every temporary token, and the token of an event whose token is not known.
inline constexpr char kTemporaryTokenPrefix[] = "!TEMP!_";

// The queue file of one queue kind: its name in texts, its paths, its writer and the error id a
// failed write raises.
struct QueueRow {
  const char* name;
  const std::string* path;
  const std::string* asyncPath;
  StreamWriter* writer;
  int errorId;
  const char* pushingText;
  const char* failureText;
};

class EventStore {
 public:
  // Builds the store on a data folder whose path ends with "/": makes the folder private (0700),
  // removes temporary files a killed state-file replacement left, and opens the six queue writers
  // (each file is created empty; its header comes with its first record).
  EventStore(const std::string& dataFolder, const std::string& secondFolder);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  // Adding events. True when the event was queued, written, or dropped as a buffer flush that
  // found the worker busy; false when refused. A write-now event whose append fails is tried once
  // more after the queue file was repaired.
  bool Push(const std::shared_ptr<Event>& event, bool countIt, bool wake, bool writeNow);
  // Makes sure events parked in overflowQueue reach the storing worker: while some are parked,
  // pushes a buffer-flush control event (type 6), whose push moves them over.
  void RequestBufferFlush();
  // Appends one event to the queue file of its queueKind. fromPush false (the storing worker, with
  // incomingLock held): the front of incomingQueue is the event and goes after a successful write.
  // True when the record was written.
  bool WriteQueues(const std::shared_ptr<Event>& event, bool fromPush);
  // The row of a queue kind (3 shares Batching's); null above 6.
  const QueueRow* RowOf(std::uint32_t queueKind) const;

  // The descriptor.
  const JsonValue& GetDescriptorEntry(int type) const;
  bool HasBatchSize(int type) const;
  void CountEvent(const Event& event, bool countIt);
  // The kind Push gives the event (it also stores it in the event).
  std::uint32_t ChooseQueueKind(Event& event) const;

  // Records. The next session number (1 on a first run or after a damaged record).
  std::uint32_t NextSessionId();
  // Accumulates the game time across sessions and device restarts and answers it; a call that
  // finds another one running answers the last known value without waiting.
  double UpdateGameTime();
  // Adds the device event when forced or when the device changed since the one recorded, and
  // records it when it changed.
  void DetectDevice(bool force);

  // Access tokens. The text an event gets as "fat": the enciphered cached token, else the current
  // temporary token, else a newly issued one; "N/A" while the token request is refused or when a
  // temporary token cannot be kept.
  std::string GetTokenForEvents();
  // Reads "FAT.bin"; an unreadable or undecipherable file is removed and reported.
  TokenRecord LoadCachedToken();
  void ClearTokensIfRefused(bool refused);
  // The text before the token's first ","; without one the empty text, reported.
  std::string TokenAccountPart(const std::string& token);
  // The control events of the online-client link, as the storing worker hands them on: a new
  // token (8), linking started after a change of credentials (9), the token refused (10).
  void OnNewToken(const std::string& token);
  void OnLinkingStarted();
  void OnTokenRefused() { ClearTokensIfRefused(true); }
  // The temporary token a file's first record holds; a file without one is removed, reported.
  TemporaryTokenResult ReadTemporaryToken(const std::string& path);
  // The links of a linked-token file; unusable records are reported and skipped, a later record
  // for the same temporary token wins.
  LinkedTokenMap ReadLinkedTokens(const std::string& path);
  // The token linked to a temporary token, else "N/A".
  static std::string ResolveTemporaryToken(const std::string& temporaryToken, const LinkedTokenMap& links,
                                           const std::string& eventUuid);
  // The sending side's rule for an event whose token is temporary: the cycle's current temporary
  // token holds the event back (written back to its queue, not counted again; answers true),
  // any other takes its linked token. Events with a real token are left alone.
  bool HoldBackOrResolve(const std::shared_ptr<Event>& event, const std::string& currentTemporaryToken,
                         const LinkedTokenMap& links);

  // Completes an event with what only the storing side knows ("ses_t", "gt", "ses_id",
  // "connectivity", the root's running "token", "ver", "fat"), each only when it is missing.
  void StampStoreParameters(const std::shared_ptr<Event>& event);
  // The next running number, kept in "Token.bin" (carried over from the previous version's markers
  // file the first time the file is missing).
  std::uint32_t NextTokenNumber();
  // The connectivity value id of a connection-type code (152148 for unknown codes).
  static std::int32_t ConnectivityValueId(std::int32_t connectionType);

  // The storing worker: waits on storeSignal and drains incomingQueue until storeStop is set.
  void StoreWorker();
  // Handles the events of incomingQueue until it is empty; the caller holds incomingLock and
  // marks its thread with a HoldsIncoming for the time.
  void DrainIncoming();
  // After the workers stopped: writes what incomingQueue and overflowQueue still hold (send
  // triggers are dropped, no cycle runs any more).
  void DrainAtShutdown();
  // Marks, for its lifetime, the thread as the holder of incomingLock: a push made on that thread
  // (a report about a stored event, a buffer flush) joins incomingQueue directly instead of trying
  // the lock its own thread holds.
  struct HoldsIncoming {
    HoldsIncoming();
    ~HoldsIncoming();
    HoldsIncoming(const HoldsIncoming&) = delete;
    HoldsIncoming& operator=(const HoldsIncoming&) = delete;
  };
  // Enciphers the values of the parameters the descriptor marks (padded to 8 characters first),
  // keeping a value in clear text when it does not survive the round trip.
  void EncryptParameters(Event& event);
  // Posted when a send trigger finds the recovery of unsent events not yet started; none: only the
  // flag tells.
  std::function<void()> postRecovery;

  // Reports an event that fails validation with a validation-status event (never for a report).
  void ReportInvalidEvent(const Event& event, int errorId, const std::string& context);

  // Sending. The batching worker: waits on batchSignal and runs one sending cycle per wake-up until
  // batchStop; a cycle before the manager's launch consumes nothing and folds the links back.
  void BatchWorker();
  void RunSendingCycle();
  // Turns the hand-over file of a non-batched kind (0, 1, 4, 6) into packages: duplicates,
  // unparsable and damaged records are dropped, events of the cycle's temporary token held back,
  // routing parameters removed; a package that reaches packagesLimit goes at once, the others when
  // the file is done. The file is removed.
  void BuildPackage(std::uint32_t kind, const std::shared_ptr<Event>& scratch, const LinkedTokenMap& links,
                    const std::string& currentTemporaryToken, PackageMap& packages);
  // Validates the package and sends it, or reports it and isolates its invalid events; the package
  // is empty afterwards, under a fresh UUID, and keeps collecting.
  void ValidateAndSend(const std::shared_ptr<EventList>& package);
  void IsolateInvalidEvents(const EventList& package,
                            const std::vector<std::pair<std::uint32_t, std::uint32_t>>& invalidEvents);
  // Puts the valid events back into their queue files under the package's token and answers the
  // package of the invalid ones (led by an announcement, at most packagesLimit events, the others
  // put back); null when there are none.
  std::shared_ptr<EventList> ValidatePackage(const EventList& package,
                                             const std::vector<std::pair<std::uint32_t, std::uint32_t>>& invalidEvents,
                                             std::shared_ptr<Event>& announcement);
  // Starts the upload on an idle client (a new one while fewer than sixteen exist); with sixteen
  // busy the first package goes back to the queue files, and while the network stays overwhelmed
  // the next ones wait for a client, looking every 10 ms.
  void Dispatch(const std::shared_ptr<EventList>& package);
  // The first idle client; failed clients are replaced in place on the way. Null when none.
  std::shared_ptr<AsyncHTTPClient> FindIdleClient();
  // The package's events back into their queue files, "fat" set to its token ("N/A" without one).
  void PushBackPackage(EventList& package);
  // Promotes a merged batch: a streamed event again, same UUID, new time stamps.
  void PromoteBatch(const std::shared_ptr<Event>& event);

  // Recovery of unsent events, once per store: crash backups and leftover hand-over files go back
  // into the queue files, leftover links back into "Linked.bin". A later call does nothing.
  void RecoverUnsent();
  // Puts back every record of a hand-over file, or of a queue file kept aside (kept: read past a
  // damaged header too); the file goes once its reading reached the end, else a hand-over file is
  // kept aside and a kept one stays.
  void PushBackHandOverFile(const std::shared_ptr<Event>& scratch, const std::string& path, bool kept = false);
  // Appends the records of the linked hand-over file to "Linked.bin" and removes it.
  void FoldLinkedHandOver();

  // The network tick. Start makes the timer on the I/O service and arms the first tick one second
  // later; every tick arms the next. Stop cancels it; the caller's I/O service no longer runs.
  void StartNetworkTimer(boost::asio::io_context& io);
  void StopNetworkTimer();
  void OnNetworkTimer();
  static TypeCounts CollectTypeCounts(const TypeCounters& counters);

  // Mirrors a stored event as one text line (its JSON, trimmed, then CR LF) to the QA file and the
  // QA server's clients, as the QA switches say.
  void MirrorEvent(const Event& event);

  // The connectivity probe's tick for a send interval: 5 seconds before the send, at least tick 1.
  static std::uint32_t TimerPeriodFor(std::uint32_t sendInterval);

  // Copies: a store built on temporary texts keeps its folders.
  const std::string dataDir;
  const std::string auxDir;

  std::string sessionsPath, timerPath, devicePath, trackingConfigPath;
  std::string qaMirrorPath, fatPath, tfatPath, linkedPath, tokenPath;
  std::string priorityPath, streamPath, batchedPath, pointcutPriorityPath, pointcutBatchedPath, pointcutStreamPath;
  std::string priorityAsyncPath, streamAsyncPath, batchedAsyncPath, pointcutPriorityAsyncPath, pointcutBatchedAsyncPath,
      pointcutStreamAsyncPath, tfatAsyncPath, linkedAsyncPath;

  StreamWriter priorityWriter, streamWriter, batchedWriter, pointcutPriorityWriter, pointcutBatchedWriter,
      pointcutStreamWriter;

  // The parsed descriptor; its "events" object moved out into descriptorEvents, which the index
  // refers into. Filled once by Descriptor::Load before events are added, read-only afterwards.
  JsonDocument descriptor;
  JsonValue descriptorEvents;
  std::map<std::string, const JsonValue*> descriptorIndex;

  // The manager whose session state the records keep; none until one is attached.
  TrackingManagerImpl* manager = nullptr;
  // The QA listening server whose clients get the mirrored lines; none while TCP is off. Set
  // before events are stored (MirrorEvent reads it without a lock).
  std::shared_ptr<TCPServer> qaServer;

  std::mutex sessionFileLock;
  std::mutex gameTimeLock;
  std::mutex deviceFileLock;
  std::mutex qaMirrorLock;

  // The remote configuration whose deactivated types Push refuses; none until one is attached (the
  // launch attaches it while other threads may already push).
  std::atomic<DomraConfigManager*> remoteConfig{nullptr};

  // The token records; the storing worker's alone.
  TokenRecord fatCache;
  TokenRecord tfatCache;
  bool tokensCleared = false;
  // Serialises the read, increment and write of "Token.bin".
  std::mutex markersLock;

  // The storing worker's stop and the hand-over to the batching worker.
  std::atomic<bool> storeStop{false};
  std::atomic<bool> storeReady{false};
  std::mutex batchLock;
  std::condition_variable batchSignal;
  std::atomic<bool> batchReady{false};
  std::atomic<bool> sendDelayed{false};
  // Seconds left of a delay the tracking service asked for; the one-second tick counts it down.
  std::atomic<std::uint32_t> delayCounter{0};
  std::atomic<bool> batchStop{false};
  // Every batch group goes back to its queue at the end of a pass (set by the pointcut batching
  // pass, cleared at each resume).
  std::atomic<bool> keepBatchesBack{false};
  std::atomic<bool> recoveryStarted{false};
  std::atomic<bool> recoveryRunning{false};
  // Held by the recovery while it removes empty hand-over files.
  std::mutex tokenFileLock;
  // "Linked.bin" has two writers, the storing worker (a new link) and the sending side (links
  // folded back from the hand-over): two appends to an empty file would each write its header.
  // Taken after the batch lock, never before it.
  std::mutex linkedFileLock;

  // The upload clients; sixteen is the ordinary ceiling.
  static constexpr std::size_t kMostNetworkClients = 16;
  std::mutex clientsLock;
  std::deque<std::shared_ptr<AsyncHTTPClient>> networkClients;

  // The network tick: its number since the last send, and every tick run (never reset).
  std::atomic<std::uint32_t> tickCount{0};
  std::atomic<std::uint64_t> ticksRun{0};
  std::mutex networkTimerLock;
  std::unique_ptr<NetworkTimer> networkTimer;

  std::mutex incomingLock;
  std::mutex overflowLock;
  std::condition_variable storeSignal;
  std::deque<std::shared_ptr<Event>> incomingQueue;
  std::deque<std::shared_ptr<Event>> overflowQueue;
  std::atomic<bool> overflowPending{false};

  std::atomic<bool> trackingEnabled{true};
  // The player refused tracking: Push takes only the control events (types up to
  // kLastControlType) and the refusal erased the queue files (TrackingManagerImpl::SetConsentGiven).
  std::atomic<bool> consentRefused{false};
  static constexpr std::uint32_t kLastControlType = 10;
  static constexpr std::uint32_t kEraseQueuesType = 1;
  std::atomic<bool> sendingEnabled{true};
  std::atomic<std::uint32_t> sendInterval{30};
  std::atomic<std::uint32_t> timerPeriod{TimerPeriodFor(30)};
  // The hold-back after a status outside the service's table: one send interval, doubled with
  // each further one up to maxRetryDelay seconds; a 200 starts it afresh. NextRetryDelay answers
  // the hold-back to apply now and moves to the next.
  std::uint32_t NextRetryDelay();
  std::atomic<std::uint32_t> retryDelay{0};
  std::atomic<std::uint32_t> maxRetryDelay{3600};
  // The most events in one package (remote key "network_max_events_per_package").
  std::atomic<std::uint32_t> packagesLimit{100};
  std::atomic<std::uint32_t> maxEventsOfOneType{60};

  TypeCounters typeCounters;

 private:
  void OnWriteFailed(const QueueRow& row, const Event& event);
  // The storing worker's branches.
  void StoreOrdinaryEvent(const std::shared_ptr<Event>& event);
  void OnSendTrigger();
  void HandOverQueues();
  void EraseQueues();
  // Reads a record into the event: true with the record, false when the file is missing or empty;
  // a damaged record logs, raises the error and answers false with *damaged set.
  bool ReadRecord(const std::string& path, Event& event, int errorId, const char* reason, bool* damaged);
  void WriteRecord(const std::string& path, const Event& event, int errorId, const char* reason);
  void ArmNetworkTimer();
  void RateCheck();
  void RecoverBackup(const std::string& path);

  // Indexed by queue kind 0 to 6.
  std::array<QueueRow, 7> rows_{};
};

}  // namespace vtotv3
