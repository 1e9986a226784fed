// The collectibles manager on a loaded level: the collection test against rings-only collectors,
// the conversion effect (chance, order by distance from the tracked x, collectibles activated
// meanwhile, the frame's budget on the budget clock, the way back), the bonus item's countdown and
// the TimeFreeze booster boxes revealed ahead of the runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/CollectiblesLevel.h"
#include "GameLevel/LevelFrameState.h"

namespace collectibles_test {
namespace {

class MgrCollectiblesTest : public CollectiblesLevel {
 protected:
  MgrCollectiblesTest() { runnerXSource_ = &runnerX_; }
  bool LoadWith(LevelDefinition definition) {
    missions_.SetCurrentLevelDefinition(definition);
    Add(Ring("ring"));
    Add(Ring("gold", "RingScarlet"));
    Add(Ring("box", "BoosterConcrete").Text("BoosterType", "TimeFreeze"));
    Add(Ring("magnetBox", "BoosterConcrete").Text("BoosterType", "Magnet"));
    Add(Ring("bonus", "BonusItem"));
    return Load();
  }
  bool Load() { return CollectiblesLevel::Load(); }
  // One manager update of dt seconds.
  void Step(float dt) {
    LevelFrameState::Instance().frameTimeS = dt;
    Manager().Update(static_cast<std::uint32_t>(dt * 1000));
  }
  std::vector<float> QueueXs() {
    std::vector<float> xs;
    for (CollectibleEntity* c : Manager().ConversionQueue()) xs.push_back(static_cast<Entity*>(c)->GetPosition()[0]);
    return xs;
  }

  float runnerX_ = 0.0f;
};

TEST_F(MgrCollectiblesTest, ARingsOnlyCollectorTakesRingsAndNothingElse) {
  ASSERT_TRUE(LoadWith({}));
  CollectibleEntity* ring = Make("ring", 5);
  CollectibleEntity* gold = Make("gold", 5);
  FakeCollector collector(5, 0, 0);
  EXPECT_FALSE(Manager().TestCollection(ring));  // without collectors nothing is collected
  collector.ringsOnly = 1;
  Manager().AddCollector(&collector);
  EXPECT_TRUE(Manager().TestCollection(ring));
  EXPECT_FALSE(Manager().TestCollection(gold));
  collector.ringsOnly = 0;
  EXPECT_TRUE(Manager().TestCollection(gold));
  Manager().AddCollector(&collector);
  Manager().RemoveCollector(&collector);  // every occurrence
  EXPECT_TRUE(Manager().Collectors().empty());
}

TEST_F(MgrCollectiblesTest, TheChanceDecidesWhichCollectiblesAreQueuedNearestFirstInOfferOrderOnTies) {
  ASSERT_TRUE(LoadWith({}));
  for (float x : {5.0f, -5.0f, 3.0f, 5.0f, -4.0f}) Make("ring", x);
  runnerX_ = 0.0f;
  Manager().StartConversion(Def("gold"), 0.0f);
  EXPECT_TRUE(Manager().IsConversionRunning());
  EXPECT_TRUE(Manager().ConversionQueue().empty());
  Manager().StopConversion();
  Step(0.016f);
  EXPECT_FALSE(Manager().IsConversionRunning());

  Manager().StartConversion(Def("gold"), 100.0f);
  EXPECT_EQ(QueueXs(), (std::vector<float>{3, -4, 5, -5, 5}));
  const CollectibleEntity* firstFive = Manager().ConversionQueue()[2];
  EXPECT_EQ(firstFive, made_[0]);  // of the equal distances, the first offered goes first
  // A second start while running is ignored.
  Manager().StartConversion(Def("ring"), 100.0f);
  EXPECT_EQ(Manager().ConversionTemplate(), Def("gold"));

  // A collectible activated while the conversion runs is offered at once.
  Make("ring", 0.5f);
  EXPECT_EQ(QueueXs().front(), 0.5f);
  EXPECT_EQ(Manager().ConversionQueue().size(), 6u);
}

TEST_F(MgrCollectiblesTest, ConversionWorksWithinTheFramesBudgetAndAtLeastOneCollectibleAFrame) {
  struct Case {
    std::int32_t budgetUs;
    std::int64_t costUs;
    std::size_t perFrame;
  };
  const Case cases[] = {{1, 600, 1}, {1000, 600, 2}, {1000, 400, 3}, {1000, 0, 6}, {0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadWith({}));
    for (int i = 0; i < 6; ++i) Make("ring", static_cast<float>(i));
    LevelFrameState& frame = LevelFrameState::Instance();
    frame.collectibleConversionBudgetUs = c.budgetUs;
    std::int64_t now = 0;
    // Each read moves the clock by the cost, so each step is charged that much.
    frame.SetBudgetClock([&now, &c] { return now += c.costUs; });
    Manager().StartConversion(Def("gold"), 100.0f);
    Step(0.016f);
    EXPECT_EQ(Manager().Converted().size(), c.perFrame) << "budget " << c.budgetUs << ", cost " << c.costUs;
    for (CollectibleEntity* converted : Manager().Converted()) EXPECT_EQ(converted->definition, Def("gold"));
    frame.collectibleConversionBudgetUs = 1000;
    frame.SetBudgetClock(nullptr);
    for (CollectibleEntity* made : made_) made->Unlink();
    made_.clear();
    records_.clear();
  }
}

TEST_F(MgrCollectiblesTest, StoppingConvertsBackTheNearestFirstAndThenTheEffectEnds) {
  ASSERT_TRUE(LoadWith({}));
  for (float x : {1.0f, 2.0f, 8.0f}) Make("ring", x);
  Manager().StartConversion(Def("gold"), 100.0f);
  Step(0.016f);
  ASSERT_EQ(Manager().Converted().size(), 3u);
  runnerX_ = 9.0f;
  Manager().StopConversion();
  EXPECT_TRUE(Manager().IsConversionRunning());
  EXPECT_EQ(Manager().ConversionTemplate(), nullptr);
  EXPECT_EQ(static_cast<Entity*>(Manager().Converted().front())->GetPosition()[0], 8.0f);
  Manager().StartConversion(Def("gold"), 100.0f);  // ignored while undoing
  EXPECT_EQ(Manager().ConversionTemplate(), nullptr);
  Step(0.016f);
  EXPECT_FALSE(Manager().IsConversionRunning());
  for (CollectibleEntity* made : made_) {
    EXPECT_EQ(made->definition, Def("ring"));
    EXPECT_EQ(made->homeDefinition, nullptr);
  }
}

TEST_F(MgrCollectiblesTest, TheBonusItemIsScheduledOnceAndRevealedAheadOfTheRunnerOutsideBossLevels) {
  ASSERT_TRUE(LoadWith({}));
  CollectibleEntity* near = Make("bonus", 20);
  CollectibleEntity* far = Make("bonus", 40);
  EXPECT_EQ(Manager().BonusCountdown(), -1.0f);
  Manager().ScheduleBonusItem(30, 10);
  const float countdown = Manager().BonusCountdown();
  EXPECT_GE(countdown, 10.0f);
  EXPECT_LE(countdown, 30.0f);
  Manager().ScheduleBonusItem(1, 2);
  EXPECT_EQ(Manager().BonusCountdown(), countdown);

  Step(countdown - 0.5f);
  EXPECT_FALSE(Manager().IsBonusReady());
  EXPECT_EQ(far->state, CollectibleEntity::kHidden);
  Step(1.0f);
  // Ready, and revealed at once: only the one more than 31 units ahead.
  EXPECT_FALSE(Manager().IsBonusReady());
  EXPECT_EQ(near->state, CollectibleEntity::kHidden);
  EXPECT_EQ(far->state, CollectibleEntity::kWaiting);
}

TEST_F(MgrCollectiblesTest, OnABossLevelTheBonusCountdownStandsStill) {
  LevelDefinition boss;
  boss.levelType = LevelDefinition::kBoss;
  ASSERT_TRUE(LoadWith(boss));
  Manager().ScheduleBonusItem(5, 5);
  Step(100.0f);
  EXPECT_EQ(Manager().BonusCountdown(), 5.0f);
  EXPECT_FALSE(Manager().IsBonusReady());
}

TEST_F(MgrCollectiblesTest, TimeFreezeBoxesAreRevealedAfterGrowingCooldownsWhileNoTimeFreezeRuns) {
  LevelDefinition level;
  level.timeFreezeCooldownInitial = 2;
  level.timeFreezeCooldownAnother = 3;
  level.timeFreezeCooldownIncrease = 1;
  ASSERT_TRUE(LoadWith(level));
  CollectibleEntity* magnetBox = Make("magnetBox", 50);
  CollectibleEntity* first = Make("box", 60);
  CollectibleEntity* second = Make("box", 100);
  CollectibleEntity* third = Make("box", 140);

  // A running TimeFreeze, or the goals manager's mode 1, stops the time from accruing.
  boosters_.running = {3};
  Step(5.0f);
  EXPECT_EQ(Manager().SpawnTimer(), 0.0f);
  boosters_.running.clear();
  goalsMode_ = 1;
  Step(5.0f);
  EXPECT_EQ(Manager().SpawnTimer(), 0.0f);
  goalsMode_ = 0;

  Step(1.5f);
  EXPECT_FALSE(Manager().IsSpawnPending());
  Step(0.5f);  // the first delay: the nearest TimeFreeze box ahead is revealed
  EXPECT_EQ(magnetBox->state, CollectibleEntity::kHidden);
  EXPECT_EQ(first->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(first->boosterType, 3);
  EXPECT_EQ(second->state, CollectibleEntity::kHidden);
  EXPECT_EQ(Manager().SpawnCount(), 1u);

  // The runner must pass the revealed box before time accrues again: then 3 + 1 x 1 seconds.
  Step(10.0f);
  EXPECT_EQ(Manager().SpawnTimer(), 0.0f);
  runnerX_ = 61;
  Step(3.5f);
  EXPECT_EQ(second->state, CollectibleEntity::kHidden);
  Step(0.5f);
  EXPECT_EQ(second->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(Manager().SpawnCount(), 2u);
  EXPECT_EQ(third->state, CollectibleEntity::kHidden);

  // With no hidden box far enough ahead, the pending box waits for one.
  runnerX_ = 120;
  Step(5.0f);
  EXPECT_TRUE(Manager().IsSpawnPending());
  EXPECT_EQ(third->state, CollectibleEntity::kHidden);
}

}  // namespace
}  // namespace collectibles_test
