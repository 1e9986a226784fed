// Rigid bodies, ghosts, hinges, contact reports and ray casts, checked by stepping real Bullet
// worlds.
#include "Physics/PhysicsObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "core/Quaternion.h"

namespace {

using physics_test::Box;
using physics_test::DefOf;
using physics_test::Ground;
using physics_test::GroupMaskFilter;
using physics_test::PhysicsScene;
using physics_test::RecordingListener;
using physics_test::Sphere;

// Rounds to the same float as the 3.1415927f that the hinge's default limits are compared with
// below.
constexpr float kPi = 3.14159265f;

// Adds nothing to the scene; it gives these tests a suite name of their own.
class PhysicsBodyTest : public PhysicsScene {};

TEST_F(PhysicsBodyTest, ANewBodyIsDynamicWithoutMassAndNothingMovesIt) {
  PhysicsShape* ball = Shape(*Sphere(0.5f));
  // The defaults are checked on a new body each time, before its type is set, and then all three
  // types must stay put.
  for (std::int32_t type : {PhysicsBody::kStatic, PhysicsBody::kKinematic, PhysicsBody::kDynamic}) {
    SCOPED_TRACE(type);
    PhysicsBody* body = manager_.CreateRigidBody(ball);
    EXPECT_EQ(body->GetBodyType(), PhysicsBody::kDynamic);
    EXPECT_EQ(body->GetMass(), 0.0f);
    // Bullet multiplies impulses and forces by the inverse mass, so zero makes the body immovable
    // even while its type says dynamic.
    EXPECT_EQ(body->GetRigidBody()->getInvMass(), 0.0f);
    EXPECT_EQ(body->GetShape(), ball);
    EXPECT_EQ(body->GetKind(), PhysicsObject::kBody);
    EXPECT_EQ(body->GetCollisionGroup(), 0xFFFF);
    EXPECT_EQ(body->GetCollisionMask(), 0xFFFF);
    EXPECT_EQ(body->GetUserData(), nullptr);
    EXPECT_TRUE(body->IsSleepingAllowed());
    body->SetBodyType(type);
    const float at[3] = {0, 5, 0}, rotation[4] = {0, 0, 0, 1};
    body->SetTransform(at, rotation);
    world_->AddObject(body);
    const float push[3] = {100, 100, 100}, centre[3] = {0, 0, 0}, side[3] = {0.5f, 0, 0};
    body->ApplyImpulse(push, centre);
    body->ApplyImpulse(push, side);
    body->ApplyCentralForce(push);
    Run(30);
    // Compared without tolerance: a single step of gravity or one effective impulse would show.
    EXPECT_EQ(PositionOf(body), (Point3{0, 5, 0}));
    manager_.DestroyRigidBody(body);
  }
}

TEST_F(PhysicsBodyTest, BodyTypesSetBulletsFlagsAndActivation) {
  PhysicsBody* body = manager_.CreateRigidBody(Shape(*Sphere(0.5f)));
  btRigidBody* rb = body->GetRigidBody();
  // A flag that has nothing to do with the body type. It must survive every SetBodyType below,
  // which may touch only the static and kinematic bits.
  rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  struct Case {
    std::int32_t type;
    int flags;  // of static 1, kinematic 2
    int state;
  };
  // The last row is a type that does not exist. GetBodyType gives the 7 back as it was set, while
  // Bullet's flags and activation state are those of a static body.
  const Case cases[] = {
      {PhysicsBody::kKinematic, btCollisionObject::CF_KINEMATIC_OBJECT, DISABLE_DEACTIVATION},
      {PhysicsBody::kDynamic, 0, ACTIVE_TAG},
      {PhysicsBody::kStatic, btCollisionObject::CF_STATIC_OBJECT, DISABLE_SIMULATION},
      {7, btCollisionObject::CF_STATIC_OBJECT, DISABLE_SIMULATION},
  };
  // Bullet's setActivationState does nothing while the state is DISABLE_DEACTIVATION or
  // DISABLE_SIMULATION. The kinematic case leaves the first of these behind, so without the forced
  // state the dynamic case could not reach ACTIVE_TAG.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Start each from an active dynamic body so the guarded state setter can act.
    rb->forceActivationState(ACTIVE_TAG);
    body->SetBodyType(PhysicsBody::kDynamic);
    // Set after the switch to dynamic above, so a zero found later can come only from the call
    // under test.
    rb->setDeactivationTime(5);
    body->SetBodyType(c.type);
    EXPECT_EQ(body->GetBodyType(), c.type);
    const int kinds = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
    EXPECT_EQ(rb->getCollisionFlags() & kinds, c.flags);
    EXPECT_TRUE(rb->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    EXPECT_EQ(rb->getActivationState(), c.state);
    if (c.type == PhysicsBody::kDynamic) {
      EXPECT_EQ(rb->getDeactivationTime(), 0.0f);
    }
  }
  // A state that keeps the body awake or out of the simulation is not overwritten.
  rb->forceActivationState(DISABLE_DEACTIVATION);
  // A static body would take DISABLE_SIMULATION, but the guarded setter keeps what it finds.
  body->SetBodyType(PhysicsBody::kStatic);
  EXPECT_EQ(rb->getActivationState(), DISABLE_DEACTIVATION);
}

TEST_F(PhysicsBodyTest, SleepingAndWakingFollowTheBodyType) {
  PhysicsBody* body = manager_.CreateRigidBody(Shape(*Sphere(0.5f)));
  btRigidBody* rb = body->GetRigidBody();
  struct Case {
    std::int32_t type;
    int before;
    bool allowed;
    int after;
  };
  // Forbidding sleep gives DISABLE_DEACTIVATION whatever the type or the state before. Allowing it
  // on a dynamic body gives one of two states: ISLAND_SLEEPING if it was asleep or out of the
  // simulation, otherwise ACTIVE_TAG. Kinematic and static bodies go to their type's own state,
  // except that the last row's DISABLE_DEACTIVATION is kept.
  const Case cases[] = {
      {PhysicsBody::kDynamic, ACTIVE_TAG, false, DISABLE_DEACTIVATION},
      {PhysicsBody::kStatic, DISABLE_SIMULATION, false, DISABLE_DEACTIVATION},
      {PhysicsBody::kDynamic, ISLAND_SLEEPING, true, ISLAND_SLEEPING},
      {PhysicsBody::kDynamic, DISABLE_SIMULATION, true, ISLAND_SLEEPING},
      {PhysicsBody::kDynamic, DISABLE_DEACTIVATION, true, ACTIVE_TAG},
      {PhysicsBody::kDynamic, WANTS_DEACTIVATION, true, ACTIVE_TAG},
      {PhysicsBody::kKinematic, ACTIVE_TAG, true, DISABLE_DEACTIVATION},
      {PhysicsBody::kStatic, ACTIVE_TAG, true, DISABLE_SIMULATION},
      {PhysicsBody::kStatic, DISABLE_DEACTIVATION, true, DISABLE_DEACTIVATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.before << " " << c.allowed);
    body->SetBodyType(c.type);
    // Forced after the type is set, since SetBodyType changes the activation state itself.
    rb->forceActivationState(c.before);
    body->SetSleepingAllowed(c.allowed);
    EXPECT_EQ(rb->getActivationState(), c.after);
    EXPECT_EQ(body->IsSleepingAllowed(), c.allowed);
  }

  // Waking acts on dynamic bodies that Bullet may put to sleep.
  body->SetBodyType(PhysicsBody::kDynamic);
  // The last row of the table left sleeping allowed, so the body may be put to sleep and woken
  // here.
  rb->forceActivationState(ISLAND_SLEEPING);
  EXPECT_FALSE(body->IsAwake());
  body->SetAwake(true);
  EXPECT_EQ(rb->getActivationState(), ACTIVE_TAG);
  EXPECT_TRUE(body->IsAwake());
  // This only asks for sleep. The state becomes WANTS_DEACTIVATION, and the body counts as awake
  // until Bullet really puts it to sleep.
  body->SetAwake(false);
  EXPECT_EQ(rb->getActivationState(), WANTS_DEACTIVATION);
  EXPECT_TRUE(body->IsAwake());
  // Neither state may be lost to a request for sleep: one keeps the body awake for good, the other
  // keeps it out of the simulation.
  for (int kept : {DISABLE_DEACTIVATION, DISABLE_SIMULATION}) {
    rb->forceActivationState(kept);
    body->SetAwake(false);
    EXPECT_EQ(rb->getActivationState(), kept);
  }
  body->SetBodyType(PhysicsBody::kKinematic);
  rb->forceActivationState(ACTIVE_TAG);
  // On a kinematic body the request is ignored, even from an active state.
  body->SetAwake(false);
  EXPECT_EQ(rb->getActivationState(), ACTIVE_TAG);
}

TEST_F(PhysicsBodyTest, ImpulsesDampingFactorsAndMass) {
  PhysicsBody* body = DynamicSphere(0.5f, {0, 0, 0}, 2);
  world_->SetGravity(std::array<float, 3>{0, 0, 0}.data());
  EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
  const float impulse[3] = {4, 0, 0};
  const float centre[3] = {0, 0, 0};
  body->ApplyImpulse(impulse, centre);
  float v[3], w[3];
  body->GetLinearVelocity(v);
  body->GetAngularVelocity(w);
  // An impulse of 4 on a mass of 2 adds a speed of 2. It goes through the centre, so there is no
  // spin.
  EXPECT_FLOAT_EQ(v[0], 2.0f);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(w[2], 0.0f);
  // Off the centre the body starts turning as well.
  const float top[3] = {0, 0.5f, 0};
  body->ApplyImpulse(impulse, top);
  body->GetLinearVelocity(v);
  body->GetAngularVelocity(w);
  EXPECT_FLOAT_EQ(v[0], 4.0f);
  // The torque impulse is (0, 0.5, 0) x (4, 0, 0) = (0, 0, -2). A solid sphere of this size and
  // mass has an inertia of 0.4 x 2 x 0.25 = 0.2, which makes about -10; the test asks only for the
  // direction and a clear turn.
  EXPECT_LT(w[2], -1.0f);

  // The linear factor scales what impulses and forces do per axis.
  const float factor[3] = {1, 0, 0.5f};
  body->SetLinearFactor(factor);
  float got[3];
  body->GetLinearFactor(got);
  EXPECT_EQ(got[1], 0.0f);
  const float zero[3] = {0, 0, 0};
  // Clears the speed gathered so far, so the next readings show the scaled impulse alone.
  body->SetLinearVelocity(zero);
  const float upAndAhead[3] = {0, 2, 2};
  body->ApplyImpulse(upAndAhead, centre);
  body->GetLinearVelocity(v);
  EXPECT_EQ(v[1], 0.0f);
  // 2 divided by the mass is 1 on both axes; the factor then leaves 0 of it on y and 0.5 on z.
  EXPECT_FLOAT_EQ(v[2], 0.5f);

  struct Damping {
    float linear, angular, storedLinear, storedAngular;
  };
  // Damping is clamped to the range 0 to 1: 2 is stored as 1 and -1 as 0, while values inside the
  // range pass unchanged.
  for (const Damping& d : {Damping{2, -1, 1, 0}, Damping{0.25f, 0.5f, 0.25f, 0.5f}}) {
    body->SetDamping(d.linear, d.angular);
    EXPECT_EQ(body->GetLinearDamping(), d.storedLinear);
    EXPECT_EQ(body->GetAngularDamping(), d.storedAngular);
  }
  body->SetFriction(0.7f);
  body->SetRestitution(0.3f);
  EXPECT_FLOAT_EQ(body->GetFriction(), 0.7f);
  EXPECT_FLOAT_EQ(body->GetRestitution(), 0.3f);
}

TEST_F(PhysicsBodyTest, RotationsAreConjugatedOnTheWayToBulletAndBack) {
  PhysicsBody* body = manager_.CreateRigidBody(Shape(*Box(1, 2, 3)));
  PhysicsGhost* ghost = manager_.CreateGhost(body->GetShape());
  const float half = std::sqrt(0.5f);
  // The engine's quaternions turn the opposite way to Bullet's, so this one must reach Bullet with
  // z negated.
  const float q[4] = {0, 0, half, half};  // a quarter turn about z
  const float at[3] = {1, 2, 3};
  // Body and ghost go through the same steps, as both must convert alike.
  for (PhysicsObject* object : std::initializer_list<PhysicsObject*>{body, ghost}) {
    SCOPED_TRACE(object->GetKind());
    object->SetTransform(at, q);
    float back[4];
    object->GetRotation(back);
    // Bullet keeps the rotation as a matrix, so the quaternion is computed back from it and
    // matches only within a tolerance.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], q[i], 1e-6f);
    const btQuaternion bullet = object->GetCollisionObject()->getWorldTransform().getRotation();
    EXPECT_NEAR(bullet.z(), -half, 1e-6f);
    EXPECT_EQ(PositionOf(object), (Point3{1, 2, 3}));
    // Bullet's basis turns a point as the engine's quaternion does.
    const btVector3 turned = object->GetCollisionObject()->getWorldTransform().getBasis() * btVector3(1, 0, 0);
    float expected[3];
    const float xAxis[3] = {1, 0, 0};
    // Both ways give (0, -1, 0): Bullet's half of the pair is a quarter turn backwards about z.
    // Dropping the conjugation on both the way in and the way out would pass the round trip above,
    // but not this.
    kiv::Quaternion::Rotate(q, xAxis, expected);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], expected[i], 1e-6f);

    const float moved[3] = {-4, 0, 0};
    // Setting the position must keep the rotation, and setting the rotation below must keep the
    // position.
    object->SetPosition(moved);
    object->GetRotation(back);
    EXPECT_NEAR(back[2], half, 1e-6f);
    EXPECT_EQ(PositionOf(object), (Point3{-4, 0, 0}));
    const float identity[4] = {0, 0, 0, 1};
    object->SetRotation(identity);
    EXPECT_EQ(PositionOf(object), (Point3{-4, 0, 0}));
    object->GetRotation(back);
    EXPECT_NEAR(back[3], 1.0f, 1e-6f);
  }
}

TEST_F(PhysicsBodyTest, TheOffsetIsTheIdentityUntilItIsSet) {
  PhysicsBody* body = manager_.CreateRigidBody(Shape(*Box(1, 1, 1)));
  const float half = std::sqrt(0.5f);
  const float q[4] = {0, 0, half, half};
  const float at[3] = {10, 0, 0};
  // With no offset set, this has to act like a plain SetTransform.
  body->SetTransformWithOffset(at, q);
  EXPECT_EQ(PositionOf(body), (Point3{10, 0, 0}));
  float back[4];
  body->GetRotation(back);
  EXPECT_NEAR(back[2], half, 1e-6f);

  // The offset is applied first, in the body's frame.
  const float offset[3] = {1, 0, 0}, none[4] = {0, 0, 0, 1};
  body->SetOffset(offset, none);
  body->SetTransformWithOffset(at, q);
  float turned[3];
  // The offset turns with the body: (1, 0, 0) becomes (0, -1, 0), so the body lands at (10, -1, 0)
  // and not at (11, 0, 0).
  kiv::Quaternion::Rotate(q, offset, turned);
  const Point3 p = PositionOf(body);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[static_cast<std::size_t>(i)], at[i] + turned[i], 1e-6f);
  // The rigid body and its motion state agree.
  const btVector3 origin = body->GetRigidBody()->getWorldTransform().getOrigin();
  EXPECT_NEAR(origin.x(), p[0], 1e-6f);
  EXPECT_NEAR(origin.y(), p[1], 1e-6f);
}

TEST_F(PhysicsBodyTest, ADynamicSphereComesToRestOnAStaticBoxInsideAGhost) {
  // Box takes full sizes, so a height of 1 centred at -0.5 puts the top of the floor at y = 0.
  PhysicsBody* floor = StaticBox(4, 1, 4, {0, -0.5f, 0});
  PhysicsBody* ball = DynamicSphere(0.5f, {0.3f, 3, -0.2f});
  // Centred on the origin, the ghost reaches from -3 to 3 on each axis and holds both the floor
  // and the resting ball.
  PhysicsGhost* ghost = manager_.CreateGhost(Shape(*Box(6, 6, 6)));
  world_->AddObject(ghost);
  EXPECT_EQ(ghost->GetKind(), PhysicsObject::kGhost);
  EXPECT_EQ(ghost->GetWorld(), world_);
  Run(300);
  const Point3 at = PositionOf(ball);
  EXPECT_NEAR(at[0], 0.3f, 0.01f);
  // At rest the centre lies one radius above the floor.
  EXPECT_NEAR(at[1], 0.5f, 0.02f);
  EXPECT_NEAR(at[2], -0.2f, 0.01f);
  float v[3];
  ball->GetLinearVelocity(v);
  EXPECT_LT(std::fabs(v[1]), 0.01f);
  const auto listed = ghost->GetOverlappingObjects();
  // The count and the list are separate calls and have to agree.
  EXPECT_EQ(ghost->GetOverlappingCount(), static_cast<std::int32_t>(listed.size()));
  EXPECT_NE(std::find(listed.begin(), listed.end(), ball), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), floor), listed.end());
  // A ghost pushes nothing: the ball inside it rests on the floor, not on the ghost.
  EXPECT_TRUE(ghost->GetCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);

  // Moved away, the ghost no longer lists the moving ball. (Bullet keeps a pair of two objects
  // that it counts as static, the ghost and the floor, until one of them leaves the world.)
  const float away[3] = {100, 0, 0};
  ghost->SetPosition(away);
  // Bullet renews its overlap pairs while stepping, so the list is read only after some steps.
  Run(2);
  const auto later = ghost->GetOverlappingObjects();
  EXPECT_EQ(std::find(later.begin(), later.end(), ball), later.end());
  // An index equal to the count is just past the end and gives null.
  EXPECT_EQ(ghost->GetOverlappingObject(ghost->GetOverlappingCount()), nullptr);
  world_->RemoveObject(floor);
  // The ball's pair went when the ghost moved and the floor's goes with the floor, so none is
  // left.
  EXPECT_EQ(ghost->GetOverlappingCount(), 0);
}

// A global, because Bullet's hook is a plain function pointer and cannot carry state.
int g_callbacks = 0;
// Counts Bullet's calls of the contact-added callback on the way to the world's.
bool CountingCallback(btManifoldPoint& point, const btCollisionObjectWrapper* a, int part0, int index0,
                      const btCollisionObjectWrapper* b, int part1, int index1) {
  ++g_callbacks;
  // The world's callback is what serves the listeners, so the call and its result must be passed
  // on.
  return PhysicsWorld::ContactAddedCallback(point, a, part0, index0, b, part1, index1);
}

class ContactTest : public PhysicsScene {
 protected:
  ContactTest() {
    world_->SetCollisionFilter(&filter_);
    // Bullet has one such hook for the whole process. The base class has already built the world
    // at this point, so a hook set there is replaced, not the other way round.
    gContactAddedCallback = &CountingCallback;
    g_callbacks = 0;
  }
  // A resting ball on a floor (materials 3 and 8): contacts come every step.
  void Scene() {
    floor_ = Body(Shape(*Box(4, 1, 4), 3), PhysicsBody::kStatic, 0, {0, -0.5f, 0});
    // With a radius of 0.5 and the floor's top at 0, the ball starts 0.01 deep in the floor and
    // touches it from the first step.
    ball_ = Body(Shape(*Sphere(0.5f), 8), PhysicsBody::kDynamic, 1, {0, 0.49f, 0});
  }
  GroupMaskFilter filter_;
  PhysicsBody* floor_ = nullptr;
  PhysicsBody* ball_ = nullptr;
};

TEST_F(ContactTest, WithoutListenersBulletReportsNothingAndTheFirstListenerReportsBothSides) {
  Scene();
  Run(10);
  // Bullet calls the hook only for objects that carry its custom material flag. The ball does
  // touch the floor here, so zero calls mean that neither object has the flag while nobody
  // listens.
  EXPECT_EQ(g_callbacks, 0);

  RecordingListener onBall;
  world_->AddListener(&onBall, ball_);
  Run(10);
  EXPECT_GT(g_callbacks, 0);
  ASSERT_GT(onBall.heard, 0);
  // This listener accepts every contact, so each question is followed by a report.
  EXPECT_EQ(onBall.asked, onBall.heard);
  const ContactInfo& c = onBall.last;
  EXPECT_EQ(c.self, ball_);
  EXPECT_EQ(c.other, floor_);
  EXPECT_EQ(c.materialSelf, 8u);
  EXPECT_EQ(c.materialOther, 3u);
  // The normal points from the floor towards the ball; the points sit on each surface.
  EXPECT_NEAR(c.normal[1], 1.0f, 1e-3f);
  EXPECT_NEAR(c.pointOnSelf[1], 0.0f, 0.02f);
  EXPECT_NEAR(c.pointOnOther[1], 0.0f, 0.02f);
  EXPECT_FLOAT_EQ(c.friction, 0.25f);  // 0.5 x 0.5, Bullet's combination

  // A listener on the floor alone hears the mirror image.
  world_->RemoveListener(&onBall, ball_);
  RecordingListener onFloor;
  world_->AddListener(&onFloor, floor_);
  // Remembered to show that the removed listener hears nothing more.
  const int heardByBall = onBall.heard;
  Run(5);
  EXPECT_EQ(onBall.heard, heardByBall);
  ASSERT_GT(onFloor.heard, 0);
  EXPECT_EQ(onFloor.last.self, floor_);
  EXPECT_EQ(onFloor.last.other, ball_);
  // With self and other swapped the normal turns round as well, as it points towards self.
  EXPECT_NEAR(onFloor.last.normal[1], -1.0f, 1e-3f);
  EXPECT_NEAR(onFloor.last.pointOnSelf[1], 0.0f, 0.02f);
  EXPECT_EQ(onFloor.last.materialSelf, 3u);
  EXPECT_EQ(onFloor.last.materialOther, 8u);

  // Without listeners again Bullet stops calling.
  world_->RemoveListener(&onFloor, floor_);
  // Starts from zero again, since the steps with listeners have raised the count.
  g_callbacks = 0;
  Run(5);
  EXPECT_EQ(g_callbacks, 0);
}

// Records, for every contact it hears, who it is and the restitution it saw.
class OrderedListener : public RecordingListener {
 public:
  // The log is held by reference and shared between listeners, which is what makes their order
  // visible. It must outlive them, so the tests declare it first.
  OrderedListener(int id, std::vector<std::pair<int, float>>& log) : id_(id), log_(log) {}
  bool AcceptContact(const ContactInfo& contact) override {
    asks.push_back(id_);
    return RecordingListener::AcceptContact(contact);
  }
  void OnContact(ContactInfo& contact) override {
    // Logged before the base class runs, as that may overwrite the restitution: the entry is what
    // this listener was given, not what it leaves.
    log_.push_back({id_, contact.restitution});
    RecordingListener::OnContact(contact);
  }
  // Shared by all listeners, so it also outlasts a test case and has to be cleared before the next
  // one.
  static inline std::vector<int> asks;  // who was asked, in order

 private:
  int id_;
  std::vector<std::pair<int, float>>& log_;
};

TEST_F(ContactTest, ARefusalOnEitherSideSilencesTheContact) {
  Scene();
  struct Case {
    bool floorAccepts, ballAccepts;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.floorAccepts << c.ballAccepts);
    std::vector<std::pair<int, float>> order;
    OrderedListener::asks.clear();
    // Ids 0 and 1 listen on the floor and id 2 on the ball, all writing to the same log.
    OrderedListener floorA(0, order), floorB(1, order), ballA(2, order);
    floorA.accept = c.floorAccepts;
    ballA.accept = c.ballAccepts;
    world_->AddListener(&floorA, floor_);
    world_->AddListener(&floorB, floor_);
    world_->AddListener(&ballA, ball_);
    Run(5);
    // Every listener of a side is asked, even after a refusal on that side.
    EXPECT_EQ(floorB.asked, floorA.asked);
    // A single refusal, on whichever side, silences the listeners of both.
    const bool heard = c.floorAccepts && c.ballAccepts;
    EXPECT_EQ(floorA.heard > 0, heard);
    EXPECT_EQ(floorB.heard > 0, heard);
    EXPECT_EQ(ballA.heard > 0, heard);
    // The side Bullet names first is asked first; after its refusal the second side is not
    // asked at all.
    ASSERT_FALSE(OrderedListener::asks.empty());
    // Bullet decides which object it names first, so the test reads the order from the first
    // question. Any id but 2 belongs to the floor.
    const bool floorFirst = OrderedListener::asks[0] != 2;
    const bool firstRefuses = floorFirst ? !c.floorAccepts : !c.ballAccepts;
    const int secondAsked = floorFirst ? ballA.asked : floorA.asked;
    const int firstAsked = floorFirst ? floorA.asked : ballA.asked;
    EXPECT_GT(firstAsked, 0);
    // When the first side accepts, the second is asked about the same contacts, so the counts are
    // equal.
    EXPECT_EQ(secondAsked, firstRefuses ? 0 : firstAsked);
    // The listeners are locals of this loop body, so the world must let go of them before they are
    // destroyed.
    world_->RemoveListener(&floorA, floor_);
    world_->RemoveListener(&floorB, floor_);
    world_->RemoveListener(&ballA, ball_);
  }
}

TEST_F(ContactTest, RestitutionWrittenByTheFirstSideReachesTheSecondAndTheSecondsReachesTheSolver) {
  floor_ = StaticBox(4, 1, 4, {0, -0.5f, 0});
  struct Case {
    const char* what;
    float ballWrites, floorWrites;
  };
  // A negative value means that the listener leaves the restitution as it finds it.
  const Case cases[] = {
      {"the ball's listener sets 1, the floor's keeps it", 1, -1},
      {"the floor's listener sets 1, the ball's keeps it", -1, 1},
      {"the ball's listener sets 1, the floor's 0", 1, 0},
      {"the ball's listener sets 0, the floor's 1", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ball_ = DynamicSphere(0.5f, {0, 2, 0});
    std::vector<std::pair<int, float>> order;
    OrderedListener onBall(0, order), onFloor(1, order);
    onBall.setRestitution = c.ballWrites;
    onFloor.setRestitution = c.floorWrites;
    world_->AddListener(&onBall, ball_);
    world_->AddListener(&onFloor, floor_);
    float highest = -1;
    for (int i = 0; i < 120; ++i) {
      world_->Step(1.0f / 60.0f);
      // Heights count only from the first contact on; otherwise the drop from y = 2 would pass for
      // a bounce.
      if (!order.empty()) highest = std::max(highest, PositionOf(ball_)[1]);
    }
    ASSERT_GE(order.size(), 2u);
    // Reports come in pairs, first side then second; the second sees what the first left.
    const float writes[2] = {c.ballWrites, c.floorWrites};
    // A listener's id is also its index into writes: 0 for the ball, 1 for the floor.
    const int first = order[0].first, second = order[1].first;
    ASSERT_NE(first, second);
    const float firstLeaves = writes[first] >= 0 ? writes[first] : order[0].second;
    EXPECT_EQ(order[1].second, firstLeaves);
    // The last writer wins. In the first two cases that is 1 in either order. When the ball writes
    // 1 and the floor 0, the solver gets 0 if the ball is reported first and 1 if the floor is, so
    // the expectation follows the order just observed.
    const float solverUses = writes[second] >= 0 ? writes[second] : firstLeaves;
    if (solverUses == 1.0f) {
      // A full bounce carries the centre well above 1, while without one it stays near its resting
      // height of 0.5.
      EXPECT_GT(highest, 1.0f);
    } else {
      EXPECT_LT(highest, 0.6f);
    }
    world_->RemoveListener(&onBall, ball_);
    world_->RemoveListener(&onFloor, floor_);
    // The next case drops a new ball, free of this one's speed and contacts.
    manager_.DestroyRigidBody(ball_);
  }
}

class RayTest : public PhysicsScene {
 protected:
  // A closed box of triangles around the origin (half size 1), faces pointing outwards.
  PhysicsBody* ClosedMesh(std::uint32_t material) {
    auto mesh = std::make_unique<MeshShapeDef>();
    for (float x : {-1.0f, 1.0f})
      for (float y : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) mesh->vertices.push_back({x, y, z});
    // Vertex i has x = bit 2, y = bit 1, z = bit 0 (1 for +1).
    mesh->indices = {0, 1, 3, 0, 3, 2,   // -x
                     4, 6, 7, 4, 7, 5,   // +x
                     0, 4, 5, 0, 5, 1,   // -y
                     2, 3, 7, 2, 7, 6,   // +y
                     0, 2, 6, 0, 6, 4,   // -z
                     1, 5, 7, 1, 7, 3};  // +z
    return Body(manager_.CreateShape(DefOf(*mesh, material)), PhysicsBody::kStatic, 0, {0, 0, 0});
  }
};

TEST_F(RayTest, FrontFacesAreHitAndBackFacesNever) {
  PhysicsBody* cube = ClosedMesh(42);
  RayHit hit;
  // The ray is off the axis so that it does not meet the face on the diagonal where its two
  // triangles join, which runs through y = z.
  const float outside[3] = {-5, 0.2f, 0.1f}, through[3] = {5, 0.2f, 0.1f};
  ASSERT_TRUE(world_->RayCast(outside, through, 0xFFFF, 0xFFFF, hit, nullptr));
  EXPECT_EQ(hit.object, cube);
  EXPECT_NEAR(hit.point[0], -1.0f, 1e-4f);
  EXPECT_NEAR(hit.point[1], 0.2f, 1e-4f);
  EXPECT_NEAR(hit.normal[0], -1.0f, 1e-4f);
  // A length and not a fraction of the ray: from x = -5 to the face at -1 is 4, where the fraction
  // would be 0.4.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  EXPECT_EQ(hit.materialId, 42u);

  // From inside every face is a back face.
  const float centre[3] = {0.1f, 0.2f, 0.3f};
  for (Point3 to : {Point3{5, 0.2f, 0.3f}, Point3{0.1f, -5, 0.3f}, Point3{0.1f, 0.2f, 5}}) {
    // Filled in beforehand, so the null below must have been written by the ray cast.
    hit.object = cube;
    EXPECT_FALSE(world_->RayCast(centre, to.data(), 0xFFFF, 0xFFFF, hit, nullptr));
    EXPECT_EQ(hit.object, nullptr);
  }
}

TEST_F(RayTest, TheClosestAcceptedHitOnAnOwnedObjectCounts) {
  PhysicsBody* nearBox = StaticBox(1, 1, 1, {2, 0, 0});
  nearBox->SetCollisionFilter(1, 0xFFFF);
  PhysicsBody* farBox = StaticBox(1, 1, 1, {6, 0, 0});
  farBox->SetCollisionFilter(2, 0xFFFF);
  const float from[3] = {0, 0, 0}, to[3] = {10, 0, 0};
  RayHit hit;
  ASSERT_TRUE(world_->RayCast(from, to, 0xFFFF, 0xFFFF, hit, nullptr));
  EXPECT_EQ(hit.object, nearBox);
  // The near box is 1 wide and centred at 2, so its face is at 1.5.
  EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
  // Bullet's group rule without a ray filter.
  ASSERT_TRUE(world_->RayCast(from, to, 0xFFFF, 2, hit, nullptr));
  EXPECT_EQ(hit.object, farBox);
  EXPECT_NEAR(hit.point[0], 5.5f, 1e-4f);

  // A ray filter decides instead, and may refuse hits.
  struct Filter : RayFilter {
    bool ShouldTest(std::uint16_t group, std::uint16_t mask, PhysicsObject* candidate) override {
      // The filter gets the ray's group and mask as given. With a mask of 0 Bullet's own rule
      // would let nothing through, so any hit shows that the filter has replaced it.
      EXPECT_EQ(group, 7);
      EXPECT_EQ(mask, 0);
      tested.push_back(candidate);
      return true;
    }
    // Asked about a hit already found. Refusing it must not end the ray, which goes on to the far
    // box.
    bool AcceptHit(PhysicsObject* object, std::uint32_t) override { return object != refused; }
    std::vector<PhysicsObject*> tested;
    PhysicsObject* refused = nullptr;
  } filter;
  filter.refused = nearBox;
  ASSERT_TRUE(world_->RayCast(from, to, 7, 0, hit, &filter));
  EXPECT_EQ(hit.object, farBox);
  EXPECT_EQ(filter.tested.size(), 2u);

  // Objects without owner are never hit; the result keeps all but its object.
  manager_.DestroyRigidBody(nearBox);
  manager_.DestroyRigidBody(farBox);
  btBoxShape rawShape(btVector3(0.5f, 0.5f, 0.5f));
  // Put straight into Bullet's world, so it has no PhysicsObject behind it.
  btCollisionObject raw;
  raw.setCollisionShape(&rawShape);
  raw.getWorldTransform().setOrigin(btVector3(3, 0, 0));
  world_->GetDynamicsWorld()->addCollisionObject(&raw);
  // This body is never added to the world; it only gives the result an old object that the miss
  // has to clear.
  hit.object = manager_.CreateRigidBody(Shape(*Box(1, 1, 1)));
  hit.distance = 123;
  EXPECT_FALSE(world_->RayCast(from, to, 0xFFFF, 0xFFFF, hit, nullptr));
  EXPECT_EQ(hit.object, nullptr);
  EXPECT_EQ(hit.distance, 123.0f);
  // Bullet holds a plain pointer to this local, so it must be out of the world before the function
  // returns.
  world_->GetDynamicsWorld()->removeCollisionObject(&raw);
}

TEST_F(PhysicsBodyTest, AHingeTurnsWithinItsLimits) {
  PhysicsBody* frame = StaticBox(0.2f, 0.2f, 0.2f, {0, 0, 0});
  PhysicsBody* door = DynamicSphere(0.2f, {1, 0, 0});
  world_->SetGravity(std::array<float, 3>{0, 0, 0}.data());
  // Frame A at the frame's centre, frame B one unit to the door's -x: hinge axis z for both.
  const float frameA[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The translation sits in elements 12 to 14, here (-1, 0, 0). With the door at x = 1 this puts
  // both frames on the origin, so the hinge starts without strain.
  const float frameB[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
  PhysicsHinge* hinge = manager_.CreateHinge(frame, door, frameA, frameB);
  EXPECT_EQ(hinge->GetKind(), PhysicsConstraint::kHinge);
  // A new hinge may turn all the way round, from minus pi to pi.
  EXPECT_EQ(hinge->GetLowerLimit(), -3.1415927f);
  EXPECT_EQ(hinge->GetUpperLimit(), 3.1415927f);
  hinge->SetLimits(-kPi / 2, kPi / 2);
  EXPECT_NEAR(hinge->GetHinge()->getLowerLimit(), -kPi / 2, 1e-6f);
  EXPECT_NEAR(hinge->GetHinge()->getUpperLimit(), kPi / 2, 1e-6f);
  // These three are Bullet's default limit settings, which SetLimits must leave as they are.
  EXPECT_FLOAT_EQ(hinge->GetHinge()->getLimitSoftness(), 0.9f);
  EXPECT_FLOAT_EQ(hinge->GetHinge()->getLimitBiasFactor(), 0.3f);
  EXPECT_FLOAT_EQ(hinge->GetHinge()->getLimitRelaxationFactor(), 1.0f);
  world_->AddConstraint(hinge);
  EXPECT_EQ(hinge->GetWorld(), world_);

  // Pushed round the hinge, the door stops at a quarter turn.
  const float spin[3] = {0, 0, 3};
  door->SetAngularVelocity(spin);
  const float sideways[3] = {0, 3, 0};
  // Fits the spin: 3 radians a second at a distance of 1 is a speed of 3 along y, so the hinge
  // need not correct the start.
  door->SetLinearVelocity(sideways);
  float widest = 0;
  // Three seconds at 3 radians a second would be 9 radians, far past the limit of about 1.57 if
  // nothing stopped the door.
  for (int i = 0; i < 180; ++i) {
    world_->Step(1.0f / 60.0f);
    // The absolute value is taken, so the check does not depend on the sign Bullet gives the
    // angle.
    widest = std::max(widest, std::fabs(hinge->GetHinge()->getHingeAngle()));
  }
  EXPECT_GT(widest, kPi / 2 - 0.2f);
  // The limit is soft, so the door may overshoot it a little.
  EXPECT_LT(widest, kPi / 2 + 0.2f);
  // The door stays one unit from the hinge.
  const Point3 at = PositionOf(door);
  EXPECT_NEAR(std::hypot(at[0], at[1]), 1.0f, 0.05f);
  world_->RemoveConstraint(hinge);
  // Removing the constraint also clears its link to the world.
  EXPECT_EQ(hinge->GetWorld(), nullptr);
}

}  // namespace
