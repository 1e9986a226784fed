// The boss on a loaded level with a fake runner: its definition, health and drops (their number,
// spread and launch), the hit sources and the damage phase, the dying flight ending in one defeat,
// the runner's death and revival, the wake into the arena, the attack cycle with its three kinds of
// attack and the ramming, and the boss-targeted enemy flying at the boss. The C library's
// generator is seeded by each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "BossLevel.h"
#include "Entities/DirectionalMovingContainer.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/RespawnPoint.h"
#include "GameLevel/GameLevel.h"
#include "Physics/PhysicsWorld.h"

namespace enemies_test {
namespace {

class BossEnemyTest : public BossLevel {
 protected:
  bool LoadWithGravity(Record definition = BossDefinition("bossDef")) {
    if (!LoadBossLevel(std::move(definition))) return false;
    const float gravity[3] = {0, 0, -10};
    harness_.Level().GetPhysics().GetWorld()->SetGravity(gravity);
    return true;
  }
  // One plain attack ("spot", height 1, wait 1): the boss always has something to do.
  static std::shared_ptr<MissionBossDef> PlainConfig(std::uint32_t health, std::uint32_t ringsPerHit = 0,
                                                     std::uint32_t rings10PerHit = 0) {
    auto config = Config(health, ringsPerHit, rings10PerHit);
    config->attackPatterns.push_back(Pattern(1, {{"spot", 1, 1}}));
    return config;
  }
  static bool Active(ParticleSystemEntity* effect) { return effect && effect->active; }
};

TEST_F(BossEnemyTest, TheDefinitionReadsItsRecordAndLogsContainerReferencesItCannotResolve) {
  ASSERT_TRUE(LoadWithGravity(BossDefinition("bossDef", "nowhere")));
  auto* def = harness_.Find<BossEnemyDef>("bossDef");
  ASSERT_NE(def, nullptr);
  EXPECT_FLOAT_EQ(def->flightHeight, 5);
  EXPECT_FLOAT_EQ(def->rammingHeight, 1);
  EXPECT_FLOAT_EQ(def->initialDistanceFromMC, 20);
  EXPECT_FLOAT_EQ(def->defaultDistanceFromMC, 10);
  EXPECT_FLOAT_EQ(def->rammingMoveDownSpeed, 20);
  EXPECT_FLOAT_EQ(def->rammingSpeedFactor, 2);
  EXPECT_FLOAT_EQ(def->rammingDistance, 15);
  EXPECT_FLOAT_EQ(def->rammingReturnHeight, 8);
  EXPECT_FLOAT_EQ(def->restTime, 0.5f);
  EXPECT_STREQ(def->animationStateSet.CStr(), "boss_set");
  EXPECT_STREQ(def->initialAnimationState.CStr(), "boss_idle");
  EXPECT_EQ(std::vector<float>(def->collectiblesInitialVelocity, def->collectiblesInitialVelocity + 3),
            (std::vector<float>{2, 0, 6}));
  EXPECT_EQ(std::vector<float>(def->dyingFinishPosition, def->dyingFinishPosition + 3), (std::vector<float>{0, 0, 4}));
  EXPECT_EQ(def->collectibleContainer, harness_.Find<GameEntity>("drop"));
  EXPECT_EQ(def->collectibleContainer10, nullptr);
  EXPECT_TRUE(log_.Contains("[BossEnemyDef] Can't find entity by path - 'nowhere'. Grid node - 'bossDef'"));
  // The shared enemy part is read too: the boss gets the definition's box.
  EXPECT_FLOAT_EQ(def->volumeMax[2], 1);

  // A definition without the references logs them as empty; its values stay 0.
  BossEnemyEntity* boss = MakeBoss();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->GetDefinition(), def);
  EXPECT_EQ(stateSets_.back(), "boss_set/boss_idle");
}

TEST_F(BossEnemyTest, AnEmptyDefinitionKeepsZerosAndLogsBothReferencesAsEmpty) {
  ASSERT_TRUE(LoadWithGravity(Record("BossEnemyDef", "bossDef").Path("Model", "enemyModel")));
  auto* def = harness_.Find<BossEnemyDef>("bossDef");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->flightHeight, 0.0f);
  EXPECT_EQ(def->restTime, 0.0f);
  EXPECT_TRUE(def->animationStateSet.IsNull() || def->animationStateSet.Length() == 0);
  EXPECT_EQ(def->collectibleContainer, nullptr);
  EXPECT_EQ(log_.Count("[BossEnemyDef] Reference to entity is empty. Grid node - 'bossDef'"), 2u);
}

TEST_F(BossEnemyTest, ABossWithHealthOneDiesOnTheFirstHitDropsOnceAndIsDefeatedOnceAtTheEndOfItsFlight) {
  std::srand(1);
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  ASSERT_NE(boss, nullptr);
  boss->SetConfig(PlainConfig(1, 2, 1));
  EXPECT_EQ(boss->health, 1u);
  EXPECT_TRUE(Spawned<BouncingContainer>().empty()) << "the starting health drops nothing";

  boss->TakeHit(runner_);
  EXPECT_EQ(boss->health, 0u);
  EXPECT_EQ(boss->phase, BossEnemyEntity::kDying);
  const std::vector<BouncingContainer*> drops = Spawned<BouncingContainer>();
  ASSERT_EQ(drops.size(), 3u) << "two of the container and one of the ten-ring container";
  for (BouncingContainer* drop : drops) {
    // The initial velocity plus the run speed along x; no spread.
    EXPECT_EQ(std::vector<float>(drop->velocity, drop->velocity + 3), (std::vector<float>{12, 0, 6}));
    EXPECT_FLOAT_EQ(drop->GetPosition()[0], 10.0f);
    EXPECT_FLOAT_EQ(drop->GetPosition()[2], 7.0f);
  }
  EXPECT_EQ(stats_[20], 1.0f);
  EXPECT_EQ(dyingCalls_, 1);
  EXPECT_TRUE(Active(EffectOf(*boss, "DyingEffect")));
  EXPECT_FALSE(Active(EffectOf(*boss, "CharacterDamageEffect"))) << "a fatal hit has no damage phase";

  // A hit during the dying flight is ignored: the health does not wrap, nothing more drops.
  const std::size_t shown = healthShown_.size();
  boss->TakeHit(runner_);
  EXPECT_EQ(boss->health, 0u);
  EXPECT_EQ(Spawned<BouncingContainer>().size(), 3u);
  EXPECT_EQ(healthShown_.size(), shown);

  // The flight rises 4 at 10 a second, then the defeat follows once.
  harness_.Frames(30, kFrameUs);
  EXPECT_EQ(defeatedCalls_, 0);
  ASSERT_TRUE(FramesUntil([&] { return defeatedCalls_ > 0; }, 40));
  EXPECT_NEAR(boss->GetPosition()[2], 11.0f, 1e-3f);
  EXPECT_EQ(boss->dead, 1);
  harness_.Frames(10, kFrameUs);
  EXPECT_EQ(defeatedCalls_, 1);
  EXPECT_EQ(stats_[20], 1.0f);
}

TEST_F(BossEnemyTest, AConfigurationAtHealthZeroDropsNothingAndAHitThenChangesNothing) {
  std::srand(1);
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  boss->SetConfig(PlainConfig(0, 4, 4));
  EXPECT_EQ(boss->health, 0u);
  EXPECT_NE(boss->phase, BossEnemyEntity::kDying);
  boss->TakeHit(runner_);
  EXPECT_EQ(boss->health, 0u) << "not 4294967295";
  EXPECT_TRUE(Spawned<BouncingContainer>().empty());
  EXPECT_EQ(dyingCalls_, 0);
  EXPECT_EQ(healthShown_, std::vector<std::uint32_t>{0});
}

TEST_F(BossEnemyTest, TheHitsSourceDecidesTheDamageEffectAndWhetherADamagePhaseFollows) {
  Add(Definition("grunt"));
  Add(Record("BossTargetedEnemy", "bombProto").Path("EnemyDef", "grunt").Float("AttackSpeed", 20));
  Add(Record("Marker", "stranger"));
  ASSERT_TRUE(LoadWithGravity());
  auto* bomb =
      kiv::Cast<BossTargetedEnemyEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>("bombProto")));
  ASSERT_NE(bomb, nullptr);
  made_.push_back(bomb);
  struct Case {
    const char* name;
    GameEntity* source;
    const char* effect;  // null: no damage phase
  } cases[] = {
      {"bomb", bomb, "BombDamageEffect"},
      {"runner", runner_, "CharacterDamageEffect"},
      {"another", harness_.Find<GameEntity>("stranger"), nullptr},
      {"none", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::srand(3);
    ClearArena();
    BossEnemyEntity* boss = MakeBoss();
    boss->SetConfig(PlainConfig(3, 1));
    const std::int32_t before = boss->phase;
    boss->TakeHit(c.source);
    EXPECT_EQ(boss->health, 2u);
    EXPECT_EQ(Spawned<BouncingContainer>().size(), 1u);
    for (const char* effect : {"BombDamageEffect", "CharacterDamageEffect"})
      EXPECT_EQ(Active(EffectOf(*boss, effect)), c.effect && std::string(c.effect) == effect) << effect;
    EXPECT_EQ(boss->phase, c.effect ? BossEnemyEntity::kDamaged : before);
  }
}

TEST_F(BossEnemyTest, ADropWhereNoChunkIsLoadedIsSkipped) {
  std::srand(1);
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  boss->SetConfig(PlainConfig(5, 2, 1));
  // Beyond the arena (x 0 to 100) no loaded chunk holds the drop; then no chunk is loaded at all.
  const float beyond[3] = {150, 0, 7};
  static_cast<Entity*>(boss)->SetPosition(beyond, 0);
  boss->SyncStoredPosition();
  boss->SetHealth(4, BossEnemyEntity::kHitOther);
  EXPECT_TRUE(Spawned<BouncingContainer>().empty());
  EXPECT_EQ(boss->SpawnAt(harness_.Find<GameEntity>("drop"), beyond, 0.0f), nullptr);
  MgrGridNodeChunks::Instance()->GetTrack(0).loaded.clear();
  const float inside[3] = {10, 0, 7};
  EXPECT_EQ(boss->SpawnAt(harness_.Find<GameEntity>("drop"), inside, 0.0f), nullptr);
  boss->SetHealth(3, BossEnemyEntity::kHitOther);
  EXPECT_EQ(boss->health, 3u);
  EXPECT_TRUE(Spawned<BouncingContainer>().empty());
}

TEST_F(BossEnemyTest, AHalfDeviationOfFourRingsPerHitDropsTwoToFiveContainersOverAThousandSeeds) {
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  auto config = PlainConfig(1, 4, 0);
  config->ringsPerHitDeviation = 0.5f;
  std::srand(1);
  boss->SetConfig(config);
  std::set<std::size_t> seen;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    std::srand(seed);
    boss->SetHealth(2, BossEnemyEntity::kHitOther);  // a rise drops nothing
    ASSERT_TRUE(Spawned<BouncingContainer>().empty());
    boss->SetHealth(1, BossEnemyEntity::kHitOther);
    const std::size_t dropped = Spawned<BouncingContainer>().size();
    ASSERT_GE(dropped, 2u) << "seed " << seed;
    ASSERT_LE(dropped, 5u) << "seed " << seed;
    seen.insert(dropped);
    ClearArena();
  }
  EXPECT_EQ(seen, (std::set<std::size_t>{2, 3, 4, 5}));
}

TEST_F(BossEnemyTest, AnAngleDeviationBelowOneNeverTurnsTheLaunchWhileTheSpeedSpreadStillApplies) {
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  std::srand(1);
  boss->SetConfig(PlainConfig(1, 3, 0));
  BossEnemyDef& def = *harness_.Find<BossEnemyDef>("bossDef");
  def.collectiblesVelocityDeviation = 0.25f;
  const struct {
    float angle;
    bool turns;
  } rows[] = {{0.0f, false}, {0.99f, false}, {30.0f, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.angle);
    def.collectiblesVelocityAngleDeviation = row.angle;
    bool turned = false;
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::srand(seed);
      boss->SetHealth(2, BossEnemyEntity::kHitOther);
      boss->SetHealth(1, BossEnemyEntity::kHitOther);
      for (BouncingContainer* drop : Spawned<BouncingContainer>()) {
        const float* v = drop->velocity;
        // Parallel to (12, 0, 6) unless turned; the speed within 1 +- 0.25 of it.
        if (std::fabs(v[0] * 6.0f - v[2] * 12.0f) > 1e-3f) turned = true;
        const float ratio = std::sqrt(v[0] * v[0] + v[2] * v[2]) / std::sqrt(12.0f * 12.0f + 6.0f * 6.0f);
        EXPECT_GE(ratio, 0.75f - 1e-5f);
        EXPECT_LE(ratio, 1.25f + 1e-5f);
        EXPECT_EQ(v[1], 0.0f);
      }
      ClearArena();
    }
    EXPECT_EQ(turned, row.turns);
  }
}

TEST_F(BossEnemyTest, AHitWhileRammingWakesTheBossChunksAgainAndAnyOtherHitRestsIntoANewPattern) {
  durations_[BossAnimator::kGetDamage] = 0.2f;
  ASSERT_TRUE(LoadWithGravity());
  MgrGridNodeChunks& chunks = *MgrGridNodeChunks::Instance();
  const struct {
    std::int32_t phase;
    bool wakes;
  } rows[] = {{BossEnemyEntity::kRamming, true}, {BossEnemyEntity::kApproach, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.phase);
    std::srand(5);
    BossEnemyEntity* boss = MakeBoss();
    auto config = PlainConfig(5);
    config->bossRunSequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("arena")});
    boss->SetConfig(config);
    EXPECT_EQ(boss->phase, BossEnemyEntity::kWake);
    const std::size_t slots = chunks.CurrentTrack().slots.size();
    ASSERT_GE(slots, 1u);
    EXPECT_EQ(chunks.CurrentTrack().slots.back().names,
              (std::vector<kiv::String>{kiv::String("arena"), kiv::String("WakeBoss{0}")}));
    boss->SetPhase(row.phase);
    boss->TakeHit(runner_);
    EXPECT_EQ(boss->phase, BossEnemyEntity::kDamaged);
    EXPECT_FLOAT_EQ(boss->rammingTimer, 100.0f);
    // The damage animation plays out before the boss goes on.
    harness_.Frames(10, kFrameUs);
    EXPECT_EQ(boss->phase, BossEnemyEntity::kDamaged);
    ASSERT_TRUE(FramesUntil([&] { return boss->phase != BossEnemyEntity::kDamaged; }, 30));
    if (row.wakes) {
      EXPECT_EQ(boss->phase, BossEnemyEntity::kWake);
      EXPECT_EQ(chunks.CurrentTrack().slots.size(), slots + 1);
    } else {
      EXPECT_NE(boss->phase, BossEnemyEntity::kWake);
      EXPECT_NE(boss->currentPattern, nullptr) << "a new pattern is drawn";
      EXPECT_EQ(chunks.CurrentTrack().slots.size(), slots);
    }
    boss->Unlink();
    made_.erase(std::find(made_.begin(), made_.end(), boss));
  }
}

TEST_F(BossEnemyTest, ADeadRunnerPausesTheBossAtItsNextSchedulingAndARevivalSchedulesAtOnce) {
  std::srand(2);
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  boss->SetConfig(PlainConfig(3));
  EXPECT_EQ(boss->phase, BossEnemyEntity::kApproach) << "an empty boss chunk list attacks at once";
  runnerDied_.Emit();
  EXPECT_EQ(boss->paused, 1);
  ASSERT_TRUE(FramesUntil([&] { return boss->phase == BossEnemyEntity::kPaused; }, 100));
  EXPECT_EQ(boss->currentState, BossAnimator::kBasicFlight);
  const float ramming = boss->rammingTimer;
  harness_.Frames(20, kFrameUs);
  EXPECT_EQ(boss->phase, BossEnemyEntity::kPaused);
  EXPECT_EQ(boss->rammingTimer, ramming) << "the ramming period stands still while paused";

  EXPECT_LE(boss->timer, 0.0f) << "nothing scheduled while paused";
  runnerRevived_.Emit();
  EXPECT_EQ(boss->paused, 0);
  EXPECT_GT(boss->timer, 0.0f) << "scheduled at once";
  EXPECT_NE(boss->currentPattern, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return boss->phase != BossEnemyEntity::kPaused; }, 100));
  EXPECT_TRUE(boss->phase == BossEnemyEntity::kApproach || boss->phase == BossEnemyEntity::kAttack) << boss->phase;
}

TEST_F(BossEnemyTest, WithoutAPatternToDrawTheBossRestsAndDrawsAgainWithAnErrorLine) {
  ASSERT_TRUE(LoadWithGravity());
  const struct {
    const char* name;
    std::vector<float> weights;
  } rows[] = {{"no patterns", {}}, {"weights truncated to 0", {0.4f, 0.4f}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log_.Clear();
    std::srand(1);
    BossEnemyEntity* boss = MakeBoss();
    auto config = Config(3);
    for (float weight : row.weights) config->attackPatterns.push_back(Pattern(weight, {{"spot", 1, 1}}));
    boss->SetConfig(config);
    EXPECT_EQ(log_.Count("has no attack pattern to draw"), 1u);
    EXPECT_EQ(boss->currentPattern, nullptr);
    EXPECT_FLOAT_EQ(boss->timer, 0.5f) << "a rest of RestTime";
    harness_.Frames(49, kFrameUs);
    EXPECT_EQ(log_.Count("has no attack pattern to draw"), 1u);
    harness_.Frames(2, kFrameUs);
    EXPECT_EQ(log_.Count("has no attack pattern to draw"), 2u) << "then it draws again";
    boss->Unlink();
    made_.erase(std::find(made_.begin(), made_.end(), boss));
  }
}

TEST_F(BossEnemyTest, WakingTheBossPopsItsChunksAndItRestsOnceItEntersTheArenasWarmUpChunk) {
  Add(Record("NodeGrid", "road").Floats("Size", {10, 1}).Floats("AttachIn", {0, 0}).Floats("AttachOut", {1, 0}));
  durations_[BossAnimator::kEntryPoint] = 0.3f;
  std::srand(4);
  ASSERT_TRUE(LoadWithGravity());
  auto* road = harness_.Find<ChunkGridNode>("road");
  ASSERT_NE(road, nullptr);
  arena_->isWarmUp = 1;
  MgrGridNodeChunks& chunks = *MgrGridNodeChunks::Instance();
  BossEnemyEntity* boss = MakeBoss();
  auto config = PlainConfig(3);
  config->bossRunSequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("arena")});
  boss->SetConfig(config);
  const std::size_t pushed = chunks.CurrentTrack().slots.size();
  WakeCurrentBoss();
  EXPECT_EQ(chunks.CurrentTrack().slots.size(), pushed - 1) << "the boss's chunks leave the sequence";

  const struct {
    ChunkGridNode* from;
    ChunkGridNode* to;
    bool rests;
  } changes[] = {{arena_, arena_, false}, {nullptr, road, false}, {road, arena_, true}};
  for (const auto& change : changes) {
    chunks.currentChunkChanged.Emit(change.from, change.to);
    EXPECT_EQ(boss->phase, change.rests ? BossEnemyEntity::kRest : BossEnemyEntity::kWake);
  }
  EXPECT_FLOAT_EQ(boss->timer, 0.5f);
  // Only the first entry counts: a later one does not restart the rest.
  harness_.Frames(10, kFrameUs);
  chunks.currentChunkChanged.Emit(road, arena_);
  EXPECT_NEAR(boss->timer, 0.4f, 1e-4f);
  // The rest, then the entry animation, then the first attack.
  harness_.Frames(41, kFrameUs);
  EXPECT_EQ(boss->currentState, BossAnimator::kEntryPoint);
  EXPECT_EQ(boss->phase, BossEnemyEntity::kRest);
  ASSERT_TRUE(FramesUntil([&] { return boss->phase != BossEnemyEntity::kRest; }, 40));
  EXPECT_NE(boss->currentPattern, nullptr);
}

TEST_F(BossEnemyTest, TheAttackCycleLaunchesItsThreeKindsAndRamsWhenItsPeriodHasRunOut) {
  durations_[BossAnimator::kProjectileAttack] = 0.1f;
  durations_[BossAnimator::kPreAttack] = 0.1f;
  std::srand(7);
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  EXPECT_FLOAT_EQ(boss->projectileAttackDuration, 0.1f);
  EXPECT_FLOAT_EQ(boss->GetClearance(), 4.0f);
  auto config = Config(3, 0, 0, 1.5f);
  config->attackPatterns.push_back(Pattern(1, {{"bomb", 10, 0.3f}, {"wall", 0, 0.3f}, {"spot", 1, 0.3f}}));
  boss->SetConfig(config);

  std::vector<std::int32_t> phases{boss->phase};
  bool boostedWhileRamming = false;
  bool sawDescentBelowFlight = false;
  float rammingAfterReturn = -1.0f;
  for (int frame = 0; frame < 600 && rammingAfterReturn < 0.0f; ++frame) {
    harness_.Frame(kFrameUs);
    const std::int32_t last = phases.back();
    if (boss->phase != last) phases.push_back(boss->phase);
    if (boss->phase == BossEnemyEntity::kRamming) {
      boostedWhileRamming = boostedWhileRamming || Active(EffectOf(*boss, "FlightBoostEffect"));
      sawDescentBelowFlight = sawDescentBelowFlight || boss->GetPosition()[2] < 4.0f;
    }
    // Back at the anchor the boss wakes (phase 8) and, with no boss chunks, attacks again at once.
    if (last == BossEnemyEntity::kReturn && boss->phase != BossEnemyEntity::kReturn)
      rammingAfterReturn = boss->rammingTimer;
  }
  // A dropped projectile: launched from the track height plus the clearance, falling through the
  // attack height less the clearance under twice the gravity.
  const std::vector<BouncingContainer*> bombs = Spawned<BouncingContainer>();
  ASSERT_FALSE(bombs.empty());
  EXPECT_FLOAT_EQ(bombs[0]->launchOrigin[0], 10.0f);
  EXPECT_FLOAT_EQ(bombs[0]->launchOrigin[2], kTrackHeight + 4.0f);
  EXPECT_NEAR(bombs[0]->velocity[2], -std::sqrt(2.0f * 2.0f * 10.0f * 6.0f), 1e-3f);
  // A moving container 0.3 s of run later at the track, the boss flying to meet it; a plain attack
  // 0.3 s after that, one above the track.
  const std::vector<DirectionalMovingContainer*> walls = Spawned<DirectionalMovingContainer>();
  ASSERT_FALSE(walls.empty());
  EXPECT_FLOAT_EQ(walls[0]->startPoint[0], 13.0f);
  EXPECT_FLOAT_EQ(walls[0]->startPoint[2], kTrackHeight);
  const std::vector<RespawnPoint*> spots = Spawned<RespawnPoint>();
  ASSERT_FALSE(spots.empty());
  EXPECT_FLOAT_EQ(spots[0]->GetPosition()[0], 16.0f);
  EXPECT_FLOAT_EQ(spots[0]->GetPosition()[2], kTrackHeight + 1.0f);
  // Then the ramming: pre-ramming, descent, ramming, return.
  const std::vector<std::int32_t> ramming{BossEnemyEntity::kPreRamming, BossEnemyEntity::kDescent,
                                          BossEnemyEntity::kRamming, BossEnemyEntity::kReturn};
  EXPECT_NE(std::search(phases.begin(), phases.end(), ramming.begin(), ramming.end()), phases.end())
      << ::testing::PrintToString(phases);
  EXPECT_TRUE(boostedWhileRamming);
  EXPECT_TRUE(sawDescentBelowFlight);
  EXPECT_FALSE(Active(EffectOf(*boss, "FlightBoostEffect"))) << "stopped when the ramming ends";
  EXPECT_NEAR(rammingAfterReturn, 1.5f, 0.011f) << "rearmed on return";
  EXPECT_NE(boss->phase, BossEnemyEntity::kWake);
}

TEST_F(BossEnemyTest, ABombHitByTheRunnerFliesAtTheBossHitsItAndIsDefeated) {
  Add(Definition("grunt"));
  Add(Record("BossTargetedEnemy", "bombProto").Path("EnemyDef", "grunt").Float("AttackSpeed", 20));
  std::srand(1);
  ASSERT_TRUE(LoadWithGravity());
  BossEnemyEntity* boss = MakeBoss();
  boss->SetConfig(PlainConfig(3));
  auto* bomb =
      kiv::Cast<BossTargetedEnemyEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>("bombProto")));
  ASSERT_NE(bomb, nullptr);
  made_.push_back(bomb);
  EXPECT_FLOAT_EQ(bomb->attackSpeed, 20.0f);
  EXPECT_EQ(bomb->boss, boss);
  const float at[3] = {2, 0, kTrackHeight};
  static_cast<Entity*>(bomb)->SetPosition(at, 1);
  bomb->Reset(1);
  bomb->Activate();
  ability_ = Runner::State::kNone;
  bomb->OnRunnerContact();
  EXPECT_EQ(bomb->flying, 1);
  EXPECT_EQ(bomb->dead, 0) << "sent at the boss, not defeated";
  harness_.Frame(kFrameUs);
  EXPECT_GT(bomb->GetPosition()[0], 2.0f);
  ASSERT_TRUE(FramesUntil([&] { return bomb->dead != 0; }, 100));
  EXPECT_EQ(boss->health, 2u);
  EXPECT_TRUE(Active(EffectOf(*boss, "BombDamageEffect")));
}

}  // namespace
}  // namespace enemies_test
