// The main character built at the level's start from writer-made records: its body in the level's
// physics world, the pending body changes, the height clamp, the collect point, the spring boost a
// revive leaves, and the teardown with the level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterVisual.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "GameLevel/GameLevel.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace characters_test {
namespace {

class CharacterTest : public CharacterLevel {
 protected:
  // The boosters the level reaches, counting the spring charges used and the revive's
  // invincibility renewed.
  class Boosters : public testkit::QuietBoosters {
   public:
    void UseSpringCharge() override { ++charges; }
    void RenewReviveInvincibility(float) override { ++renewals; }
    int charges = 0;
    int renewals = 0;
  };

  CharacterTest() { harness_.UseBoosters(boosters_); }

  Boosters boosters_;
};

TEST_F(CharacterTest, TheLevelStartMakesTheCharacterWithItsGhostInTheWorld) {
  ASSERT_TRUE(Load());
  ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
  ASSERT_NE(Manager().character, nullptr);
  Character& runner = Runner();
  EXPECT_EQ(runner.GetDefinition(), CharactersManager::GetCharacterDef(0));
  EXPECT_EQ(runner.groundNearDistance, 0.25f);
  EXPECT_EQ(runner.GetMass(), 3.0f);
  EXPECT_EQ(runner.Entity::GetPosition()[0], 2.0f);  // the record's transform
  EXPECT_EQ(runner.activated, 1);
  ASSERT_NE(runner.visual, nullptr);
  EXPECT_TRUE(runner.visual->IsStarted());
  ASSERT_NE(runner.abilities, nullptr);
  // "run" makes the running ability; "die" names no type yet and makes none.
  ASSERT_EQ(runner.abilities->Abilities().size(), 1u);
  EXPECT_TRUE(kiv::IsKindOf<AbilityRun>(runner.abilities->Abilities()[0].get()));
  ASSERT_NE(runner.GetEffects(), nullptr);
  ASSERT_NE(MgrCollectibles::Instance(), nullptr);
  EXPECT_EQ(MgrCollectibles::Instance()->Collectors().back(), static_cast<Collector*>(&runner));

  PhysicsGhost* body = runner.GetBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetCollisionGroup(), 16);
  EXPECT_EQ(body->GetCollisionMask(), 319);
  EXPECT_EQ(body->GetUserData(), static_cast<Entity*>(&runner));
  EXPECT_FALSE(runner.IsBodyInWorld());  // added by the next physics step
  harness_.Frames(2);
  EXPECT_TRUE(runner.IsBodyInWorld());
  EXPECT_EQ(body->GetWorld(), harness_.Level().GetPhysics().GetWorld());
  float position[3];
  body->GetPosition(position);
  EXPECT_NEAR(position[0], 2.0f, 1e-5f);
  EXPECT_NEAR(position[2], 1.0f, 1e-5f);
  // The side-view camera and the level read the same runner.
  float x = 0;
  ASSERT_TRUE(harness_.Services().Runner().X(x));
  EXPECT_EQ(x, 2.0f);
}

TEST_F(CharacterTest, ALevelWithoutItsRecordGetsAnErrorAndNoCharacter) {
  testkit::LogCapture log;
  ASSERT_TRUE(Load(false));
  ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
  EXPECT_EQ(Manager().character, nullptr);
  EXPECT_EQ(log.Count("no entity named 'MainCharacterDef'"), 1u);
  float x = 0;
  EXPECT_FALSE(harness_.Services().Runner().X(x));
  harness_.Frames(2);
}

TEST_F(CharacterTest, OnlyTheLastBodyChangeBeforeAStepIsApplied) {
  ASSERT_TRUE(Load());
  harness_.Frames(1);
  ASSERT_TRUE(Runner().IsBodyInWorld());
  struct Case {
    bool first, second;
    bool inWorld;
  };
  for (const Case c :
       {Case{true, false, false}, Case{false, true, true}, Case{false, false, false}, Case{true, true, true}}) {
    Runner().SetPhysicsEnabled(c.first);
    Runner().SetPhysicsEnabled(c.second);
    harness_.Frames(1);
    EXPECT_EQ(Runner().IsBodyInWorld(), c.inWorld) << c.first << c.second;
    EXPECT_EQ(Runner().GetBody()->GetWorld() != nullptr, c.inWorld) << c.first << c.second;
  }
}

TEST_F(CharacterTest, TheHeightClampKeepsTheHeightBetweenItsBoundsAndTheLowerOneWinsWhenTheyCross) {
  ASSERT_TRUE(Load());
  struct Case {
    float z, minHeight, maxHeight;
    bool clamp;
    float expected;
  };
  for (const Case c : {Case{5, 0, 3, true, 3}, Case{-2, 0, 3, true, 0}, Case{1, 0, 3, true, 1}, Case{1, 4, 2, true, 4},
                       Case{9, 4, 2, true, 4}, Case{9, 0, 3, false, 9}}) {
    const float at[3] = {2, 0, c.z};
    Runner().SetPosition(at);
    Runner().clampHeight = c.clamp ? 1 : 0;
    Runner().minHeight = c.minHeight;
    Runner().maxHeight = c.maxHeight;
    Runner().Update();
    EXPECT_EQ(Runner().Entity::GetPosition()[2], c.expected) << c.z << " in " << c.minHeight << ".." << c.maxHeight;
    // The body follows the clamped height.
    float body[3];
    Runner().GetBody()->GetPosition(body);
    EXPECT_NEAR(body[2], c.expected, 1e-5f);
  }
}

TEST_F(CharacterTest, TheCollectPointIsTheTurnedCentreAheadByTheRunSpeed) {
  ASSERT_TRUE(Load());
  Character& runner = Runner();
  const float at[3] = {10, 1, 2};
  // The engine's quarter turn about x (kiv::Quaternion::Rotate) carries the centre (0, 0, 0.6) to
  // (0, 0.6, 0).
  const float turn[4] = {0.70710677f, 0, 0, 0.70710677f};
  runner.SetPositionRotation(at, turn);
  runner.velocity[0] = 8;
  struct Case {
    float t;
    bool centred;
    float expected[3];
  };
  for (const Case c : {Case{0, true, {10, 1.6f, 2}}, Case{0.5f, true, {14, 1.6f, 2}}, Case{0.5f, false, {14, 1, 2}}}) {
    runner.centerOffsetEnabled = c.centred ? 1 : 0;
    float point[3];
    static_cast<Collector&>(runner).GetPosition(c.t, point);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(point[i], c.expected[i], 1e-5f) << c.t << " axis " << i;
  }
}

TEST_F(CharacterTest, APendingSpringBoostIsUsedOnceAndOnlyWhenPending) {
  ASSERT_TRUE(Load());
  int& charges = boosters_.charges;
  int& renewals = boosters_.renewals;
  struct Case {
    bool pending;
    int charges, renewals;
  };
  for (const Case c : {Case{false, 0, 0}, Case{true, 1, 1}}) {
    charges = renewals = 0;
    Runner().springBoostPending = c.pending ? 1 : 0;
    Runner().TriggerPendingSpringBoost();
    Runner().TriggerPendingSpringBoost();
    EXPECT_EQ(charges, c.charges) << c.pending;
    EXPECT_EQ(renewals, c.renewals) << c.pending;
    EXPECT_EQ(Runner().springBoostPending, 0);
  }
  // The flag is consumed whatever the boosters do with it.
  Runner().springBoostPending = 1;
  Runner().TriggerPendingSpringBoost();
  EXPECT_EQ(Runner().springBoostPending, 0);
}

TEST_F(CharacterTest, ReportedRotationAndPredictionFollowTheRunFacingAndSpeed) {
  ASSERT_TRUE(Load());
  Character& runner = Runner();
  harness_.FrameState().frameTimeS = 0.5f;
  runner.velocity[0] = 4;
  EXPECT_EQ(runner.PredictX(), 4.0f);  // 2 + 0.5 x 4
  Manager().PlaceAtLevelStart();       // no chunk: the shift alone, facing the run
  EXPECT_NEAR(runner.Entity::GetPosition()[0], 4.1f, 1e-6f);
  float reported[4];
  runner.GetTargetRotation(reported);
  EXPECT_NEAR(reported[2], 0.0f, 1e-6f);  // the quarter turns cancel
  EXPECT_NEAR(std::fabs(reported[3]), 1.0f, 1e-6f);
  // On the ground the run goes on without a landing.
  ASSERT_NE(runner.abilities->GetActiveAbility(), nullptr);
  ASSERT_TRUE(kiv::IsKindOf<AbilityRun>(runner.abilities->GetActiveAbility()));
  EXPECT_EQ(static_cast<AbilityRun*>(runner.abilities->GetActiveAbility())->continued, 1);
  float position[3], rotation[4];
  EXPECT_TRUE(runner.GetNodeTransform(kiv::String(), position, rotation));
  EXPECT_FALSE(runner.GetNodeTransform(kiv::String("head"), position, rotation));
}

TEST_F(CharacterTest, TheLevelTakesTheCharacterAndItsBodyDown) {
  ASSERT_TRUE(Load());
  harness_.Frames(3);
  PhysicsManager& physics = harness_.Level().GetPhysics().GetManager();
  const std::size_t ghosts = physics.GhostCount();
  const std::size_t shapes = physics.ShapeCount();
  {
    std::weak_ptr<Character> watch = Manager().character;
    Manager().character.reset();  // the manager lets it go: body and shape go with it
    EXPECT_TRUE(watch.expired());
  }
  EXPECT_EQ(physics.GhostCount(), ghosts - 1);
  EXPECT_EQ(physics.ShapeCount(), shapes - 1);
  harness_.Frames(1);
  harness_.DestroyLevel();
  EXPECT_EQ(MgrCharacterMain::Instance(), nullptr);
}

TEST_F(CharacterTest, TheCharacterKnowsItselfWeaklyAsTheManagerHoldsIt) {
  ASSERT_TRUE(Load());
  std::weak_ptr<Character> self = Runner().weak_from_this();
  EXPECT_EQ(self.lock(), Manager().character);  // the same control block as the manager's handle
  EXPECT_EQ(Runner().shared_from_this().get(), Manager().character.get());
  harness_.Frames(2);
  Manager().character.reset();
  EXPECT_TRUE(self.expired());  // the reference to itself never kept it alive
  harness_.DestroyLevel();
}

TEST_F(CharacterTest, TheLevelTakesADrivenCharacterDownWhole) {
  ASSERT_TRUE(Load());
  Runner().SetPhysicsEnabled(false);
  harness_.Frames(2);
  Runner().SetPhysicsEnabled(true);  // pending when the level goes
  harness_.DestroyLevel();
  EXPECT_EQ(MgrCharacterMain::Instance(), nullptr);
}

}  // namespace
}  // namespace characters_test
