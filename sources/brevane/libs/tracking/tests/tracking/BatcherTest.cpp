// Batch merging: which events group, what a merge counts and sums (a written-back representative
// keeps its count; sums saturate), which groups are promoted (size reached, earlier session while
// active, NOW) and which go back, one send trigger per promoting pass, the pointcut pass that holds
// every later group back, and the descriptor's parameter flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/Batcher.h"
#include "tracking/Descriptor.h"
#include "tracking/QaSwitches.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::Event;
using vtotv3::Value;

// Types 70010 and 70011 differ just in batch size, 5 against 3, so the same three events wait in
// one and are promoted in the other. "level" has no batching flag and so tells groups apart, while
// "coins" is summed. 70013 serves the flag test.
constexpr char kBatchDescriptor[] = R"({"version":3,"events":{
  "51885":{"prio":1},
  "70010":{"batch_size":5,"params":[{"k":"level"},{"k":"coins","batching":"yes"}]},
  "70011":{"batch_size":3,"params":[{"k":"level"},{"k":"coins","batching":"yes"}]},
  "70012":{"batch_size":10},
  "70013":{"params":[{"k":"a","batching":"yes"},{"k":"b"},{"k":"c","batching":"Yes","encrypt":"yes"}]}}})";

// An empty level or zero coins means that Batched leaves the parameter out. Session 1 is the
// manager's current one, so 0 stands for an earlier session.
struct In {
  std::string level;
  std::uint32_t coins = 0;
  std::uint32_t session = 1;
  std::uint32_t count = 1;
};

// A representative as the test reads it back.
struct Out {
  // Three merged coin events of count 1 give count 1 and countSb 3. Two events of 70012, which has
  // no summed parameter, with counts 1 and 4 give count 5 and countSb 1.
  std::uint32_t count = 0;
  std::uint32_t countSb = 0;
  std::uint32_t coins = 0;
  bool operator==(const Out&) const = default;
};

class BatcherTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    // Filling store_ here keeps Store() from building one with the shared descriptor.
    store_ = std::make_unique<vtotv3::EventStore>(dataDir_, auxDir_);
    ASSERT_TRUE(vtotv3::Descriptor::Load(*store_, kBatchDescriptor));
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(*store_);
    manager_->launched = true;
    manager_->resumed = true;
    manager_->active = true;
    manager_->sessionNumber = 1;
    store_->manager = manager_.get();
  }
  void TearDown() override {
    // The switch isn't part of the fixture's objects, so a NOW left on would reach later tests.
    VTOTv3::SetNowSwitch(false);
    // Cleared first, so the store never points to a destroyed manager.
    store_->manager = nullptr;
    manager_.reset();
    PlatformStoreTest::TearDown();
  }

  // A batched event as the storing worker writes it.
  static std::shared_ptr<Event> Batched(int type, const In& in) {
    auto event = trackingtest::Stamped(static_cast<std::uint32_t>(type), "1.0.0", "tok");
    if (!in.level.empty()) event->SetStringParameter("level", in.level);
    // Parameters are set from JSON text, so the number is turned into that form first.
    const auto set = [&event](const char* name, std::uint32_t value) {
      Value number(value);
      event->SetParameter(name, number.ToJson());
    };
    if (in.coins != 0) set("coins", in.coins);
    set("ses_id", in.session);
    set("count", in.count);
    set("count_sb", 1);
    return event;
  }
  // An event without coins is expected to read as 0, as in the 70012 row.
  static Out OutOf(const Event& event) {
    return {event.GetCount(), event.GetBatchMarker(), event.GetIntParameter("coins")};
  }
  // What the pass put into the store's intake: promoted events and send triggers.
  std::vector<std::shared_ptr<Event>> Intake(std::uint32_t type) {
    std::vector<std::shared_ptr<Event>> events;
    // The lock is held while the shared pointers are copied; the returned list can then be read
    // without it.
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    for (const auto& event : store_->incomingQueue) {
      if (event->GetType() == type) events.push_back(event);
    }
    return events;
  }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
};

// The store is shared by all rows, so each row first empties the intake and both sides of the
// batched file. For the saturating row, 4294967290 + 10 would pass the 32-bit limit, and the sum
// stays at 4294967295 instead of wrapping to 4.
TEST_F(BatcherTest, MergesCountsAndPromotesByTheRules) {
  struct Row {
    const char* name;
    int type;
    std::vector<In> events;
    bool now;
    bool active;
    std::vector<Out> back;
    std::vector<Out> promoted;
  };
  const Row rows[] = {
      {"sums while collecting", 70010, {{"x", 3}, {"x", 4}, {"x", 5}}, false, true, {{1, 3, 12}}, {}},
      {"promoted on reaching the size", 70011, {{"x", 3}, {"x", 4}, {"x", 5}}, false, true, {}, {{1, 3, 12}}},
      {"an identifying parameter splits", 70010, {{"x", 3}, {"y", 4}}, false, true, {{1, 1, 3}, {1, 1, 4}}, {}},
      {"a counted representative keeps its count", 70012, {{"", 0, 1, 1}, {"", 0, 1, 4}}, false, true, {{5, 1, 0}}, {}},
      {"sums saturate", 70010, {{"x", 4294967290u}, {"x", 10}}, false, true, {{1, 2, 4294967295u}}, {}},
      {"an earlier session is promoted while active", 70010, {{"x", 3, 0}}, false, true, {}, {{1, 1, 3}}},
      {"an earlier session waits while paused", 70010, {{"x", 3, 0}}, false, false, {{1, 1, 3}}, {}},
      {"NOW promotes every event",
       70010,
       {{"x", 3}, {"y", 4}, {"z", 5}},
       true,
       true,
       {},
       {{1, 1, 3}, {1, 1, 4}, {1, 1, 5}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      // The braces release the lock before the pass runs, since the pass adds to this same queue.
      std::lock_guard<std::mutex> hold(store_->incomingLock);
      store_->incomingQueue.clear();
    }
    // The writer is closed and opened after the removal, so that groups going back land in a new
    // file at this path.
    std::filesystem::remove(store_->batchedPath);
    store_->batchedWriter.Close();
    store_->batchedWriter.Open();
    VTOTv3::SetNowSwitch(row.now);
    manager_->active = row.active;
    std::vector<std::shared_ptr<Event>> events;
    for (const In& in : row.events) events.push_back(Batched(row.type, in));
    const std::string firstUuid = events.front()->GetUUID();
    trackingtest::WriteEvents(store_->batchedAsyncPath, events);

    // Takes its input from the async file, which is gone afterwards. Groups that wait are written
    // to the batched file, and promoted ones enter the incoming queue with a trigger.
    vtotv3::Batcher::BatchingPass(*store_, {}, "");

    std::vector<Out> back;
    for (const auto& event : EventsIn(store_->batchedPath)) back.push_back(OutOf(*event));
    std::vector<Out> promoted;
    for (const auto& event : Intake(static_cast<std::uint32_t>(row.type))) {
      EXPECT_TRUE(event->HasParameter("promoted_batch"));
      promoted.push_back(OutOf(*event));
    }
    // Group order isn't checked. Sorting by coins makes the comparison steady, since the coins
    // differ wherever a row gives several groups.
    std::sort(back.begin(), back.end(), [](const Out& a, const Out& b) { return a.coins < b.coins; });
    std::sort(promoted.begin(), promoted.end(), [](const Out& a, const Out& b) { return a.coins < b.coins; });
    EXPECT_EQ(back, row.back);
    EXPECT_EQ(promoted, row.promoted);
    // Holds for the row that reaches its size: three events become one, which must keep the first
    // event's UUID.
    if (row.promoted.size() == 1 && row.events.size() > 1) {
      EXPECT_EQ(Intake(static_cast<std::uint32_t>(row.type)).front()->GetUUID(), firstUuid);
    }
    // Type 0 is the send trigger. The NOW row promotes three events and still expects a single
    // one.
    EXPECT_EQ(Intake(0).size(), row.promoted.empty() ? 0u : 1u);
    EXPECT_FALSE(std::filesystem::exists(store_->batchedAsyncPath));
  }
}

// Type 60030 isn't in this descriptor; the size 2 comes from the events' own parameter, and two
// equal events reach it.
TEST_F(BatcherTest, ThePointcutPassPromotesByItsOwnSizeAndHoldsLaterGroupsBack) {
  std::vector<std::shared_ptr<Event>> events;
  for (int i = 0; i < 2; ++i) {
    auto event = Batched(60030, {"x", 0, 0});
    Value size(std::uint32_t{2});
    event->SetParameter("pointcut_batch_size", size.ToJson());
    events.push_back(event);
  }
  trackingtest::WriteEvents(store_->pointcutBatchedAsyncPath, events);
  vtotv3::Batcher::PointcutBatchingPass(*store_, {}, "");
  const auto promoted = Intake(60030);
  ASSERT_EQ(promoted.size(), 1u);
  EXPECT_EQ(promoted[0]->GetCount(), 2u);
  EXPECT_TRUE(promoted[0]->HasParameter("pointcut_promoted_batch"));
  // The size and the session id serve the grouping and are gone from the promoted event, which
  // carries a marker of its own instead.
  EXPECT_FALSE(promoted[0]->HasParameter("pointcut_batch_size"));
  EXPECT_FALSE(promoted[0]->HasParameter("ses_id"));
  EXPECT_EQ(promoted[0]->GetUUID(), events[0]->GetUUID());
  EXPECT_TRUE(store_->keepBatchesBack);

  // An earlier session's group would be promoted now; after a pointcut pass it waits.
  trackingtest::WriteEvents(store_->batchedAsyncPath, {Batched(70010, {"x", 3, 0})});
  // The table above promotes this same event, from session 0 with the manager active. Here the
  // flag set by the pointcut pass sends it back to the file, and the intake gets nothing.
  vtotv3::Batcher::BatchingPass(*store_, {}, "");
  EXPECT_EQ(EventsIn(store_->batchedPath).size(), 1u);
  EXPECT_TRUE(Intake(70010).empty());
}

TEST_F(BatcherTest, OnlyTheExactFlagTextCounts) {
  using Names = std::deque<std::string>;
  // The last argument picks the list: 0 gives all names, 1 those flagged for batching, 2 those
  // flagged for encryption. Parameter c has "Yes" for batching and "yes" for encryption, so it
  // appears in the last list but not in the second.
  EXPECT_EQ(vtotv3::Batcher::GetEventSettings(*store_, 70013, 0), (Names{"a", "b", "c"}));
  EXPECT_EQ(vtotv3::Batcher::GetEventSettings(*store_, 70013, 1), (Names{"a"}));
  EXPECT_EQ(vtotv3::Batcher::GetEventSettings(*store_, 70013, 2), (Names{"c"}));
  // A type that the descriptor doesn't hold gives an empty list.
  EXPECT_TRUE(vtotv3::Batcher::GetEventSettings(*store_, 99999, 0).empty());
}

}  // namespace
