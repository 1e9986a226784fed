// The event store: its fresh state and files, the descriptor and its index, the queue an event is
// filed in, per-type counting (bounded, collisions side by side), the overflow queue while the
// storing worker holds the incoming lock, and queue-file writing with its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TrackingStoreSupport.h"
#include "TrackingTestSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DomraConfigManager.h"
#include "tracking/QaSwitches.h"

namespace {

using trackingtest::EventsIn;
using trackingtest::kBatchedType;
using trackingtest::kPlainType;
using trackingtest::kPrioBatchedType;
using trackingtest::kPrioType;
using trackingtest::MakeEvent;
using vtotv3::EventStore;
using vtotv3::TypeCounters;

// Drives a real store on a temporary data folder and reads its queue files back to see what
// landed. Push refuses an event or settles its queue kind, counts its type where that applies, and
// then either appends it to the file of its kind or puts it in the incoming queue. While another
// thread holds the incoming lock the event goes to the overflow queue, which a later push or flush
// request empties in front of its own event. Failed appends raise Errors events in the Priority
// file, so many tests check both the queue's own file and that one.
class EventStoreTest : public trackingtest::StoreTest {
 protected:
  // An ASSERT that fails while the switch is on leaves the test body at once. TearDown still runs
  // and keeps the switch from reaching the next test.
  void TearDown() override { VTOTv3::SetNowSwitch(false); }

  static std::vector<std::string> Uuids(const std::deque<std::shared_ptr<vtotv3::Event>>& queue) {
    std::vector<std::string> uuids;
    for (const auto& event : queue) uuids.push_back(event->GetUUID());
    return uuids;
  }
  // The error ids of the Errors events in the Priority file.
  std::vector<std::uint32_t> ErrorIds() {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }
};

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  // The value for a failed stat lies outside the 0777 mask, so a missing file can never match an
  // expected mode.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

TEST_F(EventStoreTest, AFreshStoreHasItsLimitsAndSixEmptyPrivateQueueFiles) {
  EventStore& store = Store();
  EXPECT_EQ(store.timerPeriod.load(), 25u);
  EXPECT_EQ(store.sendInterval.load(), 30u);
  EXPECT_EQ(store.packagesLimit.load(), 100u);
  EXPECT_EQ(store.maxEventsOfOneType.load(), 60u);
  EXPECT_TRUE(store.trackingEnabled.load());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_)) {
    names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << names.back();
    EXPECT_EQ(ModeOf(entry.path().string()), 0600u) << names.back();
  }
  // Directory order is unspecified, so the names are sorted. Comparing the whole list also shows
  // that no hand-over or temporary file exists yet.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Batched.bin", "PointcutBatched.bin", "PointcutPriority.bin",
                                             "PointcutStream.bin", "Priority.bin", "Stream.bin"}));
  EXPECT_EQ(ModeOf(dataDir_), 0700u);
  // The paths are joined without a separator, so the data folder's text has to end in one.
  EXPECT_EQ(store.priorityAsyncPath, dataDir_ + "Priority.bin.Async");
  EXPECT_EQ(store.tfatAsyncPath, dataDir_ + "TFAT.bin.Async");

  // The probe's tick: five seconds before the send, never before tick 1.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> periods = {{0, 1},   {5, 1},   {6, 1},    {7, 2},
                                                                        {30, 25}, {31, 26}, {600, 595}};
  // The period is the interval less five, held at 1 from below: 30 gives 25, 6 gives 1, and 0
  // gives 1 where a plain unsigned subtraction would wrap round to a huge number. The defaults
  // checked above, 30 and 25, are such a pair.
  for (const auto& [interval, period] : periods) EXPECT_EQ(EventStore::TimerPeriodFor(interval), period) << interval;
}

TEST_F(EventStoreTest, StaleTemporaryFilesGoWhenTheStoreIsBuilt) {
  // Both files have to be there before the first Store() call, since building the store is what
  // removes the stale one. The second shows that a matching beginning of the name is not enough to
  // be removed.
  dir_.Write("gv3/Sessions.bin.tmp-x1Y2z3", "half a record");
  dir_.Write("gv3/Sessions.bin", "kept");
  Store();
  EXPECT_FALSE(std::filesystem::exists(PathOf("Sessions.bin.tmp-x1Y2z3")));
  EXPECT_EQ(dir_.Read("gv3/Sessions.bin"), "kept");
}

TEST_F(EventStoreTest, DescriptorLoadTable) {
  EventStore& store = Store();
  // A load succeeds when the text parses and "events" is an object, even an empty one. A null
  // entry is left out of the index without failing the load, and a type listed twice gives one
  // key. The last row nests 200 arrays, which is refused for its depth although the brackets
  // match.
  struct Row {
    std::string text;
    bool loaded;
    std::vector<std::string> keys;
  };
  const std::vector<Row> rows = {
      {R"({"events":{"51856":{"prio":1},"700":null}})", true, {"51856"}},
      {R"({"version":2})", false, {}},
      {"not json at all", false, {}},
      {"{}", false, {}},
      {"[1,2]", false, {}},
      {R"({"events":[{"prio":1}]})", false, {}},
      {R"({"events":{}})", true, {}},
      {R"({"events":{"5":{"prio":1},"5":{"batch_size":1}},"other":1})", true, {"5"}},
      {"{\"events\":{\"9\":" + std::string(200, '[') + std::string(200, ']') + "}}", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 60));
    // Each load starts from the full descriptor, so a failed one shows it empties the index.
    ASSERT_TRUE(vtotv3::Descriptor::Load(store, trackingtest::kDescriptorText));
    EXPECT_EQ(vtotv3::Descriptor::Load(store, row.text), row.loaded);
    std::vector<std::string> keys;
    for (const auto& [key, entry] : store.descriptorIndex) keys.push_back(key);
    EXPECT_EQ(keys, row.keys);
    // A type listed as null, as 700 is in the first row, reads the same as a type that is not
    // listed: both give a null entry.
    EXPECT_TRUE(store.GetDescriptorEntry(700).IsNull());
    EXPECT_TRUE(store.GetDescriptorEntry(123456).IsNull());
  }
  // A type listed twice keeps its later entry.
  ASSERT_TRUE(vtotv3::Descriptor::Load(store, R"({"events":{"5":{"prio":1},"5":{"batch_size":1}}})"));
  EXPECT_TRUE(store.HasBatchSize(5));
  // The later entry takes the place of the earlier one as a whole; the two are not merged.
  EXPECT_FALSE(store.GetDescriptorEntry(5).HasMember("prio"));
  // Only the presence of "batch_size" counts.
  ASSERT_TRUE(vtotv3::Descriptor::Load(store, R"({"events":{"1":{"batch_size":0},"2":{"batch_size":"x"},"3":5}})"));
  EXPECT_TRUE(store.HasBatchSize(1));
  EXPECT_TRUE(store.HasBatchSize(2));
  // Type 3 has a number for its entry and type 4 has none at all. Both must answer false without
  // being read as objects.
  EXPECT_FALSE(store.HasBatchSize(3));
  EXPECT_FALSE(store.HasBatchSize(4));
}

// The kinds here are 0 priority, 1 stream, 2 batched, and 4, 5 and 6 for their pointcut
// counterparts in the same order. The descriptor gives the first answer, with "batch_size" winning
// over "prio". An internal event that is not batched is raised to 0. A fixed kind skips both
// steps, but a parameter on the event still overrides it: "promoted_batch" turns a fixed 0 into 1,
// and "pointcut_prio" turns a fixed 2 into 4.
TEST_F(EventStoreTest, TheQueueKindOfAnEvent) {
  EventStore& store = Store();
  struct Row {
    const char* name;
    std::uint32_t type;  // 0: no type
    std::vector<std::string> parameters;
    bool internal;
    bool kindFixed;
    std::uint32_t givenKind;
    std::uint32_t kind;
  };
  const std::vector<Row> rows = {
      {"plain", kPlainType, {}, false, false, 1, 1},
      {"prio in the descriptor", kPrioType, {}, false, false, 1, 0},
      {"batched", kBatchedType, {}, false, false, 1, 2},
      {"prio with batch_size", kPrioBatchedType, {}, false, false, 1, 2},
      {"prio with batch_size, pointcut_normal", kPrioBatchedType, {"pointcut_normal"}, false, false, 1, 6},
      {"internal", kPlainType, {}, true, false, 1, 0},
      {"internal batched", kBatchedType, {}, true, false, 1, 2},
      {"kindFixed keeps its kind", kBatchedType, {}, true, true, 1, 1},
      {"kindFixed, promoted_batch", kPrioType, {"promoted_batch"}, false, true, 0, 1},
      {"kindFixed, pointcut_prio", kBatchedType, {"pointcut_prio"}, false, true, 2, 4},
      {"pointcut_batch_size", kPlainType, {"pointcut_batch_size"}, false, false, 1, 5},
      {"pointcut_promoted_batch after pointcut_prio",
       kPlainType,
       {"pointcut_prio", "pointcut_promoted_batch"},
       false,
       false,
       1,
       6},
      {"untyped reads as 7", 0, {}, false, false, 1, 0},
      {"not in the descriptor", 424242, {}, false, false, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Type 0 stands for leaving the type unset, so such a row does not go through MakeEvent.
    auto event = row.type == 0 ? std::make_shared<vtotv3::Event>() : MakeEvent(row.type, row.parameters);
    event->isInternal = row.internal;
    event->kindFixed = row.kindFixed;
    event->queueKind = row.givenKind;
    ASSERT_TRUE(store.Push(event, true, false, false));
    EXPECT_EQ(event->queueKind, row.kind);
    // Compares pointers: the queue holds the pushed event itself, with the kind already written
    // into it.
    EXPECT_EQ(store.incomingQueue.back(), event);
  }
}

TEST_F(EventStoreTest, CountingSkipsControlErrorsBatchedAndDeactivatedTypes) {
  EventStore& store = Store();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.Push(MakeEvent(60001), true, false, false));
  EXPECT_EQ(store.typeCounters.CountOf(60001), 3u);
  const int slot = store.typeCounters.SlotOf(60001);
  // A negative slot means the type is not in the table. Stopping here keeps the next line from
  // indexing with it.
  ASSERT_GE(slot, 0);
  EXPECT_EQ(store.typeCounters.slots[static_cast<std::size_t>(slot)].type.load(), 60001u);

  // Pushed (and queued) but never counted.
  ASSERT_TRUE(store.Push(MakeEvent(8), true, false, false));
  ASSERT_TRUE(store.Push(MakeEvent(10), true, false, false));
  ASSERT_TRUE(store.Push(vtotv3::MakeErrorEvent(1, "reason", "N/A"), true, false, false));
  ASSERT_TRUE(store.Push(MakeEvent(kBatchedType), true, false, false));
  ASSERT_TRUE(store.Push(MakeEvent(60002, {"pointcut_batch_size"}), true, false, false));
  ASSERT_TRUE(store.Push(std::make_shared<vtotv3::Event>(), true, false, false));
  // The second argument asks for counting. With false the event is accepted and queued, but its
  // type stays out of the table.
  ASSERT_TRUE(store.Push(MakeEvent(60003), false, false, false));
  VTOTv3::SetNowSwitch(true);
  ASSERT_TRUE(store.Push(MakeEvent(60004), true, false, false));
  VTOTv3::SetNowSwitch(false);
  for (std::uint32_t type : {8u, 10u, vtotv3::kErrorsEventType, kBatchedType, 60002u, 7u, 60003u, 60004u}) {
    // Looks for the slot and not for a count of 0, because a skipped type must not take up one of
    // the limited slots either.
    EXPECT_EQ(store.typeCounters.SlotOf(type), -1) << type;
  }

  // A deactivated type is refused: not counted, not queued.
  vtotv3::DomraConfigManager remote(store);
  store.remoteConfig = &remote;
  // Pushed once while still active, so the count of 1 further down shows that the refused pushes
  // added nothing.
  ASSERT_TRUE(store.Push(MakeEvent(60005), true, false, false));
  remote.SetDeactivatedEvents({60005});
  const std::size_t queued = store.incomingQueue.size();
  EXPECT_FALSE(store.Push(MakeEvent(60005), true, false, false));
  // The write-now path must refuse as well, which is why the size of the stream file is checked
  // too.
  EXPECT_FALSE(store.Push(MakeEvent(60005), true, false, true));
  EXPECT_EQ(store.incomingQueue.size(), queued);
  EXPECT_EQ(store.typeCounters.CountOf(60005), 1u);
  EXPECT_EQ(std::filesystem::file_size(PathOf("Stream.bin")), 0u);
  remote.SetDeactivatedEvents({});
  // The list is looked up at each push: once it is empty the same type is accepted again.
  EXPECT_TRUE(store.Push(MakeEvent(60005), true, false, false));

  // Refused: a null event, and anything while tracking is disabled.
  EXPECT_FALSE(store.Push(nullptr, true, true, true));
  store.trackingEnabled = false;
  EXPECT_FALSE(store.Push(MakeEvent(60001), true, false, false));
  // Three from the start of the test, so the push refused while tracking was disabled was not
  // counted.
  EXPECT_EQ(store.typeCounters.CountOf(60001), 3u);
}

TEST_F(EventStoreTest, TypesWhoseHomeSlotsCollideSitSideBySide) {
  // Two counted types with the same home slot, and a third whose home is the second's slot.
  std::uint32_t first = 60100;
  // Searches upward for a partner instead of naming one, so the test still holds if the slot
  // function changes.
  std::uint32_t second = first + 1;
  while (TypeCounters::HomeSlot(second) != TypeCounters::HomeSlot(first)) ++second;
  EventStore& store = Store();
  // The order matters: the type pushed first claims the home slot and the other has to move on.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(store.Push(MakeEvent(first), true, false, false));
  ASSERT_TRUE(store.Push(MakeEvent(second), true, false, false));
  const int home = static_cast<int>(TypeCounters::HomeSlot(first));
  EXPECT_EQ(store.typeCounters.SlotOf(first), home);
  // Probing goes one slot further and wraps at the end. If the home is the last slot, kCapacity -
  // 1, the second type sits in slot 0.
  EXPECT_EQ(store.typeCounters.SlotOf(second), (home + 1) % static_cast<int>(TypeCounters::kCapacity));
  EXPECT_EQ(store.typeCounters.CountOf(first), 2u);
  EXPECT_EQ(store.typeCounters.CountOf(second), 1u);
}

TEST_F(EventStoreTest, AFullCounterTableSkipsTheNextTypeAfterOneTurn) {
  EventStore& store = Store();
  // As many distinct types as there are slots, so each one takes a slot of its own and none stays
  // free.
  for (std::uint32_t i = 0; i < TypeCounters::kCapacity; ++i) {
    ASSERT_TRUE(store.Push(MakeEvent(70000 + i), true, false, false));
  }
  // A type of 0 marks a free slot, so this confirms that the table is really full before the extra
  // type arrives.
  for (const TypeCounters::Slot& slot : store.typeCounters.slots) ASSERT_NE(slot.type.load(), 0u);
  const std::uint32_t extra = 70000 + TypeCounters::kCapacity;
  EXPECT_TRUE(store.Push(MakeEvent(extra), true, false, false)) << "still added, only not counted";
  // With no free slot the search has to end after one round. Without that bound the push would
  // never return.
  EXPECT_EQ(store.typeCounters.SlotOf(extra), -1);
  EXPECT_EQ(store.typeCounters.CountOf(extra), 0u);
  EXPECT_TRUE(store.Push(MakeEvent(70000), true, false, false));
  // A full table turns away new types only; one that already has a slot goes on counting.
  EXPECT_EQ(store.typeCounters.CountOf(70000), 2u);
  // One event per slot, then the uncounted type and the repeated one.
  EXPECT_EQ(store.incomingQueue.size(), TypeCounters::kCapacity + 2);
}

TEST_F(EventStoreTest, WhileTheIncomingLockIsHeldEventsWaitInOrderAndGoInFrontOfTheNextPush) {
  EventStore& store = Store();
  std::vector<std::shared_ptr<vtotv3::Event>> parked = {MakeEvent(kPlainType), MakeEvent(kPrioType),
                                                        MakeEvent(kPlainType)};
  {
    std::lock_guard<std::mutex> worker(store.incomingLock);
    // The push needs a thread of its own, since a thread may not try to lock a std::mutex it
    // already holds. Joining while the lock is held also shows that Push does not wait for it: if
    // it did, the test would hang here.
    std::thread pusher([&] {
      for (const auto& event : parked) EXPECT_TRUE(store.Push(event, true, true, false));
      auto flush = MakeEvent(6);
      EXPECT_TRUE(store.Push(flush, true, true, false)) << "dropped, yet accepted";
    });
    pusher.join();
    EXPECT_TRUE(store.incomingQueue.empty());
    // Three events and not four. The flush request, type 6, is dropped while the lock is taken, as
    // it has nothing to store.
    EXPECT_EQ(Uuids(store.overflowQueue),
              (std::vector<std::string>{parked[0]->GetUUID(), parked[1]->GetUUID(), parked[2]->GetUUID()}));
    EXPECT_TRUE(store.overflowPending.load());
  }
  auto next = MakeEvent(kPlainType);
  ASSERT_TRUE(store.Push(next, true, true, false));
  // The parked events keep their order and come before the new one. The priority event among them
  // does not jump ahead, as the incoming queue holds all kinds together.
  EXPECT_EQ(Uuids(store.incomingQueue), (std::vector<std::string>{parked[0]->GetUUID(), parked[1]->GetUUID(),
                                                                  parked[2]->GetUUID(), next->GetUUID()}));
  EXPECT_TRUE(store.overflowQueue.empty());
  EXPECT_FALSE(store.overflowPending.load());

  // A buffer-flush request moves what waits without another event.
  store.incomingQueue.clear();
  auto late = MakeEvent(kPlainType);
  {
    std::lock_guard<std::mutex> worker(store.incomingLock);
    std::thread pusher([&] { EXPECT_TRUE(store.Push(late, true, true, false)); });
    pusher.join();
  }
  store.RequestBufferFlush();
  ASSERT_EQ(store.incomingQueue.size(), 2u);
  // The waiting event has to come before the flush event, so that the worker meets it before it
  // acts on the flush.
  EXPECT_EQ(store.incomingQueue[0], late);
  EXPECT_EQ(store.incomingQueue[1]->GetType(), 6u);
  // The first call emptied the overflow queue, so this one finds nothing to move and adds nothing.
  store.RequestBufferFlush();
  EXPECT_EQ(store.incomingQueue.size(), 2u) << "nothing waits: no flush event";
}

TEST_F(EventStoreTest, WriteNowEventsLandInTheFileOfTheirKindWithTheirCounts) {
  EventStore& store = Store();
  auto batched = MakeEvent(kBatchedType);
  auto counted = MakeEvent(kBatchedType);
  vtotv3::Value four(std::uint32_t{4});
  // A count the event already carries has to survive the write, unlike the missing one, which is
  // filled in with 1.
  counted->SetParameter("count", four.ToJson());
  auto pointcutBatched = MakeEvent(kPlainType, {"pointcut_batch_size"});
  auto priority = MakeEvent(kPrioType);
  for (const auto& event : {batched, counted, pointcutBatched, priority}) {
    ASSERT_TRUE(store.Push(event, true, false, true));
  }
  EXPECT_TRUE(store.incomingQueue.empty());
  const auto batchedFile = EventsIn(PathOf("Batched.bin"));
  ASSERT_EQ(batchedFile.size(), 2u);
  EXPECT_EQ(batchedFile[0]->GetUUID(), batched->GetUUID());
  EXPECT_EQ(batchedFile[0]->GetCount(), 1u);
  EXPECT_EQ(batchedFile[0]->GetBatchMarker(), 1u);
  EXPECT_EQ(batchedFile[1]->GetCount(), 4u);
  EXPECT_EQ(batchedFile[1]->GetBatchMarker(), 1u);
  const auto pointcutFile = EventsIn(PathOf("PointcutBatched.bin"));
  ASSERT_EQ(pointcutFile.size(), 1u);
  EXPECT_EQ(pointcutFile[0]->GetCount(), 1u);
  // The pointcut batching queue also fills in a count of 1, but "count_sb" belongs to the plain
  // batching queue.
  EXPECT_FALSE(pointcutFile[0]->HasParameter("count_sb"));
  const auto priorityFile = EventsIn(PathOf("Priority.bin"));
  ASSERT_EQ(priorityFile.size(), 1u);
  EXPECT_FALSE(priorityFile[0]->HasParameter("count"));

  // A kind above 6 has no queue file: nothing is written anywhere.
  auto nowhere = MakeEvent(kPlainType);
  // Without the fixed kind, Push would work out a kind itself and replace the 7.
  nowhere->kindFixed = true;
  nowhere->queueKind = 7;
  EXPECT_FALSE(store.Push(nowhere, true, false, true));
  // The sum over the folder equals the three files written above, so the other queue files are
  // still empty and no new file has appeared.
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_)) total += entry.file_size();
  EXPECT_EQ(total, std::filesystem::file_size(PathOf("Batched.bin")) +
                       std::filesystem::file_size(PathOf("PointcutBatched.bin")) +
                       std::filesystem::file_size(PathOf("Priority.bin")));

  // The storing worker's path takes the written event off the front of the queue.
  auto queued = MakeEvent(kPlainType);
  ASSERT_TRUE(store.Push(queued, true, false, false));
  {
    // WriteQueues is called with the incoming lock held, as it changes the incoming queue here:
    // with false it removes the event from the front once it is written.
    std::lock_guard<std::mutex> worker(store.incomingLock);
    ASSERT_TRUE(store.WriteQueues(store.incomingQueue.front(), false));
  }
  EXPECT_TRUE(store.incomingQueue.empty());
  EXPECT_EQ(EventsIn(PathOf("Stream.bin")).at(0)->GetUUID(), queued->GetUUID());
}

// Fails the appends of a writer from its record `from` on (counted from 1), for `count` records:
// each failing record lands `landed` bytes, then its next write call fails. A record that succeeds
// takes one write call.
struct FaultyIo {
  // With from = 3 and count = 2, records 3 and 4 fail and record 5 goes through. A retry counts as
  // a record of its own.
  int from = 1;
  int count = 1;
  std::size_t landed = 5;
  bool truncateFails = false;
  // Counts attempts, failed ones included, so tests can tell from it how many times a write was
  // tried.
  int records = 0;
  // Set between the short write of a failing record and the call for its remaining bytes.
  bool inRecord = false;

  // The functions keep a pointer to this object, so it has to stay in place for as long as the
  // writer writes through them.
  vtotv3::StreamWriter::Io Io() {
    return {[this](int fd, const void* data, std::size_t size) -> ssize_t {
              // The writer has seen a short write and asks for the rest. Failing now leaves a torn
              // record that it must cut off again. The flag is cleared first, so the next call
              // counts as a new record.
              if (inRecord) {
                inRecord = false;
                errno = ENOSPC;
                return -1;
              }
              ++records;
              if (records >= from && records < from + count) {
                // Fails outright when no part of the record can land: either nothing is to land,
                // or the data is so short that `landed` would cover it all and make it a success.
                if (landed == 0 || size <= landed) {
                  errno = ENOSPC;
                  return -1;
                }
                inRecord = true;
                // Really writes the first bytes and reports that short length, as a disk that
                // fills up midway would.
                return ::write(fd, data, landed);
              }
              return ::write(fd, data, size);
            },
            [this](int fd, off_t length) { return truncateFails ? -1 : ::ftruncate(fd, length); }};
  }
};

TEST_F(EventStoreTest, AFailedAppendKeepsTheEarlierRecordsAndRaisesTheQueuesError) {
  EventStore& store = Store();
  FaultyIo fault;
  fault.from = 3;
  // Pushes 1 and 2 are records 1 and 2, the third push uses up 3 and 4, and the last two go
  // through as 5 and 6.
  fault.count = 2;  // the third push and its one retry
  store.streamWriter.SetIo(fault.Io());
  std::vector<std::shared_ptr<vtotv3::Event>> events;
  for (int i = 0; i < 5; ++i) events.push_back(MakeEvent(kPlainType));
  EXPECT_TRUE(store.Push(events[0], true, false, true));
  EXPECT_TRUE(store.Push(events[1], true, false, true));
  EXPECT_FALSE(store.Push(events[2], true, false, true)) << "lost after its retry";
  EXPECT_TRUE(store.Push(events[3], true, false, true));
  EXPECT_TRUE(store.Push(events[4], true, false, true));
  const trackingtest::StreamContent content = trackingtest::ReadStream(PathOf("Stream.bin"));
  EXPECT_EQ(content.payloads.size(), 4u);
  // Nothing skipped and a clean end: the five bytes of each failed attempt were cut off before the
  // next record was appended.
  EXPECT_TRUE(content.skipped.empty());
  EXPECT_EQ(content.lastCode, vtotv3::kReaderNoData);
  std::vector<std::string> uuids;
  for (const auto& event : EventsIn(PathOf("Stream.bin"))) uuids.push_back(event->GetUUID());
  EXPECT_EQ(uuids, (std::vector<std::string>{events[0]->GetUUID(), events[1]->GetUUID(), events[3]->GetUUID(),
                                             events[4]->GetUUID()}));
  // The errors go through the priority writer, which has its own write functions and so is not
  // touched by the fault.
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{1, 1})) << "one error per failed attempt";

  // One failure only: the retry writes the event.
  FaultyIo once;
  once.from = 1;
  // Record 1 fails and the retry is record 2, which is past the fault. The push succeeds, yet the
  // failed attempt still raises its error.
  store.pointcutStreamWriter.SetIo(once.Io());
  auto retried = MakeEvent(kPlainType, {"pointcut_normal"});
  EXPECT_TRUE(store.Push(retried, true, false, true));
  ASSERT_EQ(EventsIn(PathOf("PointcutStream.bin")).size(), 1u);
  EXPECT_EQ(EventsIn(PathOf("PointcutStream.bin"))[0]->GetUUID(), retried->GetUUID());
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{1, 1, 132783}));
}

// Five queues are covered. The Priority queue is left out because its errors would have to go into
// the very file that fails, a case that has a test of its own.
TEST_F(EventStoreTest, EachQueueRaisesItsOwnErrorIdAndReason) {
  EventStore& store = Store();
  struct Row {
    std::vector<std::string> parameters;
    std::uint32_t type;
    vtotv3::StreamWriter* writer;
    std::uint32_t id;
    const char* queue;
  };
  const std::vector<Row> rows = {
      {{}, kPlainType, &store.streamWriter, 1, "Streamed"},
      {{}, kBatchedType, &store.batchedWriter, 2, "Batching"},
      {{"pointcut_prio"}, kPlainType, &store.pointcutPriorityWriter, 132780, "Pointcut Priority"},
      {{"pointcut_batch_size"}, kPlainType, &store.pointcutBatchedWriter, 132781, "Pointcut Batching"},
      {{"pointcut_normal"}, kPlainType, &store.pointcutStreamWriter, 132783, "Pointcut Streamed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // The fault ends with its round while the writer still points at it. That works because the
    // rows use five different writers and no later push here reaches an earlier one.
    FaultyIo fault;
    fault.count = 2;
    row.writer->SetIo(fault.Io());
    EXPECT_FALSE(store.Push(MakeEvent(row.type, row.parameters), true, false, true));
    // Exactly two attempts: the write and a single retry.
    EXPECT_EQ(fault.records, 2);
  }
  std::vector<std::pair<std::uint32_t, std::string>> raised;
  for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
    ASSERT_EQ(event->GetType(), vtotv3::kErrorsEventType);
    raised.emplace_back(event->GetIntParameter("error_tracker_id"), event->GetStringParameter("error_reason"));
    EXPECT_EQ(event->GetStringParameter("event_or_package_uuid"), "N/A");
  }
  std::vector<std::pair<std::uint32_t, std::string>> expected;
  for (const Row& row : rows) {
    // Two failed attempts per row, so ten errors are expected, in the order of the rows.
    for (int attempt = 0; attempt < 2; ++attempt) {
      expected.emplace_back(row.id,
                            std::string("[Manager]: (!) Cannot write to events file of type: ") + row.queue + "!");
    }
  }
  EXPECT_EQ(raised, expected);
}

TEST_F(EventStoreTest, OnTheWorkersPathAFailedEventStaysAtTheFrontOfTheQueue) {
  EventStore& store = Store();
  auto first = MakeEvent(kPlainType);
  ASSERT_TRUE(store.Push(first, true, false, false));
  FaultyIo fault;
  // The default fault hits one record only, so a retry within the same call would succeed. The
  // false result below shows that the worker's path makes one attempt and leaves the next to a
  // later call.
  store.streamWriter.SetIo(fault.Io());
  {
    std::lock_guard<std::mutex> worker(store.incomingLock);
    // An event parks meanwhile; the error event's write must not request a flush on this thread.
    std::thread pusher([&] { EXPECT_TRUE(store.Push(MakeEvent(kPlainType), true, false, false)); });
    pusher.join();
    EXPECT_FALSE(store.WriteQueues(store.incomingQueue.front(), false));
    ASSERT_EQ(store.incomingQueue.size(), 1u);
    EXPECT_EQ(store.incomingQueue.front(), first);
    // The parked event is still waiting. This thread holds the incoming lock, so a flush requested
    // from within the error's write would try to take it again.
    EXPECT_EQ(store.overflowQueue.size(), 1u);
    // The same event is handed over again, is written this time and leaves the queue.
    EXPECT_TRUE(store.WriteQueues(store.incomingQueue.front(), false)) << "handled again";
    EXPECT_TRUE(store.incomingQueue.empty());
  }
  // One attempt failed, so there is one error, where a write-now push would have raised two.
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{1});
  store.RequestBufferFlush();
  ASSERT_EQ(store.incomingQueue.size(), 2u) << "the parked event and the flush";
  EXPECT_EQ(EventsIn(PathOf("Stream.bin")).at(0)->GetUUID(), first->GetUUID());
}

TEST_F(EventStoreTest, APriorityFailureOfAnErrorsEventWithIdZeroRaisesNothing) {
  EventStore& store = Store();
  FaultyIo fault;
  // More failures than the test can use up, so error events fail as well and endless raising would
  // show in the record count.
  fault.count = 1000;
  fault.landed = 0;
  store.priorityWriter.SetIo(fault.Io());
  // Raising an error about an Errors event with id 0 would lead to another failure of the same
  // sort, and so on without end.
  EXPECT_FALSE(store.Push(vtotv3::MakeErrorEvent(0, "disk full", "N/A"), true, false, true));
  EXPECT_EQ(fault.records, 2) << "the event and its retry, no error event about them";

  // Any other Priority event raises error 0, whose own failure then stops.
  fault.records = 0;
  EXPECT_FALSE(store.Push(MakeEvent(kPrioType), true, false, true));
  // Two attempts for the event, and each failed one raises an error event that makes two attempts
  // itself: 2 + 2 * 2 = 6.
  EXPECT_EQ(fault.records, 2 + 2 * 2);
  EXPECT_EQ(std::filesystem::file_size(PathOf("Priority.bin")), 0u);
}

TEST_F(EventStoreTest, AQueueFileThatCannotBeCutBackMovesAsideAndTheQueueGoesOn) {
  EventStore& store = Store();
  auto kept = MakeEvent(kPlainType);
  // Written before the fault is set, so the file holds one good record that must not be lost in
  // what follows.
  ASSERT_TRUE(store.Push(kept, true, false, true));
  FaultyIo fault;
  fault.count = 2;
  fault.landed = 11;
  // The 11 bytes of the torn record cannot be removed now. Appending behind them would leave later
  // records unreadable, so the file has to be given up for a new one.
  fault.truncateFails = true;
  store.streamWriter.SetIo(fault.Io());
  EXPECT_FALSE(store.Push(MakeEvent(kPlainType), true, false, true));
  // First failure: the file with its good record and a partial one became the hand-over file; the
  // retry failed on a fresh file, which went to ".damaged" as the hand-over name was taken.
  const trackingtest::StreamContent handedOver = trackingtest::ReadStream(PathOf("Stream.bin.Async"));
  ASSERT_EQ(handedOver.payloads.size(), 1u);
  // The reader returns the good record, then stops at the torn one, whose bytes are still at the
  // end of the moved file.
  EXPECT_EQ(handedOver.lastCode, vtotv3::kReaderSize);
  EXPECT_TRUE(std::filesystem::exists(PathOf("Stream.bin.damaged")));
  // Two failed attempts, two errors: moving a file aside raises none of its own.
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{1, 1}));

  // The fault has run out of failures by now but would still refuse to cut a file, so the plain
  // calls are put back.
  store.streamWriter.SetIo({[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
                            [](int fd, off_t length) { return ::ftruncate(fd, length); }});
  auto after = MakeEvent(kPlainType);
  EXPECT_TRUE(store.Push(after, true, false, true));
  // A single event, so the new file began empty and took over nothing from the two that were moved
  // away.
  ASSERT_EQ(EventsIn(PathOf("Stream.bin")).size(), 1u);
  EXPECT_EQ(EventsIn(PathOf("Stream.bin"))[0]->GetUUID(), after->GetUUID());
  // The file made in place of the old one has to be private too, just like those the store creates
  // when it is built.
  EXPECT_EQ(ModeOf(PathOf("Stream.bin")), 0600u);
}

}  // namespace
