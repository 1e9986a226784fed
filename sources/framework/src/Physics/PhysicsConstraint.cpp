#include "Physics/PhysicsConstraint.h"

#include <btBulletDynamicsCommon.h>

#include "Physics/BulletMath.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"
#include "core/Quaternion.h"

namespace {

// An engine transform matrix (three rotation rows, then the translation row) as a Bullet frame:
// the rows' quaternion, conjugated, gives the basis.
btTransform ToFrame(const float m[16]) {
  float q[4];
  kiv::Quaternion::FromRotationRows(m, m + 4, m + 8, q);
  return btTransform(physics_math::ToBulletRotation(q), btVector3(m[12], m[13], m[14]));
}

}  // namespace

PhysicsHinge::PhysicsHinge(PhysicsBody* a, PhysicsBody* b, const float frameA[16], const float frameB[16])
    : PhysicsConstraint(a, b) {
  hinge_ = std::make_unique<btHingeConstraint>(*a->GetRigidBody(), *b->GetRigidBody(), ToFrame(frameA), ToFrame(frameB),
                                               false);
  hinge_->setUserConstraintPtr(this);
}

PhysicsHinge::~PhysicsHinge() {
  if (PhysicsWorld* world = GetWorld()) world->RemoveConstraint(this);
}

btTypedConstraint* PhysicsHinge::GetBulletConstraint() const { return hinge_.get(); }

void PhysicsHinge::SetLimits(float lower, float upper) {
  lower_ = lower;
  upper_ = upper;
  hinge_->setLimit(lower, upper, 0.9f, 0.3f, 1.0f);
}
