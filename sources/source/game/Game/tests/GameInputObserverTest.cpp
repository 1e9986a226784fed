// The game's input observer: touches reach the table, the GUI queue and the gesture layer; an
// eleventh touch misses only the table; cancelling leaves one cancel event; the frame ticks the
// gesture layer with the observer's clock.
#include <gtest/gtest.h>

#include <memory>

#include "Events/TouchRecorder.h"
#include "WickLoader/GUIManager.h"
#include "Game/Game.h"
#include "Game/GameInputObserver.h"
#include "testkit/GameStage.h"
#include "Input/InputManager.h"
#include "Input/TouchInput.h"
#include "KivSystem/System.h"
#include "testkit/FakeVideo.h"

namespace {

// Tests that drive the observer from the bridge end and check what arrives at each receiver. A
// touch enters through GameBridge::ForwardTouch; the tests then read the slots of TouchInput, the
// game's event queue and the recorder's trackers. The input manager's Update must run before slots
// or trackers are read, while queued events are there without it.
class GameInputObserverTest : public testkit::GameStage {
 protected:
  GameInputObserverTest() {
    kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>());
    input_.CreateDevices(0);
    input_.AddObserver(&observer_);
  }
  // This body runs before the members are destroyed, so the display is gone by the time game_ and
  // input_ end.
  ~GameInputObserverTest() override { kiv::System::ClearSubsystems(); }
  void Touch(std::uint64_t id, ios::TouchPhase phase, std::int32_t x, std::int32_t y) {
    GameBridge::ForwardTouch(ios::Touch{id, phase, 0, 0}, x, y);
  }
  std::size_t Queued() {
    std::lock_guard<std::mutex> lock(game_.GetTouchEventQueue().mutex);
    return game_.GetTouchEventQueue().events.size();
  }

  Game game_;
  GUIManager gui_;
  InputManager input_;
  std::uint64_t now_ = 5000;
  std::shared_ptr<TouchRecorder> recorder_ = std::make_shared<TouchRecorder>();
  // Declared last, so the game, recorder and clock value it uses are built before it and outlive
  // it. The lambda reads now_ at each call rather than keeping a copy.
  GameInputObserver observer_{game_, recorder_, [this] { return now_; }};
};

TEST_F(GameInputObserverTest, AnEleventhTouchMissesTheTableButReachesTheGuiAndTheGestures) {
  gui_.pixelScale = 2.0f;
  for (std::uint64_t id = 1; id <= 11; ++id) Touch(id, ios::TouchPhase::kBegan, 20, 40);
  input_.Update();  // the table, then the observer's tick
  std::size_t used = 0;
  // An id of -1 marks a free slot; each occupied one adds 1.
  for (const auto& slot : TouchInput::Instance()->Slots()) used += slot.id != -1;
  EXPECT_EQ(used, TouchInput::kSlotCount);
  EXPECT_EQ(Queued(), 11u);
  EXPECT_EQ(recorder_->TrackerCount(), 11u);
  ASSERT_NE(recorder_->FindTracker(11), nullptr);
  // The touch at (20, 40) with a pixel scale of 2 becomes (10, 20).
  EXPECT_EQ(recorder_->FindTracker(11)->X(), 10.0f);  // GUI units
  EXPECT_EQ(recorder_->FindTracker(11)->Time(), 5000u);
  const PointerEvent& last = game_.GetTouchEventQueue().events.back();
  EXPECT_EQ(last.id, 11u);
  EXPECT_EQ(last.phase, PointerPhase::Down);
  EXPECT_EQ(last.positions[0].y, 20.0f);
}

TEST_F(GameInputObserverTest, CancelAllTouchesLeavesExactlyOneCancelEvent) {
  Touch(1, ios::TouchPhase::kBegan, 4, 4);
  Touch(1, ios::TouchPhase::kMoved, 8, 8);
  input_.Update();
  EXPECT_EQ(recorder_->TrackerCount(), 1u);
  observer_.CancelAllTouches();
  // Update does not drain the queue, as the eleven-touch test shows, so one event means the
  // earlier two were dropped.
  ASSERT_EQ(Queued(), 1u);
  const PointerEvent& e = game_.GetTouchEventQueue().events.front();
  EXPECT_EQ(e.id, 0u);
  EXPECT_EQ(e.phase, PointerPhase::Cancel);
  EXPECT_EQ(e.positions[3].x, -1.0f / gui_.pixelScale);
  EXPECT_EQ(recorder_->TrackerCount(), 0u);
}

TEST_F(GameInputObserverTest, ACancelMakesNoGestureRecordAndNoDisplayMeansNothing) {
  Touch(2, ios::TouchPhase::kBegan, 4, 4);
  Touch(2, ios::TouchPhase::kCancelled, 4, 4);
  EXPECT_EQ(Queued(), 2u);
  // Without an Update the began record is still pending, and the cancel added none.
  EXPECT_EQ(recorder_->PendingCount(), 1u);
  kiv::System::ClearSubsystems();
  Touch(3, ios::TouchPhase::kBegan, 4, 4);
  EXPECT_EQ(Queued(), 2u);
}

}  // namespace
