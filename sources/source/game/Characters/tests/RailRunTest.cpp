// The main character rides a rail on a streamed course, headless: writer-made chunks 20 long with a
// flat floor (a collision mesh written by the test), one of them with a rail gimmick 5 into it whose
// path climbs 1 over 6 and comes down again over the next 6. The level's frames run the real Bullet
// world, the character's own motion, its abilities and the rail's trigger: the runner enters the
// trigger, the rail's request becomes the rail ride at the chunk's speed, and at the path's end the
// runner leaves along the last segment, lands and runs on at the chunk's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilitySpline.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRail.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "testkit/LogCapture.h"

namespace characters_test {
namespace {

constexpr float kChunkSpeed = 10.0f;

class RailRunTest : public CharacterLevel {
 protected:
  RailRunTest() {
    harness_.UseGameMode();
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
  }
  ~RailRunTest() override {
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
  }

  // Chunks "F" (a floor) and "R" (a floor with the rail 5 into it); a runner that runs, falls and
  // rides rails.
  void LoadCourse() {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"fall", "rail"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("AbilityDef", "rail").Text("abilityType", "Rail").Float("speed", 3));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    level_.Add(
        Record("trigger", "railTrigger").Text("Shape", "box").Text("TriggerClients", "MainCharacter").At(0, 0, 1));
    level_.Add(Record("Path", "railPath")
                   .Text("InterpType", "Linear")
                   .Entities("Points", {Record("PathPoint").At(0, 0, 0.2f), Record("PathPoint").At(6, 0, 1.2f),
                                        Record("PathPoint").At(12, 0, 0.2f)}));
    level_.Add(Record("GimmickDef", "railDef")
                   .Text("Type", "Rail")
                   .Path("Trigger", "railTrigger")
                   .Path("PathRef", "railPath"));
    level_.Add(Record("GimmickEntity", "railGimmick").Path("GimmickDef", "railDef"));
    const auto chunk = [](const char* name) {
      return Record("NodeGrid", name)
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {2, 0})
          .Float("MinActivityBoundX", -20)
          .Float("MaxActivityBoundX", 60)
          .Float("DefaultSpeed", kChunkSpeed);
    };
    const auto cell = [](float u, std::vector<std::string> paths) {
      return Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", paths);
    };
    level_.Add(chunk("F").Entities("NodesUsed", {cell(0, {"floor"})}));
    level_.Add(chunk("R").Entities("NodesUsed", {cell(0, {"floor"}), cell(0.5f, {"railGimmick"})}));
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{"F", "R", "F", "F", "F"});
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
    ASSERT_NE(Manager().character, nullptr);
    const float start[3] = {4.1f, 0.0f, 0.05f};
    Runner().SetPosition(start);
  }

  // Frames until the condition holds; false after 10 s of the level's time.
  template <class Condition>
  bool RunUntil(Condition condition) {
    while (!condition()) {
      if (harness_.FrameState().clockMs > 10000) {
        ADD_FAILURE() << "at " << harness_.FrameState().clockMs << " ms the runner is at x " << X();
        return false;
      }
      harness_.Frame();
    }
    return true;
  }
  float X() { return Runner().Entity::GetPosition()[0]; }
  float Z() { return Runner().Entity::GetPosition()[2]; }
  Ability* Active() { return Runner().abilities->GetActiveAbility(); }

  testkit::LogCapture log_;
  CollisionMeshLoader meshes_;
  MissionManager missions_;
};

TEST_F(RailRunTest, TheRunnerRidesTheRailOfAStreamedChunkAndRunsOnAtTheChunksSpeed) {
  LoadCourse();
  ASSERT_TRUE(RunUntil([this] { return kiv::Cast<AbilityRail>(Active()) != nullptr; })) << "no rail ride";
  auto* rail = kiv::Cast<AbilityRail>(Active());
  // The rail of the second chunk, 5 into it.
  EXPECT_NEAR(X(), 20.0f + 5.0f, 1.0f);
  EXPECT_FLOAT_EQ(rail->ride.speed, kChunkSpeed) << "the chunk's speed, not the ability's own";
  EXPECT_EQ(Runner().visual->GetRequestedLabel(), 11);
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_EQ(Manager().inputEnabled, 0);
  float highest = Z();
  ASSERT_TRUE(RunUntil([&] {
    highest = std::max(highest, Z());
    return Active() != rail;
  }));
  EXPECT_NEAR(highest, 1.2f, 0.2f) << "along the rail's path over the floor";
  EXPECT_NEAR(X(), 20.0f + 5.0f + 12.0f, 1.0f) << "to the path's end";
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_EQ(Manager().inputEnabled, 1);
  ASSERT_TRUE(RunUntil([this] { return kiv::Cast<AbilityRun>(Active()) != nullptr && Runner().onGround; }));
  for (int frame = 0; frame < 10; ++frame) harness_.Frame();
  EXPECT_NEAR(Z(), 0.0f, 1e-2f);
  EXPECT_FLOAT_EQ(Runner().velocity[0], kChunkSpeed);
  EXPECT_NE(kiv::Cast<AbilityRun>(Active()), nullptr) << "running on";
}

}  // namespace
}  // namespace characters_test
