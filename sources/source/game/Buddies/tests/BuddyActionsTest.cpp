// The buddy abilities that act on their own in a run, on a streamed course whose first chunk holds
// an enemy: the laser at enemies the runner has passed (judged once, a failed roll remembered until
// the chunk is rebuilt, never a boss), the laser at what the shield took, and the last dash with
// its clone, its end by time, by time-up and by the end of the run, and what follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "BuddiesLevel.h"
#include "Buddies/BuddyClone.h"
#include "Cameras/CameraManager.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/Laser.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModes/GameModeNormalSP.h"
#include "Physics/PhysicsObject.h"
#include "Profile/MissionManager.h"
#include "core/GameRandom.h"
#include "testkit/RoleFakes.h"

namespace {

using buddies_test::BuddiesLevel;
using level_test::Record;

class BuddyActionsTest : public BuddiesLevel {
 protected:
  // The run's rules of the game, with a declined revive recorded as the revive's kind.
  class Mode : public testkit::PassThroughMode {
   public:
    Mode(RunMode& game, std::optional<std::int32_t>& revive) : PassThroughMode(game), revive_(revive) {}
    void DeclineRevive(std::int32_t kind) override { revive_ = kind; }

   private:
    std::optional<std::int32_t>& revive_;
  };

  // The screens the level reaches: a revive offer is recorded by its kind.
  class Screens : public testkit::RecordingScreens {
   public:
    explicit Screens(std::optional<std::int32_t>& revive) : revive_(revive) {}
    void OpenRevivePopUp(const ReviveOffer& offer) override { revive_ = offer.kind; }

   private:
    std::optional<std::int32_t>& revive_;
  };

  BuddyActionsTest() {
    harness_.UseScreens(screens_);
    harness_.UseMode(mode_);
  }
  ~BuddyActionsTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
  }

  // Chunk "E" (an enemy 5 into it, the first chunk) and plain chunks "C"; the buddy "Kib_pibble"
  // in slot 0 with its ability; the value table gives the ability's level-0 value.
  bool LoadCourse(Record ability, float tableValue, bool wowChunks = false, bool withRings = false) {
    std::string database = "<vexildb><BuddyAbility><row BuddyName=\"Kib_pibble\" AbilityType=\"" + typeName_ +
                           "\"><l value=\"" + std::to_string(tableValue) + "\"/></row>" +
                           "<row BuddyName=\"Kib_pocko\" AbilityType=\"ContinueWhenDefeated\"><l value=\"" +
                           std::to_string(continueChance_) + "\"/></row></BuddyAbility></vexildb>";
    pugi::xml_document document;
    document.load_string(database.c_str());
    buddies_->Init(document);
    AddBuddy("Kib_pibble", std::move(ability));
    if (withContinue_) AddBuddy("Kib_pocko", Ability("Kib_pocko", "ContinueWhenDefeated"));
    buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
    if (withContinue_) buddies_->Slot(1).AssignName(kiv::String("Kib_pocko"));
    level_.Add(Record("Laser", "beam"));
    level_.Add(Record("deco", "enemyModel"));
    level_.Add(Record("EnemyDef", "grunt")
                   .Path("Model", "enemyModel")
                   .Floats("VolumeMin", {-1, -0.5f, 0})
                   .Floats("VolumeMax", {1, 0.5f, 1.5f}));
    level_.Add(Record("Enemy", "enemy").Path("EnemyDef", "grunt"));
    const auto chunk = [wowChunks](const char* name) {
      return Record("NodeGrid", name)
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {2, 0})
          .Float("MinActivityBoundX", -20)
          .Float("MaxActivityBoundX", 60)
          .Float("DefaultSpeed", 10.0f)
          .Bool("IsWow", wowChunks);
    };
    std::vector<Record> cells = {Record("GridCell").Floats("Location", {0.5f, 0}).Paths("NodeEntities", {"enemy"})};
    if (withRings) {
      level_.Add(Record("deco", "ringModel"));
      level_.Add(Record("CollectibleTemplate", "ring")
                     .Path("ObjectDeco", "ringModel")
                     .Float("CollectionDistance", 1.0f)
                     .Text("CollectionSound", "none")
                     .Int("Score", 10)
                     .Text("Type", "Ring")
                     .Int("MagnetMask", 1));
      level_.Add(
          Record("Magnet", "buddyMagnet").Float("Radius", 50.0f).Float("CollectTime", 1.0f).Bool("IsDurable", true));
      for (float u : {0.2f, 0.3f})
        cells.push_back(Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", {"ring"}));
    }
    level_.Add(chunk("E").Entities("NodesUsed", cells));
    level_.Add(chunk("C"));
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{"E", "C", "C"});
    missions_.SetCurrentLevelDefinition(definition);
    if (!LoadLevel()) return false;
    harness_.Level().StartRun();
    // Enough rings for the revive offer itself rather than its not-enough form.
    characters_test::SetRings(currencies_, 1000000);
    return true;
  }
  // One buddies update of 20 ms; a laser that was fired ends its beam in the same frame (shoot
  // and hang times are 0).
  void Step(std::uint32_t us = 20000) {
    LevelFrameState& frame = harness_.FrameState();
    frame.frameTimeUs = us;
    frame.frameTimeMs = us / 1000;
    frame.frameTimeS = static_cast<float>(us) * 1e-6f;
    frame.unscaledFrameTimeS = frame.frameTimeS;
    if (Laser* laser = Own().GetLaser(); laser && laser->state != Laser::kIdle) laser->Update();
    buddies_->Update(frame.frameTimeMs);
  }
  BuddyAbility& Own() { return *Buddy("Kib_pibble")->GetAbility(); }
  ChunkGridNode* Current() { return MgrGridNodeChunks::Instance()->GetCurrentChunk(); }
  std::int32_t Grid() { return static_cast<std::int32_t>(MgrGridNodeChunks::Instance()->GetCurrentTrackIndex()); }
  // The enemy the course placed in its first chunk.
  BaseEnemyEntity* Enemy() {
    const float far[3] = {0, 0, 0};
    std::vector<BaseEnemyEntity*> near = MgrEnemies::Instance()->FindEnemiesNear(Grid(), far, 1000.0f);
    return near.empty() ? nullptr : near.front();
  }

  static Record LaserAbility(const char* type) {
    return Ability("Kib_pibble", type)
        .Path("Laser", "beam")
        .Float("LaserShootDuration", 0.0f)
        .Float("LaserHangDuration", 0.0f)
        .Float("Radius", 50.0f);
  }
  bool Shown(const char* buddy) { return (Buddy(buddy)->GetFlags() & DataEntity::kFlagRender) != 0; }

  std::string typeName_ = "KillPassedOnScreenEnemies";
  bool withContinue_ = false;
  float continueChance_ = 100.0f;
  MissionManager missions_;
  std::optional<std::int32_t> revive_;
  Screens screens_{revive_};
  Mode mode_{harness_.Services().Mode(), revive_};
};

TEST_F(BuddyActionsTest, AnEnemyIsJudgedOnceTheFrameAfterTheRunnerPassedItAndTheLaserDefeatsIt) {
  kiv::GameRandom::SeedInstance(5);
  ASSERT_TRUE(LoadCourse(LaserAbility("KillPassedOnScreenEnemies"), 100.0f));
  ASSERT_NE(Current(), nullptr);
  BaseEnemyEntity* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(Own().GetLaser(), nullptr) << "a copy of the scene's laser";
  EXPECT_NE(Own().GetLaser(), harness_.Find<Laser>("beam"));
  const float x = enemy->Entity::GetPosition()[0];

  // In the radius but ahead of the runner: not judged, looked at again.
  RunnerAt(x - 1.0f, 10.0f);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_FALSE(Own().WasJudged(Current(), enemy));
  EXPECT_EQ(Own().GetLaserTarget(), nullptr);

  // Passed: judged on the next frame; the laser shoots from the buddy at it.
  RunnerAt(x + 1.0f, 10.0f);
  Step();
  EXPECT_TRUE(Own().WasJudged(Current(), enemy));
  EXPECT_EQ(Own().GetLaserTarget(), enemy);
  EXPECT_EQ(Own().GetLaser()->startPoint, Buddy("Kib_pibble"));
  EXPECT_EQ(Own().GetLaser()->endPoint, enemy);
  EXPECT_EQ(enemy->pendingDefeat, 0);

  // The beam is done: switched off, the enemy defeated and forgotten; never shot again.
  Step();
  EXPECT_EQ(Own().GetLaserTarget(), nullptr);
  EXPECT_FALSE(Own().GetLaser()->activated);
  EXPECT_NE(enemy->pendingDefeat + enemy->dead, 0);
  enemy->pendingDefeat = 0;
  enemy->dead = 0;
  Step();
  EXPECT_EQ(Own().GetLaserTarget(), nullptr) << "judged once";
}

TEST_F(BuddyActionsTest, AFailedRollIsRememberedInItsChunkUntilTheChunkIsRebuilt) {
  ASSERT_TRUE(LoadCourse(LaserAbility("KillPassedOnScreenEnemies"), 0.0f));  // chance 0: the roll fails
  BaseEnemyEntity* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  ChunkGridNode* chunk = Current();
  RunnerAt(enemy->Entity::GetPosition()[0] + 1.0f, 10.0f);
  // The draw that follows exactly one roll of seed 5.
  kiv::GameRandom::SeedInstance(5);
  kiv::GameRandom::Instance().Next();
  const auto afterOneRoll = kiv::GameRandom::Instance().Next();

  kiv::GameRandom::SeedInstance(5);
  Step();
  EXPECT_TRUE(Own().WasJudged(chunk, enemy));
  EXPECT_EQ(Own().GetLaserTarget(), nullptr);
  // Judged: later frames roll no more for it.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(kiv::GameRandom::Instance().Next(), afterOneRoll);

  MgrGridNodeChunks::Instance()->chunkRecycled.Emit(chunk);
  EXPECT_FALSE(Own().WasJudged(chunk, enemy));
  kiv::GameRandom::SeedInstance(5);
  Step();
  EXPECT_TRUE(Own().WasJudged(chunk, enemy)) << "judged again after the rebuild";
  EXPECT_EQ(kiv::GameRandom::Instance().Next(), afterOneRoll) << "with one new roll";

  // A removed chunk is forgotten altogether.
  MgrGridNodeChunks::Instance()->chunkRemoved.Emit(chunk);
  EXPECT_FALSE(Own().WasJudged(chunk, enemy));
}

TEST_F(BuddyActionsTest, ABossIsNeverATarget) {
  kiv::GameRandom::SeedInstance(5);
  ASSERT_TRUE(LoadCourse(LaserAbility("KillPassedOnScreenEnemies"), 100.0f));
  BaseEnemyEntity* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  // Only a boss in the chunk's list: the plain enemy is taken out of it.
  MgrEnemies::Instance()->UnregisterEnemy(Grid(), Current(), enemy);
  EntityTemplate bossTemplate;
  bossTemplate.name = kiv::String("boss");
  auto boss = std::make_unique<BossEnemyEntity>(bossTemplate);
  const float at[3] = {5, 0, 0};
  boss->SetPosition(at);
  MgrEnemies::Instance()->RegisterEnemy(Grid(), Current(), boss.get());
  RunnerAt(8.0f, 10.0f);
  Step();
  Step();
  EXPECT_TRUE(Own().WasJudged(Current(), boss.get()));
  EXPECT_EQ(Own().GetLaserTarget(), nullptr);
  EXPECT_EQ(boss->pendingDefeat, 0);
  MgrEnemies::Instance()->UnregisterEnemy(Grid(), Current(), boss.get());
}

TEST_F(BuddyActionsTest, TheShieldLaserStrikesWhatTheShieldTookAndStopsWhenItIsDone) {
  typeName_ = "DealDamageInsteadOfBeingDamaged";
  ASSERT_TRUE(LoadCourse(LaserAbility("DealDamageInsteadOfBeingDamaged"), 100.0f));
  BaseEnemyEntity* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  ASSERT_TRUE(buddies_->TryShield(Runner(), enemy));
  EXPECT_EQ(Own().shieldTarget, enemy);
  Step();
  EXPECT_TRUE(Own().IsLaserFiring());
  EXPECT_EQ(Own().GetLaser()->endPoint, enemy);
  Step();
  EXPECT_FALSE(Own().IsLaserFiring());
  EXPECT_EQ(Own().shieldTarget, nullptr);
  EXPECT_FALSE(Own().GetLaser()->activated);
}

class RecoverRingsTest : public BuddyActionsTest {
 protected:
  RecoverRingsTest() { typeName_ = "RecoverLostRings"; }
  bool LoadRings(float chance) {
    return LoadCourse(Ability("Kib_pibble", "RecoverLostRings").Path("Magnet", "buddyMagnet"), chance, false, true);
  }
  // The course's rings, activated as the chunk streaming's activity window does.
  std::vector<CollectibleEntity*> Rings() {
    std::vector<CollectibleEntity*> rings;
    // Outside gameplay mode the buddies sit these frames out.
    harness_.FrameState().applicationMode = 0;
    harness_.Frames(2);
    harness_.FrameState().applicationMode = 4;
    for (GameEntity* child : Current()->collectibles)
      if (auto* ring = kiv::Cast<CollectibleEntity>(child)) rings.push_back(ring);
    return rings;
  }
};

TEST_F(RecoverRingsTest, TheBuddyPullsInPassedRingsAndCollectsThemWhenItReachesThem) {
  ASSERT_TRUE(LoadRings(100.0f));
  std::vector<CollectibleEntity*> rings = Rings();
  ASSERT_EQ(rings.size(), 2u);
  CollectibleEntity* passed =
      rings[0]->Entity::GetPosition()[0] < rings[1]->Entity::GetPosition()[0] ? rings[0] : rings[1];
  CollectibleEntity* ahead = passed == rings[0] ? rings[1] : rings[0];
  // The runner between the two rings: only the one behind it is taken.
  RunnerAt((passed->Entity::GetPosition()[0] + ahead->Entity::GetPosition()[0]) * 0.5f, 10.0f);
  Step();
  MagnetDef* magnet = Own().GetMagnet();
  ASSERT_NE(magnet, nullptr);
  EXPECT_NE(magnet->magnetId, 0) << "the buddy's magnet holds its collector";
  EXPECT_EQ(magnet->magnetMask, 2u);
  EXPECT_TRUE(Own().IsPulling(Current(), passed));
  EXPECT_EQ(passed->magnetMask, 2u);
  EXPECT_FALSE(Own().IsPulling(Current(), ahead));
  EXPECT_FALSE(Own().WasJudged(Current(), ahead));

  // Still far from the buddy it stays pulled; at the buddy it is collected, then judged.
  Step();
  EXPECT_TRUE(Own().IsPulling(Current(), passed));
  static_cast<Entity*>(passed)->SetPosition(Buddy("Kib_pibble")->Entity::GetPosition(), 1);
  Step();
  EXPECT_GE(passed->state, CollectibleEntity::kCollectedOnLoop);
  EXPECT_FALSE(Own().IsPulling(Current(), passed));
  EXPECT_TRUE(Own().WasJudged(Current(), passed));
}

TEST_F(RecoverRingsTest, AFailedRollJudgesTheRingAndLeavesIt) {
  kiv::GameRandom::SeedInstance(5);
  ASSERT_TRUE(LoadRings(0.0f));
  std::vector<CollectibleEntity*> rings = Rings();
  ASSERT_EQ(rings.size(), 2u);
  RunnerAt(std::max(rings[0]->Entity::GetPosition()[0], rings[1]->Entity::GetPosition()[0]) + 1.0f, 10.0f);
  Step();
  for (CollectibleEntity* ring : rings) {
    EXPECT_TRUE(Own().WasJudged(Current(), ring));
    EXPECT_FALSE(Own().IsPulling(Current(), ring));
    EXPECT_EQ(ring->magnetMask, 1u);
  }
}

class LastDashTest : public BuddyActionsTest {
 protected:
  LastDashTest() { typeName_ = "LastDash"; }
  // A dash of one second at height 2.
  bool LoadDash(bool wowChunks = false) {
    return LoadCourse(Ability("Kib_pibble", "LastDash").Float("Height", 2.0f), 1.0f, wowChunks);
  }
  bool Freeze() { return CameraManager::Instance() && CameraManager::Instance()->IsGameplayFreeze(); }
};

TEST_F(LastDashTest, TheDashHidesTheRunnerAndTheCloneRunsOnAtTheChunkSpeedUntilItsTimeIsOver) {
  ASSERT_TRUE(LoadDash());
  RunnerAt(3.0f, 10.0f);
  ASSERT_TRUE(Own().TryTrigger());
  ASSERT_TRUE(Own().IsLastDashRunning());
  EXPECT_EQ(Own().GetLastDashRemainingMs(), 1000);
  EXPECT_FALSE(Runner().IsRenderEnabled());
  EXPECT_EQ(Runner().collisionEnabled, 0);
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_FALSE(Shown("Kib_pibble"));
  EXPECT_EQ(buddies_->FollowState(), BuddiesManager::kStopped);
  const std::shared_ptr<BuddyClone> clone = Own().GetClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_FLOAT_EQ(clone->Entity::GetPosition()[0], 3.0f);

  Step();
  EXPECT_EQ(Own().GetLastDashRemainingMs(), 980);
  EXPECT_NEAR(clone->Entity::GetPosition()[0], 3.2f, 1e-4f) << "chunk speed 10 for 20 ms";
  EXPECT_NEAR(clone->Entity::GetPosition()[2], Current()->EvaluateAt(3.2f) + 2.0f, 1e-4f);
  EXPECT_NEAR(stats_.GetStat(10), 3.2f, 1e-4f) << "the run's position follows the clone";

  for (int i = 0; i < 49; ++i) Step();
  EXPECT_FALSE(Own().IsLastDashRunning()) << "ended by its time";
  EXPECT_EQ(Manager().inputEnabled, 0);
  EXPECT_NEAR(Runner().Entity::GetPosition()[0], clone->Entity::GetPosition()[0], 1e-4f);
  EXPECT_NEAR(Manager().deathPosition[0], clone->Entity::GetPosition()[0], 1e-4f);
  EXPECT_FALSE(clone->IsBodyInWorld());
  EXPECT_EQ(revive_, MgrCharacterMain::kReviveDied);
  EXPECT_TRUE(Freeze());
  EXPECT_TRUE(Shown("Kib_pibble"));
  EXPECT_EQ(Runner().collisionEnabled, 1);
  // The clone, out of the world, is released on the next update.
  Step();
  EXPECT_EQ(Own().GetClone(), nullptr);
}

class LastDashTimeOutTest : public LastDashTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LastDashTimeOutTest, TimeOutInAWowChunkOrAfterTheLastRoadSignGoesOnUntilTheRunEnds) {
  const bool wow = GetParam();
  ASSERT_TRUE(LoadDash(wow));
  RunnerAt(3.0f, 10.0f);
  ASSERT_TRUE(Own().TryTrigger());
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  ASSERT_NE(mode, nullptr);
  if (!wow) mode->lastRoadSignPassed->Emit();
  EXPECT_EQ(Own().MayLastDashEndByTime(), wow);
  for (int i = 0; i < 80; ++i) Step();
  EXPECT_TRUE(Own().IsLastDashRunning());
  EXPECT_LT(Own().GetLastDashRemainingMs(), 0);

  // The end of the run ends it (true, true): the runner stays where it fell, shown again, and
  // the clone keeps its body in the world.
  const float fell = Runner().Entity::GetPosition()[0];
  mode->runOver->Emit();
  EXPECT_FALSE(Own().IsLastDashRunning());
  EXPECT_FLOAT_EQ(Runner().Entity::GetPosition()[0], fell);
  EXPECT_TRUE(Runner().IsRenderEnabled());
  ASSERT_NE(Own().GetClone(), nullptr);
  EXPECT_TRUE(Own().GetClone()->IsBodyInWorld());
  EXPECT_FALSE(revive_.has_value()) << "no offer at the end of the run";
  Step();
  EXPECT_NE(Own().GetClone(), nullptr) << "held while its body is in the world";
}

INSTANTIATE_TEST_SUITE_P(WowChunkOrLastRoadSign, LastDashTimeOutTest, ::testing::Bool());

struct EndCase {
  bool timeUp;
  bool withContinue;
  bool shown;
  bool freeze;
  std::optional<std::int32_t> revive;
};

class LastDashEndTest : public LastDashTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LastDashEndTest, WhatFollowsTheEndByTimeAndByTimeUpWithAndWithoutContinue) {
  const EndCase& c = GetParam();
  withContinue_ = c.withContinue;
  ASSERT_TRUE(LoadDash());
  RunnerAt(3.0f, 10.0f);
  ASSERT_TRUE(Own().TryTrigger());
  if (c.timeUp) {
    BuddyControl& buddies = harness_.Level().Buddies();
    EXPECT_TRUE(buddies.EndRunningLastDash());
    EXPECT_FALSE(buddies.EndRunningLastDash()) << "no dash runs any more";
  } else {
    for (int i = 0; i < 50; ++i) Step();
  }
  EXPECT_FALSE(Own().IsLastDashRunning());
  EXPECT_EQ(Runner().IsRenderEnabled(), c.shown);
  EXPECT_EQ(Freeze(), c.freeze);
  EXPECT_EQ(revive_, c.revive);
}

INSTANTIATE_TEST_SUITE_P(ByTimeAndTimeUp, LastDashEndTest,
                         ::testing::Values(EndCase{false, false, false, true, MgrCharacterMain::kReviveDied},
                                           EndCase{true, false, false, true, MgrCharacterMain::kReviveNoTimeDying},
                                           EndCase{false, true, true, false, std::nullopt},
                                           EndCase{true, true, false, true, MgrCharacterMain::kReviveNoTime}));

}  // namespace
