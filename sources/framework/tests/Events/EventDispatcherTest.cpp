// The event dispatcher: priority order, listeners added during a dispatch, owners that go away,
// handled events, muted and out-of-range types, chained dispatchers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Events/EventDispatcher.h"
#include "testkit/LogCapture.h"

namespace {

// Checks the event dispatcher through one log shared by its listeners. A Recording writes its name
// and the event type, so "low:3" means that low received type 3, and it can then mark the event
// handled or run a callback that changes the dispatcher in mid-dispatch. Send has finished
// delivering when it returns, so a test reads the log straight after it, and clears it between
// sends because entries pile up.
struct Recording : EventListener {
  Recording(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  bool HandleEvent(EventRecord& event) override {
    log->push_back(name + ":" + std::to_string(event.type));
    if (handles) event.handled = true;
    if (onEvent) onEvent();
    return handles;
  }
  std::string name;
  std::vector<std::string>* log;
  bool handles = false;
  std::function<void()> onEvent;
};

class EventDispatcherTest : public ::testing::Test {
 protected:
  std::shared_ptr<Recording> Make(const char* name) { return std::make_shared<Recording>(name, &log_); }
  void Send(std::int32_t type) {
    EventRecord e;
    e.type = type;
    dispatcher_.Dispatch(e);
  }
  std::vector<std::string> log_;
  EventDispatcher dispatcher_;
};

TEST_F(EventDispatcherTest, PriorityOrderAndAListenerAddedDuringADispatchWaitsForTheNext) {
  auto low = Make("low"), high = Make("high"), late = Make("late");
  dispatcher_.AddListener(high.get(), high, 5);
  dispatcher_.AddListener(low.get(), low, -1);
  // High is registered before low, so the log order can only come from the priorities -1 and 5.
  // The count guard lets the callback add late once: at Send(4) there are already three entries.
  low->onEvent = [&] {
    if (dispatcher_.EntryCount() == 2) dispatcher_.AddListener(late.get(), late, -9);
  };
  Send(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"low:3", "high:3"}));
  log_.clear();
  Send(4);
  EXPECT_EQ(log_, (std::vector<std::string>{"late:4", "low:4", "high:4"}));
}

TEST_F(EventDispatcherTest, AGoneOwnerIsSkippedAndDroppedAtCompaction) {
  auto a = Make("a"), c = Make("c");
  auto b = Make("b");
  dispatcher_.AddListener(a.get(), a, 1);
  dispatcher_.AddListener(b.get(), b, 2);
  dispatcher_.AddListener(c.get(), c, 3);
  Send(1);
  EXPECT_EQ(dispatcher_.LiveCount(), 3);
  // b's owner goes while a dispatch is running: it is skipped, and dropped at the next compaction
  // (which needs a change to the list).
  a->onEvent = [&] { b.reset(); };
  log_.clear();
  Send(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:1", "c:1"}));
  a->onEvent = nullptr;
  // Removing c is the change that triggers compaction: three entries, less c and the expired b,
  // leave one.
  dispatcher_.RemoveListener(c.get());
  log_.clear();
  Send(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:1"}));
  EXPECT_EQ(dispatcher_.LiveCount(), 1);
  EXPECT_EQ(dispatcher_.EntryCount(), 1u);
}

TEST_F(EventDispatcherTest, AHandledEventStopsAndMutedOrUnknownTypesReachNobody) {
  auto first = Make("first"), second = Make("second");
  dispatcher_.AddListener(first.get(), first, 0);
  dispatcher_.AddListener(second.get(), second, 1);
  // Sets both the record's flag and the return value, so the test does not tell which of them
  // stops the dispatch.
  first->handles = true;
  Send(2);
  EXPECT_EQ(log_, (std::vector<std::string>{"first:2"}));
  first->handles = false;

  log_.clear();
  dispatcher_.SetMuted(18, true);
  Send(18);
  EXPECT_TRUE(log_.empty());
  dispatcher_.SetMuted(18, false);
  Send(18);
  EXPECT_EQ(log_.size(), 2u);

  log_.clear();
  testkit::LogCapture capture;
  // Type 18 was delivered above, so 19 is the first refused type at the upper end.
  for (std::int32_t type : {-1, 19, 64, 1000}) Send(type);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(capture.Count("refused"), 4u);
}

TEST_F(EventDispatcherTest, DispatchersChainAndTheMainOneIsClearedWithIt) {
  auto innerListener = Make("inner");
  auto inner = std::make_shared<EventDispatcher>();
  inner->AddListener(innerListener.get(), innerListener, 0);
  dispatcher_.AddListener(inner.get(), inner, 0);
  Send(7);
  EXPECT_EQ(log_, (std::vector<std::string>{"inner:7"}));
  {
    // The inner scope destroys this dispatcher before the last check, and its destruction resets
    // the static pointer.
    EventDispatcher main;
    EventDispatcher::SetMain(&main);
    EXPECT_EQ(EventDispatcher::Main(), &main);
  }
  EXPECT_EQ(EventDispatcher::Main(), nullptr);
}

}  // namespace
