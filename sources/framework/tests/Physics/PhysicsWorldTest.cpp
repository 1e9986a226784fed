// The physics world and manager: construction, stepping and the listener walks, the collision
// filter's pairing rules, and the manager's bookkeeping.
#include "Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>

#include "Physics/PhysicsManager.h"
#include "PhysicsFixture.h"
#include "thread/Job.h"

namespace {

using physics_test::Box;
using physics_test::GroupMaskFilter;
using physics_test::PhysicsScene;
using physics_test::RecordingListener;
using physics_test::Sphere;

// Builds small scenes of bodies and ghosts in a Bullet world, steps them and reads positions,
// velocities, listener counts and overlap lists to pin down what a step does. The fixture scene
// supplies the shared world_ and manager_. Listeners and filters are locals of the tests, and the
// world holds plain pointers to them, so a filter is taken off before it goes out of scope.
// Overlap lists and group changes are read after a Step, since that is when they show. The
// PhysicsManager tests at the end use managers of their own to check creation, ownership and the
// order in which things may be destroyed.
class PhysicsWorldTest : public PhysicsScene {};

TEST_F(PhysicsWorldTest, StartsWithItsStepSettingsAndGravity) {
  float g[3];
  world_->GetGravity(g);
  EXPECT_EQ(g[0], 0.0f);
  EXPECT_EQ(g[1], -9.8f);
  EXPECT_EQ(g[2], 0.0f);
  EXPECT_EQ(world_->GetFixedTimeStep(), 0.016666668f);
  EXPECT_EQ(world_->GetMaxSubSteps(), 16);
  EXPECT_EQ(world_->GetCollisionFilter(), nullptr);
  EXPECT_EQ(world_->GetDebugDrawer(), nullptr);
  // Bullet keeps this callback in one global for the whole process, so it has to be null while no
  // filter is set. The pairing test below sees it installed with a filter and null again
  // afterwards.
  EXPECT_EQ(gContactAddedCallback, nullptr);
  const float moon[3] = {0, -1.6f, 0.5f};
  world_->SetGravity(moon);
  world_->GetGravity(g);
  EXPECT_EQ(g[1], -1.6f);
  EXPECT_EQ(g[2], 0.5f);
  // Asks Bullet itself, so a gravity that was stored in the wrapper but not passed on would show
  // here.
  EXPECT_EQ(world_->GetDynamicsWorld()->getGravity().z(), 0.5f);
}

// Step leaves at once for a length of zero or less, before the pre-step walk. StepAsync has no
// such early exit: a length of 0 still gives one pre-step and one post-step, with dt 0.
TEST_F(PhysicsWorldTest, AStepOfNoLengthCallsNothingButAnAsynchronousOneRunsTheListeners) {
  RecordingListener listener;
  world_->AddListener(&listener, nullptr);
  PhysicsBody* ball = DynamicSphere(0.5f, {0, 10, 0});
  for (float dt : {0.0f, -1.0f}) {
    world_->Step(dt);
    EXPECT_EQ(listener.preSteps, 0) << dt;
    EXPECT_EQ(listener.postSteps, 0) << dt;
  }
  EXPECT_EQ(PositionOf(ball)[1], 10.0f);

  // Without a job manager the job runs on the calling thread.
  ASSERT_EQ(kiv::thread::JobManager::Instance(), nullptr);
  world_->StepAsync(0);
  // The count still reads 1 here, even with no worker involved, and is back at 0 after WaitStep.
  // Each StepAsync therefore needs its wait.
  EXPECT_EQ(world_->PendingSteps(), 1);
  world_->WaitStep();
  EXPECT_EQ(world_->PendingSteps(), 0);
  EXPECT_EQ(listener.preSteps, 1);
  EXPECT_EQ(listener.postSteps, 1);
  EXPECT_EQ(listener.lastDt, 0.0f);
  EXPECT_EQ(listener.lastWorld, world_);
  // A length of 0 moves nothing.
  EXPECT_EQ(PositionOf(ball)[1], 10.0f);
  // A second wait with nothing pending stays at 0.
  world_->WaitStep();
  EXPECT_EQ(world_->PendingSteps(), 0);

  // A manager whose lanes were never made runs the job inside Post.
  kiv::thread::JobManager jobs;
  world_->StepAsync(1.0f / 60.0f);
  world_->WaitStep();
  EXPECT_EQ(listener.preSteps, 2);
  EXPECT_EQ(listener.postSteps, 2);
  float v[3];
  ball->GetLinearVelocity(v);
  // One substep of gravity gives about -9.8 / 60 = -0.163, so a negative speed shows that the job
  // really stepped the world.
  EXPECT_LT(v[1], 0.0f);
}

TEST_F(PhysicsWorldTest, StepsAccumulateFixedSubsteps) {
  PhysicsBody* ball = DynamicSphere(0.5f, {0, 100, 0});
  world_->Step(1.0f / 120.0f);  // half a fixed step: Bullet carries it over
  float v[3];
  ball->GetLinearVelocity(v);
  EXPECT_EQ(v[1], 0.0f);
  // The second half completes one fixed step: 1/120 + 1/120 = 1/60, so exactly one substep runs
  // and the speed becomes about -0.163.
  world_->Step(1.0f / 120.0f);
  ball->GetLinearVelocity(v);
  EXPECT_NEAR(v[1], -9.8f / 60.0f, 1e-4f);
  // At most the maximum number of substeps per call.
  world_->SetMaxSubSteps(2);
  // One second holds 60 fixed steps, but the cap lets 2 run and Bullet drops the rest of the time.
  // With the earlier substep that makes 3, hence -9.8 * 3 / 60 = -0.49.
  world_->Step(1.0f);
  ball->GetLinearVelocity(v);
  EXPECT_NEAR(v[1], -9.8f * 3 / 60.0f, 1e-4f);
}

// Removes itself (and optionally another listener) when it hears the post-step.
class LeavingListener : public RecordingListener {
 public:
  // Records the call first, so the count is right even though the listener then leaves the list
  // that is being walked. It hears no later post-step, so the addition happens once.
  void PostStep(PhysicsWorld* world, float dt) override {
    RecordingListener::PostStep(world, dt);
    world->RemoveListener(this, nullptr);
    if (also) world->RemoveListener(also, nullptr);
    if (added) world->AddListener(added, nullptr);
  }
  // Both pointers are optional and not owned; null skips that part of the callback.
  PhysicsListener* also = nullptr;
  PhysicsListener* added = nullptr;
};

// The post-step walk goes in the order of adding: first, leaving, later. While it is at the second
// entry, that listener removes itself and the third and appends a newcomer, so the walk has to
// cope with a list that shrinks and grows under it.
TEST_F(PhysicsWorldTest, ListenersRemovedDuringAWalkAreSkippedAndLeaveNoEmptySlot) {
  RecordingListener first, later, newcomer;
  LeavingListener leaving;
  leaving.also = &later;
  leaving.added = &newcomer;
  world_->AddListener(&first, nullptr);
  world_->AddListener(&leaving, nullptr);
  world_->AddListener(&later, nullptr);
  world_->Step(1.0f / 60.0f);
  EXPECT_EQ(first.postSteps, 1);
  EXPECT_EQ(leaving.postSteps, 1);
  // The pre-step walk was over before the removal, so this listener heard one half of the step and
  // not the other.
  EXPECT_EQ(later.preSteps, 1);
  EXPECT_EQ(later.postSteps, 0);           // removed before its turn
  EXPECT_EQ(newcomer.postSteps, 0);        // added during the walk: heard from the next walk on
  EXPECT_EQ(world_->ListenerCount(), 2u);  // first, newcomer
  world_->Step(1.0f / 60.0f);
  EXPECT_EQ(first.postSteps, 2);
  EXPECT_EQ(leaving.postSteps, 1);
  EXPECT_EQ(newcomer.preSteps, 1);
  EXPECT_EQ(newcomer.postSteps, 1);
  // Outside a walk only the first occurrence goes.
  world_->AddListener(&first, nullptr);
  // The list holds first, newcomer, first at this point, as duplicates are accepted. Removing one
  // entry brings the count from 3 back to 2.
  world_->RemoveListener(&first, nullptr);
  EXPECT_EQ(world_->ListenerCount(), 2u);
}

// Bullet reports added contacts for objects that carry the custom material flag. The flag has to
// stay as long as at least one contact listener is left on the object, and go with the last one.
TEST_F(PhysicsWorldTest, AContactListenerMarksItsObjectForBulletsReports) {
  PhysicsBody* box = StaticBox(1, 1, 1, {0, 0, 0});
  const auto flagged = [&] {
    return (box->GetRigidBody()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) != 0;
  };
  RecordingListener a, b;
  EXPECT_FALSE(flagged());
  world_->AddListener(&a, box);
  world_->AddListener(&b, box);
  EXPECT_TRUE(flagged());
  EXPECT_EQ(box->GetContactListeners(), (std::vector<PhysicsListener*>{&a, &b}));
  world_->RemoveListener(&a, box);
  // One listener is still registered, so clearing the flag at the first removal would cut it off
  // from its contacts.
  EXPECT_TRUE(flagged());
  world_->RemoveListener(&b, box);
  EXPECT_FALSE(flagged());
  // Other flags stay.
  EXPECT_TRUE(box->GetRigidBody()->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT);
}

// A filter that pairs everything, whatever the groups.
class PairEverything : public GroupMaskFilter {
 public:
  // Ignores both objects and counts the question, which lets the test tell that the filter was
  // asked at all.
  bool ShouldCollide(PhysicsObject*, PhysicsObject*) override {
    ++shouldCollide;
    return true;
  }
};

std::vector<PhysicsObject*> Overlapping(const PhysicsGhost* ghost) { return ghost->GetOverlappingObjects(); }

// Searches one copy of the list, so both iterators belong to the same container. Passing null asks
// whether an overlapping object without an owner is listed, since such objects appear as null
// entries.
bool Lists(const PhysicsGhost* ghost, const PhysicsObject* object) {
  const auto list = Overlapping(ghost);
  return std::find(list.begin(), list.end(), object) != list.end();
}

// Bullet's rule needs both directions: the group of each object must be in the mask of the other.
// Against the ghost (group 1, mask 1), group 1 with mask 0xFFFF passes both ways, while group 2
// fails because 2 & 1 is 0.
TEST_F(PhysicsWorldTest, PairingFollowsBulletsGroupRuleWithoutAFilterAndTheFilterWithOne) {
  PhysicsGhost* ghost = manager_.CreateGhost(Shape(*Box(4, 4, 4)));
  ghost->SetCollisionFilter(1, 1);
  world_->AddObject(ghost);
  PhysicsBody* same = StaticBox(1, 1, 1, {0, 0, 0});
  same->SetCollisionFilter(1, 0xFFFF);
  PhysicsBody* other = StaticBox(1, 1, 1, {0.5f, 0, 0});
  other->SetCollisionFilter(2, 0xFFFF);
  // An object made outside the physics layer, overlapping the ghost.
  btSphereShape rawShape(0.5f);
  btCollisionObject raw;
  raw.setCollisionShape(&rawShape);
  world_->GetDynamicsWorld()->addCollisionObject(&raw, 1, 0xFFFF);

  world_->Step(1.0f / 60.0f);
  EXPECT_TRUE(Lists(ghost, same));
  EXPECT_FALSE(Lists(ghost, other));
  // Bullet's own rule admits the raw object; it has no owner.
  EXPECT_EQ(ghost->GetOverlappingCount(), 2);
  EXPECT_TRUE(Lists(ghost, nullptr));

  // Pairs made from now on are the filter's: everything owned, nothing without owner.
  world_->GetDynamicsWorld()->removeCollisionObject(&raw);
  // Bullet keeps pairs it has already made, so a new filter does not judge them again. Taking the
  // ghost and the raw object out and adding them back forces fresh pairs.
  world_->RemoveObject(ghost);
  PairEverything filter;
  world_->SetCollisionFilter(&filter);
  EXPECT_EQ(world_->GetCollisionFilter(), &filter);
  EXPECT_EQ(gContactAddedCallback, &PhysicsWorld::ContactAddedCallback);
  world_->AddObject(ghost);
  world_->GetDynamicsWorld()->addCollisionObject(&raw, 1, 0xFFFF);
  world_->Step(1.0f / 60.0f);
  EXPECT_GT(filter.shouldCollide, 0);
  EXPECT_TRUE(Lists(ghost, same));
  EXPECT_TRUE(Lists(ghost, other));
  EXPECT_FALSE(Lists(ghost, nullptr));
  // Again 2, but other objects than before: the two bodies, without the raw one.
  EXPECT_EQ(ghost->GetOverlappingCount(), 2);
  // An index past the end answers null.
  EXPECT_EQ(ghost->GetOverlappingObject(5), nullptr);

  // The raw object and the filter are locals of this test, so the world has to let go of both
  // before they are destroyed.
  world_->GetDynamicsWorld()->removeCollisionObject(&raw);
  world_->SetCollisionFilter(nullptr);
  EXPECT_EQ(gContactAddedCallback, nullptr);
  EXPECT_EQ(world_->GetCollisionFilter(), nullptr);
}

TEST_F(PhysicsWorldTest, TheFiltersNarrowPhaseAnswerDecidesWhetherBodiesTouch) {
  for (bool needs : {true, false}) {
    SCOPED_TRACE(needs);
    GroupMaskFilter filter;
    filter.needs = needs;
    world_->SetCollisionFilter(&filter);
    PhysicsBody* floor = StaticBox(10, 1, 10, {0, -0.5f, 0});
    PhysicsBody* ball = DynamicSphere(0.5f, {0, 1, 0});
    Run(120);
    // The question is asked in both rounds, so the pair got through the broad phase and the
    // difference below comes from the narrow-phase answer alone.
    EXPECT_GT(filter.needsCollision, 0);
    if (needs) {
      // The floor is 1 high and centred at -0.5, so its top is at 0 and a ball of radius 0.5 rests
      // with its centre at 0.5.
      EXPECT_NEAR(PositionOf(ball)[1], 0.5f, 0.05f);
    } else {
      // The underside of the floor is at -1, so a centre below that has gone right through.
      EXPECT_LT(PositionOf(ball)[1], -1.0f);
    }
    // The filter ends with this round of the loop, so it is detached first. The bodies go too, so
    // that the second round starts without them.
    world_->SetCollisionFilter(nullptr);
    manager_.DestroyRigidBody(ball);
    manager_.DestroyRigidBody(floor);
  }
}

TEST_F(PhysicsWorldTest, ANewGroupAndMaskTakeEffectAtTheNextStep) {
  GroupMaskFilter filter;
  world_->SetCollisionFilter(&filter);
  PhysicsGhost* ghost = manager_.CreateGhost(Shape(*Box(4, 4, 4)));
  ghost->SetCollisionFilter(1, 1);
  world_->AddObject(ghost);
  PhysicsBody* body = StaticBox(1, 1, 1, {0, 0, 0});
  body->SetCollisionFilter(1, 1);
  world_->Step(1.0f / 60.0f);
  ASSERT_TRUE(Lists(ghost, body));
  // Kept to show later that the change of group made the world ask the filter again instead of
  // reusing the old pair.
  const int asked = filter.shouldCollide;
  // Unchanged values leave the object where it is.
  body->SetCollisionFilter(1, 1);
  EXPECT_EQ(body->GetWorld(), world_);
  // The ghost has group 1 and mask 1, so 2 & 1 is 0 and the pair has to go, although the body
  // stays in the same world. Mask 3 with group 1 further down shares bit 1 again and brings the
  // pair back.
  body->SetCollisionFilter(2, 2);
  EXPECT_EQ(body->GetWorld(), world_);
  EXPECT_EQ(body->GetCollisionGroup(), 2);
  EXPECT_EQ(body->GetCollisionMask(), 2);
  world_->Step(1.0f / 60.0f);
  EXPECT_FALSE(Lists(ghost, body));
  EXPECT_GT(filter.shouldCollide, asked);
  body->SetCollisionFilter(1, 3);
  world_->Step(1.0f / 60.0f);
  EXPECT_TRUE(Lists(ghost, body));
}

// AddObject leaves such a body out without an error, so a caller has to look at GetWorld to learn
// whether it went in.
TEST_F(PhysicsWorldTest, ObjectsOfAShapeWithoutGeometryStayOutOfTheWorld) {
  PhysicsBody* body = manager_.CreateRigidBody(manager_.CreateShape(CollisionDef()));
  world_->AddObject(body);
  EXPECT_EQ(body->GetWorld(), nullptr);
  EXPECT_EQ(world_->GetDynamicsWorld()->getNumCollisionObjects(), 0);
}

// The world is made by the first GetWorld, not by the manager's constructor, and HasWorld does not
// create it. Destroying it twice does no harm, and a later GetWorld makes a new one.
TEST(PhysicsManager, GetWorldTwiceGivesOneWorld) {
  PhysicsManager manager;
  EXPECT_FALSE(manager.HasWorld());
  PhysicsWorld* world = manager.GetWorld();
  EXPECT_EQ(manager.GetWorld(), world);
  manager.DestroyWorld();
  EXPECT_FALSE(manager.HasWorld());
  manager.DestroyWorld();
  EXPECT_NE(manager.GetWorld(), nullptr);
}

// Two bodies and a ghost share one shape, which counts once. Destroying an object through a
// manager that did not create it must leave the counts of both managers as they were.
TEST(PhysicsManager, DestroyIgnoresNullAndObjectsOfOthers) {
  PhysicsManager manager, stranger;
  manager.DestroyAll();  // nothing to do
  PhysicsShape* shape = manager.CreateShape(physics_test::DefOf(*Box(1, 1, 1)));
  PhysicsBody* body = manager.CreateRigidBody(shape);
  PhysicsGhost* ghost = manager.CreateGhost(shape);
  PhysicsBody* other = manager.CreateRigidBody(shape);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  PhysicsHinge* hinge = manager.CreateHinge(body, other, identity, identity);
  PhysicsShape* foreignShape = stranger.CreateShape(physics_test::DefOf(*Box(1, 1, 1)));
  PhysicsBody* foreign = stranger.CreateRigidBody(foreignShape);

  manager.DestroyRigidBody(nullptr);
  manager.DestroyRigidBody(foreign);
  manager.DestroyGhost(nullptr);
  manager.DestroyShape(foreignShape);
  manager.DestroyConstraint(nullptr);
  EXPECT_EQ(manager.BodyCount(), 2u);
  EXPECT_EQ(manager.GhostCount(), 1u);
  EXPECT_EQ(manager.ShapeCount(), 1u);
  EXPECT_EQ(manager.ConstraintCount(), 1u);
  EXPECT_EQ(stranger.BodyCount(), 1u);
  EXPECT_EQ(stranger.ShapeCount(), 1u);

  // The hinge goes before one of the bodies it joins, because a Bullet constraint refers to its
  // bodies.
  manager.DestroyConstraint(hinge);
  manager.DestroyRigidBody(body);
  EXPECT_EQ(manager.BodyCount(), 1u);
  EXPECT_EQ(manager.ConstraintCount(), 0u);
  manager.DestroyAll();
  EXPECT_EQ(manager.BodyCount(), 0u);
  EXPECT_EQ(manager.GhostCount(), 0u);
  EXPECT_EQ(manager.ShapeCount(), 0u);
  (void)ghost;
}

// Destroying an object or constraint also takes it out of the world it is in. Destroying the world
// works the other way round: its objects stay with the manager and forget the world, so they hold
// no stale pointer and can be added to the next one.
TEST(PhysicsManager, ObjectsLeaveTheWorldWhenTheyOrTheWorldGo) {
  PhysicsManager manager;
  PhysicsWorld* world = manager.GetWorld();
  PhysicsShape* shape = manager.CreateShape(physics_test::DefOf(*Box(1, 1, 1)));
  PhysicsBody* a = manager.CreateRigidBody(shape);
  PhysicsBody* b = manager.CreateRigidBody(shape);
  PhysicsGhost* ghost = manager.CreateGhost(shape);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  PhysicsHinge* hinge = manager.CreateHinge(a, b, identity, identity);
  world->AddObject(a);
  world->AddObject(b);
  world->AddObject(ghost);
  world->AddConstraint(hinge);
  EXPECT_EQ(world->GetDynamicsWorld()->getNumCollisionObjects(), 3);
  EXPECT_EQ(world->GetDynamicsWorld()->getNumConstraints(), 1);
  manager.DestroyConstraint(hinge);
  EXPECT_EQ(world->GetDynamicsWorld()->getNumConstraints(), 0);
  manager.DestroyRigidBody(a);
  EXPECT_EQ(world->GetDynamicsWorld()->getNumCollisionObjects(), 2);
  manager.DestroyWorld();
  EXPECT_EQ(b->GetWorld(), nullptr);
  EXPECT_EQ(ghost->GetWorld(), nullptr);
  // A later world takes them again.
  world = manager.GetWorld();
  world->AddObject(b);
  EXPECT_EQ(b->GetWorld(), world);
}

}  // namespace
