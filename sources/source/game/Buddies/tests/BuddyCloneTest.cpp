// Buddy clones: a copy of a buddy's model with a box body in the level's world (group 16, mask 2,
// owned by the clone) and a collector that takes rings only; a clone made while the world steps
// joins it on its next update, once; destroying it takes the body and the collector away.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <future>
#include <memory>

#include "testkit/CollectiblesLevel.h"
#include "Buddies/BuddyService.h"
#include "Buddies/BuddyClone.h"
#include "Buddies/BuddyEntity.h"
#include "GameLevel/PhysicsWorldHolder.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"
#include "testkit/ModelWriter.h"
#include "thread/Job.h"

namespace {

using level_test::Record;

class BuddyCloneTest : public collectibles_test::CollectiblesLevel {
 protected:
  // A buddy to copy, with its model and ability, and the level's ring and gold definitions.
  bool LoadWithBuddy() {
    File("buddy.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    Add(Ring("ring"));
    Add(Ring("gold", "RingScarlet"));
    Add(Record("deco", "pibbleModel").Text("Model", "buddy.kob"));
    Add(Record("BuddyAbility", "pibbleAbility").Text("AbilityType", "LastDash"));
    Add(Record("Buddy", "Kib_pibble")
            .Text("Type", "Kib_pibble")
            .Path("Model", "pibbleModel")
            .Path("Ability", "pibbleAbility"));
    return Load();
  }
  BuddyEntity& Source() { return *harness_.Find<BuddyEntity>("Kib_pibble"); }
  PhysicsWorld& World() { return *PhysicsWorldHolder::Instance()->GetWorld(); }
};

TEST_F(BuddyCloneTest, ACloneCollectsRingsOnlyWithItsBodyInTheWorld) {
  ASSERT_TRUE(LoadWithBuddy());
  auto clone = std::make_unique<BuddyClone>(Source());
  EXPECT_EQ(clone->GetSource(), &Source());
  ASSERT_NE(clone->GetModel(), nullptr);  // the source's model, copied
  EXPECT_NE(clone->GetModel(), Source().GetModel()->GetModel());

  PhysicsBody* body = clone->GetBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetCollisionGroup(), 16);
  EXPECT_EQ(body->GetCollisionMask(), 2);
  EXPECT_EQ(body->GetUserData(), static_cast<Entity*>(clone.get()));
  EXPECT_EQ(body->GetWorld(), &World());
  EXPECT_TRUE(clone->IsBodyInWorld());
  // The side camera and the classes that recognise clones by their type.
  EXPECT_TRUE(kiv::IsKindOf<SideCameraTarget>(static_cast<Entity*>(clone.get())));
  EXPECT_TRUE(static_cast<Entity*>(clone.get())->IsKindOf(BuddyService().BuddyCloneType()));

  // Flying along, it collects the rings it meets and leaves the scarlet coin.
  const float at[3] = {20, 0, 0};
  clone->SetPosition(at);
  CollectibleEntity* ring = Make("ring", 20);
  CollectibleEntity* gold = Make("gold", 20);
  CollectibleEntity* farRing = Make("ring", 60);
  ASSERT_EQ(Manager().Collectors().size(), 1u);
  EXPECT_TRUE(Manager().TestCollection(ring));
  EXPECT_FALSE(Manager().TestCollection(gold));
  EXPECT_FALSE(Manager().TestCollection(farRing));
  // The collectibles' own frame: the ring near the clone is collected, the coin and the far ring wait.
  for (CollectibleEntity* collectible : {ring, gold, farRing}) {
    ASSERT_EQ(collectible->state, CollectibleEntity::kWaiting);
    collectible->Update();
  }
  EXPECT_NE(ring->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(gold->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(farRing->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(stats_[3], 1.0f);

  // It predicts where it will be by its velocity.
  clone->velocity[0] = 10.0f;
  float ahead[3];
  clone->PredictPosition(0.5f, ahead);
  EXPECT_FLOAT_EQ(ahead[0], 25.0f);

  clone.reset();
  EXPECT_TRUE(Manager().Collectors().empty());
  EXPECT_EQ(PhysicsWorldHolder::Instance()->GetManager().BodyCount(), 0u);
}

TEST_F(BuddyCloneTest, ACloneMadeWhileTheWorldStepsJoinsItOnItsNextUpdateOnce) {
  kiv::thread::JobManager jobs;
  jobs.CreateWorkers();
  ASSERT_TRUE(LoadWithBuddy());
  // A step held open until the test lets it finish.
  struct HeldStep : PhysicsListener {
    void PreStep(float) override { release.wait(); }
    std::shared_future<void> release;
  } held;
  std::promise<void> release;
  held.release = release.get_future().share();
  World().AddListener(&held, nullptr);
  const int before = World().GetDynamicsWorld()->getNumCollisionObjects();
  World().StepAsync(1.0f / 60.0f);
  ASSERT_GT(World().PendingSteps(), 0);

  auto clone = std::make_unique<BuddyClone>(Source());
  EXPECT_TRUE(clone->IsAddPending());
  EXPECT_FALSE(clone->IsBodyInWorld());
  clone->Update();  // still stepping: it waits
  EXPECT_FALSE(clone->IsBodyInWorld());
  release.set_value();
  World().WaitStep();
  World().RemoveListener(&held, nullptr);

  clone->Update();
  EXPECT_TRUE(clone->IsBodyInWorld());
  EXPECT_FALSE(clone->IsAddPending());
  clone->Update();
  EXPECT_EQ(World().GetDynamicsWorld()->getNumCollisionObjects(), before + 1);
  clone.reset();
  EXPECT_EQ(World().GetDynamicsWorld()->getNumCollisionObjects(), before);
}

}  // namespace
