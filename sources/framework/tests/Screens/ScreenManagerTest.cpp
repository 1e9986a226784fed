// The screen stack with recording screens: the call sequences of a frame, closing, barriers across
// layers, events, searches and the screen lists with their hold count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Screens/ScreenManager.h"

namespace {

using Log = std::vector<std::string>;

// Puts screens on the manager's layers that write each callback as "id.callback" into one shared
// log, and compares that log with the exact sequence expected. Queueing a screen or asking it to
// close just notes the wish; the next Update carries it out, so tests act, call Update and then
// read the log, the stacks and the life flags. Clearing the log in between cuts off the calls of
// the setup. The later tests add screen groups, which feed the same manager, and the calls made
// when a manager is destroyed.
struct Recording : ScreenBase {
  Recording(std::int32_t screenId, Log* l, std::uint16_t barriers = 0) : log(l) {
    id = screenId;
    barrierFlags = barriers;
  }
  std::string Name() const { return std::to_string(id); }
  // Marks the record and returns the same answer, so the manager can learn of it either way.
  bool HandleEvent(EventRecord& e) override {
    log->push_back(Name() + ".event");
    if (handles) e.handled = true;
    return handles;
  }
  // The argument is the id of the screen this one covers, or 0 on an empty layer.
  void OnEnter(std::int32_t covered) override { log->push_back(Name() + ".enter(" + std::to_string(covered) + ")"); }
  void OnExit() override { log->push_back(Name() + ".exit"); }
  // The argument is the id of the screen that closed above and uncovered this one, or 0 when it
  // has just entered.
  void OnActivate(std::int32_t from) override { log->push_back(Name() + ".activate(" + std::to_string(from) + ")"); }
  void OnDeactivate() override { log->push_back(Name() + ".deactivate"); }
  void Update(std::uint32_t) override { log->push_back(Name() + ".update"); }
  void Render(ScreenRenderContext&) override { log->push_back(Name() + ".render"); }
  // Not owned; the log has to outlive the screen, which can still write to it while the manager is
  // being destroyed.
  Log* log;
  bool handles = false;
};

class ScreenStack : public ::testing::Test {
 protected:
  std::shared_ptr<Recording> Make(std::int32_t id, std::uint16_t barriers = 0) {
    return std::make_shared<Recording>(id, &log_, barriers);
  }
  // Declared before the manager and so destroyed after it: the manager's destructor ends the
  // remaining screens, and their last calls land in this log.
  Log log_;
  ScreenManager manager_;
};

// One Update empties the whole queue. Screen 1 becomes active for a moment and is deactivated when
// 2 covers it, and the updates follow from the bottom up. The suspended screen is still updated.
TEST_F(ScreenStack, TwoScreensQueuedOnAnEmptyLayer) {
  manager_.QueueScreen(Make(1), 0);
  manager_.QueueScreen(Make(2), 0);
  EXPECT_EQ(manager_.Layer(0).Queued().front()->lifeFlags, ScreenBase::kQueued);
  manager_.Update(16);
  EXPECT_EQ(log_, (Log{"1.enter(0)", "1.activate(0)", "1.deactivate", "2.enter(1)", "2.activate(0)", "1.update",
                       "2.update"}));
  const auto& stack = manager_.Layer(0).Stack();
  EXPECT_EQ(stack[0]->lifeFlags, ScreenBase::kSuspended | ScreenBase::kEntering);
  EXPECT_EQ(stack[1]->lifeFlags, ScreenBase::kActive | ScreenBase::kEntering);
}

TEST_F(ScreenStack, AClosedTopAndAQueuedScreenInOneFrame) {
  manager_.QueueScreen(Make(1), 0);
  manager_.QueueScreen(Make(2), 0);
  manager_.Update(16);
  log_.clear();
  // Marks screen 2 for closing and returns it. The next Update closes it before looking at the
  // queue, so 1 is activated with from 2 and deactivated again once 3 enters.
  EXPECT_EQ(manager_.Layer(0).PopTop()->id, 2);
  manager_.QueueScreen(Make(3), 0);
  manager_.Update(16);
  EXPECT_EQ(log_, (Log{"2.deactivate", "2.exit", "1.activate(2)", "1.deactivate", "3.enter(1)", "3.activate(0)",
                       "1.update", "3.update"}));
  EXPECT_EQ(manager_.Layer(0).Stack().size(), 2u);
}

TEST_F(ScreenStack, PopTopOnAnEmptyOrAllClosingLayerGivesTheEmptyScreen) {
  EXPECT_EQ(manager_.Layer(1).PopTop(), ScreenManager::Empty());
  EXPECT_EQ(ScreenManager::Empty()->id, 0);
  auto a = Make(1), b = Make(2), c = Make(3);
  for (auto& s : {a, b, c}) manager_.QueueScreen(s, 1);
  manager_.Update(0);
  // Repeated calls in one frame reach lower screens; a middle one waits for the ones above.
  EXPECT_EQ(manager_.Layer(1).PopTop(), c);
  // The top screen is already marked, so this call passes over it to the one below; with the whole
  // stack marked, the answer is the shared empty screen.
  EXPECT_EQ(manager_.Layer(1).PopTop(), b);
  EXPECT_EQ(manager_.Layer(1).PopTop(), a);
  EXPECT_EQ(manager_.Layer(1).PopTop(), ScreenManager::Empty());
  for (auto& s : {a, b, c}) EXPECT_TRUE(s->lifeFlags & ScreenBase::kCloseRequested);
  manager_.Update(0);
  EXPECT_TRUE(manager_.Layer(1).Stack().empty());
  // Leaving the stack clears the flags; the test's own pointer keeps the screen alive to check
  // that.
  EXPECT_EQ(a->lifeFlags, 0);
}

TEST_F(ScreenStack, ACloseRequestedScreenInTheMiddleWaitsForTheOnesAbove) {
  auto a = Make(1), b = Make(2), c = Make(3);
  for (auto& s : {a, b, c}) manager_.QueueScreen(s, 0);
  manager_.Update(0);
  // The request stays pending while an open screen lies above. Once that one closes too, a single
  // Update takes both off and leaves the lowest.
  b->lifeFlags |= ScreenBase::kCloseRequested;
  manager_.Update(0);
  EXPECT_EQ(manager_.Layer(0).Stack().size(), 3u);
  c->lifeFlags |= ScreenBase::kCloseRequested;
  manager_.Update(0);
  ASSERT_EQ(manager_.Layer(0).Stack().size(), 1u);
  EXPECT_EQ(manager_.Layer(0).Stack()[0], a);
}

TEST_F(ScreenStack, ABarrierScreenQueuedOnLayerTwoKeepsTheLayersBelowUnstepped) {
  auto bottom = Make(10), middle = Make(11);
  manager_.QueueScreen(bottom, 0);
  manager_.QueueScreen(middle, 1);
  manager_.Update(0);
  // Barriers 0 everywhere: both layers are stepped, and only the top layer's top is active.
  EXPECT_FALSE(bottom->lifeFlags & ScreenBase::kActive);
  EXPECT_TRUE(middle->lifeFlags & ScreenBase::kActive);
  log_.clear();
  manager_.QueueScreen(Make(12), 0);
  manager_.QueueScreen(Make(13), 1);
  manager_.QueueScreen(Make(20, ScreenBase::kBarrierUpdate), 2);
  manager_.Update(0);
  // Layers 0 and 1 do not appear at all: their screens get no update, and not even a deactivate
  // call reaches screen 11, which was active until now.
  EXPECT_EQ(log_, (Log{"20.enter(0)", "20.activate(0)", "20.update"}));
  EXPECT_EQ(manager_.Layer(0).Queued().size(), 1u);  // waiting
  EXPECT_EQ(manager_.Layer(1).Queued().size(), 1u);
  EXPECT_EQ(manager_.LowestLayer(ScreenBase::kBarrierUpdate), 2);
}

TEST_F(ScreenStack, EventsStopAtAHandlingScreenOrABarrierAndRenderingRespectsBarriers) {
  auto under = Make(1), over = Make(2, ScreenBase::kBarrierRender), pop = Make(3);
  manager_.QueueScreen(under, 0);
  manager_.QueueScreen(over, 0);
  manager_.QueueScreen(pop, 2);
  manager_.Update(0);
  log_.clear();
  EventRecord event;
  event.type = 11;
  manager_.HandleEvent(event);
  // Events run from the top layer down and, within a layer, from the top screen down. The render
  // barrier on screen 2 does not hold them back.
  EXPECT_EQ(log_, (Log{"3.event", "2.event", "1.event"}));
  log_.clear();
  pop->handles = true;
  EventRecord second;
  EXPECT_TRUE(manager_.HandleEvent(second));
  EXPECT_EQ(log_, (Log{"3.event"}));
  log_.clear();
  pop->handles = false;
  // A screen with an event barrier still gets the event itself; what lies below does not, even
  // though nobody handled it.
  pop->barrierFlags = ScreenBase::kBarrierEvents;
  EventRecord third;
  manager_.HandleEvent(third);
  EXPECT_EQ(log_, (Log{"3.event"}));
  log_.clear();
  ScreenRenderContext context;
  manager_.Render(context);
  // Drawing goes from the bottom up and starts at the topmost render barrier, so screen 1 is
  // hidden by 2 while 3 is drawn over it.
  EXPECT_EQ(log_, (Log{"2.render", "3.render"}));
}

TEST_F(ScreenStack, Searches) {
  auto stacked = Make(5), queued = Make(6);
  manager_.QueueScreen(stacked, 0);
  manager_.Update(0);
  manager_.QueueScreen(queued, 2);
  EXPECT_EQ(manager_.FindScreen(5, 0), stacked);
  EXPECT_EQ(manager_.FindScreen(9, 0), nullptr);
  EXPECT_EQ(manager_.FindScreen(9, 3), nullptr);
  // Nothing was put on layer 3, yet the screen on layer 0 is found: with this value the search is
  // not tied to one layer.
  EXPECT_EQ(manager_.FindScreen(5, 3), stacked);
  EXPECT_EQ(manager_.FindQueuedScreen(6, 2), queued);
  // A miss here gives the empty screen, where FindScreen gives null, so callers must test the two
  // differently.
  EXPECT_EQ(manager_.FindQueuedScreen(9, 0), ScreenManager::Empty());
  EXPECT_EQ(manager_.FindQueuedScreen(5, 3), stacked);
  // Layer 2 has nothing but a queued screen, which is enough for it to count as the top layer.
  EXPECT_EQ(manager_.TopLayer(), 2);
}

TEST_F(ScreenStack, TheHoldCountClosesWhatTheListsShowAndItsReturnQueuesTheHighestAgain) {
  auto group = std::make_shared<ScreenGroup>();
  group->enabled = true;
  auto low = Make(30), high = Make(31);
  low->groupKind = 7;
  high->groupKind = 8;
  group->AddScreen(low, 1, 2);
  // The second argument ranks the screens of a layer: 5 beats 1, so Refresh queues this one while
  // the other waits in the list.
  group->AddScreen(high, 5, 2);
  EXPECT_EQ(group->Count(2), 2u);
  EXPECT_EQ(group->FindScreen(7, 2), low);
  EXPECT_EQ(group->FindScreen(7, 1), nullptr);
  group->Refresh();
  manager_.Update(0);
  ASSERT_EQ(manager_.Layer(2).Stack().size(), 1u);
  EXPECT_EQ(manager_.Layer(2).Stack()[0], high);

  group->AddHold();
  group->Refresh();
  // Refresh marks the shown screen as displaced, and the Update after it takes the screen off the
  // stack.
  EXPECT_EQ(high->groupState, ScreenBase::kGroupDisplaced);
  manager_.Update(0);
  EXPECT_TRUE(manager_.Layer(2).Stack().empty());
  group->Refresh();  // still held: nothing is shown
  manager_.Update(0);
  EXPECT_TRUE(manager_.Layer(2).Stack().empty());

  group->ReleaseHold();
  // Without the stop at 0 the count would be -1, and the next hold would bring it to 0 and hold
  // nothing.
  group->ReleaseHold();  // not below 0
  EXPECT_EQ(group->HoldCount(), 0);
  group->Refresh();
  manager_.Update(0);
  ASSERT_EQ(manager_.Layer(2).Stack().size(), 1u);
  EXPECT_EQ(manager_.Layer(2).Stack()[0], high);

  // A finished screen leaves its list; the next highest is shown.
  high->groupState = ScreenBase::kGroupFinished;
  // The finished screen leaves the list here, and one Update both closes it and brings up the
  // remaining one.
  group->Refresh();
  manager_.Update(0);
  EXPECT_EQ(group->Count(2), 1u);
  ASSERT_EQ(manager_.Layer(2).Stack().size(), 1u);
  EXPECT_EQ(manager_.Layer(2).Stack()[0], low);
}

// Screens that were still queued get their deactivate and exit calls as well, though they were
// never entered, so a screen's exit code must not rely on an earlier enter.
TEST(ScreenManagerLife, DestructionEndsQueuedThenStackedScreensFromTheTopLayer) {
  Log log;
  {
    ScreenManager manager;
    EXPECT_EQ(ScreenManager::Instance(), &manager);
    manager.QueueScreen(std::make_shared<Recording>(1, &log), 0);
    manager.Update(0);
    manager.QueueScreen(std::make_shared<Recording>(2, &log), 0);
    manager.QueueScreen(std::make_shared<Recording>(3, &log), 2);
    log.clear();
  }
  EXPECT_EQ(ScreenManager::Instance(), nullptr);
  EXPECT_EQ(log, (Log{"3.deactivate", "3.exit", "2.deactivate", "2.exit", "1.deactivate", "1.exit"}));
}

}  // namespace
