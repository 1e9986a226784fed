/*
 * Sorts events into queue files and keeps small state records (session number, game time, device)
 * beside them. Push is the entry: it drops what is switched off, chooses the queue kind, counts
 * the type, then writes at once or parks the event in incomingQueue, or in overflowQueue while
 * another thread holds incomingLock. WriteQueues appends the event's JSON to the file of its row;
 * on failure OnWriteFailed repairs that file and pushes an error event, which comes back through
 * Push. The record methods load or replace one event-shaped record and report failures the same
 * way.
 */
#include "tracking/EventStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "tracking/BuiltInEvents.h"
#include "tracking/DomraConfigManager.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NetworkTimer.h"
#include "tracking/QaServer.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

// Internal control types (0 to 10, with 7 the type of an untyped event), never counted: they carry
// instructions between the SDK's parts and are never uploaded, so the rate check has no business
// with them. The buffer flush is one of them.
constexpr std::uint32_t kLastControlType = 10;
constexpr std::uint32_t kBufferFlushType = 6;

// Parameters that move an event to another queue.
constexpr char kPrioKey[] = "prio";
// Only the presence of this key in a descriptor entry counts here; its value is not read.
constexpr char kBatchSizeKey[] = "batch_size";
constexpr char kPromotedBatchKey[] = "promoted_batch";
constexpr char kPointcutPrioKey[] = "pointcut_prio";
constexpr char kPointcutBatchSizeKey[] = "pointcut_batch_size";
constexpr char kPointcutNormalKey[] = "pointcut_normal";
constexpr char kPointcutPromotedBatchKey[] = "pointcut_promoted_batch";

// Set while this thread writes for the storing worker, which holds incomingLock: a push made from
// inside (an error event about a failed write) must not request a buffer flush, whose own push
// would try the lock its thread already holds.
thread_local int workerWrites = 0;
// How many HoldsIncoming marks this thread carries.
thread_local int holdsIncoming = 0;

// Stands for "no descriptor": a null value is not an object, so callers that test IsObject first
// need no separate null check.
const JsonValue& EmptyEntry() {
  static const JsonValue empty;
  return empty;
}

// A stored session time as whole seconds: the record is outside bytes, so a value that is not a
// number, is negative or passes 32 bits is brought into range instead of converted blindly.
std::uint32_t SessionSecondsOf(double seconds) {
  // Written as a negated comparison so that NaN, which compares false with everything, also
  // becomes 0. A value such as 12.9 is cut to 12.
  if (!(seconds > 0)) return 0;
  if (seconds >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(seconds);
}

bool Exists(const std::string& path) {
  struct stat st {};
  // Any failure of stat, not just a missing file, reads as absent.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// ---- TypeCounters ----

std::uint32_t TypeCounters::HomeSlot(std::uint32_t type) {
  // Shifts and multiplications spread neighbouring types over the table. The final mask reaches
  // every slot only if kCapacity is a power of two. Count and SlotOf both start from this index,
  // so it must depend on the type alone.
  std::uint32_t h = type;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h & (kCapacity - 1);
}

bool TypeCounters::Count(std::uint32_t type) {
  // A slot whose type is 0 is free, so type 0 itself cannot be held.
  if (type == 0) return false;
  const std::uint32_t home = HomeSlot(type);
  for (std::uint32_t i = 0; i < kCapacity; ++i) {
    // Probing moves on one slot at a time, and the mask wraps it from the last slot to the first.
    Slot& slot = slots[(home + i) & (kCapacity - 1)];
    std::uint32_t held = slot.type.load(std::memory_order_acquire);
    if (held == 0) {
      std::uint32_t expected = 0;
      // Several threads may claim a free slot at once without a lock. The loser finds the winner's
      // type in expected: if it is the same type both count here, otherwise probing goes on. The
      // strong form matters, because a spurious failure would leave expected at 0 and let one type
      // take a second slot.
      held = slot.type.compare_exchange_strong(expected, type, std::memory_order_acq_rel) ? type : expected;
    }
    if (held == type) {
      // Relaxed order is enough, since the count publishes no other data.
      slot.count.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
  }
  // Every slot belongs to another type; the event goes uncounted and the caller logs it.
  return false;
}

int TypeCounters::SlotOf(std::uint32_t type) const {
  if (type == 0) return -1;
  const std::uint32_t home = HomeSlot(type);
  for (std::uint32_t i = 0; i < kCapacity; ++i) {
    const std::uint32_t index = (home + i) & (kCapacity - 1);
    const std::uint32_t held = slots[index].type.load(std::memory_order_acquire);
    if (held == type) return static_cast<int>(index);
    // A free slot ends the search: Count would have claimed it before going further, and slots are
    // not given back.
    if (held == 0) return -1;
  }
  return -1;
}

void TypeCounters::Reset(std::uint32_t type) {
  const int slot = SlotOf(type);
  // Only the count is cleared. Freeing the type as well would open a gap in the probe path and
  // hide types stored behind it from SlotOf.
  if (slot >= 0) slots[static_cast<std::size_t>(slot)].count.store(0, std::memory_order_relaxed);
}

std::uint32_t TypeCounters::CountOf(std::uint32_t type) const {
  const int slot = SlotOf(type);
  return slot < 0 ? 0 : slots[static_cast<std::size_t>(slot)].count.load(std::memory_order_relaxed);
}

// ---- EventStore ----

EventStore::HoldsIncoming::HoldsIncoming() { ++holdsIncoming; }
// The mark is a per-thread counter, so marks may nest, but each must be destroyed on the thread
// that created it.
EventStore::HoldsIncoming::~HoldsIncoming() { --holdsIncoming; }

// File names are joined to the folder without a separator, so dataFolder has to end in one. The
// ".Async" paths and the writers are built from the plain paths, which must therefore be declared
// earlier in the class, as members are initialised in declaration order.
EventStore::EventStore(const std::string& dataFolder, const std::string& secondFolder)
    : dataDir(dataFolder),
      auxDir(secondFolder),
      sessionsPath(dataFolder + "Sessions.bin"),
      timerPath(dataFolder + "Timer.bin"),
      devicePath(dataFolder + "Device.bin"),
      trackingConfigPath(dataFolder + "Tracking.bin"),
      qaMirrorPath(dataFolder + "Quorrin.bin"),
      fatPath(dataFolder + "FAT.bin"),
      tfatPath(dataFolder + "TFAT.bin"),
      linkedPath(dataFolder + "Linked.bin"),
      tokenPath(dataFolder + "Token.bin"),
      priorityPath(dataFolder + "Priority.bin"),
      streamPath(dataFolder + "Stream.bin"),
      batchedPath(dataFolder + "Batched.bin"),
      pointcutPriorityPath(dataFolder + "PointcutPriority.bin"),
      pointcutBatchedPath(dataFolder + "PointcutBatched.bin"),
      pointcutStreamPath(dataFolder + "PointcutStream.bin"),
      priorityAsyncPath(priorityPath + ".Async"),
      streamAsyncPath(streamPath + ".Async"),
      batchedAsyncPath(batchedPath + ".Async"),
      pointcutPriorityAsyncPath(pointcutPriorityPath + ".Async"),
      pointcutBatchedAsyncPath(pointcutBatchedPath + ".Async"),
      pointcutStreamAsyncPath(pointcutStreamPath + ".Async"),
      tfatAsyncPath(tfatPath + ".Async"),
      linkedAsyncPath(linkedPath + ".Async"),
      priorityWriter(priorityPath),
      streamWriter(streamPath),
      batchedWriter(batchedPath),
      pointcutPriorityWriter(pointcutPriorityPath),
      pointcutBatchedWriter(pointcutBatchedPath),
      pointcutStreamWriter(pointcutStreamPath) {
  fatCache.path = fatPath;
  tfatCache.path = tfatAsyncPath;
  // A failure is logged and construction goes on. The folder comes first because the writers
  // opened at the end need it.
  if (!FileIO::MakeDataFolder(dataDir)) VTOTv3::Log("[FS]: (!) Cannot make the data folder: " + dataDir, 2);
  FileIO::RemoveStaleTemporaries(dataDir);
  // Rows are indexed by queue kind and hold pointers to this object's own paths and writers, so
  // they are valid only for this instance.
  rows_[kQueuePriority] = {"Priority",
                           &priorityPath,
                           &priorityAsyncPath,
                           &priorityWriter,
                           0,
                           msg::kPushingPriorityUUID,
                           msg::kManagerCannotWriteToEventsFileOf};
  rows_[kQueueNormal] = {"Streamed",
                         &streamPath,
                         &streamAsyncPath,
                         &streamWriter,
                         1,
                         msg::kPushingStreamedUUID,
                         msg::kManagerCannotWriteToEventsFileOfType};
  rows_[kQueueBatching] = {"Batching",
                           &batchedPath,
                           &batchedAsyncPath,
                           &batchedWriter,
                           2,
                           msg::kPushingBatchingUUID,
                           msg::kManagerCannotWriteToEventsFileOfTypeBatching};
  // Kind 3 has no enumerator but is a valid index; it shares the batching file, and WriteQueues
  // treats it as batching too.
  rows_[3] = rows_[kQueueBatching];
  rows_[kQueuePointcutPriority] = {"Pointcut Priority",
                                   &pointcutPriorityPath,
                                   &pointcutPriorityAsyncPath,
                                   &pointcutPriorityWriter,
                                   132780,
                                   msg::kPushingPointcutPriorityUUID,
                                   msg::kManagerCannotWriteToEventsFileOfTypePointcut};
  rows_[kQueuePointcutBatching] = {"Pointcut Batching",
                                   &pointcutBatchedPath,
                                   &pointcutBatchedAsyncPath,
                                   &pointcutBatchedWriter,
                                   132781,
                                   msg::kPushingPointcutBatchingUUID,
                                   msg::kManagerCannotWriteToEventsFileOfTypePointcutBatching};
  rows_[kQueuePointcutNormal] = {"Pointcut Streamed",
                                 &pointcutStreamPath,
                                 &pointcutStreamAsyncPath,
                                 &pointcutStreamWriter,
                                 132783,
                                 msg::kPushingPointcutStreamedUUID,
                                 msg::kManagerCannotWriteToEventsFileOfTypePointcutStreamed};
  // Kind 3 is left out because its writer is the one of kind 2, which would otherwise be opened
  // twice.
  for (std::uint32_t kind : {0u, 1u, 2u, 4u, 5u, 6u}) {
    StreamWriter& writer = *rows_[kind].writer;
    if (!writer.Open()) VTOTv3::Log(writer.CheckState().message + " " + writer.Path(), 2);
  }
}

// The timer is stopped in the destructor's body, while all members are still alive.
EventStore::~EventStore() { StopNetworkTimer(); }

// Takes 5 off the interval but keeps the period at 1 or more: 30 gives 25, 6 gives 1, and 0 to 5
// give 1, where the unsigned subtraction would wrap or reach 0.
std::uint32_t EventStore::TimerPeriodFor(std::uint32_t interval) { return interval < 6 ? 1 : interval - 5; }

const QueueRow* EventStore::RowOf(std::uint32_t queueKind) const {
  return queueKind < rows_.size() ? &rows_[queueKind] : nullptr;
}

const JsonValue& EventStore::GetDescriptorEntry(int type) const {
  if (descriptorIndex.empty()) return EmptyEntry();
  // The index is keyed by the decimal text of the signed type: an event stored as 4294967295 comes
  // back as -1 and is looked up as "-1".
  const auto found = descriptorIndex.find(std::to_string(type));
  return found != descriptorIndex.end() ? *found->second : EmptyEntry();
}

bool EventStore::HasBatchSize(int type) const {
  const JsonValue& entry = GetDescriptorEntry(type);
  return entry.IsObject() && FindMemberValue(entry, kBatchSizeKey) != nullptr;
}

void EventStore::CountEvent(const Event& event, bool countIt) {
  if (!countIt || VTOTv3::IsNowSwitchOn()) return;
  const std::uint32_t type = event.GetType();
  if (type <= kLastControlType || type == kErrorsEventType) return;
  // Batched events stay out of the per-type counts, whether the descriptor or the event's own
  // parameter makes them so.
  if (HasBatchSize(static_cast<int>(type)) || event.HasParameter(kPointcutBatchSizeKey)) return;
  if (!typeCounters.Count(type)) {
    VTOTv3::Log("[Manager]: (!) No counter left for event type: " + std::to_string(type), 1);
  }
}

// Later rules override earlier ones. An internal event whose descriptor has "batch_size" goes to
// batching, not priority, and one with both "pointcut_prio" and "pointcut_normal" ends as
// kQueuePointcutNormal. The order of the tests is therefore the precedence, and the result is
// stored in the event for WriteQueues.
std::uint32_t EventStore::ChooseQueueKind(Event& event) const {
  std::uint32_t kind = event.queueKind;
  if (!event.kindFixed) {
    const JsonValue& entry = GetDescriptorEntry(static_cast<int>(event.GetType()));
    const bool isObject = entry.IsObject();
    if (isObject && FindMemberValue(entry, kPrioKey) != nullptr) kind = kQueuePriority;
    if (event.isInternal) kind = kQueuePriority;
    if (isObject && FindMemberValue(entry, kBatchSizeKey) != nullptr) kind = kQueueBatching;
  }
  if (event.HasParameter(kPromotedBatchKey)) kind = kQueueNormal;
  if (event.HasParameter(kPointcutPrioKey)) kind = kQueuePointcutPriority;
  if (event.HasParameter(kPointcutBatchSizeKey)) kind = kQueuePointcutBatching;
  if (event.HasParameter(kPointcutNormalKey) || event.HasParameter(kPointcutPromotedBatchKey)) {
    kind = kQueuePointcutNormal;
  }
  event.queueKind = kind;
  return kind;
}

bool EventStore::Push(const std::shared_ptr<Event>& event, bool countIt, bool wake, bool writeNow) {
  // False means the event was dropped or, with writeNow, not written; true without writeNow means
  // only that it was accepted in memory or, for a buffer flush, that there was nothing to park.
  if (!event || !trackingEnabled.load(std::memory_order_acquire)) return false;
  const std::uint32_t type = event->GetType();
  // Control types pass even when consent is refused, since they carry instructions rather than
  // tracking data.
  if (type > kLastControlType && consentRefused.load(std::memory_order_acquire)) return false;
  const DomraConfigManager* remote = remoteConfig.load();
  if (remote != nullptr && remote->IsDeactivated(type)) {
    VTOTv3::Log(msg::kDomraDeactivatedEventAddedEventType + std::to_string(type), 1);
    return false;
  }
  // The kind must be settled before any write, because WriteQueues picks the file from
  // event.queueKind.
  ChooseQueueKind(*event);
  CountEvent(*event, countIt);

  if (writeNow) {
    // A failed append repaired the queue file; one more try keeps a passing fault from losing it.
    return WriteQueues(event, true) || WriteQueues(event, true);
  }

  if (holdsIncoming > 0) {
    // This thread drains the queue and holds its lock: the event joins the queue directly, and
    // the drain that is running handles it (a buffer flush has nothing to move).
    if (type != kBufferFlushType) incomingQueue.push_back(event);
    return true;
  }
  // The lock is only tried, so a caller does not wait for the file writes of a running drain.
  std::unique_lock<std::mutex> incoming(incomingLock, std::try_to_lock);
  if (incoming.owns_lock()) {
    // incomingLock is taken before overflowLock; code that needs both must keep this order to
    // avoid a deadlock. Parked events are moved over first, so they stay ahead of the one being
    // added.
    std::lock_guard<std::mutex> overflow(overflowLock);
    if (!overflowQueue.empty()) {
      incomingQueue.insert(incomingQueue.end(), overflowQueue.begin(), overflowQueue.end());
      overflowQueue.clear();
    }
    overflowPending.store(false, std::memory_order_release);
    incomingQueue.push_back(event);
    if (wake) storeSignal.notify_one();
    return true;
  }
  // The storing worker is draining: park the event (a buffer flush has nothing to do then).
  if (type == kBufferFlushType) return true;
  overflowPending.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> overflow(overflowLock);
  overflowQueue.push_back(event);
  return true;
}

void EventStore::RequestBufferFlush() {
  // With incomingLock held by this thread, a push could not move anything, and without parked
  // events there is nothing to move.
  if (workerWrites > 0 || holdsIncoming > 0 || !overflowPending.load(std::memory_order_acquire)) return;
  auto flush = std::make_shared<Event>(true);
  flush->SetType(static_cast<int>(kBufferFlushType));
  // The flush event is a pretext to run Push: if that gets incomingLock, the parked events move
  // into incomingQueue. writeNow is false, so this does not lead back into WriteQueues.
  Push(flush, true, true, false);
}

bool EventStore::WriteQueues(const std::shared_ptr<Event>& event, bool fromPush) {
  // Raises the thread's mark for the storing worker and lowers it again on every way out of the
  // method, so the pushes made below can tell where they run.
  struct WorkerWrite {
    explicit WorkerWrite(bool on) : on(on) { workerWrites += on ? 1 : 0; }
    ~WorkerWrite() { workerWrites -= on ? 1 : 0; }
    bool on;
  } worker(!fromPush);
  const QueueRow* row = RowOf(event->queueKind);
  bool written = false;
  if (row != nullptr) {
    if (event->queueKind == kQueueBatching || event->queueKind == 3 || event->queueKind == kQueuePointcutBatching) {
      // An event not yet merged stands for one. An existing count is kept, so a second attempt
      // does not reset it, and both counts must be set before the event is serialised.
      if (!event->HasParameter(kCountKey)) {
        Value one(std::uint32_t{1});
        event->SetParameter(kCountKey, one.ToJson());
      }
    }
    if ((event->queueKind == kQueueBatching || event->queueKind == 3) && !event->HasParameter(kCountSbKey)) {
      Value one(std::uint32_t{1});
      event->SetParameter(kCountSbKey, one.ToJson());
    }
    std::vector<std::uint8_t> text;
    text.reserve(1024);
    event->Serialize(text);
    const StreamStatus status = row->writer->Write(text);
    written = status.Ok();
    if (written) {
      MirrorEvent(*event);
      if (VTOTv3::IsLogSwitchOn()) {
        VTOTv3::Log(row->pushingText + std::to_string(event->GetType()) + " # " + event->GetUUID(), 1);
      }
      // The worker's event leaves the queue only after a good write, so a failed one stays at the
      // front for another attempt. On this path the event must be the queue's front; an event
      // written straight from Push is not in the queue, hence the fromPush test.
      if (!fromPush && !incomingQueue.empty()) incomingQueue.pop_front();
    } else {
      VTOTv3::Log(status.message, 2);
      OnWriteFailed(*row, *event);
    }
  }
  // Not on the storing worker's path: it holds incomingLock and flushes after its drain itself.
  RequestBufferFlush();
  return written;
}

void EventStore::OnWriteFailed(const QueueRow& row, const Event& event) {
  // Cut the file back to the end of its last good record; when that is not possible, move the file
  // aside whole, so its earlier records are still sent (hand-over name) or kept for a look.
  if (!row.writer->RollBack()) {
    // The writer is closed before the rename and reopened after it, so that new records go to the
    // file at the original path and not to the one moved aside.
    row.writer->Close();
    {
      std::lock_guard<std::mutex> hold(FileSystemLock());
      // rename replaces an existing target, so a hand-over file still waiting there would be lost;
      // in that case another name is used. Test and rename share one hold of the lock.
      const std::string& aside = Exists(*row.asyncPath) ? AsideNameFor(*row.path) : *row.asyncPath;
      if (std::rename(row.path->c_str(), aside.c_str()) != 0) VTOTv3::Log(msg::kFsFileFailedToRename, 1);
    }
    row.writer->Open();
  }
  // This ends the recursion from Push through WriteQueues back to here: an error event with
  // tracker id 0 that fails on the Priority row, whose errorId is 0, is logged and not reported
  // again.
  if (row.errorId == 0 && event.GetType() == kErrorsEventType && event.GetIntParameter(kErrorTrackerIdKey) == 0) {
    // A full disk must not feed itself with reports of its own failures.
    VTOTv3::Log(msg::kManagerEventsCannotBeStoredLackOf, 0);
    return;
  }
  // Written at once instead of queued, since the thread may be the storing worker in the middle of
  // a drain.
  Push(MakeErrorEvent(row.errorId, row.failureText, kNotAvailable), true, false, true);
}

// ---- Records ----

bool EventStore::ReadRecord(const std::string& path, Event& event, int errorId, const char* reason, bool* damaged) {
  *damaged = false;
  // Three outcomes: true with the event filled; false with damaged false when there is no record
  // yet; false with damaged true when reading or parsing failed, which also pushes an error event.
  // Callers reset their state only in the last case.
  std::vector<std::uint8_t> payload;
  payload.reserve(1024);
  const StreamStatus status = FileIO::ReadStateRecord(path, payload);
  if (status.code == kReaderNoData) return false;
  if (status.Ok()) {
    event.Deserialize(payload);
    if (event.parsedOk) return true;
  } else {
    VTOTv3::Log(status.message, 2);
  }
  *damaged = true;
  Push(MakeErrorEvent(errorId, reason, kNotAvailable), true, false, true);
  return false;
}

void EventStore::WriteRecord(const std::string& path, const Event& event, int errorId, const char* reason) {
  std::vector<std::uint8_t> payload;
  payload.reserve(1024);
  event.Serialize(payload);
  const StreamStatus status = FileIO::ReplaceStateRecord(path, payload);
  // Callers get no result: a failed write is logged and reported, and they carry on with the
  // values in memory.
  if (status.Ok()) return;
  VTOTv3::Log(status.message, 2);
  Push(MakeErrorEvent(errorId, reason, kNotAvailable), true, false, true);
}

std::uint32_t EventStore::NextSessionId() {
  if (manager == nullptr) {
    VTOTv3::Log("[Manager]: (!) No manager to number the session!", 2);
    return 0;
  }
  // Held over reading, counting and writing, so that two callers cannot draw the same number from
  // the file.
  std::lock_guard<std::mutex> hold(sessionFileLock);
  Event record;
  bool damaged = false;
  if (ReadRecord(sessionsPath, record, 131755, msg::kManagerSessionIdentifierWasResetDueTo, &damaged)) {
    // The file overrides the number in memory: a stored 41 makes this call return and store 42.
    // Without a record the count in memory goes on, and a damaged one restarts it, giving 1.
    manager->sessionNumber.store(record.GetSessionId());
  } else if (damaged) {
    manager->sessionNumber.store(0);
  }
  const std::uint32_t next = manager->sessionNumber.fetch_add(1) + 1;
  Value number(next);
  record.SetParameter(kSesIdKey, number.ToJson());
  WriteRecord(sessionsPath, record, 131759, msg::kManagerSessionCannotBeWrittenToFile);
  return next;
}

double EventStore::UpdateGameTime() {
  if (manager == nullptr) return 0;
  TrackingManagerImpl& m = *manager;
  // A second caller does not wait; it gets the last known total while the other call updates it.
  std::unique_lock<std::mutex> hold(gameTimeLock, std::try_to_lock);
  if (!hold.owns_lock()) {
    VTOTv3::Log(msg::kManagerFailedToAquireLockOnGametime, 2);
    return m.gameTime;
  }
  const std::int64_t now = WallClock::Current().NowSeconds();
  m.lastUpdateTime.store(static_cast<std::uint32_t>(now));
  Event record;
  bool damaged = false;
  if (ReadRecord(timerPath, record, 131758, msg::kManagerEntireTimeInGameFlagHas, &damaged)) {
    const std::int64_t previous = record.GetIntParameter(kPreviousTimeKey);
    if (!m.resumed.load()) {
      const double stored = record.GetDoubleParameter("monotonic");
      const double current = BootClock::Current().UptimeSeconds();
      // Uptime starts again at boot, so a stored value more than 5 seconds above the current one
      // means a restart: 5000 against 40 does, 5000 against 5060 does not. A value of 0 on either
      // side counts as unknown.
      if (stored > 0 && current > 0 && stored - current > 5) {
        m.deviceRestarted.store(true);
        VTOTv3::Log(std::string(msg::kManagerDetectedPreviousAndCurrentMonotonicTime) + std::to_string(stored) + " # " +
                        std::to_string(current),
                    1);
      }
    }
    const double elapsed = m.SessionElapsed();
    // Only the time since the previous update is added: a stored 100 with 30 elapsed and 20 at the
    // last update gives 110. Moving lastElapsed forward keeps the same seconds from being added
    // twice.
    m.gameTime = record.GetDoubleParameter("gt") + elapsed - m.lastElapsed;
    m.lastElapsed = elapsed;
    if (!m.sessionTimeTaken.load() && !m.freshInstall.load()) {
      // Taken once, on the first record read, because the record is rewritten below with the
      // current session's time and later reads would no longer give the previous session.
      m.sessionTimeTaken.store(true);
      const double sessionSeconds = record.GetDoubleParameter("ses_t");
      m.sessionTime.store(SessionSecondsOf(sessionSeconds));
    }
    if (!m.gapTaken.load() && !m.freshInstall.load()) {
      m.gapTaken.store(true);
      // A clock set back between sessions would give a negative gap, so it becomes 0: 1000 then
      // 1600 gives 600, 2000 then 1600 gives 0.
      m.timeBetweenSessions.store(previous > now ? 0u : static_cast<std::uint32_t>(now - previous));
    }
  } else if (damaged) {
    m.gameTime = 0;
    m.lastElapsed = 0;
    m.sessionTime.store(0);
    m.timeBetweenSessions.store(0);
  }
  const double elapsed = m.SessionElapsed();
  Event fresh;
  Value sessionSeconds(elapsed);
  fresh.SetParameter("ses_t", sessionSeconds.ToJson());
  // After a record was read, elapsed and lastElapsed normally differ by little or nothing here, so
  // the total is written nearly as it stands. Without a record this adds the first seconds: 0 + 5
  // - 0 stores 5, which the next call reads back.
  Value total(m.gameTime.load() + elapsed - m.lastElapsed);
  fresh.SetParameter("gt", total.ToJson());
  Value previous(static_cast<std::uint32_t>(now));
  fresh.SetParameter(kPreviousTimeKey, previous.ToJson());
  Value monotonic(BootClock::Current().UptimeSeconds());
  fresh.SetParameter("monotonic", monotonic.ToJson());
  m.lastElapsed = elapsed;
  WriteRecord(timerPath, fresh, 131762, msg::kManagerEntireTimeInGameFlagCannot);
  return m.gameTime;
}

void EventStore::DetectDevice(bool force) {
  std::lock_guard<std::mutex> hold(deviceFileLock);
  const std::shared_ptr<Event> fresh = UserDeviceEvent::Make();
  Event stored;
  bool damaged = false;
  // Stays true when there is no readable record, so a first run and a damaged file both store and
  // send the device event.
  bool changed = true;
  if (ReadRecord(devicePath, stored, 131757, msg::kManagerDeviceIdentifiersWereResetDueTo, &damaged)) {
    changed = false;
    for (const char* key : {kCarrierKey, kDeviceCountryKey, kDeviceLanguageKey, kDeviceNameKey, kFirmwareKey}) {
      if (fresh->GetStringParameter(key) != stored.GetStringParameter(key)) changed = true;
    }
    if (fresh->GetIntParameter(kLimitAdTrackingKey) != stored.GetIntParameter(kLimitAdTrackingKey)) changed = true;
  }
  // Recorded before it is handed on: once queued, the storing worker stamps the event.
  if (changed) WriteRecord(devicePath, *fresh, 131761, msg::kManagerDeviceIdentifiersCannotBeWrittenTo);
  // With force the event is sent even when nothing changed, but the record is left alone.
  if (force || changed) {
    if (manager != nullptr) {
      manager->AddEvent(fresh, false);
    } else {
      Push(fresh, true, true, false);
    }
  }
}

// ---- Invalid-event reports ----

void EventStore::ReportInvalidEvent(const Event& event, int errorId, const std::string& context) {
  // Tested before validation, so an event that already carries this key does not lead to a report.
  if (event.HasParameter(kRejectedEventKey)) return;
  const int status = event.Validate();
  if (status == kEventValid) return;
  // The numeric status follows the context: "Store" with a malformed UUID reads "Store #
  // ValidationStatus: 4".
  const std::string reason = context + " # ValidationStatus: " + std::to_string(status);
  const std::shared_ptr<Event> report = ValidationStatusEvent::Make(errorId, reason);
  VTOTv3::Log(msg::kManagerGeneratedEventToBeRejectedUUID + report->GetUUID(), 3);
  Push(report, true, false, true);
}

// ---- QA mirror ----

void EventStore::MirrorEvent(const Event& event) {
  const bool toFile = VTOTv3::IsLogSwitchOn();
  const bool toClients = VTOTv3::IsTcpSwitchOn();
  // Both switches are tested first, so the event is not serialised a second time when nobody
  // listens.
  if (!toFile && !toClients) return;
  std::vector<std::uint8_t> text;
  text.reserve(1024);
  event.Serialize(text);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(text[begin]) != 0) ++begin;
  while (end > begin && std::isspace(text[end - 1]) != 0) --end;
  std::string line(text.begin() + static_cast<std::ptrdiff_t>(begin), text.begin() + static_cast<std::ptrdiff_t>(end));
  // Each event is one line ended by CR LF, which is why surrounding white space is trimmed first.
  line += "\r\n";
  if (toFile) {
    // The lock keeps lines from different threads apart for the whole open, write and close.
    std::lock_guard<std::mutex> hold(qaMirrorLock);
    // Private like every file of the data folder: the lines are the events themselves.
    const int fd = ::open(qaMirrorPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (::write(fd, line.data(), line.size()) < 0) VTOTv3::Log("[FS]: (!) Cannot append to " + qaMirrorPath, 1);
      ::close(fd);
    }
  }
  if (toClients) {
    // The local shared pointer keeps the server alive during the broadcast. The line is moved away
    // here, so the file must be written first.
    if (const std::shared_ptr<TCPServer> server = qaServer) server->Broadcast(std::move(line));
  }
}

}  // namespace vtotv3
