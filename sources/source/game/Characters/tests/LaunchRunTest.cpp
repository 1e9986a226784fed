// The launch and the breakables on a streamed course, headless, with the real Bullet world: the
// running character meets a jump spring, is thrown up by the spring ability and lands running; it
// runs into a breakable crate, whose touch asks its abilities (kind 1): invincible, it breaks the
// crate and runs on; otherwise the obstacle kills it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityDie.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilitySpring.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/RunnerService.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"

namespace characters_test {
namespace {

// A crate model with two fragment bones, and its collision definition: the intact box and a box
// per bone.
std::string CrateModel() {
  // Four points and the triangles 0-1-2 and 2-1-3 make one unit square, enough geometry for a
  // model in a headless run.
  testkit::ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3});
  for (int n = 0; n < 2; ++n) {
    testkit::ModelFileNode bone;
    bone.name = "Bone" + std::to_string(n);
    bone.parent = 0;
    // Bone 0 gets x -0.5 and bone 1 gets x 0.5, both at height 0.5. These are the centres of the
    // boxes Bone0_col and Bone1_col in kCrateShapes, so a change here needs the same change there.
    bone.position[0] = n - 0.5f;
    bone.position[2] = 0.5f;
    file.nodes.push_back(bone);
  }
  return testkit::WriteModel(file);
}

// Total_COL is the intact crate, 2 on a side. The other shapes carry the bone names from
// CrateModel with "_col" added, which is what ties a fragment's box to its bone.
const char kCrateShapes[] =
    "<def materialId=\"5\"><shape type=\"box\" name=\"Total_COL\" width=\"2\" length=\"2\" height=\"2\" position=\"0 0 "
    "1\"/>"
    "<shape type=\"box\" name=\"Bone0_col\" width=\"0.5\" length=\"0.5\" height=\"0.5\" position=\"-0.5 0 0.5\"/>"
    "<shape type=\"box\" name=\"Bone1_col\" width=\"0.5\" length=\"0.5\" height=\"0.5\" position=\"0.5 0 0.5\"/>"
    "</def>";

// LoadCourse builds the records, loads them and starts the run; the tests then drive whole frames
// and watch the active ability and the position. Nothing sets the runner's ground flags or speed
// by hand here, so the results come from the physics and the abilities together.
class LaunchRunTest : public CharacterLevel {
 protected:
  // The characters' runner; once the test records touches, it notes the crates whose touch reaches
  // the characters' request (the streamed copies) and hands the request on.
  class TouchRecordingRunner : public RunnerService {
   public:
    explicit TouchRecordingRunner(LaunchRunTest& test) : test_(test) {}
    void RequestBreak(GameEntity& runner, std::unique_ptr<BreakableParameters> payload) override {
      // The payload has to be read before the next line moves it away. A request without a payload
      // is noted as a null entry, so it still counts as a touch.
      if (recording) test_.touched_.push_back(payload ? payload->breakable : nullptr);
      RunnerService::RequestBreak(runner, std::move(payload));
    }

    // Off until RecordTouches, so requests made while the course loads and starts do not reach the
    // count.
    bool recording = false;

   private:
    LaunchRunTest& test_;
  };

  LaunchRunTest() {
    harness_.UseGameMode();
    // The files are registered before any level is loaded, because the records of LoadCourse refer
    // to them by these names.
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
    File("crate.kob", CrateModel());
    File("crate.xml", kCrateShapes);
  }
  ~LaunchRunTest() override {
    // The level goes first, while runner_, missions_ and the other members it was given still
    // exist; members are destroyed after this body. The check covers a test whose loading stopped
    // before there was a level. The entity pools are emptied last.
    if (harness_.HasLevel()) harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
  }

  // Chunks 20 long run at 10: "F" a floor, "S" a floor with a vertical jump spring at its start,
  // "B" a floor with a crate at 10; a runner that runs, falls, springs and dies.
  void LoadCourse(std::vector<kiv::String> sequence) {
    // The run is the default ability, and the fall, the spring and the death are forced ones.
    // There is no jump and no super ability, so the spring is what lifts the runner in the first
    // test.
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Float("AirAccelerationFactor", 4.0f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"fall", "springAbility", "die"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run").Float("fastRunSpeed", 14).Float("dashSpeed", 18));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(
        Record("AbilityDef", "springAbility").Text("abilityType", "Spring").Float("verticalModeAngleLimit", 30.0f));
    level_.Add(Record("AbilityDef", "die").Text("abilityType", "Die").Float("dieDuration", 1000.0f));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    // The trigger box sits at the spring's own x of 0 and is 1 long, so the runner meets it as it
    // enters the chunk. TriggerClients names the main character as the one that sets it off.
    level_.Add(Record("trigger", "springTrigger")
                   .Text("Shape", "box")
                   .Text("TriggerClients", "MainCharacter")
                   .At(0, 0, 1)
                   .Scaled(1, 2, 2));
    // The flight climbs FlyLength, 6, in half a second, and FallHeight adds a hop of 1 at its end.
    // The first test's check that the top lies above 6 rests on these two values.
    level_.Add(Record("GimmickDef", "springDef")
                   .Text("Type", "Jump_Spring")
                   .Path("Trigger", "springTrigger")
                   .Float("FlyLength", 6.0f)
                   .Int("FlyDuration", 500)
                   .Float("FallHeight", 1.0f)
                   .Float("FallHorizontalSpeedMultiplier", 1.0f));
    level_.Add(Record("GimmickEntity", "spring").Path("GimmickDef", "springDef").At(0, 0, 0));
    level_.AddToLibrary("lObjects", Record("Collision", "crateShapes")
                                        .Text("CollisionShape", "ShapeDef")
                                        .Text("ShapeDef", "crate.xml")
                                        .Text("CollisionMaterial", "coll_breakable"));
    level_.AddToLibrary("lObjects", Record("BreakableDef", "crateDef")
                                        .Text("Model", "crate.kob")
                                        .Float("Mass", 2)
                                        .Float("FragmentSpeedHorizontalFactor", 1)
                                        .Float("FragmentSpeedVerticalFactor", 1)
                                        .Int("FragmentsDuration", 3000)
                                        .Int("BlinkingDuration", 1000)
                                        .Float("FragmentsMass", 1)
                                        .Path("Collision", "crateShapes"));
    level_.Add(Record("Breakable", "crate").Path("Def", "crateDef").At(10, 0, 0));
    // A cell places its entities at its own place: the crate stands in the chunk's second cell.
    const auto chunk = [](const char* name, std::vector<std::string> entities, std::vector<std::string> second = {}) {
      // A chunk has one cell at 0 and, if a second list is given, another at 1. With cells 10 long
      // and AttachOut at 2, the next chunk joins on 20 further along.
      std::vector<Record> cells = {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", entities)};
      if (!second.empty()) cells.push_back(Record("GridCell").Floats("Location", {1, 0}).Paths("NodeEntities", second));
      return Record("NodeGrid", name)
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {2, 0})
          .Float("DefaultSpeed", 10.0f)
          .Entities("NodesUsed", std::move(cells));
    };
    level_.Add(chunk("F", {"floor"}));
    level_.Add(chunk("S", {"floor", "spring"}));
    level_.Add(chunk("B", {"floor"}, {"crate"}));
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    // The sequence is moved into a shared, constant object, so the parameter is empty from here
    // on.
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(sequence));
    missions_.SetCurrentLevelDefinition(definition);
    // The recording runner must be in place before Load, so that the level uses it from its first
    // frame.
    harness_.UseRunner(runner_);
    // A failed ASSERT returns from this function alone. The callers therefore wrap LoadCourse in
    // ASSERT_NO_FATAL_FAILURE, which also stops the test.
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
  }
  Ability* Active() { return Runner().abilities->GetActiveAbility(); }
  const float* Position() { return Runner().Entity::GetPosition(); }
  // Records the crates whose touch reaches the characters' request from now on.
  void RecordTouches() { runner_.recording = true; }

  // Plain pointers to crates the level owns: they are good until the level is destroyed, so the
  // tests read them before the fixture goes.
  std::vector<BreakableEntity*> touched_;
  testkit::LogCapture log_;
  CollisionMeshLoader meshes_;
  MissionManager missions_;
  // Handing over *this during construction is fine because the runner just keeps the reference. It
  // is declared after touched_, so the list is made before it and outlives it.
  TouchRecordingRunner runner_{*this};
};

TEST_F(LaunchRunTest, AJumpSpringThrowsTheRunnerUpAndItLandsRunning) {
  // Chunks are 20 long, so the spring stands at 20, and two more floors follow for the flight and
  // the landing.
  ASSERT_NO_FATAL_FAILURE(LoadCourse({kiv::String("F"), kiv::String("S"), kiv::String("F"), kiv::String("F")}));
  auto* spring = kiv::Cast<AbilitySpring>(Runner().abilities->GetAbility(AbilityKind::Spring).get());
  ASSERT_NE(spring, nullptr);
  bool launched = false;
  float top = 0.0f;
  float lastX = Position()[0];
  // The clock limit ends the loop if the spring never fires; the check of launched after it then
  // reports the failure.
  while (harness_.FrameState().clockMs < 6000) {
    harness_.Frame();
    if (Active() == spring) launched = true;
    top = std::max(top, Position()[2]);
    // The launch starts from the spring's own place, a step behind the runner at most.
    ASSERT_GE(Position()[0], lastX - 0.5f) << "never backwards";
    lastX = Position()[0];
    // The first frame in which the spring is no longer active after a launch ends the loop, so the
    // checks below see the moment of landing.
    if (launched && Active() != spring) break;
  }
  ASSERT_TRUE(launched);
  EXPECT_GT(top, 6.0f) << "the flight's 6 and the hop above it";
  EXPECT_TRUE(kiv::IsKindOf<AbilityRun>(Active())) << "landed running";
  EXPECT_TRUE(Runner().IsOnGround());
  const float landed = Position()[0];
  harness_.Frames(10);
  EXPECT_GT(Position()[0], landed + 1.0f) << "and runs on";
  EXPECT_NEAR(Position()[2], 0.0f, 0.1f);
}

TEST_F(LaunchRunTest, AnInvincibleRunnerBreaksACrateInItsWayAndRunsOn) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse({kiv::String("F"), kiv::String("B"), kiv::String("F"), kiv::String("F")}));
  RecordTouches();
  Runner().abilities->AddInvincibility({false, 0.0f});
  while (harness_.FrameState().clockMs < 5000 && Position()[0] < 40.0f) harness_.Frame();
  // The runner overlaps the crate for several frames on its way through, yet the request must come
  // once. The ASSERT also guards the access to the first entry.
  ASSERT_EQ(touched_.size(), 1u) << "one touch asks once";
  BreakableEntity* crate = touched_[0];
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->broken, 1);
  EXPECT_TRUE(crate->AreFragmentsInWorld());
  EXPECT_FALSE(crate->IsIntactInWorld());
  // The crate's chunk covers 20 to 40, so reaching 40 means that the whole chunk was crossed. At a
  // speed of 10 this fits in the loop's five seconds.
  EXPECT_GE(Position()[0], 40.0f) << "ran through";
  EXPECT_FALSE(kiv::IsKindOf<AbilityDie>(Active())) << Active()->GetTypeName();
}

TEST_F(LaunchRunTest, ARunnerThatIsNotInvincibleDiesOnACrate) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse({kiv::String("F"), kiv::String("B"), kiv::String("F"), kiv::String("F")}));
  RecordTouches();
  // The death is a third way out of the loop, so the checks below look at the runner in the frame
  // in which it died.
  while (harness_.FrameState().clockMs < 5000 && Position()[0] < 40.0f && !kiv::IsKindOf<AbilityDie>(Active()))
    harness_.Frame();
  ASSERT_EQ(touched_.size(), 1u);
  EXPECT_EQ(touched_[0]->broken, 0);
  EXPECT_TRUE(touched_[0]->IsIntactInWorld());
  EXPECT_TRUE(kiv::IsKindOf<AbilityDie>(Active()));
  // The crate stands at 20 + 10 = 30, and both boxes have a width, so the runner is held short of
  // that point.
  EXPECT_LT(Position()[0], 30.0f) << "stopped at the crate";
}

}  // namespace
}  // namespace characters_test
