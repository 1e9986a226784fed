// The main character's collision and vertical motion on a real Bullet world: courses of boxes
// (ground, walls, one-way platforms) written as collision meshes and level records, and a character whose body is a
// box 2 long, 1 wide and 2 high standing on its origin. The steps are the character's own physics
// steps, driven with a chosen frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "testkit/LevelRecords.h"
#include "testkit/AbilityRecorder.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/BreakableEntity.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "GameLevel/LevelFrameState.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsShape.h"
#include "Physics/PhysicsWorld.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "mirel/EntityTemplate.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LevelHarness.h"
#include "testkit/MountedDir.h"

namespace characters_test {
namespace {

using level_test::Record;

struct Box {
  std::string material;
  float min[3];
  float max[3];
};

// The box as a closed collision mesh in level space, its faces turned outwards, all of the box's
// material.
std::string BoxMesh(const Box& box) {
  std::uint32_t id = 0;
  EXPECT_TRUE(CollisionEntity::MaterialId(kiv::String(box.material.c_str()), id));
  testkit::CollisionMeshSpec mesh;
  for (int corner = 0; corner < 8; ++corner)
    mesh.vertices.push_back({(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                             (corner & 4) ? box.max[2] : box.min[2]});
  mesh.materials = {{box.material, id}};
  const std::uint16_t faces[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {1, 3, 7, 5},
                                     {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}};
  for (const auto& face : faces) {
    mesh.triangles.push_back({face[0], face[1], face[2], 0});
    mesh.triangles.push_back({face[0], face[2], face[3], 0});
  }
  return testkit::WriteCollisionMesh(mesh);
}

class MotionLevel : public testkit::MountedDirTest {
 protected:
  MotionLevel() {
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
  }
  ~MotionLevel() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
  }

  // Loads a level with the course and the character at the start point, with gravity 9.8 and no
  // abilities (nothing but the steps moves the character); the course's boxes are in the world.
  // A ground mesh of any shape may join the course.
  bool Load(const std::vector<Box>& course, float startX, float startZ,
            const std::vector<testkit::CollisionMeshSpec>& meshes = {}) {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -100.0f).Float("Gravity", 9.8f));
    level_.Add(Record("MainCharacterDef", "MainCharacterDef").At(startX, 0, startZ));
    for (std::size_t i = 0; i < course.size(); ++i) {
      const std::string name = "box" + std::to_string(i);
      File(name + ".col", BoxMesh(course[i]));
      level_.Add(Record("Collision", name)
                     .Text("CollisionShape", "Mesh")
                     .Text("MeshModel", name + ".col")
                     .Text("CollisionMaterial", course[i].material));
    }
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      const std::string name = "box" + std::to_string(course.size() + i);
      File(name + ".col", testkit::WriteCollisionMesh(meshes[i]));
      level_.Add(Record("Collision", name)
                     .Text("CollisionShape", "Mesh")
                     .Text("MeshModel", name + ".col")
                     .Text("CollisionMaterial", "coll_ground"));
    }
    if (!level_.Load(harness_)) return false;
    for (std::size_t i = 0; i < course.size() + meshes.size(); ++i) {
      CollisionEntity* entity = harness_.Find<CollisionEntity>(("box" + std::to_string(i)).c_str());
      if (!entity || !entity->GetBody()) return false;
      entity->Activate();
    }
    return MgrCharacterMain::Instance() && MgrCharacterMain::Instance()->character;
  }
  Character& Runner() { return *MgrCharacterMain::Instance()->character; }

  // Physics steps of the given frame time.
  void Steps(int count, float seconds = 0.016f) {
    LevelFrameState::Instance().frameTimeS = seconds;
    for (int i = 0; i < count; ++i) Runner().PhysicsStep();
  }
  float X() { return Position()[0]; }
  float Z() { return Position()[2]; }
  std::vector<float> Position() {
    float position[3];
    Runner().GetBodyPosition(position);
    return {position[0], position[1], position[2]};
  }
  // The first step puts the character on the ground below its start.
  void Settle() {
    Steps(1);
    ASSERT_EQ(Runner().placedOnGround, 1);
    Steps(1);
    ASSERT_EQ(Runner().onGround, 1);
  }

  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
  MgrStatistics stats_{true};  // a run counts
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  level_test::RecordLevel level_;
  testkit::LevelHarness harness_;
};

// Ray hits on the course's meshes are this close.
constexpr float kRayError = 1e-5f;

// A long floor whose top is at height 0.
const Box kFloor{"coll_ground", {-20, -2, -1}, {40, 2, 0}};

TEST_F(MotionLevel, AJumpOfHeightTwoPeaksTwoHigherAfterTheTimeToTheApexAndLandsAgain) {
  ASSERT_TRUE(Load({kFloor}, 2, 0));
  Settle();
  Character& runner = Runner();
  const float base = Z();
  EXPECT_NEAR(base, 0.0f, kRayError);
  runner.StartJump(2.0f);
  EXPECT_EQ(runner.motionMode, 1);
  EXPECT_EQ(runner.onGround, 0);
  EXPECT_EQ(runner.arcBaseZ, base);
  const float toApex = std::sqrt(2.0f * 2.0f / 9.8f);
  EXPECT_EQ(runner.arcTimeOffset, -toApex);
  EXPECT_EQ(runner.arcGravity, -9.8f);

  // A step that passes the apex: the velocity reaches the arc's height at its end, and the overshoot
  // is how far the arc came down again within it.
  runner.ApplyArcVelocity(1.0f);
  const float after = (base + 2.0f) + -9.8f * ((-toApex + 0.0f + 1.0f) * (-toApex + 0.0f + 1.0f)) / 2.0f;
  EXPECT_EQ(runner.velocity[2], (after - base) / 1.0f);
  EXPECT_EQ(runner.apexOvershoot, (base + 2.0f) - after);
  EXPECT_NEAR(runner.apexOvershoot, 4.9f * (1.0f - toApex) * (1.0f - toApex), 1e-4f);
  // Before the apex there is none.
  runner.ApplyArcVelocity(0.5f);
  EXPECT_EQ(runner.apexOvershoot, 0.0f);

  // Steps of 1 ms: the highest point is reached at 0.639 s.
  auto recorder = AbilityRecorder::Install(runner);
  float highest = base;
  int highestStep = 0;
  int probeStep = 0;
  for (int step = 1; step <= 1400 && (step < 10 || runner.onGround == 0); ++step) {
    Steps(1, 0.001f);
    if (probeStep == 0 && !recorder->events.empty()) {
      probeStep = step;
      EXPECT_EQ(runner.onGround, 0);
      EXPECT_LE(Z(), 0.25f);  // ground within the definition's "GroundNearDistance" below the box
      EXPECT_GT(Z(), 0.2f);
    }
    if (Z() > highest) {
      highest = Z();
      highestStep = step;
    }
    if (step == 300) {
      EXPECT_GT(runner.velocity[2], 0.0f);
      EXPECT_EQ(runner.landingProbeArmed, 1);  // armed while rising
    }
  }
  EXPECT_EQ(highestStep, 639);
  EXPECT_NEAR(highest - base, 2.0f, 1e-4f);
  // Down again on the floor: the arc has ended.
  EXPECT_EQ(runner.onGround, 1);
  EXPECT_EQ(runner.motionMode, 0);
  EXPECT_NEAR(Z(), 0.0f, kRayError);
  EXPECT_EQ(runner.lastGroundHitKind, 1);
  // The landing probe told the abilities once, on the way down, and waits for the next rise.
  EXPECT_EQ(recorder->events, std::vector<std::int32_t>{static_cast<std::int32_t>(AbilityEvent::GroundContact)});
  EXPECT_GT(probeStep, 639);
  EXPECT_EQ(runner.landingProbeArmed, 0);
}

TEST_F(MotionLevel, RunningOnFlatGroundStaysOnItWhileTheSnapReachesOneTenthDown) {
  ASSERT_TRUE(Load({kFloor}, 2, 0));
  Settle();
  Character& runner = Runner();
  runner.velocity[0] = 10.0f;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    ASSERT_NEAR(Z(), 0.0f, kRayError) << i;
    ASSERT_EQ(runner.onGround, 1);
    ASSERT_EQ(runner.snapLimited, 1);
    ASSERT_FLOAT_EQ(runner.lastStepMove[2], -1.0f);  // groundPush asked for, the floor kept
  }
  EXPECT_NEAR(X(), 2.0f + 60 * 0.16f, 1e-3f);
  EXPECT_NEAR(runner.lastMove[0], 0.16f, 1e-5f);
  EXPECT_NEAR(runner.lastMove[2], 0.0f, kRayError);
  EXPECT_EQ(runner.leaveGroundPending, 0);

  // Above the floor by less than the snap: pulled onto it; by more: lowered by the snap, off the
  // ground and about to fall.
  struct Case {
    float height, z;
    bool onGround;
  };
  for (const Case& c : {Case{0.05f, 0.0f, true}, Case{0.15f, 0.05f, false}}) {
    SCOPED_TRACE(c.height);
    const float place[3] = {X(), 0, c.height};
    runner.SetPosition(place);
    runner.onGround = 1;
    runner.leaveGroundPending = 0;
    Steps(1);
    EXPECT_NEAR(Z(), c.z, kRayError);
    EXPECT_EQ(runner.onGround != 0, c.onGround);
    EXPECT_EQ(runner.leaveGroundPending != 0, !c.onGround);
  }
}

TEST_F(MotionLevel, OnlyTheFrontRayOverGroundMovesTheCharacterThereWithoutStandingOnIt) {
  // The ground begins between the back ray (x - 0.7) and the front ray (x + 0.7).
  ASSERT_TRUE(
      Load({{"coll_ground", {2.5f, -2, -1}, {40, 2, 0}}, {"coll_ground", {-20, -2, -11}, {1.0f, 2, -10}}}, 2, 0.05f));
  Character& runner = Runner();
  runner.placedOnGround = 1;
  Steps(1);
  EXPECT_NEAR(Z(), 0.0f, kRayError);
  EXPECT_EQ(X(), 2.0f);
  EXPECT_EQ(runner.onGround, 0);
  EXPECT_EQ(runner.leaveGroundPending, 1);
  EXPECT_EQ(runner.lastGroundHitKind, 1);
}

TEST_F(MotionLevel, ALedgeLowersByTheSnapThenTheFallStartsFromOneStepOfGravity) {
  ASSERT_TRUE(Load({{"coll_ground", {-20, -2, -1}, {0, 2, 0}}}, 2, 0));
  Character& runner = Runner();
  runner.placedOnGround = 1;
  Steps(1);
  EXPECT_FLOAT_EQ(Z(), -0.1f);
  EXPECT_EQ(runner.onGround, 0);
  EXPECT_EQ(runner.leaveGroundPending, 1);
  EXPECT_EQ(runner.lastGroundHitKind, -1);

  const float before = Z();
  Steps(1);
  const float w = 0.016f * -9.8f;
  EXPECT_EQ(runner.velocity[2], w);
  EXPECT_EQ(runner.leaveGroundPending, 0);
  EXPECT_EQ(Z(), before + 0.016f * w);
  Steps(1);
  EXPECT_EQ(runner.velocity[2], w + w);
}

TEST_F(MotionLevel, AOneWayPlatformIsPassedRisingAndLandedOnFalling) {
  const Box platform{"coll_platform", {-5, -2, 2.8f}, {10, 2, 3}};
  ASSERT_TRUE(Load({kFloor, platform}, 2, 0));
  Settle();
  Character& runner = Runner();
  runner.StartJump(4.0f);
  float highest = 0;
  for (int i = 0; i < 200 && (i < 5 || !runner.onGround); ++i) {
    Steps(1);
    highest = std::fmax(highest, Z());
  }
  EXPECT_GT(highest, 3.9f);  // through the platform
  EXPECT_EQ(runner.onGround, 1);
  EXPECT_EQ(runner.onPlatform, 1);
  EXPECT_EQ(runner.motionMode, 0);
  EXPECT_NEAR(Z(), 3.0f, kRayError);
  EXPECT_EQ(runner.lastGroundHitKind, 4);
  // Running on it keeps it.
  runner.velocity[0] = 5.0f;
  Steps(10);
  EXPECT_NEAR(Z(), 3.0f, kRayError);
  EXPECT_EQ(runner.onPlatform, 1);
}

TEST_F(MotionLevel, WallsStopTheForwardMoveAndPlatformsAheadDoNot) {
  struct Case {
    const char* material;
    float endX;
    std::int32_t kind;
  };
  for (const Case& c : {Case{"coll_wall", 4.0f, 2}, Case{"coll_platform", 2.0f + 20 * 0.16f, -1}}) {
    SCOPED_TRACE(c.material);
    level_ = level_test::RecordLevel();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    ASSERT_TRUE(Load({kFloor, {c.material, {5, -2, 0}, {6, 2, 4}}}, 2, 0));
    Settle();
    Runner().velocity[0] = 10.0f;
    Steps(20);
    EXPECT_NEAR(X(), c.endX, 1e-4f);
    EXPECT_EQ(Runner().lastForwardHitKind, c.kind);
    EXPECT_NEAR(Z(), 0.0f, kRayError);
  }
}

// A 30° ramp from x = 5 to 10 with flat ground before and after it.
TEST_F(MotionLevel, RunningUpARampLiftsTheGroundRaysAndTiltsOntoIt) {
  const float top = 5.0f * std::tan(std::numbers::pi_v<float> / 6.0f);
  testkit::CollisionMeshSpec ramp;
  ramp.vertices = {{5, -2, 0}, {10, -2, top}, {10, 2, top}, {5, 2, 0}};
  ramp.materials = {{"coll_ground", 1}};
  ramp.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  ASSERT_TRUE(
      Load({{"coll_ground", {-20, -2, -1}, {5, 2, 0}}, {"coll_ground", {10, -2, -1}, {40, 2, top}}}, 2, 0, {ramp}));
  Settle();
  Character& runner = Runner();
  runner.velocity[0] = 5.0f;
  bool lifted = false;
  for (int i = 0; i < 100 && X() < 7.0f; ++i) {
    Steps(1);
    if (runner.slopeLift > 0.0f) {
      lifted = true;
      EXPECT_NEAR(runner.slopeTangent, std::tan(std::numbers::pi_v<float> / 6.0f), 1e-4f);
      EXPECT_NEAR(runner.slopeLift, 0.08f * runner.slopeTangent, 1e-5f);
    }
  }
  EXPECT_TRUE(lifted);
  // On the ramp: standing on the front ray's hit, tilted, slowed by the slope's cosine.
  ASSERT_GE(X(), 7.0f);
  EXPECT_NEAR(Z(), (X() + 0.7f - 5.0f) * std::tan(std::numbers::pi_v<float> / 6.0f), 1e-4f);
  EXPECT_EQ(runner.onGround, 1);
  EXPECT_EQ(runner.slopeState, 2);
  EXPECT_NEAR(runner.slopeSpeedFactor, std::cos(std::numbers::pi_v<float> / 6.0f), 1e-4f);
  // Over the top and onto the flat again.
  Steps(60);
  EXPECT_NEAR(Z(), top, 1e-4f);
  EXPECT_EQ(runner.slopeState, 0);
  EXPECT_EQ(runner.slopeSpeedFactor, 1.0f);
  EXPECT_EQ(runner.onGround, 1);
}

TEST_F(MotionLevel, WithCollisionsOffAStepMovesByTheFullDisplacement) {
  ASSERT_TRUE(Load({kFloor, {"coll_wall", {2.5f, -2, 0}, {3, 2, 4}}}, 2, 0));
  Settle();
  Character& runner = Runner();
  runner.collisionEnabled = 0;
  runner.gravityEnabled = 0;
  runner.velocity[0] = 50.0f;
  runner.velocity[1] = 10.0f;
  runner.velocity[2] = -100.0f;
  float position[3] = {2, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  runner.MoveAndCollide(position, rotation, 0.02f);
  EXPECT_EQ(position[0], 2.0f + 0.02f * 50.0f);
  EXPECT_EQ(position[1], 0.02f * 10.0f);
  EXPECT_EQ(position[2], 0.02f * -100.0f);
  EXPECT_EQ(Position(), (std::vector<float>{position[0], position[1], position[2]}));
  // A forced move is taken once, instead of the velocity.
  runner.forcedMove[0] = 1;
  runner.forcedMove[1] = 2;
  runner.forcedMove[2] = 3;
  runner.forcedMovePending = 1;
  runner.MoveAndCollide(position, rotation, 0.02f);
  EXPECT_EQ(runner.forcedMovePending, 0);
  EXPECT_EQ(runner.lastStepMove[2], 3.0f);
  EXPECT_EQ(position[1], 0.02f * 10.0f + 2.0f);
}

TEST_F(MotionLevel, NothingMovesBeforeTheFirstContactWhichDropsOntoTheGroundWithinThirty) {
  ASSERT_TRUE(Load({kFloor}, 2, 20));
  Character& runner = Runner();
  runner.onGround = 0;
  runner.velocity[0] = 5.0f;
  Steps(30);  // falling ever faster, but the rays find nothing yet
  EXPECT_EQ(Position(), (std::vector<float>{2, 0, 20}));
  EXPECT_EQ(runner.placedOnGround, 0);
  EXPECT_LT(runner.velocity[2], 0.0f);

  // A step whose rays reach the floor drops the character onto it.
  runner.forcedMove[2] = -25.0f;
  runner.forcedMovePending = 1;
  Steps(1);
  EXPECT_EQ(runner.placedOnGround, 1);
  EXPECT_EQ(X(), 2.0f);
  EXPECT_NEAR(Z(), 0.0f, kRayError);
  EXPECT_EQ(runner.Entity::GetPosition()[2], Z());
}

// Placed at the level start 0.1 above the floor, still counted as standing: the first step finds
// the floor (its rays are not held to the snap, whose end would lie exactly on it) and the runner
// stands and runs.
TEST_F(MotionLevel, AStartJustAboveTheFloorMakesTheFirstContact) {
  ASSERT_TRUE(Load({kFloor}, 2, 0.1f));
  Character& runner = Runner();
  ASSERT_EQ(runner.onGround, 1);
  Steps(1);
  EXPECT_EQ(runner.placedOnGround, 1);
  EXPECT_NEAR(Z(), 0.0f, kRayError);
  runner.velocity[0] = 10.0f;
  Steps(5);
  EXPECT_EQ(runner.onGround, 1);
  EXPECT_EQ(runner.snapLimited, 1);
  EXPECT_NEAR(X(), 2.8f, 1e-4f);
  EXPECT_NEAR(Z(), 0.0f, kRayError);
}

TEST_F(MotionLevel, StepsOfNoTimeChangeNothing) {
  ASSERT_TRUE(Load({kFloor}, 2, 0));
  Settle();
  Character& runner = Runner();
  runner.velocity[0] = 10.0f;
  runner.StartJump(1.0f);
  runner.SetPhysicsEnabled(false);
  const std::vector<float> start = Position();
  const float vz = runner.velocity[2];
  for (float seconds : {0.0f, 1e-8f, -1e-8f}) {
    SCOPED_TRACE(seconds);
    Steps(1, seconds);
    EXPECT_EQ(Position(), start);
    EXPECT_EQ(runner.velocity[0], 10.0f);
    EXPECT_EQ(runner.velocity[2], vz);
    EXPECT_EQ(runner.arcElapsed, 0.0f);
    EXPECT_EQ(runner.motionMode, 1);
    EXPECT_EQ(runner.pendingBodyChange, CollidableCharacter::kRemoveBody);
    EXPECT_TRUE(runner.IsBodyInWorld());
    float position[3] = {2, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    runner.MoveAndCollide(position, rotation, seconds);
    EXPECT_EQ(position[0], 2.0f);
    EXPECT_EQ(runner.lastStepMove[0], 0.0f);
    EXPECT_EQ(Position(), start);
  }
  // The next real step applies the body change.
  Steps(1);
  EXPECT_FALSE(runner.IsBodyInWorld());
}

// The character falls onto two floors of different heights, one under each ground ray: a
// difference up to tan 60° over the rays' span tilts it onto the slope, a steeper one does not.
TEST_F(MotionLevel, SlopesAreFollowedUpToTan60) {
  struct Case {
    float backTop, frontTop;
    bool followed;
    std::int32_t slopeState;
  };
  const Case cases[] = {{0.0f, 0.5f, true, 2}, {0.5f, 0.0f, true, 1}, {0.0f, 2.8f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.backTop << " " << c.frontTop);
    level_ = level_test::RecordLevel();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    // The floors meet under the character's back half (x = 1.5), below its forward rays.
    ASSERT_TRUE(Load(
        {{"coll_ground", {-20, -2, -5}, {1.5f, 2, c.backTop}}, {"coll_ground", {1.5f, -2, -5}, {20, 2, c.frontTop}}}, 2,
        3.0f));
    Character& runner = Runner();
    runner.placedOnGround = 1;
    runner.onGround = 0;
    runner.forcedMove[0] = 0.1f;
    runner.forcedMove[2] = -3.5f;
    runner.forcedMovePending = 1;
    Steps(1);
    EXPECT_FLOAT_EQ(X(), 2.1f);
    EXPECT_EQ(runner.slopeState, c.slopeState);
    const float higher = std::fmax(c.backTop, c.frontTop);
    EXPECT_NEAR(Z(), higher, kRayError);
    EXPECT_EQ(runner.onGround, 1);
    float rotation[4];
    runner.GetBody()->GetRotation(rotation);
    const float s = (c.frontTop - c.backTop) / 1.4f;
    if (c.followed) {
      const float angle = std::atan(s);
      EXPECT_NEAR(rotation[0], std::sin(angle / 2), 1e-5f);
      EXPECT_NEAR(rotation[3], std::cos(angle / 2), 1e-5f);
      EXPECT_FLOAT_EQ(runner.slopeSpeedFactor, std::cos(angle));
      EXPECT_FLOAT_EQ(runner.groundPush, std::fmax(-s, 0.0f) + 1.0f);
    } else {
      EXPECT_NEAR(rotation[0], 0.0f, 1e-6f);
      EXPECT_NEAR(rotation[3], 1.0f, 1e-6f);
      EXPECT_EQ(runner.groundPush, 1.0f);
      EXPECT_EQ(runner.slopeSpeedFactor, 1.0f);
    }
  }
}

// An enemy that counts the runner's contacts and, like every enemy, is touched once.
class CountingEnemy : public BaseEnemyEntity {
 public:
  explicit CountingEnemy(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), BaseEnemyEntity(entityTemplate) {}
  void OnRunnerContact() override {
    ++contacts;
    touched = 1;
  }
  int contacts = 0;
};

class EnemySweep : public MotionLevel {
 protected:
  // An enemy whose box spans the given corners, registered level-wide in the run's grid.
  CountingEnemy& Enemy(const float min[3], const float max[3]) {
    enemy_ = std::make_unique<CountingEnemy>(entityTemplate_);
    enemy_->localBox = Aabb(0, 0, 0, max[0] - min[0], max[1] - min[1], max[2] - min[2]);
    enemy_->SetPosition(min);
    MgrEnemies::Instance()->RegisterEnemy(0, nullptr, enemy_.get());
    Runner().enemiesInChunk = 1;
    return *enemy_;
  }
  void TearDown() override {
    if (enemy_ && MgrEnemies::Instance()) MgrEnemies::Instance()->UnregisterEnemy(0, nullptr, enemy_.get());
  }

  EntityTemplate entityTemplate_;
  std::unique_ptr<CountingEnemy> enemy_;
};

TEST_F(EnemySweep, ABounceSplitsItsStepAtTheContactAndStartsANewArcThere) {
  ASSERT_TRUE(Load({kFloor}, 2, 0));
  Settle();
  const float min[3] = {5.5f, -0.5f, 0}, max[3] = {6.5f, 0.5f, 1};
  CountingEnemy& enemy = Enemy(min, max);
  Character& runner = Runner();
  runner.bounceHeight = 1.5f;
  runner.velocity[0] = 4.0f;
  runner.StartJump(2.0f);
  int step = 0;
  while (enemy.contacts == 0 && step < 200) {
    Steps(1);
    ++step;
  }
  ASSERT_EQ(enemy.contacts, 1);
  // Down through the enemy's top at 1.091 s (0.639 up, 0.452 down to 1 above the floor).
  EXPECT_EQ(step, 69);
  const float fall = std::sqrt(2.0f / 9.8f);
  const float contact = std::sqrt(4.0f / 9.8f) + fall - 68 * 0.016f;
  // The new arc starts on the enemy's top at the contact and has run for the rest of the step.
  EXPECT_EQ(runner.motionMode, 1);
  EXPECT_EQ(runner.arcHeight, 1.5f);
  EXPECT_NEAR(runner.arcBaseZ, 1.0f, 1e-4f);
  EXPECT_NEAR(runner.arcElapsed, 0.016f - contact, 1e-4f);
  EXPECT_GT(runner.velocity[2], 0.0f);
  const float rest = 0.016f - contact;
  const float toApex = std::sqrt(3.0f / 9.8f);
  EXPECT_NEAR(Z(), 1.0f + 1.5f - 4.9f * (rest - toApex) * (rest - toApex), 1e-3f);
  EXPECT_NEAR(X(), 2.0f + 69 * 0.016f * 4.0f, 1e-3f);
  // The step asked for the move of the whole step.
  EXPECT_LT(runner.lastStepMove[2], 0.0f);
  // It rises again and the enemy is not met twice.
  Steps(20);
  EXPECT_GT(Z(), 1.5f);
  EXPECT_EQ(enemy.contacts, 1);
}

TEST_F(EnemySweep, RunningTouchesAnEnemyAheadAtOnceButNotOneLowerThanTheGroundMargin) {
  struct Case {
    float top;
    int contacts;
  };
  for (const Case& c : {Case{1.0f, 1}, Case{0.05f, 0}}) {
    SCOPED_TRACE(c.top);
    if (enemy_) MgrEnemies::Instance()->UnregisterEnemy(0, nullptr, enemy_.get());
    enemy_.reset();
    level_ = level_test::RecordLevel();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    ASSERT_TRUE(Load({kFloor}, 2, 0));
    Settle();
    const float min[3] = {5.5f, -0.5f, -0.5f}, max[3] = {6.5f, 0.5f, c.top};
    CountingEnemy& enemy = Enemy(min, max);
    Runner().velocity[0] = 10.0f;
    Steps(40);
    EXPECT_EQ(enemy.contacts, c.contacts);
    // Enemies do not stop the run.
    EXPECT_NEAR(X(), 2.0f + 40 * 0.16f, 1e-3f);
    EXPECT_EQ(Runner().onGround, 1);
  }
}

TEST_F(EnemySweep, RisingIntoAnEnemyTouchesItWithoutChangingTheArc) {
  ASSERT_TRUE(Load({kFloor}, 2, 0));
  Settle();
  const float min[3] = {1.5f, -0.5f, 2.5f}, max[3] = {2.5f, 0.5f, 3.5f};
  CountingEnemy& enemy = Enemy(min, max);
  Character& runner = Runner();
  runner.StartJump(2.0f);
  const float base = runner.arcBaseZ;
  // The head (2 above the feet) reaches the enemy's bottom when the feet are 0.5 high.
  const float reach = std::sqrt(4.0f / 9.8f) - std::sqrt(3.0f / 9.8f);
  const int before = static_cast<int>(reach / 0.016f);
  Steps(before);
  EXPECT_EQ(enemy.contacts, 0);
  Steps(1);
  EXPECT_EQ(enemy.contacts, 1);
  EXPECT_EQ(runner.motionMode, 1);
  EXPECT_NEAR(runner.arcElapsed, (before + 1) * 0.016f, 1e-5f);
  EXPECT_EQ(runner.arcBaseZ, base);
  EXPECT_NEAR(Z(), runner.ArcHeightAt(runner.arcElapsed), 1e-5f);
  Steps(30);
  EXPECT_EQ(runner.arcBaseZ, base);  // the same arc all along
  EXPECT_EQ(enemy.contacts, 1);
}

// Breakables on the course: an intact breakable's body (group 8, mask 16, material 5) that only the
// breakable-aware rays see.
class BreakableRays : public MotionLevel {
 protected:
  BreakableEntity& Breakable(const float min[3], const float max[3]) {
    breakable_ = std::make_unique<BreakableEntity>(entityTemplate_);
    BoxShapeDef shape;
    shape.width = max[0] - min[0];
    shape.length = max[1] - min[1];
    shape.height = max[2] - min[2];
    CollisionDef definition;
    definition.AddShape(shape);
    definition.materialId = CollisionEntity::kMaterialBreakable;
    PhysicsManager& manager = harness_.Level().GetPhysics().GetManager();
    PhysicsBody* body = manager.CreateRigidBody(manager.CreateShape(definition));
    body->SetCollisionFilter(8, 16);
    body->SetUserData(static_cast<Entity*>(breakable_.get()));
    const float centre[3] = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
    const float identity[4] = {0, 0, 0, 1};
    body->SetTransform(centre, identity);
    harness_.Level().GetPhysics().GetWorld()->AddObject(body);
    return *breakable_;
  }
  // The flags every ability start gives: no passing through, breaking on.
  void AbilityStartFlags() {
    Character& runner = Runner();
    runner.passThroughBreakablesForward = runner.passThroughBreakablesVertical = 0;
    runner.breakBreakablesForward = runner.breakBreakablesVertical = 1;
  }

  EntityTemplate entityTemplate_;
  std::unique_ptr<BreakableEntity> breakable_;
};

TEST_F(BreakableRays, ABreakableAheadIsTouchedAndStopsTheRunUnlessTheRunPassesThrough) {
  struct Case {
    const char* name;
    bool inChunk;
    std::uint8_t passThrough, breaks;
    bool touched, stopped;
  };
  const Case cases[] = {
      {"ability start", true, 0, 1, true, true},
      {"passing through", true, 1, 1, true, false},
      {"not breaking", true, 0, 0, false, true},
      {"none in the chunk", false, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level_ = level_test::RecordLevel();
    breakable_.reset();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    ASSERT_TRUE(Load({kFloor}, 2, 0));
    Settle();
    const float min[3] = {5, -1, 0}, max[3] = {6, 1, 1.5f};
    BreakableEntity& breakable = Breakable(min, max);
    Character& runner = Runner();
    runner.breakablesInChunk = c.inChunk ? 1 : 0;
    runner.passThroughBreakablesForward = c.passThrough;
    runner.breakBreakablesForward = c.breaks;
    runner.velocity[0] = 10.0f;
    Steps(20);
    EXPECT_EQ(breakable.state, c.touched ? BreakableEntity::kTouched : BreakableEntity::kIntact);
    EXPECT_NEAR(X(), c.stopped ? 4.0f : 2.0f + 20 * 0.16f, 1e-3f);
    EXPECT_EQ(runner.lastForwardHitKind, c.stopped ? 5 : -1);
  }
}

TEST_F(BreakableRays, FallingOntoABreakableLandsOnItAndJumpingIntoOneStopsTheHeadBelowIt) {
  ASSERT_TRUE(Load({kFloor}, 2, 0));
  Settle();
  const float min[3] = {0, -1, 3}, max[3] = {4, 1, 4};
  BreakableEntity& breakable = Breakable(min, max);
  Character& runner = Runner();
  runner.breakablesInChunk = 1;
  AbilityStartFlags();
  runner.StartJump(2.0f);  // the head would reach 4
  for (int i = 0; i < 60 && !runner.breakableAbove; ++i) Steps(1);
  EXPECT_EQ(runner.breakableAbove, 1);
  EXPECT_EQ(breakable.state, BreakableEntity::kTouched);
  EXPECT_NEAR(Z() + 2.0f, 3.0f, 1e-3f);  // the head at the breakable's bottom
  EXPECT_EQ(runner.onGround, 0);
  EXPECT_EQ(runner.motionMode, 0);
  EXPECT_EQ(runner.lastGroundHitKind, 5);

  // From above, falling onto its top, the character stands on it.
  const float above[3] = {2, 0, 4.5f};
  runner.SetPosition(above);
  runner.velocity[2] = 0;
  runner.breakableAbove = 0;
  runner.forcedMove[2] = -1.0f;
  runner.forcedMovePending = 1;
  Steps(1);
  EXPECT_NEAR(Z(), 4.0f, 1e-3f);
  EXPECT_EQ(runner.onGround, 1);
  EXPECT_EQ(runner.onPlatform, 1);
  EXPECT_EQ(runner.breakableAbove, 0);
}

}  // namespace
}  // namespace characters_test
