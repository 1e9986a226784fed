// A boss level played by the real main character, headless: Vexil runs on streamed floor chunks
// with its run ability; the boss mission's mini-game takes its boss from the pool, the boss pushes
// its boss-run chunks, "WakeBoss" wakes it and it waits for the arena; the runner's hit defeats it,
// which ends the run; the level script ends the boss mini-game, the run's bonus takes it to the fly
// bonus level on the bonus track, where the character flies its mini-game flight until the time
// limit, and the outro's end sends LevelWon: the character's win ability takes over. The runner
// holds an invincibility so that the boss's attacks cannot end the run first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "testkit/CharacterLevel.h"
#include "BossLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityMiniGameFly.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityWin.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/MissionBossDef.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "Script/LuaVM.h"
#include "core/GameRandom.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

// The HUD's end fade is opaque at once.
class OpaqueHud : public LevelGameModeGui {
 public:
  void Update(std::uint32_t) override {}
  bool IsFadeOpaque() const override { return true; }
};

class BossLevelCharacterRunTest : public characters_test::CharacterLevel {
 protected:
  BossLevelCharacterRunTest() {
    LevelSequenceFunctions::SetCurrent(&functions_);
    LevelSequenceFunctionsGame::Receivers receivers;
    receivers.wakeBoss = &WakeCurrentBoss;
    functions_.SetReceivers(receivers);
    harness_.UseHud(huds_);
    File("floor.col", characters_test::FloorMesh());
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
  }
  ~BossLevelCharacterRunTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    LevelSequenceFunctions::SetCurrent(nullptr);
  }

  static Record Chunk(const std::string& name, bool warmUp = false) {
    return Record("NodeGrid", name)
        .Floats("Size", {10, 1})
        .Floats("AttachIn", {0, 0})
        .Floats("AttachOut", {2, 0})
        .Float("MinActivityBoundX", -40)
        .Float("MaxActivityBoundX", 80)
        .Float("DefaultSpeed", 10.0f)
        .Bool("IsWarmUp", warmUp)
        .Entities("NodesUsed", {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", {"floor"})});
  }

  void LoadBossLevel() {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"fall", "die", "flight", "win"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("AbilityDef", "die").Text("abilityType", "Die").Float("dieDuration", 1000.0f));
    level_.Add(Record("AbilityDef", "flight")
                   .Text("abilityType", "MiniGameFly")
                   .Float("miniGameFlyUpMaxSpeed", 6.0f)
                   .Float("miniGameFlyUpAcceleration", 20.0f)
                   .Float("miniGameFlyDownMaxSpeed", 8.0f)
                   .Float("miniGameFlyDownAcceleration", 10.0f));
    level_.Add(Record("AbilityDef", "win")
                   .Text("abilityType", "Win")
                   .Float("winTimeToPauseSeconds", 0.5f)
                   .Float("winFadeScreenDisappearPeriod", 0.2f));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -50.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    for (const char* name : {"road", "sky"}) level_.Add(Chunk(name));
    level_.Add(Chunk("arena", true));
    level_.Add(Record("deco", "enemyModel"));
    level_.Add(Record("BossEnemyDef", "bossDef")
                   .Path("Model", "enemyModel")
                   .Floats("VolumeMin", {-1, -1, -1})
                   .Floats("VolumeMax", {1, 1, 1})
                   .Float("FlightHeight", 5)
                   .Float("RammingHeight", 1)
                   .Float("InitialDistanceFromMC", 20)
                   .Float("DefaultDistanceFromMC", 10)
                   .Float("InitialMoveSpeed", 10)
                   .Float("DefaultMoveSpeed", 10)
                   .Float("RestTime", 0.5f)
                   .Float("DyingSpeed", 10)
                   .Floats("DyingFinishPosition", {0, 0, 4}));
    level_.Add(Record("BossEnemy", "bossProto").Path("EnemyDef", "bossDef"));
    level_.Add(
        Record("BossMiniGameConfig", "BossLevelConfig").Text("MiniGameType", "Boss").Path("BossEnemy", "bossProto"));
    level_.Add(Record("MiniGameConfig", "FlyBonusLevelConfig")
                   .Text("MiniGameType", "Fly")
                   .Float("TimeLimit", 400)
                   .Bool("UseIntroTransition", true)
                   .Float("IntroFadeDuration", 40)
                   .Bool("UseOutroTransition", true)
                   .Float("OutroFadeDuration", 40)
                   .Float("CharacterIntroFlightDuration", 200)
                   .Bool("UseCustomSpeed", true)
                   .Float("CustomSpeed", 10)
                   .Float("UpperBound", 3)
                   .Float("LowerBound", 2));
    level_.AddToLibrary("lObjects", Record("RespawnPoint", "spot"));

    auto boss = std::make_shared<MissionBossDef>();
    boss->health = 1;
    boss->rammingPeriod = 100.0f;
    boss->attackPatterns.push_back(enemies_test::BossLevel::Pattern(1, {{"spot", 1, 0.3f}}));
    boss->bossRunSequence =
        std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("road"), kiv::String("arena")});
    LevelDefinition mission;
    mission.levelType = LevelDefinition::kBoss;
    mission.sequence = std::make_shared<const ChunkSequence>(
        ChunkSequence{kiv::String("road"), kiv::String("road"), kiv::String("road"), kiv::String("road")});
    mission.bonusSequence = std::make_shared<const ChunkSequence>(
        ChunkSequence{kiv::String("sky"), kiv::String("sky"), kiv::String("sky")});
    mission.boss = boss;
    missions_.SetCurrentLevelDefinition(mission);

    ASSERT_TRUE(level_.Load(harness_));
    for (const char* name : {"BossLevelConfig", "FlyBonusLevelConfig"})
      LevelDef::Instance()->miniGames.push_back(harness_.Find<MiniGameConfigEntity>(name));
    harness_.Level().StartRun();
    ASSERT_NE(MiniGamesManager::Instance(), nullptr);
    MiniGamesManager::Instance()->Init();  // the level's start, with the configurations listed
    ASSERT_NE(GameModeNormalSP::Instance(), nullptr);
    GameModeNormalSP::Instance()->Start();
    const float start[3] = {4.1f, 0.0f, 0.05f};
    Runner().SetPosition(start);
    Runner().abilities->AddInvincibility({false, 0.0f});
    Runner().abilities->RequestAbilityKind({nullptr, AbilityKind::Run});
  }

  // Frames until the condition holds (checked before each frame); false when it never does.
  bool RunUntil(int frames, const std::function<bool()>& until) {
    for (int i = 0; i < frames; ++i) {
      if (until()) return true;
      harness_.Frame();
    }
    return until();
  }
  Ability* Active() { return Runner().abilities->GetActiveAbility(); }

  CollisionMeshLoader meshes_;
  LevelSequenceFunctionsGame functions_;
  MissionManager missions_;
  testkit::HudMaking<OpaqueHud> huds_;
};

TEST_F(BossLevelCharacterRunTest, TheRunnerDefeatsTheBossAndFliesTheBonusLevelToItsWin) {
  std::srand(7);
  kiv::GameRandom::SeedInstance(7);
  LoadBossLevel();
  if (HasFatalFailure()) return;
  MiniGamesManager& miniGames = *MiniGamesManager::Instance();
  GameModeNormalSP& mode = *GameModeNormalSP::Instance();
  MgrGridNodeChunks& chunks = *MgrGridNodeChunks::Instance();

  // The first update starts the boss mini-game.
  harness_.Frame();
  auto* fight = kiv::Cast<MiniGameBossLevel>(miniGames.GetActive());
  ASSERT_NE(fight, nullptr);
  BossEnemyEntity* boss = fight->GetBoss();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->phase, BossEnemyEntity::kWake);

  // The runner runs on; "WakeBoss" sends the boss to the arena, where it rests.
  const float startX = Runner().Entity::GetPosition()[0];
  ASSERT_TRUE(RunUntil(1500, [&] { return boss->phase == BossEnemyEntity::kRest; })) << boss->phase;
  EXPECT_TRUE(chunks.GetCurrentChunk()->isWarmUp);
  EXPECT_GT(Runner().Entity::GetPosition()[0], startX + 20.0f) << "the character ran there on its own";
  EXPECT_TRUE(kiv::IsKindOf<AbilityRun>(Active()));

  // The runner's hit takes its one health: it dies and its defeat ends the run.
  boss->TakeHit(&Runner());
  EXPECT_EQ(boss->phase, BossEnemyEntity::kDying);
  ASSERT_TRUE(RunUntil(500, [&] { return boss->dead != 0; }));
  EXPECT_EQ(mode.state, GameModeNormalSP::kEnded);

  // A bonus level was earned (its token counted as during the run, which has ended now); the script
  // ends the boss mini-game and the fly bonus level follows.
  stats_.counting = true;
  stats_.AddStat(15, 1.0f);
  stats_.counting = false;
  ASSERT_EQ(harness_.Level().GetLuaVM()->DoString(kiv::String("BonusLevel_Complete()")), 0);
  ASSERT_TRUE(RunUntil(50, [&] { return kiv::IsKindOf<MiniGameFlyBonusLevel>(miniGames.GetActive()); }));
  auto* fly = kiv::Cast<MiniGameFlyBonusLevel>(miniGames.GetActive());
  EXPECT_EQ(chunks.GetCurrentTrackIndex(), 1u) << "the bonus track";
  ASSERT_TRUE(RunUntil(50, [&] { return kiv::IsKindOf<AbilityMiniGameFly>(Active()); }));
  ASSERT_TRUE(RunUntil(200, [&] { return !fly->introFlight; })) << "the flight reaches the bonus chunks";

  // Its time limit ends it; after the outro LevelWon hands the character to its win.
  ASSERT_TRUE(RunUntil(200, [&] { return kiv::IsKindOf<AbilityWin>(Active()); }));
  EXPECT_EQ(miniGames.GetActive() ? miniGames.GetActive()->state : MiniGameBase::kDone, MiniGameBase::kDone);
}

}  // namespace
