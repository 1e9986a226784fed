// Gimmicks on a streamed course, headless: a chunk whose floor carries a jump spring streams in, the
// running character enters the spring's trigger in the level's physics, and the spring's launch
// reaches the character's ability controller once, as the characters library installs the
// gimmicks' requests (a launch record of the spring's flight for the spring ability).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/RunnerService.h"
#include "Entities/Base/Parameters.h"
#include "Entities/Gimmicks/GimmickEntity.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "testkit/LogCapture.h"

namespace characters_test {
namespace {

// The spring ability: it keeps each launch it is started with.
class SpringRecorder : public AbilitySpring {
  DECLARE_TYPE_IDENTITY(SpringRecorder, "SpringRecorder", AbilitySpring)
 public:
  using AbilitySpring::AbilitySpring;
  void Start() override {
    launches.push_back(parameters);
    AbilitySpring::Start();
  }
  std::vector<AbilitySpring::Parameters> launches;
};

class GimmickRunTest : public CharacterLevel {
 protected:
  GimmickRunTest() {
    harness_.UseGameMode();
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
  }

  // A course of two chunks "S" 20 long, each with a floor and a jump spring at its start, and the
  // running character on it; the run started.
  void LoadCourse() {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Paths("DefaultAbility", {"run"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    level_.Add(Record("trigger", "springTrigger")
                   .Text("Shape", "box")
                   .Text("TriggerClients", "MainCharacter")
                   .At(0, 0, 1)
                   .Scaled(1, 2, 2));
    level_.Add(Record("GimmickDef", "springDef")
                   .Text("Type", "Jump_Spring")
                   .Path("Trigger", "springTrigger")
                   .Float("FlyLength", 6.0f)
                   .Int("FlyDuration", 500));
    level_.Add(Record("GimmickEntity", "spring").Path("GimmickDef", "springDef").At(0, 0, 0));
    level_.Add(
        Record("NodeGrid", "S")
            .Floats("Size", {10, 1})
            .Floats("AttachIn", {0, 0})
            .Floats("AttachOut", {2, 0})
            .Float("DefaultSpeed", 10.0f)
            .Entities("NodesUsed",
                      {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", {"floor", "spring"})}));
    LevelDefinition definition;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("S"), kiv::String("S")});
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
  }

  testkit::LogCapture log_;
  CollisionMeshLoader meshes_;
  MissionManager missions_;
};

TEST_F(GimmickRunTest, TheCharactersAnswerWhereTheRunnerIsAndTakeAMissedJumpAsABounce) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse());
  ::Runner& runner = harness_.Level().Runner();
  ASSERT_NE(dynamic_cast<RunnerService*>(&runner), nullptr) << "the characters serve the level's runner";
  float at[3];
  ASSERT_TRUE(runner.Position(at));
  EXPECT_FLOAT_EQ(at[0], Runner().Entity::GetPosition()[0]);
  EXPECT_FLOAT_EQ(at[2], Runner().Entity::GetPosition()[2]);
  float height[3];
  ASSERT_TRUE(runner.JumpTargetOffset(height));
  EXPECT_EQ(height[2], 0.0f);
  Runner().raisedJumpTarget = 1;
  ASSERT_TRUE(runner.JumpTargetOffset(height));
  EXPECT_FLOAT_EQ(height[2], 0.6f);

  // The panel's missed jump (6) bounces the runner to the offset the panel measured.
  auto bounce = std::make_shared<AbilityStumbleJumpPanel>(nullptr, &Runner(), Runner().abilities.get());
  Runner().abilities->AddAbility(bounce);
  auto missed = std::make_unique<Parameters>();
  missed->offset[0] = 5.0f;
  missed->flag = 1;
  runner.RequestBounce(6, std::move(missed));
  harness_.Frame();
  EXPECT_FLOAT_EQ(bounce->offset[0], 5.0f);
  EXPECT_EQ(bounce->clearArcOnCancel, 1);
  EXPECT_EQ(bounce->mode, AbilityBounce::kArc);
}

TEST_F(GimmickRunTest, TheRunnerEntersAStreamedSpringAndItsLaunchReachesTheAbilitiesOnce) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse());
  auto spring = std::make_shared<SpringRecorder>(nullptr, &Runner(), Runner().abilities.get());
  Runner().abilities->AddAbility(spring);

  // A cell places its entities at its own place: the first chunk's spring stands behind the
  // runner's start (x = 2), the second chunk's at its start, x = 20, which three seconds of running
  // at 10 reach.
  float before = Runner().Entity::GetPosition()[0];
  while (harness_.FrameState().clockMs < 3000) {
    harness_.Frame();
    if (!spring->launches.empty()) break;
    ASSERT_GE(Runner().Entity::GetPosition()[0], before);
    before = Runner().Entity::GetPosition()[0];
  }
  ASSERT_EQ(spring->launches.size(), 1u);
  const AbilitySpring::Parameters& launch = spring->launches[0];
  EXPECT_FLOAT_EQ(launch.flyLength, 6.0f);
  EXPECT_EQ(launch.flyDuration, 500u);
  EXPECT_EQ(launch.mode, 0u);
  // Launched from the spring's place.
  EXPECT_NEAR(launch.position[0], 20.0f, 1e-3f);
  EXPECT_EQ(Runner().abilities->GetActiveAbility(), spring.get());
  // Staying in the spring's volume asks nothing more.
  harness_.Frames(20);
  EXPECT_EQ(spring->launches.size(), 1u);
}

}  // namespace
}  // namespace characters_test
