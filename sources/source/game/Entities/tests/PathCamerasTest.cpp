// Path, path-advance, rail and cinematic cameras: the path-advance camera's travel, focus blend and
// restart after a push; the path camera's offset held at the path width; the rail camera's focus
// target and rail placement; the cinematic camera's decoration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Cameras/CameraManager.h"
#include "Cameras/DirectCamera.h"
#include "Entities/CameraCinematicEntity.h"
#include "Entities/CameraPathAdvanceEntity.h"
#include "Entities/CameraPathEntity.h"
#include "Entities/CameraRailEntity.h"
#include "Entities/Deco.h"
#include "Entities/PathAdvanceCamera.h"
#include "Entities/PathCamera.h"
#include "Paths/Path.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/RoleFakes.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::Record;
using level_test::RecordLevel;

// A target at a point the test can move: the cameras keep a pointer to it, so a change to `at` is
// seen at the next Update(). It has to outlive the updates made while a camera holds it.
class PointTarget : public CameraTarget {
 public:
  PointTarget(float x, float y, float z) : at{x, y, z} {}
  void GetTargetPosition(float out[3]) const override { std::copy(at, at + 3, out); }
  void GetTargetRotation(float out[4]) const override { std::copy(turn, turn + 4, out); }
  float GetTargetRadius() const override { return 1.0f; }
  void GetTargetAimPosition(float out[3]) const override { GetTargetPosition(out); }

  float at[3];
  float turn[4] = {0, 0, 0, 1};
};

// The camera looks along its local -y.
void ViewDirection(const BaseCamera& camera, float out[3]) {
  float rotation[4];
  camera.GetRotation(rotation);
  const float forward[3] = {0, -1, 0};
  kiv::Quaternion::Rotate(rotation, forward, out);
}

// Whether the camera at its position looks straight at `point`.
testing::AssertionResult LooksAt(const BaseCamera& camera, const float point[3]) {
  float from[3], view[3];
  camera.GetPosition(from);
  ViewDirection(camera, view);
  float d[3] = {point[0] - from[0], point[1] - from[1], point[2] - from[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The point must not coincide with the camera's position, since the distance is the divisor
  // here. Dividing turns d into a unit vector that can be compared with the view component by
  // component.
  for (float& c : d) c /= length;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k] - view[k]) > 1e-4f) {
      return testing::AssertionFailure() << "view (" << view[0] << ", " << view[1] << ", " << view[2] << ") toward ("
                                         << d[0] << ", " << d[1] << ", " << d[2] << ")";
    }
  }
  return testing::AssertionSuccess();
}

class PathCameras : public testing::Test {
 protected:
  // The level's runner runs at the fixture's speed (none while there is no runner).
  class SpeedRunner : public testkit::NoRunner {
   public:
    // Keeps a reference to the fixture rather than a speed, so a test changes runnerSpeed_ or
    // hasRunner_ and the next camera update sees it.
    explicit SpeedRunner(const PathCameras& test) : test_(test) {}
    bool Speed(float& speed) const override {
      if (!test_.hasRunner_) return false;
      speed = test_.runnerSpeed_;
      return true;
    }

   private:
    const PathCameras& test_;
  };

  // The cameras made without a record ask the runner of a level too.
  void SetUp() override {
    harness_.UseRunner(runner_);
    harness_.CreateLevel(true);
  }

  // Bound to the fixture while the members below are not yet initialised; that works because the
  // constructor stores the reference and reads nothing through it.
  SpeedRunner runner_{*this};
  testkit::LevelHarness harness_;
  float runnerSpeed_ = 0.0f;
  bool hasRunner_ = true;
};

TEST_F(PathCameras, PathAdvanceFocusOffsetBlendsOverThePathAndHoldsAtTheEnd) {
  const float start[3] = {0, 0, 0}, end[3] = {0, 0, 10};
  // The first two flags choose the capture of the height or of the whole position, and the second
  // 1.0f is the speed factor, so the distance here grows by exactly the runner's speed.
  PathAdvanceCamera camera(start, end, false, false, 1.0f, 1.0f, false, false);
  // The path swings sideways and up; only its run-direction length (10) counts.
  const float points[] = {0, 0, 0, 4, 3, 2, 10, 0, 0};
  camera.BuildPaths(points, 3, nullptr, nullptr, 1, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(camera.totalLength, 10.0f);
  const float base[3] = {0, -20, 1};
  camera.SetBase(base);
  PointTarget target(5, 0, 0);
  camera.target = &target;

  // The speed is added to the distance once per Update(), not scaled by the 16 passed in: 5, then
  // 2.5 more, gives 7.5. The focus offset is the travelled fraction of the length, 7.5 / 10 of the
  // end value 10. It stays at 10 once the distance passes the length, although the distance itself
  // goes on to 15 and 20.
  struct Step {
    float speed;
    float distance;
    float offsetZ;
  } steps[] = {{0, 0, 0}, {5, 5, 5}, {2.5f, 7.5f, 7.5f}, {2.5f, 10, 10}, {5, 15, 10}, {5, 20, 10}};
  for (const Step& s : steps) {
    runnerSpeed_ = s.speed;
    camera.Update(16);
    EXPECT_FLOAT_EQ(camera.distance, s.distance);
    const float aim[3] = {5, 0, s.offsetZ};
    EXPECT_TRUE(LooksAt(camera, aim)) << "after " << s.distance;
  }
  // Past the end the camera stays at the path's last point.
  float at[3];
  camera.GetPosition(at);
  EXPECT_FLOAT_EQ(at[0], 10.0f);
  EXPECT_FLOAT_EQ(at[1], -20.0f);
  EXPECT_FLOAT_EQ(at[2], 1.0f);
}

TEST_F(PathCameras, PathAdvanceWithoutARunnerOrTargetHoldsStill) {
  const float zero[3] = {0, 0, 0};
  PathAdvanceCamera camera(zero, zero, false, false, 1.0f, 2.0f, false, false);
  const float points[] = {0, 0, 0, 10, 0, 0};
  camera.BuildPaths(points, 2, nullptr, nullptr, 1, 0, 0, 0, 0, 0);
  runnerSpeed_ = 3.0f;
  camera.Update(16);  // no target: nothing
  EXPECT_FLOAT_EQ(camera.distance, 0.0f);

  PointTarget target(5, 10, 0);
  camera.target = &target;
  hasRunner_ = false;
  camera.Update(16);
  EXPECT_FLOAT_EQ(camera.distance, 0.0f);
  // Without a speed the travel stops but the aiming does not: the camera still turns to the target
  // from where it stands.
  EXPECT_TRUE(LooksAt(camera, target.at));
  hasRunner_ = true;
  camera.Update(16);  // speed 3 x factor 2
  EXPECT_FLOAT_EQ(camera.distance, 6.0f);
  EXPECT_FLOAT_EQ(camera.position[0], 6.0f);
}

TEST_F(PathCameras, PathAdvanceCapturesTheTargetOnceWhenAsked) {
  const float zero[3] = {0, 0, 0};
  const float points[] = {0, 0, 0, 100, 0, 0};
  // The first update captures the target at (5, 10, 0); it has moved to (50, 10, 4) before the
  // second. With the height flag x and y are live and z stays 0; with the position flag all three
  // stay.
  struct Case {
    bool onlyHeight, onlyPosition;
    float aim[3];  // after the target moved from (5, 10, 0) to (5, 10, 4)... and x to 50
  } cases[] = {
      {false, false, {50, 10, 4}},
      {true, false, {50, 10, 0}},
      {false, true, {5, 10, 0}},
      {true, true, {5, 10, 0}},  // the whole position wins
  };
  for (const Case& c : cases) {
    PathAdvanceCamera camera(zero, zero, c.onlyHeight, c.onlyPosition, 1.0f, 1.0f, false, false);
    camera.BuildPaths(points, 2, nullptr, nullptr, 1, 0, 0, 0, 0, 0);
    PointTarget target(5, 10, 0);
    camera.target = &target;
    runnerSpeed_ = 1.0f;
    camera.Update(16);
    target.at[0] = 50;
    target.at[2] = 4;
    camera.Update(16);
    EXPECT_TRUE(LooksAt(camera, c.aim)) << c.onlyHeight << c.onlyPosition;
    // A restart takes a fresh capture.
    camera.Restart();
    // After the restart the capture holds the target's present place, so the four flag
    // combinations agree on the same aim.
    camera.Update(16);
    const float now[3] = {50, 10, 4};
    EXPECT_TRUE(LooksAt(camera, now)) << c.onlyHeight << c.onlyPosition;
  }
}

TEST_F(PathCameras, PathCameraHoldsAStrayTargetAtThePathWidth) {
  const float points[] = {0, 0, 0, 100, 0, 0};
  // The 2.0f is the path's width. The path is declared before the camera that is given its
  // address, so it is destroyed after it.
  Path path(points, 2, nullptr, nullptr, 1, 0, 0, 2.0f, 0, 0);
  const float offset[3] = {0, 0, 0};
  PathCamera camera(offset, 5.0f, 1.0f, &path, nullptr);
  const float base[3] = {0, 0, 3};
  camera.SetBase(base);
  camera.Update(16);  // no target: it stays where it is
  // Not even the base is applied without a target: z would otherwise be 3.
  EXPECT_FLOAT_EQ(camera.position[2], 0.0f);

  // The sideways offset is clamped to the width on both sides: 10 becomes 2 and -10 becomes -2,
  // while 2 lies exactly on the limit and passes unchanged.
  struct Case {
    float targetY;
    float cameraY;
  } cases[] = {{1, 1}, {2, 2}, {10, 2}, {-10, -2}, {0, 0}};
  for (const Case& c : cases) {
    PointTarget target(50, c.targetY, 0);
    camera.target = &target;
    camera.Update(16);
    // The target's place along the path, 50, plus the 5 given as distance on the path.
    EXPECT_FLOAT_EQ(camera.position[0], 55.0f) << c.targetY;
    EXPECT_FLOAT_EQ(camera.position[1], c.cameraY) << c.targetY;
    EXPECT_FLOAT_EQ(camera.position[2], 3.0f) << c.targetY;
    // The clamp limits where the camera stands, not what it looks at: the view goes to the real
    // target, even at y = 10.
    EXPECT_TRUE(LooksAt(camera, target.at)) << c.targetY;
  }
}

TEST_F(PathCameras, PathCameraTurnsTheOffsetWithThePath) {
  // A quarter turn about z between the two points: the sideways offset at the start turns too.
  const float h = std::sqrt(0.5f);
  const float points[] = {0, 0, 0, 10, 0, 0};
  const float rotations[] = {0, 0, 0, 1, 0, 0, h, h};
  Path path(points, 2, rotations, nullptr, 1, 0, 0, 100.0f, 0, 0);
  const float offset[3] = {0, 0, 0};
  PathCamera camera(offset, 10.0f, 1.0f, &path, nullptr);
  // The target is level with the start of the path, and 10 units further on is its end. The camera
  // therefore takes the full rotation of the second point, while the offset is measured at the
  // first.
  PointTarget target(0, 4, 0);
  camera.target = &target;
  camera.Update(16);
  float turned[3];
  const float sideways[3] = {0, 4, 0};
  // `rotations + 4` is the second point's quaternion. The expected offset is computed with the
  // library's own Rotate(), so the test does not fix a sense of turn by itself.
  kiv::Quaternion::Rotate(rotations + 4, sideways, turned);
  EXPECT_NEAR(camera.position[0], 10.0f + turned[0], 1e-5f);
  EXPECT_NEAR(camera.position[1], turned[1], 1e-5f);
}

TEST_F(PathCameras, PathAdvanceEntityStartsOverAfterEachPush) {
  RecordLevel level;
  // The points are given relative to the entity: the camera keeps the entity's place as its base
  // and adds the path to it, so the travel starts at x = 100 and not at 0.
  level.Add(Record("CameraPathAdvance", "advance")
                .At(100, 0, 0)
                .Float("Fov", 60)
                .Floats("FocusOffsetEnd", {0, 0, 10})
                .Float("SpeedFactor", 1)
                .Int("interpType", 1)
                .Entities("PathPoints", {Record("PathPoint").At(0, -5, 0), Record("PathPoint").At(20, -5, 0)}));
  ASSERT_TRUE(level.Load(harness_));
  auto* entity = harness_.Find<CameraPathAdvanceEntity>("advance");
  ASSERT_NE(entity, nullptr);
  CameraManager* manager = CameraManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->Contains(entity));
  PathAdvanceCamera* camera = entity->GetPathAdvanceCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(entity->GetCamera(), camera);
  // The record holds degrees, the camera radians.
  EXPECT_NEAR(camera->GetFov(), 60.0f * 3.1415927f / 180.0f, 1e-6f);
  EXPECT_FLOAT_EQ(camera->totalLength, 20.0f);
  EXPECT_FLOAT_EQ(camera->base[0], 100.0f);

  PointTarget target(0, 0, 0);
  camera->target = &target;
  runnerSpeed_ = 4.0f;
  DirectCamera other;
  // Two rounds, with the entity going to x = 200 and then to 250, show that the restart works
  // after a later push as well as after the first.
  for (int push = 0; push < 2; ++push) {
    // The entity observes the manager and learns of the push there. The pushed state then waits
    // for the next transform change, which uses it up.
    manager->PushCamera(camera, 0);
    EXPECT_TRUE(entity->IsPushed());
    // The next transform change starts the camera over at the entity's place.
    const float moved[3] = {200.0f + 50.0f * static_cast<float>(push), 0, 0};
    entity->SetPosition(moved);
    EXPECT_FALSE(entity->IsPushed());
    EXPECT_FLOAT_EQ(camera->distance, 0.0f) << push;
    EXPECT_EQ(camera->index, 0) << push;
    EXPECT_FLOAT_EQ(camera->fraction, 0.0f) << push;
    EXPECT_FLOAT_EQ(camera->base[0], moved[0]) << push;
    camera->Update(16);
    EXPECT_FLOAT_EQ(camera->position[0], moved[0] + 4.0f) << push;
    EXPECT_FLOAT_EQ(camera->position[1], -5.0f) << push;
    camera->Update(16);
    camera->Update(16);
    EXPECT_FLOAT_EQ(camera->distance, 12.0f) << push;
    // Without a push a transform change keeps the travel.
    const float again[3] = {moved[0], 1, 0};
    entity->SetPosition(again);
    EXPECT_FLOAT_EQ(camera->distance, 12.0f) << push;
    // The y of 1 given to the entity is not taken over as the base, because the pushed state was
    // already used up by the move before.
    EXPECT_FLOAT_EQ(camera->base[1], 0.0f) << push;
    manager->PushCamera(&other, 0);
  }
  // Another camera's push does not concern it.
  EXPECT_FALSE(entity->IsPushed());
}

TEST_F(PathCameras, PathAdvanceEntityTurnsItsViewWithTheEntity) {
  RecordLevel level;
  const float h = std::sqrt(0.5f);
  level.Add(Record("CameraPathAdvance", "turning")
                .Turned(0, 0, h, h)
                .Bool("WithPathRotation", true)
                .Int("interpType", 1)
                .Entities("PathPoints", {Record("PathPoint").At(0, 0, 0), Record("PathPoint").At(10, 0, 0)}));
  ASSERT_TRUE(level.Load(harness_));
  auto* entity = harness_.Find<CameraPathAdvanceEntity>("turning");
  ASSERT_NE(entity, nullptr);
  PathAdvanceCamera* camera = entity->GetPathAdvanceCamera();
  ASSERT_NE(camera, nullptr);
  // Missing keys: no travel, no capture, no focus rotation.
  EXPECT_FLOAT_EQ(camera->speedFactor, 0.0f);
  EXPECT_FALSE(camera->useOnlyFirstHeight);
  EXPECT_FALSE(camera->useOnlyFirstPosition);
  EXPECT_FALSE(camera->useFocusRotation);
  EXPECT_TRUE(camera->withPathRotation);
  // The points turn with the entity: (10, 0, 0) lies along -y.
  EXPECT_NEAR(camera->path->Point(1)[0], 0.0f, 1e-5f);
  EXPECT_NEAR(camera->path->Point(1)[1], -10.0f, 1e-5f);

  // Turned back to identity: the path rotation is the inverse of the turn at reading.
  const float identity[4] = {0, 0, 0, 1};
  // No push comes before this: unlike the base, the path rotation follows the entity at once. The
  // inverse of (0, 0, h, h) is (0, 0, -h, h), hence the changed sign of z alone.
  entity->SetRotation(identity);
  EXPECT_NEAR(camera->pathRotation[2], -h, 1e-6f);
  EXPECT_NEAR(camera->pathRotation[3], h, 1e-6f);
}

TEST_F(PathCameras, PathEntityBuildsItsPathAndMovesItsBaseAfterAPush) {
  RecordLevel level;
  level.Add(Record("CameraPath", "path")
                .At(10, 0, 0)
                .Float("Fov", 45)
                .Floats("FocusOffset", {0, 0, 1})
                .Float("DistOnPath", 3)
                .Float("PathWidth", 2)
                .Int("interpType", 1)
                .Entities("PathPoints", {Record("PathPoint").At(0, 0, 0)}));
  ASSERT_TRUE(level.Load(harness_));
  auto* entity = harness_.Find<CameraPathEntity>("path");
  ASSERT_NE(entity, nullptr);
  PathCamera* camera = entity->GetPathCamera();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(entity->GetPath(), nullptr);
  // One point gets a second one unit along -y.
  ASSERT_EQ(entity->GetPath()->PointCount(), 2);
  // A single point has no direction; the added one supplies it, on the axis the cameras look
  // along: y = 0 - 1 = -1.
  EXPECT_FLOAT_EQ(entity->GetPath()->Point(1)[1], -1.0f);
  EXPECT_FLOAT_EQ(entity->GetPath()->pathWidth, 2.0f);
  EXPECT_FLOAT_EQ(camera->distOnPath, 3.0f);
  EXPECT_FLOAT_EQ(camera->focusOffset[2], 1.0f);
  EXPECT_EQ(camera->target, nullptr);
  EXPECT_FLOAT_EQ(camera->base[0], 10.0f);

  const float moved[3] = {30, 0, 0};
  entity->SetPosition(moved);  // not pushed: the base stays
  EXPECT_FLOAT_EQ(camera->base[0], 10.0f);
  CameraManager::Instance()->PushCamera(camera, 0);
  const float again[3] = {40, 0, 0};
  entity->SetPosition(again);
  EXPECT_FLOAT_EQ(camera->base[0], 40.0f);
}

TEST_F(PathCameras, RailEntityFocusTarget) {
  RecordLevel level;
  level.Add(Record("deco", "runner").At(5, 0, 0));
  // Has no "FocusTarget", which is reported during loading but does not stop the entity or its
  // camera from being made.
  level.Add(Record("CameraRail", "lost")
                .Int("InterpType", 1)
                .Entities("RailPoints", {Record("RailPoint").At(0, 0, 0), Record("RailPoint").At(10, 0, 0)}));
  level.Add(Record("CameraRail", "found")
                .At(0, -8, 0)
                .Path("FocusTarget", "runner")
                .Floats("FocusOffset", {0, 0, 2})
                .Int("RailMode", 2)
                .Float("Distance", 4)
                .Float("RailWidth", 1)
                .Int("InterpType", 1)
                .Entities("RailPoints", {Record("RailPoint").At(0, 0, 0), Record("RailPoint").At(10, 0, 0)}));
  testkit::LogCapture log;
  ASSERT_TRUE(level.Load(harness_));
  EXPECT_TRUE(log.Contains("[CameraRailEntity] The camera 'lost' needs a valid focus target"));
  EXPECT_FALSE(log.Contains("The camera 'found'"));

  auto* lost = harness_.Find<CameraRailEntity>("lost");
  ASSERT_NE(lost, nullptr);
  ASSERT_NE(lost->GetRailCamera(), nullptr);
  EXPECT_EQ(lost->GetRailCamera()->target, nullptr);

  auto* found = harness_.Find<CameraRailEntity>("found");
  ASSERT_NE(found, nullptr);
  RailCamera* camera = found->GetRailCamera();
  ASSERT_NE(camera, nullptr);
  // The cast brings the decoration to the base type the camera holds, so that the two pointers can
  // be compared; a Deco is itself a camera target.
  EXPECT_EQ(camera->target, static_cast<CameraTarget*>(harness_.Find<Deco>("runner")));
  EXPECT_EQ(camera->railMode, 2);
  EXPECT_FLOAT_EQ(camera->distance, 4.0f);
  EXPECT_FLOAT_EQ(camera->railWidth, 1.0f);
  EXPECT_FLOAT_EQ(camera->focusOffset[2], 2.0f);
  // The rail is a flat list of x, y, z: two points make 6 floats, and index 3 is the x of the
  // second.
  ASSERT_EQ(camera->rail.size(), 6u);
  EXPECT_FLOAT_EQ(camera->rail[3], 10.0f);

  // Pushed, the next transform change moves the rail to the entity and restarts the camera.
  CameraManager::Instance()->PushCamera(camera, 0);
  // Cleared by hand, since no update is made here that could do it; otherwise the check after the
  // move would not show that the move set the flag.
  camera->needsInit = false;
  const float moved[3] = {0, -9, 1};
  found->SetPosition(moved);
  EXPECT_TRUE(camera->needsInit);
  EXPECT_FLOAT_EQ(camera->rail[1], -9.0f);
  EXPECT_FLOAT_EQ(camera->rail[4], -9.0f);
  EXPECT_FLOAT_EQ(camera->rail[5], 1.0f);
}

TEST_F(PathCameras, CinematicEntityNeedsItsDecoration) {
  RecordLevel level;
  level.Add(Record("deco", "show").At(1, 2, 3));
  level.Add(Record("CameraCinematic", "bare"));
  // The key is present but names a camera entity instead of a decoration, so this case differs
  // from the missing key of "bare".
  level.Add(Record("CameraCinematic", "other").Path("CinematicDeco", "bare"));
  level.Add(Record("CameraCinematic", "played").Path("CinematicDeco", "show"));
  ASSERT_TRUE(level.Load(harness_));

  // Camera entities do not start active of their own; with the flag set, the creation's last step
  // (the game entity's) activates them, unless the decoration's key is missing.
  struct Case {
    const char* name;
    bool hasDeco;
    bool hasCamera;
    bool activated;
  } cases[] = {{"bare", false, false, false}, {"other", false, false, true}, {"played", true, true, true}};
  for (const Case& c : cases) {
    auto* entity = harness_.Find<CameraCinematicEntity>(c.name);
    ASSERT_NE(entity, nullptr) << c.name;
    EXPECT_EQ(entity->activated, 0) << c.name;
    // The flag is set after loading and OnCreated() is then called by hand, which shows the
    // activation apart from the load.
    entity->startActive = 1;
    entity->OnCreated();
    EXPECT_EQ(entity->GetDeco() != nullptr, c.hasDeco) << c.name;
    // "other" ends up active with neither decoration nor camera: what withholds the activation is
    // a missing key, not a key that leads to the wrong entity.
    EXPECT_EQ(entity->GetCamera() != nullptr, c.hasCamera) << c.name;
    EXPECT_EQ(entity->activated != 0, c.activated) << c.name;
  }
  auto* played = harness_.Find<CameraCinematicEntity>("played");
  EXPECT_EQ(played->GetDeco(), harness_.Find<Deco>("show"));
  EXPECT_EQ(played->GetCamera(), played->GetCinematicCamera());
}

TEST_F(PathCameras, RecordTypesMakeTheirCameraEntities) {
  RecordLevel level;
  // The records carry nothing beyond type and name, so the entities have to cope with every other
  // key missing.
  level.Add(Record("CameraPath", "path"));
  level.Add(Record("CameraPathAdvance", "advance"));
  level.Add(Record("CameraRail", "rail"));
  level.Add(Record("CameraCinematic", "cinematic"));
  testkit::LogCapture log;
  ASSERT_TRUE(level.Load(harness_));
  struct Case {
    const char* name;
    const char* typeName;
    bool observes;
  } cases[] = {{"path", "CameraPathEntity", true},
               {"advance", "CameraPathAdvanceEntity", true},
               {"rail", "CameraRailEntity", true},
               {"cinematic", "CameraCinematicEntity", false}};
  for (const Case& c : cases) {
    auto* entity = harness_.Find<CameraEntity>(c.name);
    ASSERT_NE(entity, nullptr) << c.name;
    EXPECT_STREQ(entity->GetTypeName(), c.typeName);
    // The cast gives null for a type without the interface, as for the cinematic camera. The
    // entities that have it must also be registered with the manager, or they would not hear of
    // pushes.
    auto* observer = kiv::Cast<CameraMgrObserver>(static_cast<Entity*>(entity));
    EXPECT_EQ(observer != nullptr, c.observes) << c.name;
    if (observer) {
      EXPECT_TRUE(CameraManager::Instance()->Contains(observer)) << c.name;
    }
  }
  // Without points the cameras exist but have no path or rail to move along.
  EXPECT_EQ(harness_.Find<CameraPathEntity>("path")->GetPath(), nullptr);
  EXPECT_EQ(harness_.Find<CameraPathAdvanceEntity>("advance")->GetPathAdvanceCamera()->path, nullptr);
  EXPECT_TRUE(harness_.Find<CameraRailEntity>("rail")->GetRailCamera()->rail.empty());
}

}  // namespace
