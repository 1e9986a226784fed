// A boss level played through: the boss mission's mini-game takes its boss from the pool with the
// mission's boss record, the boss pushes its boss-run chunks with "WakeBoss", the chunk streaming
// runs them and the sequence function wakes the boss, which leaves its chunks and waits for the
// arena's warm-up chunk; then it rests, attacks, rams, is hit until it dies, and its defeat ends
// the run; the fly bonus level then starts on the bonus track. The runner is scripted: it runs at
// the chunks' speed and hits the boss at chosen moments. The C library's generator is seeded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "BossLevel.h"
#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "Physics/PhysicsWorld.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "core/GameRandom.h"
#include "testkit/RoleFakes.h"

namespace enemies_test {
namespace {

class BossLevelRunTest : public EnemiesLevel {
 protected:
  static constexpr std::uint32_t kFrameUs = 20000;  // 0.02 s
  static constexpr float kRunSpeed = 10.0f;

  BossLevelRunTest() {
    LevelSequenceFunctions::SetCurrent(&functions_);
    LevelSequenceFunctionsGame::Receivers receivers;
    receivers.wakeBoss = &WakeCurrentBoss;
    functions_.SetReceivers(receivers);
    runnerXSource_ = &runnerX_;
  }
  ~BossLevelRunTest() override { LevelSequenceFunctions::SetCurrent(nullptr); }

  static Record Chunk(const std::string& name, bool warmUp = false) {
    return Record("NodeGrid", name)
        .Floats("Size", {10, 1})
        .Floats("AttachIn", {0, 0})
        .Floats("AttachOut", {4, 0})
        .Float("DefaultSpeed", kRunSpeed)
        .Float("MinActivityBoundX", -100)
        .Float("MaxActivityBoundX", 100)
        .Bool("IsWarmUp", warmUp);
  }
  // One runner step: the runner moves with the run and the level runs a frame.
  void Step() {
    runnerX_ += kRunSpeed * static_cast<float>(kFrameUs) * 1e-6f;
    const float at[3] = {runnerX_, 0, 0};
    static_cast<Entity*>(runner_)->SetPosition(at, 1);
    harness_.Frame(kFrameUs);
  }

  LevelSequenceFunctionsGame functions_;
  MissionManager missions_;
  MgrStatistics statistics_{true};  // a run counts
  float runnerX_ = 0.0f;
};

TEST_F(BossLevelRunTest, ABossLevelWakesItsBossInTheArenaFightsItToItsDefeatAndGoesOnToTheFlyBonusLevel) {
  std::srand(11);
  kiv::GameRandom::SeedInstance(11);
  // The boss mission: its level, its boss-run chunks ending in the warm-up arena, its bonus track.
  auto boss = std::make_shared<MissionBossDef>();
  boss->health = 2;
  boss->ringsPerHit = 1;
  boss->rammingPeriod = 2.0f;
  boss->attackPatterns.push_back(BossLevel::Pattern(1, {{"bomb", 10, 0.3f}, {"wall", 0, 0.3f}, {"spot", 1, 0.3f}}));
  boss->bossRunSequence =
      std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("road"), kiv::String("arena")});
  LevelDefinition definition;
  definition.levelType = LevelDefinition::kBoss;
  definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("road")});
  definition.bonusSequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("sky")});
  definition.boss = boss;
  missions_.SetCurrentLevelDefinition(definition);

  Add(Record("Marker", "runner"));
  Add(Chunk("road"));
  Add(Chunk("arena", true));
  Add(Chunk("sky"));
  Add(BossLevel::BossDefinition("bossDef"));
  Add(Record("BossEnemy", "bossProto").Path("EnemyDef", "bossDef"));
  Add(Record("BossMiniGameConfig", "BossLevelConfig").Text("MiniGameType", "Boss").Path("BossEnemy", "bossProto"));
  Add(Record("MiniGameConfig", "FlyBonusLevelConfig")
          .Text("MiniGameType", "Fly")
          .Bool("UseIntroTransition", true)
          .Float("IntroFadeDuration", 40));
  AddToLibrary(Record("RespawnPoint", "spot"));
  AddToLibrary(Record("BouncingContainer", "drop").Path("Entity", "spot"));
  AddToLibrary(Record("BouncingContainer", "drop10").Path("Entity", "spot"));
  AddToLibrary(Record("BouncingContainer", "bomb").Path("Entity", "spot"));
  AddToLibrary(Record("DirectionalMovingContainer", "wall").Path("Entity", "spot"));
  ASSERT_TRUE(Load());
  runner_ = harness_.Find<GameEntity>("runner");
  const float gravity[3] = {0, 0, -10};
  harness_.Level().GetPhysics().GetWorld()->SetGravity(gravity);
  for (const char* name : {"BossLevelConfig", "FlyBonusLevelConfig"})
    LevelDef::Instance()->miniGames.push_back(harness_.Find<MiniGameConfigEntity>(name));
  harness_.Level().StartRun();
  MiniGamesManager& miniGames = *MiniGamesManager::Instance();
  miniGames.Init();  // the level's start, with the configurations listed
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  ASSERT_NE(mode, nullptr);
  mode->Start();
  MgrGridNodeChunks& chunks = *MgrGridNodeChunks::Instance();

  // The first update starts the boss mini-game; the boss is configured and pushes its chunks.
  Step();
  auto* fight = kiv::Cast<MiniGameBossLevel>(miniGames.GetActive());
  ASSERT_NE(fight, nullptr);
  BossEnemyEntity* theBoss = fight->GetBoss();
  ASSERT_NE(theBoss, nullptr);
  EXPECT_EQ(harness_.Level().Mode().CurrentBoss(), theBoss);
  EXPECT_EQ(theBoss->health, 2u);
  EXPECT_TRUE(theBoss->activated) << "registered and activated at once: no intro";
  EXPECT_EQ(theBoss->phase, BossEnemyEntity::kWake);
  ASSERT_EQ(chunks.CurrentTrack().slots.size(), 2u);

  // The run reaches "WakeBoss": the boss-run slot is popped and the boss waits for the arena.
  std::vector<std::int32_t> phases{theBoss->phase};
  std::set<std::int32_t> seen;
  std::set<std::int32_t> kinds;
  auto run = [&](int frames, const std::function<bool()>& until) {
    for (int i = 0; i < frames; ++i) {
      if (until()) return true;
      Step();
      if (theBoss->phase != phases.back()) phases.push_back(theBoss->phase);
      seen.insert(theBoss->phase);
      if (theBoss->phase == BossEnemyEntity::kAttack) kinds.insert(theBoss->attackKind);
    }
    return until();
  };
  ASSERT_TRUE(run(800, [&] { return theBoss->phase == BossEnemyEntity::kRest; })) << ::testing::PrintToString(phases);
  EXPECT_EQ(chunks.CurrentTrack().slots.size(), 1u) << "the boss's chunks left the sequence";
  EXPECT_TRUE(chunks.GetCurrentChunk()->isWarmUp);

  // Rest, approach and attacks of the three kinds, then the ramming.
  ASSERT_TRUE(run(1500, [&] { return seen.count(BossEnemyEntity::kReturn) != 0; })) << ::testing::PrintToString(phases);
  for (std::int32_t phase : {BossEnemyEntity::kApproach, BossEnemyEntity::kAttack, BossEnemyEntity::kPreRamming,
                             BossEnemyEntity::kDescent, BossEnemyEntity::kRamming})
    EXPECT_TRUE(seen.count(phase)) << phase;
  EXPECT_EQ(kinds, (std::set<std::int32_t>{BossEnemyEntity::kAttackPlain, BossEnemyEntity::kAttackDropped,
                                           BossEnemyEntity::kAttackContainer}));

  // The runner hits it: damaged, then dying at the second hit; the flight ends in its defeat.
  theBoss->TakeHit(runner_);
  EXPECT_EQ(theBoss->phase, BossEnemyEntity::kDamaged);
  EXPECT_EQ(theBoss->health, 1u);
  // The HUD's boss bar reads the health left of the mission's through the run's rules.
  std::uint32_t full = 0, left = 0;
  ASSERT_TRUE(harness_.Level().Mode().BossHealth(full, left));
  EXPECT_EQ(full, 2u);
  EXPECT_EQ(left, 1u);
  ASSERT_TRUE(run(200, [&] { return theBoss->phase != BossEnemyEntity::kDamaged; }));
  theBoss->TakeHit(runner_);
  EXPECT_EQ(theBoss->phase, BossEnemyEntity::kDying);
  EXPECT_TRUE(mode->bossDefeated);
  EXPECT_TRUE(mode->timerPaused);
  ASSERT_TRUE(run(300, [&] { return theBoss->dead != 0; }));
  EXPECT_EQ(stats_[20], 1.0f);
  EXPECT_EQ(mode->state, GameModeNormalSP::kEnded) << "the defeat ends the run";

  // The script ends the boss mini-game; the fly bonus level follows on the bonus track.
  miniGames.EndActive();
  Step();
  EXPECT_EQ(miniGames.GetActive(), nullptr);
  EXPECT_EQ(harness_.Level().Mode().CurrentBoss(), nullptr);
  EXPECT_FALSE(harness_.Level().Mode().BossHealth(full, left)) << "no boss fights";
  harness_.Level().Mode().StartFlyBonusLevel();  // as the revive flight into the bonus level starts it
  Step();
  auto* fly = kiv::Cast<MiniGameFlyBonusLevel>(miniGames.GetActive());
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(chunks.GetCurrentTrackIndex(), 1u);
  ASSERT_FALSE(chunks.CurrentTrack().loaded.empty());
  EXPECT_EQ(std::string(chunks.CurrentTrack().loaded.front()->GetName().CStr()).substr(0, 3), "sky");
}

}  // namespace
}  // namespace enemies_test
