// Boosters in a run, headless: the running character on a streamed course whose chunks hold rings
// beside its path and a row of objects shown only while a spring booster runs. The level's booster
// definitions register the prototypes; a manual magnet booster pulls the next chunk's rings to the
// runner, a spring booster shows the spring-only rows and hides them when it ends, and the
// character's skill (its definition's "Skill" booster) starts at its ring count.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/EntityGenerator.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/LevelGameMode.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "KivSystem/Application.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

// Magnet and spring are a button's and an automatic booster; the enemy conversion is the skill.
constexpr const char* kDesign =
    "<vexildb><MainCharacters><Character Name='Vexil' Team='Hero' Type='Speed'/></MainCharacters><Boosters>"
    "<Booster Name='Magnet' Activation='Manual' LevelParameterType='Duration'><Level Multiplier='30'/></Booster>"
    "<Booster Name='Spring' LevelParameterType='Power'><Level Multiplier='2'/></Booster>"
    "<Booster Name='ConvertEnemies' Activation='Manual' Skill='true' RingsToActivate='100' "
    "LevelParameterType='Duration'><Level Multiplier='3'/></Booster>"
    "</Boosters></vexildb>";

// A rectangle 20 long and 8 wide at height 0, cut into two triangles along the diagonal from
// vertex 0 to vertex 2. Its one material has the name that the floor record in LoadCourse gives as
// its CollisionMaterial.
std::string FloorMesh() {
  testkit::CollisionMeshSpec mesh;
  mesh.vertices = {{0, -4, 0}, {20, -4, 0}, {20, 4, 0}, {0, 4, 0}};
  mesh.materials = {{"coll_ground", 1}};
  mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  return testkit::WriteCollisionMesh(mesh);
}

// Each chunk names the shared floor in its first cell and puts its own entities one cell further
// on; with an empty list that second cell is left out. A cell is 10 units long here, so AttachOut
// at cell 2 puts the next chunk 20 units on, exactly one floor length. In the course, R therefore
// starts at x 20 and its extra cell at x 30.
Record Chunk(const std::string& name, std::vector<std::string> extra) {
  std::vector<Record> cells = {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", {"floor"})};
  if (!extra.empty()) cells.push_back(Record("GridCell").Floats("Location", {1, 0}).Paths("NodeEntities", extra));
  return Record("NodeGrid", name)
      .Floats("Size", {10, 1})
      .Floats("AttachIn", {0, 0})
      .Floats("AttachOut", {2, 0})
      .Float("MinActivityBoundX", -20)
      .Float("MaxActivityBoundX", 60)
      .Float("DefaultSpeed", 10.0f)
      .Entities("NodesUsed", std::move(cells));
}

// Members are built in the order of their declaration and destroyed in reverse: boosters_ follows
// the hud and buddies it is constructed with, and harness_ comes last so that it goes first, while
// the managers still exist.
class BoosterRunTest : public testkit::MountedDirTest {
 protected:
  BoosterRunTest() {
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
    pugi::xml_document design;
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be used
    // in a constructor.
    EXPECT_TRUE(design.load_string(kDesign));
    // The characters are loaded before the table is parsed, because the booster rows take their
    // values from the characters' levels.
    roster_.LoadCharacters(design);
    table_.Parse(design);
    harness_.UseGameMode();
    // LoadCourse overwrites the mode in the shared LevelFrameState, so the old one is kept here
    // for the destructor to put back.
    savedMode_ = LevelFrameState::Instance().applicationMode;
  }
  // Runs after a failed assertion too, so the next test gets the old application mode in any case.
  // The run ends before its level goes, and the level is checked first because a test may have
  // destroyed it already.
  ~BoosterRunTest() override {
    boosters_.EndRun();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    LevelFrameState::Instance().applicationMode = savedMode_;
  }

  // The course S R G S S S: rings 3 beside the runner's path in R (from x 30 to 38), a spring-only
  // row of three objects in G; the run started as the gameplay screen starts it.
  void LoadCourse() {
    // The Skill path names enemiesDef, which is what makes the enemy conversion this character's
    // skill in the last test. The shape file is the one the constructor wrote.
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Path("Skill", "enemiesDef"));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Record("MainCharacterDef", "MainCharacterDef").At(2, 0, 1));
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    // Radius 6 reaches the rings 3 units to the side of the runner, while the rings' own
    // CollectionDistance of 1 does not, so they can be collected only with the magnet. Magnet and
    // ring carry the same MagnetMask.
    level_.Add(Record("Magnet", "boosterMagnet")
                   .Float("Radius", 6.0f)
                   .Float("CollectTime", 0.3f)
                   .Float("StartTime", 0.1f)
                   .Bool("IsDurable", true)
                   .Int("MagnetMask", 1));
    level_.Add(Record("TrailDef", "boostTrail"));
    // The only booster definition here with a Trail, so the trail test runs on type 0.
    level_.Add(Record("BoosterDef", "magnetDef")
                   .Text("BoosterType", "Magnet")
                   .Path("Magnet", "boosterMagnet")
                   .Path("Trail", "boostTrail"));
    level_.Add(Record("BoosterDef", "springDef").Text("BoosterType", "Spring"));
    level_.Add(Record("BoosterDef", "enemiesDef").Text("BoosterType", "ConvertEnemies").Float("Mul", 2.0f));
    level_.Add(Record("deco", "ringModel"));
    level_.Add(Record("CollectibleTemplate", "ring")
                   .Path("ObjectDeco", "ringModel")
                   .Float("CollectionDistance", 1.0f)
                   .Int("Score", 1)
                   .Text("Type", "Ring")
                   .Int("MagnetMask", 1));
    // Five rings between two points 8 apart. The container sits in R's second cell, which begins
    // at x 30, so the last ring lies at x 38.
    level_.Add(Record("CollectiblePathContainerDef", "five")
                   .Paths("Components", {"ring"})
                   .Int("Count", 5)
                   .Float("ShiftStart", 0)
                   .Float("ShiftEnd", 0)
                   .Entities("Points", {Record("PathPoint").At(0, 3, 0.5f), Record("PathPoint").At(8, 3, 0.5f)}));
    level_.Add(Record("CollectiblePathContainer", "fiveRings").Path("Template", "five"));
    level_.Add(Record("deco", "copy"));
    // The Count of 3 is the number of placements the spring test expects. G starts at x 40 and the
    // row is in its second cell, so the copies stand from x 50 to x 58.
    level_.Add(Record("ProxyGenerator", "proxy")
                   .Path("Components", "copy")
                   .Int("Count", 3)
                   .Int("InterpType", 0)
                   .Bool("IsShowWhileBoosterSpring", true)
                   .Entities("Points", {Record("PathPoint").At(0, 0, 2), Record("PathPoint").At(8, 0, 2)}));
    level_.Add(Record("EntityGenerator", "springRow").Path("Template", "proxy"));
    level_.Add(Chunk("S", {}));
    level_.Add(Chunk("R", {"fiveRings"}));
    level_.Add(Chunk("G", {"springRow"}));
    LevelDefinition definition;
    // The chunk order reaches the level through the mission manager's current level definition, so
    // it has to be in place before the level is loaded.
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{
        kiv::String("S"), kiv::String("R"), kiv::String("G"), kiv::String("S"), kiv::String("S"), kiv::String("S")});
    missions_.SetCurrentLevelDefinition(definition);
    // A fatal assertion leaves only LoadCourse, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a level.
    ASSERT_TRUE(level_.Load(harness_));
    LevelFrameState::Instance().applicationMode = kiv::Application::kAppModeGameplay;
    harness_.Level().StartRun();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
    // The booster run starts after the load and after the character is known to exist: the
    // prototypes come from the loaded definitions and the skill from the character's definition.
    boosters_.PrepareRun();
    boosters_.StartRun();
  }
  // The qualified name calls Entity's own GetPosition, whatever Character declares under that
  // name.
  float RunnerX() { return MgrCharacterMain::Instance()->GetCharacter()->Entity::GetPosition()[0]; }
  // Runs whole frames until the runner is at or past x. The limit of 2000 frames keeps a runner
  // that is stuck from hanging the test; the function then returns without a word, so a caller
  // that depends on the distance has to check it.
  void RunTo(float x) {
    for (int frame = 0; frame < 2000 && RunnerX() < x; ++frame) harness_.Frame();
  }
  // The spring-only row of the loaded chunks, when one is loaded.
  EntityGenerator* SpringRow() {
    // The first generator found is the right one, because G is the only chunk with an
    // EntityGenerator record and the course has one G. While G is not loaded the result is null.
    for (ChunkGridNode* chunk : MgrGridNodeChunks::Instance()->CurrentTrack().loaded)
      for (EntityGenerator* generator : chunk->generators) return generator;
    return nullptr;
  }

  // Declared first among the members, so it is there before the managers are built and until after
  // they are gone.
  testkit::LogCapture log_;
  std::int32_t savedMode_ = 0;
  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
  MgrStatistics stats_{true};  // a run counts
  CurrencyManager currencies_;
  CrmConfigMgr config_;
  MissionManager missions_;
  CharactersManager roster_;
  ConsumablesDB table_;
  testkit::RecordingHud hud_;
  testkit::RecordingBuddies buddies_;
  BoosterMgr boosters_{hud_, buddies_};
  level_test::RecordLevel level_;
  testkit::LevelHarness harness_;
};

TEST_F(BoosterRunTest, AManualMagnetBoosterPullsTheNextChunksRings) {
  // The pass without the magnet comes first: stats_ serves both passes, and in this order it
  // cannot carry rings from the magnet pass into the one that expects 0.
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "with the magnet" : "without");
    ASSERT_NO_FATAL_FAILURE(LoadCourse());
    // Equipped in both passes, which shows that owning the booster pulls nothing until it is
    // activated.
    boosters_.AddEquippedBooster(0, false);
    RunTo(10.0f);
    if (magnet) {
      // The magnet's row gives 30 seconds. From x 10 to x 45 at a speed of 10 takes about 3.5, so
      // the booster cannot run out before the rings are passed.
      ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kManual, 0.0f));
      ASSERT_TRUE(boosters_.HasActiveBooster(0));
    }
    RunTo(45.0f);
    // Without this check a runner that stopped early would also give 0 rings, and the first pass
    // would succeed for the wrong reason.
    ASSERT_GE(RunnerX(), 45.0f);
    EXPECT_EQ(stats_.GetStat(0), magnet ? 5.0f : 0.0f);
    // Run and level are closed here so that the next pass can load the course again.
    boosters_.EndRun();
    harness_.DestroyLevel();
  }
}

TEST_F(BoosterRunTest, TwoBoostersOfOneTypeKeepTheTrailUntilTheLastOfThemStops) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse());
  Character& runner = *MgrCharacterMain::Instance()->GetCharacter();
  auto trails = [&runner] { return runner.GetEffects()->Trails().size(); };
  ASSERT_EQ(trails(), 0u);
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kForced, 5.0f));
  EXPECT_EQ(trails(), 1u);
  // A second magnet beside the first: the trail is shared and not added again, so the count stays
  // 1.
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kForced, 1.0f));
  EXPECT_EQ(trails(), 1u);
  // At a speed of 10 these 12 units take about 1.2 seconds, more than the second booster's 1 and
  // well under the first one's 5.
  RunTo(RunnerX() + 12.0f);  // the newest ends after its second; the older still runs
  ASSERT_TRUE(boosters_.HasActiveBooster(0));
  EXPECT_EQ(trails(), 1u);
  boosters_.StopBoosters(2);
  EXPECT_EQ(trails(), 0u);
}

TEST_F(BoosterRunTest, ASpringBoosterShowsTheSpringOnlyRowAndHidesItWhenItEnds) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse());
  // Far enough for G to be loaded, and still short of the row, which begins at x 50.
  RunTo(45.0f);
  EntityGenerator* row = SpringRow();
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->activated);
  boosters_.AddEquippedBooster(1, false);
  ASSERT_TRUE(boosters_.ActivateBooster(1, BoosterMgr::kAutomatic, 0.0f));  // Power 2: one charge left
  EXPECT_TRUE(row->activated);
  ASSERT_EQ(row->placements.size(), 3u);
  for (const EntityGenerator::Placement& placement : row->placements) EXPECT_TRUE(placement.copy->activated);
  // A frame of the level's own update must not hide the row again while the booster runs.
  harness_.Frame();
  EXPECT_TRUE(row->activated);
  Character& runner = *MgrCharacterMain::Instance()->GetCharacter();
  // The pending launch is set by hand, so no spring is needed on the course. Of the Power of 2,
  // the activation took one charge and this launch takes the other; reaching 0 does not yet end
  // the booster.
  runner.springBoostPending = 1;
  runner.TriggerPendingSpringBoost();  // a launch uses the charge left
  EXPECT_TRUE(boosters_.HasActiveBooster(1));
  runner.springBoostPending = 1;
  runner.TriggerPendingSpringBoost();  // the next finds none: the booster ends
  EXPECT_FALSE(boosters_.HasActiveBooster(1));
  EXPECT_FALSE(row->activated);
  EXPECT_EQ(boosters_.Equipped().count(1), 0u);  // its unit used up
}

TEST_F(BoosterRunTest, TheCharactersSkillStartsAtItsRingCountOrTheOverride) {
  ASSERT_NO_FATAL_FAILURE(LoadCourse());
  ASSERT_NE(boosters_.GetSkill(), nullptr);  // the definition's "Skill": the enemy conversion
  EXPECT_EQ(boosters_.GetSkill()->info->type, 5);
  // One ring short of the 100 in the design row.
  EXPECT_FALSE(boosters_.OnRingsCollected(99));
  boosters_.OverrideSkillActivation(50);
  EXPECT_FALSE(boosters_.OnRingsCollected(49));
  EXPECT_TRUE(boosters_.OnRingsCollected(50));  // whatever the row's 100 says
  EXPECT_TRUE(boosters_.IsSkillActive());
  EXPECT_TRUE(MgrEnemies::Instance()->IsGroupConverted(0));
  EXPECT_FALSE(boosters_.OnRingsCollected(500));  // already active
  // At a speed of 10, 35 units take about 3.5 seconds, just over the skill's 3.
  RunTo(RunnerX() + 35.0f);                       // its 3 seconds pass
  EXPECT_FALSE(boosters_.IsSkillActive());
  EXPECT_FALSE(MgrEnemies::Instance()->IsGroupConverted(0));
  // An override of 0 means no override: the row's 100 counts again, so 99 rings are refused and
  // 100 start the skill a second time.
  boosters_.OverrideSkillActivation(0);
  EXPECT_FALSE(boosters_.OnRingsCollected(99));
  EXPECT_TRUE(boosters_.OnRingsCollected(100));
  // All three booster definitions of the course have a row in the design, so none of them may have
  // been turned down.
  EXPECT_EQ(log_.Count("Can't create booster from def"), 0u);
}

}  // namespace
