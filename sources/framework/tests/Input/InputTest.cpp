// The touch table, the input manager's observer walk and the motion input's permission, against a
// motion manager that has sensors (and the desktop's, which has none).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Input/InputManager.h"
#include "Input/MotionInput.h"
#include "Input/TouchInput.h"
#include "KivSystem/System.h"
#include "mirel/RecordDB.h"

namespace {

// Runs the input layer without a device. Touches wait in a TouchInput table until Update applies
// them, forwarded touches go from GameBridge through the current InputManager to its observers,
// and motion requests end in a fake manager that only counts them. The current manager and the
// motion input are found through static Instance calls, so a test builds its InputManager first
// and calls CreateDevices before it uses MotionInput.
TEST(TouchInput, ADownAndAnUpInOneFrameShowDownUpAndFreeOverThreeUpdates) {
  TouchInput table;
  table.OnTouchDown(7, 10, 20);
  table.OnTouchUp(7, 11, 21);
  // Both events are already waiting, but an update stops at a change of state: the first shows the
  // down, the second the up with x = 11, and the third frees the slot by setting its id to -1.
  table.Update();
  EXPECT_EQ(table.Slots()[0].id, 7);
  EXPECT_EQ(table.Slots()[0].state, TouchInput::kDown);
  EXPECT_TRUE(table.Slots()[0].changed);
  table.Update();
  EXPECT_EQ(table.Slots()[0].state, TouchInput::kUp);
  EXPECT_EQ(table.Slots()[0].x, 11.0f);
  table.Update();
  EXPECT_EQ(table.Slots()[0].id, -1);
  EXPECT_EQ(table.Slots()[0].state, TouchInput::kNone);
}

TEST(TouchInput, MovesInOneFrameTheLastWinsAndADownRestartsASlot) {
  TouchInput table;
  table.OnTouchDown(1, 0, 0);
  table.Update();
  table.OnTouchMove(1, 5, 5);
  table.Update();
  table.OnTouchMove(1, 6, 6);
  table.OnTouchMove(1, 9, 8);
  table.Update();  // the state stays "moved", so every move applies
  EXPECT_EQ(table.Slots()[0].x, 9.0f);
  // The previous position is the one the last update ended with, 5, and not the 6 of the move that
  // was overtaken within this update.
  EXPECT_EQ(table.Slots()[0].previousX, 5.0f);
  EXPECT_FALSE(table.Slots()[0].changed);
  table.OnTouchDown(1, 40, 50);
  table.Update();
  EXPECT_EQ(table.Slots()[0].state, TouchInput::kDown);
  EXPECT_EQ(table.Slots()[0].startX, 40.0f);
  // An up for an id without a slot is dropped; so is an eleventh touch.
  table.OnTouchUp(99, 0, 0);
  // Id 1 still holds a slot, so ids 10 to 18 take the other nine and 19 finds none.
  for (std::int32_t id = 10; id < 20; ++id) table.OnTouchDown(id, 0, 0);
  table.Update();
  std::size_t used = 0;
  for (const auto& slot : table.Slots()) used += slot.id != -1;
  EXPECT_EQ(used, TouchInput::kSlotCount);
  bool has19 = false;
  for (const auto& slot : table.Slots()) has19 |= slot.id == 19;
  EXPECT_FALSE(has19);
  table.Reset();
  for (const auto& slot : table.Slots()) EXPECT_EQ(slot.id, -1);
}

struct Recorder : InputObserver {
  void Update() override { calls.push_back("update"); }
  void OnTouchBegan(const ios::Touch& t, std::int32_t x, std::int32_t) override {
    calls.push_back("began " + std::to_string(InputManager::TouchId(t)) + " " + std::to_string(x));
  }
  void OnTouchEnded(const ios::Touch&, std::int32_t, std::int32_t) override { calls.push_back("ended"); }
  std::vector<std::string> calls;
};

TEST(InputManager, TheBridgeReachesEnabledObserversUnlessTouchesAreOff) {
  // Both observers are declared outside the block so that they outlive the manager, which is given
  // their addresses. The second keeps the default of enabled and must hear nothing.
  Recorder on, off;
  on.enabled = true;
  {
    InputManager input;
    EXPECT_EQ(InputManager::Instance(), &input);
    input.AddObserver(&on);
    input.AddObserver(&off);
    // The handle 0x500000003 is reported as id 3, its low 32 bits. The stationary touch that
    // follows produces no call.
    GameBridge::ForwardTouch(ios::Touch{0x500000003ull, ios::TouchPhase::kBegan, 0, 0}, 12, 34);
    GameBridge::ForwardTouch(ios::Touch{3, ios::TouchPhase::kStationary, 0, 0}, 12, 34);
    input.touchesEnabled = false;
    GameBridge::ForwardTouch(ios::Touch{3, ios::TouchPhase::kEnded, 0, 0}, 12, 34);
    input.Update();  // updates still run
    EXPECT_EQ(on.calls, (std::vector<std::string>{"began 3 12", "update"}));
    EXPECT_TRUE(off.calls.empty());
  }
  EXPECT_EQ(InputManager::Instance(), nullptr);
  GameBridge::ForwardTouch(ios::Touch{3, ios::TouchPhase::kBegan, 0, 0}, 1, 1);  // no manager: nothing
  EXPECT_EQ(on.calls.size(), 2u);
}

// A motion manager with sensors that counts the requests reaching it.
struct FakeMotion : GameBridge::MotionManager {
  // The counters belong to the fixture because SetMotionManager takes ownership of the fake; the
  // test can still read them without a pointer to it.
  FakeMotion(bool sensors, int* s, int* p) : has(sensors), starts(s), stops(p) {}
  bool HasAccelerometer() const override { return has; }
  bool HasGyroscope() const override { return has; }
  void StartUpdates([[maybe_unused]] GameBridge::MotionUpdates kind, [[maybe_unused]] double interval) override {
    ++*starts;
  }
  void StopUpdates([[maybe_unused]] GameBridge::MotionUpdates kind) override { ++*stops; }
  bool has;
  int* starts;
  int* stops;
};

class MotionTest : public ::testing::Test {
 protected:
  void Install(bool sensors) { GameBridge::SetMotionManager(std::make_unique<FakeMotion>(sensors, &starts_, &stops_)); }
  // Removes the fake while the counters it points to still exist; the fixture's members are
  // destroyed only after this body.
  ~MotionTest() override { GameBridge::SetMotionManager(nullptr); }
  int starts_ = 0, stops_ = 0;
};

TEST_F(MotionTest, AllowingTwiceStartsOnceAndThePauseStops) {
  // The fake must be in place before CreateDevices, which already sends the first start request.
  Install(true);
  InputManager input;
  input.CreateDevices(0);
  MotionInput& motion = *MotionInput::Instance();
  EXPECT_EQ(starts_, 1);  // started at creation: allowed by default
  EXPECT_EQ(motion.calibrationFrames, MotionInput::kCalibrationFrames);
  motion.SetModeAllowed(true);
  motion.SetModeAllowed(true);
  EXPECT_EQ(starts_, 1);
  // A pause also withdraws the permission, so becoming active is not enough to start motion again.
  input.OnPause();
  EXPECT_EQ(stops_, 1);
  EXPECT_FALSE(motion.allowed);

  // Back from the pause, motion returns only in the menu mode with the setting on.
  RecordDB settings;
  settings.Set("AllowMotionDevice", RecordDB::Record::Bool(false));
  input.LoadMotionSetting(settings);
  input.SetApplicationMode(5);
  // The mode is right but the setting is off, so the count stays at 1.
  input.OnBecomeActive();
  EXPECT_EQ(starts_, 1);
  settings.Remove("AllowMotionDevice");  // missing: allowed
  input.LoadMotionSetting(settings);
  EXPECT_EQ(starts_, 2);  // the setting alone permits it again here
  input.OnPause();
  // With the setting on, mode 4 still holds motion back on becoming active. Entering mode 5 then
  // starts it, which makes the third start.
  input.SetApplicationMode(4);
  input.OnBecomeActive();
  EXPECT_EQ(starts_, 2);
  input.SetApplicationMode(5);
  EXPECT_EQ(starts_, 3);
  EXPECT_TRUE(TouchInput::Instance() != nullptr);
}

TEST_F(MotionTest, WithoutSensorsNoRequestReachesTheBridgeAfterTheFirst) {
  Install(false);
  InputManager input;
  input.CreateDevices(0);
  MotionInput& motion = *MotionInput::Instance();
  EXPECT_FALSE(motion.accelerometerOn);
  EXPECT_FALSE(motion.gyroscopeOn);
  input.OnPause();
  input.SetApplicationMode(5);
  input.OnBecomeActive();
  motion.SetModeAllowed(false);
  motion.SetModeAllowed(true);
  // Not even creating the devices sends a start, and neither the pause nor the explicit switching
  // adds a request.
  EXPECT_EQ(starts_, 0);
  EXPECT_EQ(stops_, 0);
}

TEST_F(MotionTest, RestingValuesAndTheReferenceAttitude) {
  Install(true);
  InputManager input;
  input.CreateDevices(2);
  MotionInput& motion = *MotionInput::Instance();
  motion.acceleration = {1, 2, 3};
  motion.attitude = {0.5f, 0.5f, 0.5f, 0.5f};
  // Switching a sensor off replaces its last reading with a resting one: z goes from 3 to -1, and
  // the attitude becomes the identity rotation with w = 1.
  MotionInput::EnableAccelerometer(false);
  MotionInput::EnableGyroscope(false);
  EXPECT_EQ(motion.acceleration.z, -1.0f);
  EXPECT_EQ(motion.attitude.w, 1.0f);
  motion.referenceAttitude = {0.5f, 0.5f, 0.5f, 0.5f};
  // The notice goes through a static listener list and not through the objects above, so the later
  // reset shows that setting up the input also subscribed to it.
  kiv::System::OrientationListeners().Notify(2, 3);  // between portraits: kept
  EXPECT_EQ(motion.referenceAttitude.x, 0.5f);
  kiv::System::OrientationListeners().Notify(3, 1);  // to landscape: reset
  EXPECT_EQ(motion.referenceAttitude.x, 0.0f);
}

}  // namespace
