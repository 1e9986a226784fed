/*
 * Wraps Bullet rigid bodies and ghost objects so the game works with float arrays while
 * physics_math converts at the boundary. Each wrapper owns its Bullet object and points that
 * object's user pointer at its owner record, which is how contacts, ray hits and overlaps find
 * their way back to the game's object. A body is read from its motion state and placed through one
 * helper that keeps Bullet's copies of the transform in step; a ghost has just its world
 * transform. A wrapper must leave its world before its Bullet object dies, so the derived
 * destructors do that.
 */
#include "Physics/PhysicsObject.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>

#include "Physics/BulletMath.h"
#include "Physics/PhysicsShape.h"
#include "Physics/PhysicsWorld.h"
#include "core/FloatCompare.h"

namespace {

btCollisionShape* BulletShapeOf(PhysicsShape* shape) { return shape ? shape->GetCollisionShape() : nullptr; }

}  // namespace

// ---- PhysicsObject ----

PhysicsObject::PhysicsObject(PhysicsShape* shape) : shape_(shape) { record_.object = this; }

// Nothing is removed from the world here: by now the derived part and its Bullet object are gone,
// and GetCollisionObject is pure virtual again.
PhysicsObject::~PhysicsObject() = default;

// The record is a member of a non-copyable object, so its address holds for as long as the wrapper
// lives.
void PhysicsObject::AttachRecord(btCollisionObject& object) { object.setUserPointer(&record_); }

const PhysicsOwnerRecord* PhysicsObject::RecordOf(const btCollisionObject* object) {
  // The cast is unchecked: a non-null user pointer must point at a PhysicsOwnerRecord, so objects
  // made elsewhere have to leave theirs null.
  return object ? static_cast<const PhysicsOwnerRecord*>(object->getUserPointer()) : nullptr;
}

PhysicsObject* PhysicsObject::OwnerOf(const btCollisionObject* object) {
  const PhysicsOwnerRecord* record = RecordOf(object);
  return record ? record->object : nullptr;
}

void PhysicsObject::GetPosition(float out[3]) const { physics_math::FromBullet3(ReadTransform().getOrigin(), out); }

void PhysicsObject::GetRotation(float out[4]) const {
  physics_math::FromBulletRotation(ReadTransform().getRotation(), out);
}

void PhysicsObject::SetCollisionFilter(std::uint16_t group, std::uint16_t mask) {
  if (group == group_ && mask == mask_) return;
  group_ = group;
  mask_ = mask;
  // The new values are already stored when the object is added again, and the local copy keeps the
  // world reachable whatever RemoveObject does to world_.
  if (PhysicsWorld* world = world_) {
    world->RemoveObject(this);
    world->AddObject(this);
  }
}

// Duplicates are not filtered: a listener added twice is listed twice and needs two removals
// before the callback flag can clear.
void PhysicsObject::AddContactListener(PhysicsListener* listener) {
  if (record_.contactListeners.empty()) {
    btCollisionObject* object = GetCollisionObject();
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  record_.contactListeners.push_back(listener);
}

void PhysicsObject::RemoveContactListener(PhysicsListener* listener) {
  auto& listeners = record_.contactListeners;
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  // An unknown listener changes neither the list nor the flag.
  if (found == listeners.end()) return;
  listeners.erase(found);
  if (listeners.empty()) {
    btCollisionObject* object = GetCollisionObject();
    object->setCollisionFlags(object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
}

// ---- PhysicsBody ----

PhysicsBody::PhysicsBody(PhysicsShape* shape) : PhysicsObject(shape) {
  // The body keeps a raw pointer to the motion state, so this comes first; the member order also
  // destroys the body before it.
  motionState_ = std::make_unique<btDefaultMotionState>(btTransform::getIdentity(), btTransform::getIdentity());
  btRigidBody::btRigidBodyConstructionInfo info(0, motionState_.get(), BulletShapeOf(shape), btVector3(0, 0, 0));
  body_ = std::make_unique<btRigidBody>(info);
  AttachRecord(*body_);
}

PhysicsBody::~PhysicsBody() {
  // The Bullet body still exists here, since members are destroyed after this destructor's code
  // has run.
  if (PhysicsWorld* world = GetWorld()) world->RemoveObject(this);
}

btCollisionObject* PhysicsBody::GetCollisionObject() const { return body_.get(); }

btTransform PhysicsBody::ReadTransform() const {
  btTransform transform;
  motionState_->getWorldTransform(transform);
  return transform;
}

// The interpolation transform moves too: Bullet hands it to the motion state after a step too
// short for a substep, which would otherwise put the body back where it was.
void PhysicsBody::Place(const btTransform& transform) {
  // Bullet simulates from the world transform, while ReadTransform uses the motion state. If the
  // motion state were skipped, SetPosition followed by SetRotation would read the old position and
  // undo the move. Velocities and activation state stay as they are.
  body_->setWorldTransform(transform);
  body_->setInterpolationWorldTransform(transform);
  motionState_->setWorldTransform(transform);
}

void PhysicsBody::SetTransform(const float position[3], const float rotation[4]) {
  Place(physics_math::ToBulletTransform(position, rotation));
}

void PhysicsBody::SetPosition(const float position[3]) {
  // The part that is kept comes from the motion state, so between substeps it is the interpolated
  // rotation.
  btTransform transform = ReadTransform();
  transform.setOrigin(physics_math::ToBullet3(position));
  Place(transform);
}

void PhysicsBody::SetRotation(const float rotation[4]) {
  btTransform transform = ReadTransform();
  transform.setRotation(physics_math::ToBulletRotation(rotation));
  Place(transform);
}

void PhysicsBody::SetOffset(const float position[3], const float rotation[4]) {
  offset_ = physics_math::ToBulletTransform(position, rotation);
}

void PhysicsBody::SetTransformWithOffset(const float position[3], const float rotation[4]) {
  // The offset is turned by the given rotation before the position is added. With position (10, 0,
  // 0), a half turn about z and offset (1, 0, 0), the body lands at (9, 0, 0), and GetPosition
  // returns that, not the argument.
  Place(physics_math::ToBulletTransform(position, rotation) * offset_);
}

void PhysicsBody::SetLinearVelocity(const float velocity[3]) {
  body_->setLinearVelocity(physics_math::ToBullet3(velocity));
}
void PhysicsBody::SetAngularVelocity(const float velocity[3]) {
  body_->setAngularVelocity(physics_math::ToBullet3(velocity));
}

void PhysicsBody::SetDamping(float linear, float angular) {
  body_->setDamping(std::clamp(linear, 0.0f, 1.0f), std::clamp(angular, 0.0f, 1.0f));
}

void PhysicsBody::SetLinearFactor(const float factor[3]) { body_->setLinearFactor(physics_math::ToBullet3(factor)); }
void PhysicsBody::SetAngularFactor(const float factor[3]) { body_->setAngularFactor(physics_math::ToBullet3(factor)); }
void PhysicsBody::SetFriction(float friction) { body_->setFriction(friction); }
void PhysicsBody::SetRestitution(float restitution) { body_->setRestitution(restitution); }

void PhysicsBody::SetMass(float mass) {
  btVector3 inertia(0, 0, 0);
  // Without a shape the inertia stays zero, which Bullet stores as zero inverse inertia, so torque
  // cannot turn the body.
  if (btCollisionShape* shape = body_->getCollisionShape()) shape->calculateLocalInertia(mass, inertia);
  // Bullet also sets the static flag for mass 0 and clears it for other masses, so the order of
  // SetMass and SetBodyType matters.
  body_->setMassProps(mass, inertia);
  // setMassProps stores just the local inverse inertia; this derives the world-space one from the
  // current orientation.
  body_->updateInertiaTensor();
}

void PhysicsBody::SetBodyType(std::int32_t type) {
  const int flags = body_->getCollisionFlags();
  switch (type) {
    case kKinematic:
      body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet fetches a kinematic body's transform from its motion state while the body is not
      // asleep, so it is kept from sleeping.
      body_->setActivationState(DISABLE_DEACTIVATION);
      break;
    case kDynamic:
      body_->setCollisionFlags(flags & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
      body_->setActivationState(ACTIVE_TAG);
      body_->setDeactivationTime(0);
      break;
    // Any value other than kinematic or dynamic is handled as static, yet is stored and returned
    // by GetBodyType unchanged.
    default:
      body_->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
      body_->setActivationState(DISABLE_SIMULATION);
      break;
  }
  bodyType_ = type;
}

void PhysicsBody::SetSleepingAllowed(bool allowed) {
  if (!allowed) {
    body_->forceActivationState(DISABLE_DEACTIVATION);
  } else if (bodyType_ == kKinematic) {
    body_->setActivationState(DISABLE_DEACTIVATION);
  } else if (bodyType_ == kDynamic) {
    const int state = body_->getActivationState();
    // Forcing is needed because setActivationState does not leave DISABLE_DEACTIVATION or
    // DISABLE_SIMULATION. A body that was asleep or out of the simulation ends up asleep; one that
    // was kept awake becomes active and may sleep later.
    body_->forceActivationState(state == ISLAND_SLEEPING || state == DISABLE_SIMULATION ? ISLAND_SLEEPING : ACTIVE_TAG);
  } else {
    body_->setActivationState(DISABLE_SIMULATION);
  }
  sleepingAllowed_ = allowed;
}

void PhysicsBody::SetAwake(bool awake) {
  if (bodyType_ != kDynamic) return;
  const int state = body_->getActivationState();
  if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) return;
  // WANTS_DEACTIVATION is a request: Bullet puts the body to sleep in a later step, once its whole
  // island wants to, and IsAwake stays true until then.
  body_->forceActivationState(awake ? ACTIVE_TAG : WANTS_DEACTIVATION);
}

bool PhysicsBody::IsAwake() const { return body_->getActivationState() != ISLAND_SLEEPING; }

void PhysicsBody::GetLinearVelocity(float out[3]) const { physics_math::FromBullet3(body_->getLinearVelocity(), out); }
void PhysicsBody::GetAngularVelocity(float out[3]) const {
  physics_math::FromBullet3(body_->getAngularVelocity(), out);
}
float PhysicsBody::GetLinearDamping() const { return body_->getLinearDamping(); }
float PhysicsBody::GetAngularDamping() const { return body_->getAngularDamping(); }
void PhysicsBody::GetLinearFactor(float out[3]) const { physics_math::FromBullet3(body_->getLinearFactor(), out); }
void PhysicsBody::GetAngularFactor(float out[3]) const { physics_math::FromBullet3(body_->getAngularFactor(), out); }
float PhysicsBody::GetFriction() const { return body_->getFriction(); }
float PhysicsBody::GetRestitution() const { return body_->getRestitution(); }

float PhysicsBody::GetMass() const {
  // Bullet keeps the inverse, so a mass of 4 is stored as 0.25 and turned back here; the test
  // avoids dividing by zero.
  const btScalar inverse = body_->getInvMass();
  return inverse == 0 ? 0.0f : 1.0f / inverse;
}

void PhysicsBody::ApplyImpulse(const float impulse[3], const float relativePosition[3]) {
  bool centre = true;
  for (int i = 0; i < 3; ++i) {
    const float c = std::fabs(relativePosition[i]);
    // For components below 1 the bound is the plain epsilon; a NaN fails the comparison and goes
    // to Bullet's own impulse.
    centre = centre && c <= kiv::kFloatEpsilon * std::max(1.0f, c);
  }
  if (centre) {
    // Impulse (10, 0, 0) on a mass of 2 with linear factor 1 adds 5 to the x velocity; with mass 0
    // the inverse mass is 0 and nothing changes.
    body_->setLinearVelocity(body_->getLinearVelocity() +
                             physics_math::ToBullet3(impulse) * body_->getLinearFactor() * body_->getInvMass());
  } else {
    // Bullet takes the offset from the centre of mass along world axes, not in the body's frame.
    body_->applyImpulse(physics_math::ToBullet3(impulse), physics_math::ToBullet3(relativePosition));
  }
}

// Forces add up in Bullet and are cleared after a world step, so a lasting push needs a call
// before each step.
void PhysicsBody::ApplyCentralForce(const float force[3]) { body_->applyCentralForce(physics_math::ToBullet3(force)); }

// ---- PhysicsGhost ----

PhysicsGhost::PhysicsGhost(PhysicsShape* shape) : PhysicsObject(shape) {
  ghost_ = std::make_unique<btGhostObject>();
  ghost_->setCollisionShape(BulletShapeOf(shape));
  // Other objects pass through the ghost, while overlaps are still tracked. The existing flags are
  // kept.
  ghost_->setCollisionFlags(ghost_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  AttachRecord(*ghost_);
}

PhysicsGhost::~PhysicsGhost() {
  if (PhysicsWorld* world = GetWorld()) world->RemoveObject(this);
}

btCollisionObject* PhysicsGhost::GetCollisionObject() const { return ghost_.get(); }

btTransform PhysicsGhost::ReadTransform() const { return ghost_->getWorldTransform(); }

void PhysicsGhost::SetTransform(const float position[3], const float rotation[4]) {
  // The overlap list does not follow at once; it changes when Bullet next updates the broadphase
  // boxes.
  ghost_->setWorldTransform(physics_math::ToBulletTransform(position, rotation));
}

void PhysicsGhost::SetPosition(const float position[3]) {
  // Edits the transform in place, so the rotation is kept; SetRotation keeps the position in the
  // same way.
  ghost_->getWorldTransform().setOrigin(physics_math::ToBullet3(position));
}

void PhysicsGhost::SetRotation(const float rotation[4]) {
  ghost_->getWorldTransform().setRotation(physics_math::ToBulletRotation(rotation));
}

// The result is a snapshot of non-owning pointers, so an entry dangles once its object is
// destroyed.
std::vector<PhysicsObject*> PhysicsGhost::GetOverlappingObjects() const {
  std::vector<PhysicsObject*> owners;
  owners.reserve(static_cast<std::size_t>(ghost_->getNumOverlappingObjects()));
  for (int i = 0; i < ghost_->getNumOverlappingObjects(); ++i)
    owners.push_back(OwnerOf(ghost_->getOverlappingObject(i)));
  return owners;
}

PhysicsObject* PhysicsGhost::GetOverlappingObject(std::int32_t index) const {
  // Bullet does not check the index in release builds. With three overlaps, 0 to 2 are valid and 3
  // gives null; since null can also mean an object without an owner, loops should end at
  // GetOverlappingCount, not at the first null.
  if (index < 0 || index >= ghost_->getNumOverlappingObjects()) return nullptr;
  return OwnerOf(ghost_->getOverlappingObject(index));
}

std::int32_t PhysicsGhost::GetOverlappingCount() const { return ghost_->getNumOverlappingObjects(); }
