// The main character meets an enemy on a streamed course, headless: writer-made chunks 20 long with
// a flat floor (a collision mesh written by the test), one of them with an enemy 10 into it; the
// level's frames run the real Bullet world, the character's own motion with its enemy sweep, its
// abilities and the enemies' updates. On chunks fast enough for the dash the contact defeats the
// enemy (effect, statistic, back to its pool once its chunk is torn down); on slower chunks the
// runner takes the hit and the enemy stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/RunnerService.h"
#include "Entities/Base/Parameters.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/ParticleWriter.h"

namespace characters_test {
namespace {

class EnemyRunTest : public CharacterLevel {
 protected:
  // The characters' runner, counting every contact request on its way to the character.
  class CountingRunner : public RunnerService {
   public:
    explicit CountingRunner(EnemyRunTest& test) : test_(test) {}
    void RequestContact(std::unique_ptr<Parameters> payload, std::uint8_t kind) override {
      test_.kinds_.push_back(kind);
      if (test_.enemy_) {
        test_.pendingAtContact_ = test_.enemy_->pendingDefeat;
        test_.deadAtContact_ = test_.enemy_->dead;
      }
      RunnerService::RequestContact(std::move(payload), kind);
    }

   private:
    EnemyRunTest& test_;
  };

  EnemyRunTest() {
    harness_.UseGameMode();
    File("runnerbox.xml", "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    File("floor.col", FloorMesh());
    testkit::ParticleEmitterSpec emitter;
    emitter.shape.count = 200;
    emitter.shape.cycle = 100;
    emitter.shape.windowC = 0;
    emitter.shape.windowD = 100;
    emitter.shape.loop = 0;
    File("burst", testkit::ParticleWriter().Add(emitter).Bytes());
  }
  ~EnemyRunTest() override {
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
  }

  // Chunks "F" (a floor) and "E" (a floor with an enemy 10 into it), run at the speed; a runner
  // that runs (fast run 14, dash 18) and falls.
  void LoadCourse(float chunkSpeed) {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "runnerbox.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("GroundNearDistance", 0.25f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"fall"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run").Float("fastRunSpeed", 14).Float("dashSpeed", 18));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Mesh")
                   .Text("MeshModel", "floor.col")
                   .Text("CollisionMaterial", "coll_ground"));
    level_.Add(Record("deco", "enemyModel"));
    level_.Add(Record("ParticleSystem", "burst").Text("Template", "burst"));
    level_.Add(Record("ParticleSystemSlot", "burstSlot").Text("Type", "Object").Path("ParticleSystem", "burst"));
    level_.Add(
        Record("EnemyDef", "grunt")
            .Path("Model", "enemyModel")
            .Floats("VolumeMin", {-1, -0.5f, 0})
            .Floats("VolumeMax", {1, 0.5f, 1.5f})
            .Entities(
                "EventEffects",
                {Record("EffectAttachment").Text("Name", "DeathEffect").Path("ParticleSystemSlot", "burstSlot")}));
    level_.Add(Record("Enemy", "enemy").Path("EnemyDef", "grunt"));
    const auto chunk = [chunkSpeed](const char* name) {
      return Record("NodeGrid", name)
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {2, 0})
          .Float("MinActivityBoundX", -20)
          .Float("MaxActivityBoundX", 60)
          .Float("DefaultSpeed", chunkSpeed);
    };
    const auto cell = [](float u, std::vector<std::string> paths) {
      return Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", paths);
    };
    level_.Add(chunk("F").Entities("NodesUsed", {cell(0, {"floor"})}));
    level_.Add(chunk("E").Entities("NodesUsed", {cell(0, {"floor"}), cell(1, {"enemy"})}));
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{"F", "E", "F", "F", "F"});
    missions_.SetCurrentLevelDefinition(definition);
    harness_.UseRunner(runner_);
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
    ASSERT_NE(Manager().character, nullptr);
    // Just above the floor: from the level start's height the first ground ray ends exactly on the
    // floor, where the physics world reports no hit, and the runner would wait for ever.
    const float start[3] = {4.1f, 0.0f, 0.05f};
    Runner().SetPosition(start);
    stats_.AddStat(0, 5);  // rings to lose
  }

  // One frame; the enemy is found once its chunk has made it.
  void Frame() {
    harness_.Frame();
    if (enemy_) return;
    for (ChunkGridNode* chunk : MgrGridNodeChunks::Instance()->CurrentTrack().loaded) {
      chunk->ForEachChild([this](GameEntity* child) {
        if (auto* enemy = kiv::Cast<EnemyEntity>(child)) enemy_ = enemy;
      });
    }
  }
  // Frames until the condition holds; false after 10 s of the level's time.
  template <class Condition>
  bool RunUntil(Condition condition) {
    while (!condition()) {
      if (harness_.FrameState().clockMs > 10000) {
        ADD_FAILURE() << "at " << harness_.FrameState().clockMs << " ms the runner is at x " << X();
        return false;
      }
      Frame();
    }
    return true;
  }
  float X() { return Runner().Entity::GetPosition()[0]; }
  static bool Pooled(GameEntity* prototype, GameEntity* entity) {
    const auto pool = GameEntityFactory::Pools().find(prototype);
    return pool != GameEntityFactory::Pools().end() &&
           std::find(pool->second.begin(), pool->second.end(), entity) != pool->second.end();
  }

  testkit::LogCapture log_;
  CollisionMeshLoader meshes_;
  MissionManager missions_;
  EnemyEntity* enemy_ = nullptr;
  std::vector<std::uint8_t> kinds_;
  std::uint8_t pendingAtContact_ = 0;
  std::uint8_t deadAtContact_ = 0;
  CountingRunner runner_{*this};
};

TEST_F(EnemyRunTest, ADashThroughAnEnemyDefeatsItAndItGoesBackToItsPoolWithItsChunk) {
  LoadCourse(20.0f);
  ASSERT_TRUE(RunUntil([this] { return enemy_ != nullptr; })) << "the enemy's chunk was never built";
  GameEntity* prototype = harness_.Find<GameEntity>("enemy");
  ASSERT_TRUE(RunUntil([this] { return !kinds_.empty(); })) << "the runner never met the enemy";
  auto* run = kiv::Cast<AbilityRun>(Runner().abilities->GetActiveAbility());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->mode, AbilityRun::kDash);
  EXPECT_EQ(kinds_, std::vector<std::uint8_t>{3});
  EXPECT_EQ(pendingAtContact_, 1) << "the defeat is marked at the contact";
  EXPECT_EQ(deadAtContact_, 0) << "and carried out in the enemy's next update";
  EXPECT_NEAR(X(), enemy_->GetPosition()[0], 3.0f);
  EnemyEntity* enemy = enemy_;
  ASSERT_TRUE(RunUntil([enemy] { return enemy->dead != 0; }));
  EXPECT_EQ(kinds_.size(), 1u) << "one contact request";
  EXPECT_EQ(stats_.GetStat(14), 1.0f);
  EXPECT_EQ(stats_.GetStat(0), 5.0f) << "no hit taken";
  auto effect = enemy->effects.entries.find(BaseEnemyEntity::kDeathEffect);
  ASSERT_NE(effect, enemy->effects.entries.end());
  ASSERT_NE(effect->second.particleSystem, nullptr);
  EXPECT_TRUE(effect->second.particleSystem->active) << "the death effect plays";
  EXPECT_EQ(enemy->active, 0);
  EXPECT_EQ(AbilityRun::StaticTypeId(), Runner().abilities->GetActiveAbility()->GetTypeId()) << "running on";

  // The runner leaves the enemy's chunk behind; the chunk is torn down and the enemy goes back to
  // its pool, reset for its next life.
  ASSERT_TRUE(RunUntil([&] { return Pooled(prototype, enemy); })) << "still out at x " << X();
  EXPECT_EQ(enemy->dead, 0);
  EXPECT_EQ(enemy->touched, 0);
  EXPECT_EQ(kinds_.size(), 1u);
}

TEST_F(EnemyRunTest, RunningIntoAnEnemyOnASlowerChunkTakesTheHitAndTheEnemyStays) {
  LoadCourse(10.0f);
  ASSERT_TRUE(RunUntil([this] { return !kinds_.empty(); })) << "the runner never met the enemy";
  ASSERT_NE(enemy_, nullptr);
  auto* run = kiv::Cast<AbilityRun>(Runner().abilities->GetActiveAbility());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->mode, AbilityRun::kRun);
  EXPECT_EQ(kinds_, std::vector<std::uint8_t>{3});
  EXPECT_EQ(pendingAtContact_, 0);
  EXPECT_EQ(stats_.GetStat(0), 0.0f) << "the rings are lost";
  EXPECT_EQ(stats_.GetStat(16), 1.0f) << "one hit";
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(enemy_->dead, 0);
  EXPECT_EQ(enemy_->active, 1);
  EXPECT_EQ(stats_.GetStat(14), 0.0f);
  EXPECT_EQ(kinds_.size(), 1u) << "touched once";
}

}  // namespace
}  // namespace characters_test
