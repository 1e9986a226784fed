// The main character on a streamed course, headless: writer-made chunks 20 long whose cell holds a
// flat floor (a collision mesh written by the test), or nothing (a gap), stream in as the runner
// advances; the level's frames run the real Bullet world, the character's own motion and its
// abilities; scripted presses enter where the player's touches do (MgrCharacterMain::ForwardPress).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LogCapture.h"

namespace characters_test {
namespace {

using Names = std::vector<std::string>;

class RunCourseTest : public CharacterLevel {
 protected:
  static constexpr float kChunkSpeed = 10.0f;

  RunCourseTest() {
    harness_.UseGameMode();
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
  }

  // Chunks "F" (a floor) and "G" (a gap), two cells of 10 each, run at 10; a runner that runs,
  // jumps 2 high, falls and has a stand-in for its death.
  void LoadCourse(std::vector<kiv::String> sequence) {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Float("AirAccelerationFactor", 4.0f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"jump", "fall"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run").Float("fastRunSpeed", 14).Float("dashSpeed", 18));
    level_.Add(Record("AbilityDef", "jump").Text("abilityType", "Jump").Float("height", 2));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    const auto chunk = [](const char* name) {
      return Record("NodeGrid", name)
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {2, 0})
          .Float("DefaultSpeed", kChunkSpeed);
    };
    level_.Add(chunk("F").Entities("NodesUsed",
                                   {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", {"floor"})}));
    level_.Add(chunk("G"));
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(sequence));
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
    ASSERT_NE(Manager().character, nullptr);
    // The level's character lists no death; one of its class, without a definition, takes the request.
    die_ = std::make_shared<AbilityDie>(nullptr, &Runner(), Runner().abilities.get());
    Runner().abilities->AddAbility(die_);
  }

  // One frame of the level; the active ability and the visual's label join their lists when they
  // change.
  void Frame() {
    harness_.Frame();
    const Ability* active = Runner().abilities->GetActiveAbility();
    const std::string name = active ? active->GetTypeName() : "none";
    if (abilities_.empty() || abilities_.back() != name) abilities_.push_back(name);
    const std::int32_t label = Runner().visual->GetRequestedLabel();
    if (labels_.empty() || labels_.back() != label) labels_.push_back(label);
    ChunkGridNode* chunk = CurrentChunk();
    if (chunk && (chunks_.empty() || chunks_.back() != chunk)) {
      chunks_.push_back(chunk);
      chunkX_.push_back(chunk->GetPosition()[0]);
    }
  }
  float X() { return Runner().Entity::GetPosition()[0]; }
  float Z() { return Runner().Entity::GetPosition()[2]; }
  ChunkGridNode* CurrentChunk() { return MgrGridNodeChunks::Instance()->GetCurrentChunk(); }

  testkit::LogCapture log_;
  CollisionMeshLoader meshes_;
  MissionManager missions_;
  std::shared_ptr<AbilityDie> die_;
  Names abilities_;
  std::vector<std::int32_t> labels_;
  // The current chunks, in the order the runner entered them, and where they stood then (a chunk
  // behind the runner may be gone).
  std::vector<ChunkGridNode*> chunks_;
  std::vector<float> chunkX_;
};

TEST_F(RunCourseTest, TheRunnerCrossesThreeFlatChunksAtTheirSpeedAndJumpsOntoTheNext) {
  LoadCourse({"F", "F", "F"});
  // One second of running.
  while (harness_.FrameState().clockMs < 1000) Frame();
  EXPECT_EQ(abilities_, (Names{"AbilityRun"}));
  EXPECT_EQ(Runner().velocity[0], kChunkSpeed);
  EXPECT_EQ(Runner().onGround, 1);
  EXPECT_NEAR(Z(), 0.0f, 1e-4f);
  ChunkGridNode* first = CurrentChunk();
  ASSERT_NE(first, nullptr);

  Manager().ForwardPress();
  Manager().ForwardRelease();
  const float takeOff = X();
  float highest = Z();
  while (abilities_.back() != "AbilityRun" || abilities_.size() < 3) {
    ASSERT_LT(harness_.FrameState().clockMs, 4000) << "no landing";
    Frame();
    highest = std::max(highest, Z());
  }
  EXPECT_EQ(abilities_, (Names{"AbilityRun", "AbilityJump", "AbilityRun"}));
  EXPECT_EQ(labels_, (std::vector<std::int32_t>{2, 3, 6, 2}));
  EXPECT_NEAR(highest, 2.0f, 0.05f);
  EXPECT_GT(X(), 20.0f) << "landed on the next chunk, from " << takeOff;
  EXPECT_EQ(CurrentChunk(), chunks_.back());
  EXPECT_NE(CurrentChunk(), first);
  EXPECT_NEAR(Z(), 0.0f, 1e-3f);

  // On through the third chunk at the chunk's speed.
  while (X() < 55.0f) {
    ASSERT_LT(harness_.FrameState().clockMs, 8000);
    const float before = X();
    Frame();
    EXPECT_NEAR(X() - before, kChunkSpeed * harness_.FrameState().frameTimeS, 1e-3f);
  }
  EXPECT_EQ(abilities_.back(), "AbilityRun");
  EXPECT_NEAR(Z(), 0.0f, 1e-3f);
  // Three chunks, streamed one after the other, 20 apart.
  EXPECT_EQ(chunkX_, (std::vector<float>{0, 20, 40}));
}

TEST_F(RunCourseTest, AGapChunkGivesAFallAndTheFallOutOfTheLevel) {
  LoadCourse({"F", "G", "F"});
  while (!die_->IsRunning()) {
    ASSERT_LT(harness_.FrameState().clockMs, 5000) << "no fall out";
    Frame();
  }
  EXPECT_EQ(abilities_, (Names{"AbilityRun", "AbilityFall", "AbilityDie"}));
  EXPECT_EQ(labels_, (std::vector<std::int32_t>{2, 6, 13})) << "run, fall, damage";
  // The death of a fall out of the level.
  EXPECT_EQ(die_->parameters.knockBack, 0);
  EXPECT_EQ(die_->parameters.throwUp, 0);
  EXPECT_EQ(die_->parameters.fellOut, 1);
  EXPECT_GT(X(), 20.0f);
  EXPECT_LT(X(), 40.0f);
  EXPECT_LT(Z(), -5.0f);
}

}  // namespace
}  // namespace characters_test
