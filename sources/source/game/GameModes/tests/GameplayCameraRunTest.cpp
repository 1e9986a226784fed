// The gameplay camera in a run, headless: writer-made chunks 20 long with a floor and a camera line
// 1 above it (level, or a ramp rising 4 over the chunk), a gameplay camera record put at
// priority 0 of the level's camera manager as the gameplay screen does it, and the level's frames
// with the real Bullet world and the character's own running. The side-box camera follows the
// runner along the chunks' camera lines into the level's scene camera, and the activity window of
// the chunks moves with the camera's target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "testkit/CharacterLevel.h"
#include "Cameras/CameraManager.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/SideBoxCamera.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/CameraMgr.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LogCapture.h"

namespace characters_test {
namespace {

// The camera lines run this far above the floors; the ramp rises this much.
constexpr float kLine = 1.0f;
constexpr float kRise = 4.0f;
constexpr float kChunkLength = 20.0f;
// The chunks' activity window around the tracked x.
constexpr float kBehind = -5.0f;
constexpr float kAhead = 25.0f;

class GameplayCameraRunTest : public CharacterLevel {
 protected:
  GameplayCameraRunTest() {
    harness_.UseGameMode();
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
    testkit::CollisionMeshSpec ramp;
    ramp.vertices = {{0, -2, 0}, {kChunkLength, -2, kRise}, {kChunkLength, 2, kRise}, {0, 2, 0}};
    ramp.materials = {{"coll_ground", 1}};
    ramp.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    File("ramp.col", testkit::WriteCollisionMesh(ramp));
  }
  ~GameplayCameraRunTest() override {
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
  }

  // A chunk whose floor and camera line rise by `rise` from its entry to its exit.
  static Record Chunk(const char* name, const char* floor, float rise) {
    return Record("NodeGrid", name)
        .Floats("Size", {10, 1})
        .Floats("AttachIn", {0, 0})
        .Floats("AttachOut", {2, rise})
        .Float("MinActivityBoundX", kBehind)
        .Float("MaxActivityBoundX", kAhead)
        .Float("DefaultSpeed", 10)
        .Bool("UseCamSpline", true)
        .Text("InterpType", "Linear")
        .Entities("Points",
                  {Record("PathPoint").At(0, 0, kLine), Record("PathPoint").At(kChunkLength, 0, rise + kLine)})
        .Entities("NodesUsed", {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", {floor})});
  }

  // The course L L R L L L, the character running on it and the gameplay camera shown.
  void LoadCourse() {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"fall"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    level_.Add(Record("Collision", "ramp")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "ramp.col")
                   .Text("CollisionMaterial", "coll_ground"));
    level_.Add(Chunk("L", "floor", 0));
    level_.Add(Chunk("R", "ramp", kRise));
    // From the side, 12 away and 2 above the focus; the runner stays within its altitude band.
    level_.Add(Record("CameraGameplay", "gameplay")
                   .Float("Distance", 12)
                   .Float("Height", 2)
                   .Float("Fov", 50)
                   .Int("TargetSmoothDelay", 200)
                   .Float("UpperAltitudeLimitTargetDistanceStretch", 3)
                   .Float("LowerAltitudeLimitTargetDistanceStretch", -2)
                   .Float("UpperTargetDistanceHardLimit", 20)
                   .Float("LowerTargetDistanceHardLimit", -20));
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{"L", "L", "R", "L", "L", "L"});
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    ASSERT_NE(Manager().character, nullptr);
    // Just above the floor (from the level start's height the first ground ray would end exactly on
    // it, where the world reports no hit).
    const float start[3] = {4.1f, 0.0f, 0.05f};
    Runner().SetPosition(start);

    // As the gameplay screen does when it prepares the run.
    cameras_ = kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
    ASSERT_NE(cameras_, nullptr);
    auto* gameplay = harness_.Find<CameraGameplayEntity>("gameplay");
    ASSERT_NE(gameplay, nullptr);
    cameras_->KeepGameplayCameraEntity(gameplay);
    ASSERT_TRUE(cameras_->SetScriptCamera(gameplay, CameraMgr::kGameplayLevel, 0));
    cameras_->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
    side_ = kiv::Cast<SideBoxCamera>(gameplay->GetCamera());
    ASSERT_NE(side_, nullptr);
  }

  float X() { return Runner().Entity::GetPosition()[0]; }
  static bool Loaded(const ChunkGridNode* chunk) {
    for (const ChunkGridNode* loaded : MgrGridNodeChunks::Instance()->CurrentTrack().loaded)
      if (loaded == chunk) return true;
    return false;
  }
  // The loaded chunk under run position x, or null.
  static ChunkGridNode* ChunkAt(float x) {
    for (ChunkGridNode* chunk : MgrGridNodeChunks::Instance()->CurrentTrack().loaded) {
      const float entry = chunk->GetPosition()[0] + chunk->entryPoint[0];
      if (x >= entry && x < entry + kChunkLength) return chunk;
    }
    return nullptr;
  }
  // Whether the chunk is a copy of the rising one (copies are named after their template).
  static bool IsRising(const ChunkGridNode* chunk) { return chunk->GetName().CStr()[0] == 'R'; }
  // The camera line's height at x, from the chunk's place and its kind.
  static float LineAt(float x) {
    ChunkGridNode* chunk = ChunkAt(x);
    if (!chunk) return NAN;
    const float* p = chunk->GetPosition();
    const float rise = IsRising(chunk) ? kRise * (x - p[0] - chunk->entryPoint[0]) / kChunkLength : 0.0f;
    return p[2] + kLine + rise;
  }

  testkit::LogCapture log_;
  CollisionMeshLoader meshes_;
  MissionManager missions_;
  CameraMgr* cameras_ = nullptr;
  SideBoxCamera* side_ = nullptr;
};

TEST_F(GameplayCameraRunTest, TheCameraFollowsTheRunnerAlongTheCameraLinesIntoTheSceneCamera) {
  LoadCourse();
  ASSERT_FALSE(CameraManager::Instance()->Stack().empty());
  ASSERT_EQ(CameraManager::Instance()->Stack().back().camera, side_) << "the gameplay camera is shown";
  EXPECT_EQ(side_->GetTarget().get(), static_cast<SideCameraTarget*>(&Runner()));
  EXPECT_FLOAT_EQ(side_->base, kLine) << "snapped to the line when it was shown";

  float risenAt = NAN;
  float sceneZOnRisingStart = NAN, sceneZOnRisingEnd = NAN;
  while (X() < 5 * kChunkLength) {
    ASSERT_LT(harness_.FrameState().clockMs, 15000) << "the runner stopped at x " << X();
    harness_.Frame();
    // The scene camera shows the side-box camera: 12 to the runner's side, 2 above the focus.
    float position[3];
    side_->GetPosition(position);
    const float* scene = harness_.Level().GetMainCamera().position;
    for (int k = 0; k < 3; ++k) ASSERT_FLOAT_EQ(scene[k], position[k]) << k;
    EXPECT_NEAR(side_->focus[0], X(), 0.25f) << "one frame's run at most";
    EXPECT_FLOAT_EQ(scene[1], side_->focus[1] - 12.0f);
    // On the rising chunk the base climbs with the line.
    ChunkGridNode* chunk = ChunkAt(X());
    ASSERT_NE(chunk, nullptr);
    const bool rising = IsRising(chunk);
    if (rising) {
      EXPECT_NEAR(side_->base, LineAt(X()), 0.1f) << "at x " << X();
      if (std::isnan(sceneZOnRisingStart)) sceneZOnRisingStart = scene[2];
      sceneZOnRisingEnd = scene[2];
      risenAt = X();
    }
  }
  ASSERT_FALSE(std::isnan(risenAt)) << "the rising chunk was never run";
  EXPECT_NEAR(sceneZOnRisingEnd - sceneZOnRisingStart, kRise, 0.5f) << "the view rose with the line";
  // Two chunks further the base runs on the level line above the ramp's top.
  EXPECT_NEAR(side_->base, kRise + kLine, 1e-3f);
}

TEST_F(GameplayCameraRunTest, TheActivityWindowMovesWithTheCamerasTarget) {
  LoadCourse();
  ChunkGridNode* first = ChunkAt(X());
  ASSERT_NE(first, nullptr);
  // The third chunk (40 to 60) lies beyond the window while the runner is short of 15.
  ChunkGridNode* third = nullptr;
  while (!third) {
    ASSERT_LT(harness_.FrameState().clockMs, 2000) << "the third chunk was never built";
    harness_.Frame();
    third = ChunkAt(2 * kChunkLength + 1);
  }
  harness_.Frame();  // a new chunk takes its place in the window at the next frame
  ASSERT_LT(X(), 10.0f);
  EXPECT_EQ(first->active, 1);
  EXPECT_EQ(third->active, 0);

  bool thirdCameIn = false, firstWentOut = false;
  while (X() < 2 * kChunkLength) {
    ASSERT_LT(harness_.FrameState().clockMs, 15000) << "the runner stopped at x " << X();
    harness_.Frame();
    // The level tracks the camera's target, and the window is laid around it.
    float x = 0;
    ASSERT_TRUE(cameras_->GetTrackedTargetX(x));
    ASSERT_EQ(harness_.Level().GetTrackedX(), x);
    ASSERT_EQ(x, X());
    if (third->active && !thirdCameIn) {
      thirdCameIn = true;
      EXPECT_NEAR(X() + kAhead, 2 * kChunkLength, 0.5f) << "it comes in as the window's front reaches it";
    }
    // (Once torn down the chunk is gone.)
    if (!firstWentOut && Loaded(first) && !first->active) {
      firstWentOut = true;
      EXPECT_NEAR(X() + kBehind, kChunkLength, 0.5f) << "it goes out as the window's back leaves it";
    }
  }
  EXPECT_TRUE(thirdCameIn);
  EXPECT_TRUE(firstWentOut);
}

}  // namespace
}  // namespace characters_test
