// An enemy's contact with the real main character, through the runner the characters library
// serves: the run ability's dash delay armed, a dash defeating the enemy with the contact consumed,
// a plain run taking the hit, an invincible runner defeating the enemy, and an invincible enemy's
// contact taking the hit; the defeat counting run statistic 14.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Runner.h"

namespace characters_test {
namespace {

class EnemyContactTest : public CharacterLevel {
 protected:
  ~EnemyContactTest() override {
    for (GameEntity* enemy : enemies_) enemy->Unlink();
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
  }
  // A runner on a chunk of speed 10 whose abilities are a run (fast run 14, dash 18, dash delay
  // 250 ms) and a fall; an ordinary and an invincible enemy kind.
  void SetUp() override {
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 10));
    level_.Add(Record("AbilityDef", "runner")
                   .Text("abilityType", "Run")
                   .Float("fastRunSpeed", 14)
                   .Float("dashSpeed", 18)
                   .Int("dashDelay", 250));
    level_.Add(Record("deco", "enemyModel"));
    level_.Add(Record("EnemyDef", "grunt").Path("Model", "enemyModel"));
    level_.Add(Record("EnemyDef", "tank").Path("Model", "enemyModel").Bool("Invincible", true));
    level_.Add(Record("Enemy", "gruntProto").Path("EnemyDef", "grunt"));
    level_.Add(Record("Enemy", "tankProto").Path("EnemyDef", "tank"));
    ASSERT_TRUE(Load());
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    chunks->CurrentTrack().loaded.push_back(harness_.Find<ChunkGridNode>("chunk"));
    chunks->CurrentTrack().currentIndex = 0;
    Character& runner = Runner();
    runner.abilities = std::make_shared<AbilitiesMgr>(runner);
    run_ = std::make_shared<AbilityRun>(harness_.Find<NewAbilityDef>("runner"), &runner, runner.abilities.get());
    runner.abilities->AddAbility(run_);
    runner.abilities->AddAbility(std::make_shared<AbilityFall>(nullptr, &runner, runner.abilities.get()));
    runner.onGround = 1;
    harness_.FrameState().frameTimeS = 0.1f;
    harness_.FrameState().frameTimeUs = 100000;
  }
  EnemyEntity* Enemy(const char* prototype) {
    auto* enemy = kiv::Cast<EnemyEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>(prototype)));
    if (enemy) enemies_.push_back(enemy);
    return enemy;
  }
  // The runner running at the speed, holding 5 rings, without the immunity an earlier hit left.
  void RunAt(float speed) {
    std::vector<std::uint32_t> immunities;
    for (const auto& [id, entry] : Runner().abilities->Invincibility()) immunities.push_back(id);
    for (std::uint32_t id : immunities) Runner().abilities->RemoveInvincibility(id);
    stats_.Clear();
    stats_.AddStat(0, 5);
    Runner().velocity[0] = speed;
    Runner().abilities->SwitchTo(run_);
  }

  std::shared_ptr<AbilityRun> run_;
  std::vector<GameEntity*> enemies_;
};

TEST_F(EnemyContactTest, TheRunnersAbilitiesMeetTheEnemysContact) {
  struct Case {
    const char* what;
    const char* enemy;
    float speed;
    bool invincibleRunner;
    bool defeated;
    float ringsAfter;
  };
  const Case cases[] = {
      {"dashing through an enemy", "gruntProto", 20, false, true, 5},
      {"running into an enemy", "gruntProto", 10, false, false, 0},
      {"an invincible runner", "gruntProto", 10, true, true, 5},
      {"an invincible enemy hits even a dash", "tankProto", 20, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunAt(c.speed);
    std::uint32_t immunity = 0;
    if (c.invincibleRunner) immunity = Runner().abilities->AddInvincibility({false, 0});
    EXPECT_EQ(harness_.Level().Runner().CurrentState(), ::Runner::State::kRun);
    run_->dashDelay = 0;
    EnemyEntity* enemy = Enemy(c.enemy);
    ASSERT_NE(enemy, nullptr);
    enemy->OnRunnerContact();
    EXPECT_EQ(run_->dashDelay, c.enemy == std::string("tankProto") ? 0 : 250) << "the dash delay is armed";
    EXPECT_EQ(enemy->pendingDefeat, c.defeated ? 1 : 0);
    EXPECT_EQ(stats_.GetStat(0), c.ringsAfter);
    EXPECT_TRUE(run_->IsRunning());
    enemy->Update();
    EXPECT_EQ(enemy->dead, c.defeated ? 1 : 0);
    EXPECT_EQ(stats_.GetStat(14), c.defeated ? 1.0f : 0.0f);
    if (c.invincibleRunner) Runner().abilities->RemoveInvincibility(immunity);
  }
}

}  // namespace
}  // namespace characters_test
