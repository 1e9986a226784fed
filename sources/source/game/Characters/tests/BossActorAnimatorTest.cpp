// A boss's animation states on writer-made state-set data: a boss state id asks for the state of
// that label, each state entered reaches the boss as (ended, started) labels, a state's duration is
// its clip range at its playback rate, and the boss keeps its timed states when the set is unknown.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "testkit/ActorStateFixture.h"
#include "Characters/BossActorAnimator.h"
#include "Characters/RunnerService.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "testkit/LogCapture.h"

namespace actor_test {
namespace {

class BossActorAnimatorTest : public ActorStateTest {
 protected:
  std::unique_ptr<BossActorAnimator> Make() {
    auto animator = std::make_unique<BossActorAnimator>(NewModel(), kiv::String("hero"), kiv::String("idle"));
    animator->stateChanged = [this](std::int32_t ended, std::int32_t started) {
      changes_.emplace_back(ended, started);
    };
    return animator;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> changes_;
};

TEST_F(BossActorAnimatorTest, ARequestEntersTheStateOfItsLabelAndItsEndIsReportedWithTheStateThatFollows) {
  ASSERT_TRUE(loaded_);
  auto animator = Make();
  animator->Request(4);  // "land": 200 frames, no transitions
  EXPECT_EQ(animator->GetAnimator().currentIndex, kLand);
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0], (std::pair<std::int32_t, std::int32_t>{1, 4}));
  for (int i = 0; i < 4; ++i) {
    animator->Advance(100);
    animator->GetAnimator().GetModel()->AdvanceAnimation(100);
  }
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_EQ(changes_[1], (std::pair<std::int32_t, std::int32_t>{4, 1})) << "back to the idle state";
  // An id outside the table asks for nothing.
  animator->Request(40);
  EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(BossActorAnimatorTest, AStatesDurationIsItsClipRangeAtItsPlaybackRate) {
  ASSERT_TRUE(loaded_);
  auto animator = Make();
  const struct {
    std::int32_t state;
    float seconds;
  } cases[] = {
      {4, 0.2f},         // frames 100 to 300 at 1x
      {2, 1.0f / 1.5f},  // 1000 frames at AnimSpeed 150
      {23, 0.0f},        // no state carries the label
      {27, 0.0f},        // no such id
      {-1, 0.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(animator->StateDuration(c.state), c.seconds, 1e-5f) << c.state;
}

TEST_F(BossActorAnimatorTest, TheCharactersGiveABossItsSetAndAnUnknownSetLeavesItsTimedStates) {
  ASSERT_TRUE(loaded_);
  RunnerService runner;
  EntityTemplate bossTemplate;
  bossTemplate.name = kiv::String("boss");
  BossEnemyEntity boss(bossTemplate);
  auto make = [&runner](BossEnemyEntity& boss, const kiv::String& set, const kiv::String& initial) {
    return runner.MakeBossAnimator(boss, set, initial);
  };
  std::unique_ptr<BossAnimator> known = make(boss, kiv::String("hero"), kiv::String("idle"));
  EXPECT_NE(known, nullptr);
  EXPECT_NEAR(known->StateDuration(4), 0.2f, 1e-5f);
  testkit::LogCapture log;
  EXPECT_EQ(make(boss, kiv::String("nothing"), kiv::String("idle")), nullptr);
  EXPECT_EQ(log.Count("No animation state set 'nothing'"), 1u);
  EXPECT_EQ(make(boss, kiv::String(), kiv::String()), nullptr);
}

}  // namespace
}  // namespace actor_test
