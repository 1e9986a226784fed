// The side-box camera's motion (altitude band, smoothed offsets, zooms, freezes) and the gameplay
// camera entity's record and wide-screen blend.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Entities/CameraGameplayEntity.h"
#include "Entities/SideBoxCamera.h"
#include "scene/Camera.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

class Target : public SideCameraTarget {
 public:
  void GetPosition(float out[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = position[i];
  }
  void GetVelocity(float out[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = velocity[i];
  }
  bool IsOnGround() const override { return onGround; }
  bool HasSecondContact() const override { return secondContact; }
  bool IsColliding() const override { return true; }

  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  bool onGround = true;
  bool secondContact = false;
};

// Open hard limits, so the target's distance over the base is its own.
GameplayCameraParams OpenParams() {
  GameplayCameraParams p;
  p.offset[1] = -10.0f;
  p.upperTargetDistanceHardLimit = 100.0f;
  p.lowerTargetDistanceHardLimit = -100.0f;
  p.zoomOutMax = 5.0f;
  return p;
}

// The main character's velocity, once the test gives it one.
class MovingRunner : public testkit::NoRunner {
 public:
  bool Velocity(float velocity[3]) const override {
    if (!moving) return false;
    for (int i = 0; i < 3; ++i) velocity[i] = at[i];
    return true;
  }

  bool moving = false;
  float at[3] = {0, 0, 0};
};

class SideBoxCameraTest : public testing::Test {
 protected:
  // The camera asks the level's runner for its speed; the level's gravity is none, as the camera's
  // fall test read it without a level.
  SideBoxCameraTest() {
    const float none[3] = {0, 0, 0};
    level_.Level().GetPhysics().GetWorld()->SetGravity(none);
  }

  void Follow(const GameplayCameraParams& params) {
    camera_.SetParams(params);
    camera_.SetTarget(runner_);
  }
  // The main character runs forward at that speed.
  void Speed(float speed) { Velocity(speed, 0.0f, 0.0f); }
  void Velocity(float x, float y, float z) {
    mainCharacter_.moving = true;
    mainCharacter_.at[0] = x;
    mainCharacter_.at[1] = y;
    mainCharacter_.at[2] = z;
  }

  std::shared_ptr<Target> runner_ = std::make_shared<Target>();
  MovingRunner mainCharacter_;
  testkit::BareLevel level_{mainCharacter_};
  SideBoxCamera camera_;
};

TEST_F(SideBoxCameraTest, SpeedZoomAimsAlongTheDistanceToTheFullSpeedAndStepsBoundedly) {
  struct Case {
    float speed;
    float aim;
  };
  // k = (s - 10) / (30 - s): 1 already at 20; at 30 the divisor is gone and k is 1.
  const Case cases[] = {{0, 1}, {10, 1}, {15, 1.0f + 1.0f / 3.0f}, {20, 2}, {30, 2}, {50, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    SideBoxCamera camera;
    GameplayCameraParams p = OpenParams();
    p.speedZoomOutMin[0] = 10;
    p.speedZoomOutMin[1] = 1;
    p.speedZoomOutMax[0] = 30;
    p.speedZoomOutMax[1] = 2;
    p.speedZoomOutStep = 0.1f;
    camera.SetParams(p);
    camera.SetTarget(runner_);
    Speed(c.speed);
    // Whatever the frame time, at most one step per update.
    camera.Update(1);
    EXPECT_NEAR(camera.speedZoom, std::min(c.aim, 1.1f), 1e-6f);
    camera.Update(5000);
    EXPECT_NEAR(camera.speedZoom, std::min(c.aim, 1.2f), 1e-6f);
    for (int i = 0; i < 20; ++i) camera.Update(16);
    EXPECT_NEAR(camera.speedZoom, c.aim, 1e-6f);
    EXPECT_TRUE(std::isfinite(camera.zoom));
    EXPECT_NEAR(camera.zoom, c.aim, 1e-6f);  // the speed zoom lengthens the offset
    float position[3];
    camera.GetPosition(position);
    EXPECT_NEAR(position[1], -10.0f * c.aim, 1e-5f);
  }
}

TEST_F(SideBoxCameraTest, OnlyTheForwardSpeedZoomsNotAJumpsOrAFallsVerticalSpeed) {
  struct Case {
    float velocity[3];
    float aim;
  };
  // Zoom from 10 (1) to 30 (2): the runner's forward speed alone decides.
  const Case cases[] = {
      {{10, 0, 0}, 1},   {{10, 0, 25}, 1},  // a jump straight up at the run's speed
      {{10, 0, -40}, 1},                    // a fast fall
      {{0, 30, 0}, 1},                      // sideways
      {{20, 0, -40}, 2},                    // a fall while running fast still zooms by the run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.velocity[0] << " " << c.velocity[1] << " " << c.velocity[2]);
    SideBoxCamera camera;
    GameplayCameraParams p = OpenParams();
    p.speedZoomOutMin[0] = 10;
    p.speedZoomOutMin[1] = 1;
    p.speedZoomOutMax[0] = 30;
    p.speedZoomOutMax[1] = 2;
    p.speedZoomOutStep = 1.0f;
    camera.SetParams(p);
    camera.SetTarget(runner_);
    Velocity(c.velocity[0], c.velocity[1], c.velocity[2]);
    for (int i = 0; i < 3; ++i) camera.Update(16);
    EXPECT_NEAR(camera.speedZoom, c.aim, 1e-6f);
    EXPECT_NEAR(camera.zoom, c.aim, 1e-6f);
  }
}

TEST_F(SideBoxCameraTest, WithoutAMainCharacterTheSpeedZoomIsLeftAlone) {
  Follow(OpenParams());
  camera_.Update(16);
  EXPECT_EQ(camera_.speedZoom, 1.0f);
  EXPECT_EQ(camera_.zoom, 1.0f);
}

TEST_F(SideBoxCameraTest, ZoomInWeightJumpsWithoutDelayAndEasesWithOne) {
  for (std::uint32_t delay : {0u, 200u}) {
    SCOPED_TRACE(delay);
    SideBoxCamera camera;
    GameplayCameraParams p = OpenParams();
    p.zoomInDelay = delay;
    p.zoomOutHeight = 1.0f;
    camera.SetParams(p);
    camera.SetTarget(runner_);
    runner_->position[2] = 3.0f;  // above the zoom height, ground flag differs from the last seen
    camera.Update(50);
    EXPECT_FLOAT_EQ(camera.zoomInWeight.current, delay == 0 ? 1.0f : 0.25f);
  }
}

TEST_F(SideBoxCameraTest, RunnerOnTheLineSettlesTheFocusTowardFourFifthsOfTheLowerLimit) {
  GameplayCameraParams p = OpenParams();
  p.lowerAltitudeLimit = -2.0f;
  p.upperAltitudeLimit = 3.0f;
  p.targetSmoothDelay = 1000;
  Follow(p);
  // Without chunks the camera line is at 0, where the runner stands.
  float expected = 0.0f;
  for (int i = 0; i < 5; ++i) {
    camera_.Update(100);
    expected += (0.8f * -2.0f - expected) * 0.1f;  // a tenth of what is left per 100 ms
    EXPECT_NEAR(camera_.focus[2], expected, 1e-5f);
    EXPECT_EQ(camera_.base, 0.0f);
    EXPECT_EQ(camera_.bandLow, -2.0f);
    EXPECT_EQ(camera_.bandHigh, 3.0f);
  }
}

TEST_F(SideBoxCameraTest, LandingBelowTheBandScrollsAndBothFlagsOffHeadBack) {
  GameplayCameraParams p = OpenParams();
  p.lowerAltitudeLimit = 1.0f;
  p.upperAltitudeLimit = 4.0f;
  p.bottomScrollOffsetDelta = 0.5f;
  p.topScrollOffsetDelta = 0.25f;
  Follow(p);
  runner_->onGround = false;
  camera_.Update(16);
  EXPECT_EQ(camera_.scrollOffset.current, 0.0f);
  runner_->onGround = true;  // lands with d = 0 below the lower limit
  camera_.Update(16);
  EXPECT_EQ(camera_.scrollOffset.current, 0.5f);
  camera_.Update(16);  // still on the ground: kept
  EXPECT_EQ(camera_.scrollOffset.current, 0.5f);
  runner_->onGround = false;
  camera_.Update(16);
  EXPECT_EQ(camera_.scrollOffset.current, 0.0f);

  // A second contact starting above the band takes the top delta.
  runner_->position[2] = 10.0f;
  runner_->secondContact = true;
  camera_.Update(16);
  EXPECT_EQ(camera_.scrollOffset.current, 0.25f);
}

TEST_F(SideBoxCameraTest, AResetFollowStartsTheNextSmoothingFromWhereTheValuesStand) {
  Follow(OpenParams());
  for (SmoothedValue* value : {&camera_.altitudeOffset, &camera_.scrollOffset, &camera_.zoomInWeight}) {
    value->duration = 1000;
    value->current = 0.0f;
    value->Restart(4.0f);
    value->Update(250);
    ASSERT_TRUE(value->running);
    const float halfway = value->current;
    ASSERT_GT(halfway, 0.0f);
    ASSERT_LT(halfway, 4.0f);
    camera_.ResetFollow();
    EXPECT_FALSE(value->running);
    EXPECT_EQ(value->from, halfway);
    EXPECT_EQ(value->target, halfway);
    EXPECT_EQ(value->current, halfway);
  }
}

TEST_F(SideBoxCameraTest, HoldAllFreezesAllButTheFocusThatHoldHorizontalKeepsToo) {
  GameplayCameraParams p = OpenParams();
  p.lowerAltitudeLimit = -1.0f;
  p.upperAltitudeLimit = 1.0f;
  p.zoomOutHeight = 1.0f;
  p.zoomOutCoeficient = 1.0f;
  Follow(p);
  camera_.Update(16);
  camera_.holdAll = true;
  const float z = camera_.focus[2];
  const float band[2] = {camera_.bandLow, camera_.bandHigh};
  runner_->position[0] = 7.0f;
  runner_->position[1] = 2.0f;
  runner_->position[2] = 9.0f;
  runner_->onGround = false;
  Speed(40.0f);
  camera_.Update(16);
  EXPECT_EQ(camera_.focus[0], 7.0f);
  EXPECT_EQ(camera_.focus[1], 2.0f);
  EXPECT_EQ(camera_.focus[2], z);
  EXPECT_EQ(camera_.bandLow, band[0]);
  EXPECT_EQ(camera_.bandHigh, band[1]);
  EXPECT_EQ(camera_.zoom, 1.0f);
  EXPECT_EQ(camera_.scrollOffset.current, 0.0f);

  camera_.holdHorizontal = true;
  runner_->position[0] = 20.0f;
  camera_.Update(16);
  EXPECT_EQ(camera_.focus[0], 7.0f);

  // Released, it moves again.
  camera_.holdAll = camera_.holdHorizontal = false;
  camera_.Update(16);
  EXPECT_EQ(camera_.focus[0], 20.0f);
  EXPECT_NE(camera_.bandHigh, band[1]);
}

TEST_F(SideBoxCameraTest, ABandOfHeightZeroStaysFinite) {
  GameplayCameraParams p = OpenParams();
  p.lowerAltitudeLimit = p.upperAltitudeLimit = 1.0f;
  Follow(p);
  for (float z : {0.0f, 1.0f, 5.0f}) {
    runner_->position[2] = z;
    camera_.Update(16);
    EXPECT_TRUE(std::isfinite(camera_.focus[2])) << z;
    EXPECT_EQ(camera_.bandLow, camera_.bandHigh);
  }
}

TEST_F(SideBoxCameraTest, AnExpiredTargetLeavesTheCameraStillAndSnapDoesNothing) {
  Follow(OpenParams());
  runner_->position[0] = 3.0f;
  runner_->position[2] = 2.0f;
  camera_.SnapToTarget();
  EXPECT_EQ(camera_.focus[0], 3.0f);
  EXPECT_EQ(camera_.focus[2], 2.0f);
  EXPECT_EQ(camera_.altitudeOffset.current, 2.0f);
  runner_.reset();
  camera_.Update(16);
  camera_.SnapToTarget();
  EXPECT_EQ(camera_.focus[0], 3.0f);
  EXPECT_EQ(camera_.GetTrackHeight(), 0.0f);
}

class GameplayCameraRecordTest : public testing::Test {
 protected:
  ~GameplayCameraRecordTest() override { harness_.DestroyLevel(); }

  // Loads the level with the scene camera at the aspect given, so the entities see it at creation.
  bool LoadAt(float aspect) {
    harness_.CreateLevel(true);
    harness_.Level().GetMainCamera().SetAspect(aspect);
    if (!harness_.LoadScene(level_.Library().Bytes(), level_.Scene())) return false;
    harness_.InitEntities();
    harness_.PostInitEntities();
    harness_.PostInitLevel();
    return true;
  }
  static Record Camera(const char* name, float advance, float fov, std::int32_t delay) {
    return Record("CameraGameplay", name)
        .Float("Advance", advance)
        .Float("Distance", 12.0f)
        .Float("Fov", fov)
        .Int("TargetSmoothDelay", delay)
        .Float("SpeedZoomOutDelay", 6.0f);
  }

  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(GameplayCameraRecordTest, WideScreensBlendTowardTheSibling) {
  level_.Add(Camera("cam", 2.0f, 60.0f, 100)).Add(Camera("cam_widescreen", 6.0f, 80.0f, 300));
  struct Case {
    float aspect;
    float weight;
  };
  const Case cases[] = {{4.0f / 3.0f, 0.0f}, {1.2f, 0.0f},         {14.0f / 9.0f, 0.5f},
                        {1.5f, 0.375f},      {16.0f / 9.0f, 1.0f}, {21.0f / 9.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    ASSERT_TRUE(LoadAt(c.aspect));
    auto* camera = harness_.Find<CameraGameplayEntity>("cam");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->widescreenVariant, harness_.Find<CameraGameplayEntity>("cam_widescreen"));
    const GameplayCameraParams& p = camera->GetSideBoxCamera()->GetParams();
    EXPECT_NEAR(p.offset[0], -(2.0f + 4.0f * c.weight), 1e-5f);
    EXPECT_FLOAT_EQ(p.offset[1], -12.0f);
    EXPECT_NEAR(p.fov, (60.0f + 20.0f * c.weight) * 3.1415927f / 180.0f, 1e-5f);
    // Whole milliseconds, truncated: the blend may fall a hair short of an integer.
    EXPECT_NEAR(static_cast<double>(p.targetSmoothDelay), 100.0 + 200.0 * c.weight, 1.0);
    EXPECT_FLOAT_EQ(p.speedZoomOutStep, 0.1f);
    EXPECT_NEAR(camera->GetCamera()->GetFov(), p.fov, 1e-6f);
    // The sibling itself never looks for one of its own.
    EXPECT_EQ(harness_.Find<CameraGameplayEntity>("cam_widescreen")->widescreenVariant, nullptr);
  }
}

TEST_F(GameplayCameraRecordTest, ANameWithWideScreenInAnyCaseNeverLooksForASibling) {
  level_.Add(Camera("cam_WideScreen", 2.0f, 60.0f, 100))
      .Add(Camera("cam_WideScreen_widescreen", 6.0f, 80.0f, 300))
      .Add(Record("CameraGameplay", "bare"));
  ASSERT_TRUE(LoadAt(16.0f / 9.0f));
  auto* camera = harness_.Find<CameraGameplayEntity>("cam_WideScreen");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->widescreenVariant, nullptr);
  EXPECT_FLOAT_EQ(camera->params.offset[0], -2.0f);
  // A record without "Fov" keeps the default field of view.
  EXPECT_FLOAT_EQ(harness_.Find<CameraGameplayEntity>("bare")->params.fov, 0.7853982f);
}

}  // namespace
