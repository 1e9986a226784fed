// The pop-up stack on the pop-up layer (only its top pop-up gets touches) and the in-level
// notification queue.
#include <gtest/gtest.h>

#include <memory>

#include "GameStates/PopUps/NotificationQueue.h"
#include "GameStates/PopUps/PopupStackContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "testkit/GuiFixture.h"

namespace {

constexpr auto D = PointerPhase::Down;

// The stack is the content of layer 11 from the start, but the two sensors are only created and
// wired here. Each test adds the ones it needs, so it controls which pop-up is on top.
class PopupStackTest : public testkit::GuiFixture {
 protected:
  PopupStackTest() {
    layers_.SetLayerContent(11, stack_);
    layers_.ShowLayer(11, true, true);
    for (int i = 0; i < 2; ++i) {
      sensors_[i] = std::make_shared<SensorWidget>();
      sensors_[i]->SetName(kiv::String(i == 0 ? "lower" : "upper"));
      // The index is captured by value, so each sensor counts into its own slot after the loop
      // variable is gone.
      sensors_[i]->OnPressed->Connect([this, i](std::shared_ptr<SensorWidget>) { ++presses_[i]; });
    }
  }
  // A tap: down and up.
  void Touch(std::uint32_t id, Vec2 at) {
    gui_.HandlePointerEvent(testkit::Touch(id, D, at));
    gui_.HandlePointerEvent(testkit::Touch(id, PointerPhase::Up, at));
  }

  std::shared_ptr<PopupStackContainer> stack_ = std::make_shared<PopupStackContainer>();
  std::shared_ptr<SensorWidget> sensors_[2];
  int presses_[2] = {0, 0};
};

TEST_F(PopupStackTest, OnlyTheTopPopUpGetsTouches) {
  ASSERT_TRUE(stack_->IsKindOf(StackContainer::StaticTypeId()));
  EXPECT_STREQ(stack_->GetTypeName(), "PopupStackContainer");
  stack_->AddChild(sensors_[0]);
  gui_.Update(0);
  Touch(1, {10, 10});
  EXPECT_EQ(presses_[0], 1);
  stack_->AddChild(sensors_[1]);
  gui_.Update(0);
  // The same point is tapped as before, with a new pointer id. Only the added child differs, so
  // the unchanged count of the lower sensor is due to the cover and not to the position.
  Touch(2, {10, 10});
  EXPECT_EQ(presses_[0], 1) << "the covered pop-up stays deaf";
  EXPECT_EQ(presses_[1], 1);
}

TEST_F(PopupStackTest, RoutingStopsAtASkipACaptureByAnotherOrAClippedPoint) {
  stack_->AddChild(sensors_[0]);
  gui_.Update(0);
  // The size is read after the update and gives the clipping cases their edges. Half a unit inside
  // the far corner still counts as inside, while x equal to the width is already outside. In that
  // last case y is 1, so x alone decides.
  const Vec2 size = stack_->GetSize();
  const auto other = std::make_shared<SensorWidget>();
  struct Case {
    const char* what;
    bool skipStack, capturedByOther, clip;
    Vec2 at;
    int presses;
  } cases[] = {
      {"a plain touch", false, false, false, {10, 10}, 1},
      {"the stack is to be skipped", true, false, false, {10, 10}, 0},
      {"another widget holds the touch", false, true, false, {10, 10}, 0},
      {"clipping, inside", false, false, true, {size.x - 0.5f, size.y - 0.5f}, 1},
      {"clipping, on the far edge", false, false, true, {size.x, 1}, 0},
  };
  std::uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presses_[0] = 0;
    stack_->SetClipChildrenEvents(c.clip);
    // Each case sends a press with no release, so every one takes a fresh id and cannot be
    // mistaken for a continuation of the previous touch.
    PointerEvent event = testkit::Touch(id++, D, c.at);
    if (c.skipStack) event.skip = stack_;
    if (c.capturedByOther) event.capture = other;
    // The event goes straight to the stack, past the GUI, because the skip and capture fields have
    // to be set by hand.
    stack_->RoutePointer(event);
    EXPECT_EQ(presses_[0], c.presses);
  }
}

TEST(NotificationQueueTest, PushAppendsEntriesWithRisingIdsAndTheSourcesParts) {
  NotificationQueue queue;
  NotificationSource source;
  source.widget = std::make_shared<SensorWidget>();
  source.settings = {1, 2, 3, 4};
  source.texts = {kiv::String("a"), kiv::String("b"), kiv::String("c"), kiv::String("d")};
  NotificationQueue::Push(queue, source, 3000, 500, 500);
  NotificationQueue::Push(queue, source, 100, 20, 30);
  ASSERT_EQ(queue.Entries().size(), 2u);
  const NotificationEntry& first = queue.Entries()[0];
  const NotificationEntry& second = queue.Entries()[1];
  // Ids are compared with each other and not with a fixed number, so the test does not depend on
  // where the counting starts.
  EXPECT_EQ(second.id, first.id + 1);
  EXPECT_EQ(first.widget, source.widget);
  EXPECT_EQ(first.settings, source.settings);
  EXPECT_EQ(first.texts[3], kiv::String("d"));
  EXPECT_EQ(first.showMs, 3000u);
  EXPECT_EQ(first.fadeInMs, 500u);
  EXPECT_EQ(second.fadeOutMs, 30u);
  // A pushed entry has not begun to run: its state and timer are zero, whatever durations were
  // passed in.
  EXPECT_EQ(first.state, 0);
  EXPECT_EQ(first.timerMs, 0u);
}

}  // namespace
