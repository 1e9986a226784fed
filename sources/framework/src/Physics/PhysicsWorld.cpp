#include "Physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "Physics/BulletMath.h"
#include "Physics/PhysicsConstraint.h"
#include "Physics/PhysicsDebugDrawer.h"
#include "Physics/PhysicsShape.h"
#include "core/Log.h"

namespace {

PhysicsObject* OwnerOfProxy(const btBroadphaseProxy* proxy) {
  return proxy ? PhysicsObject::OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) : nullptr;
}

std::uint32_t MaterialOf(const PhysicsObject* object, int part, int triangle) {
  const PhysicsShape* shape = object->GetShape();
  return shape ? shape->GetMaterialId(part, triangle) : 0;
}

// The closest accepted hit of a ray. Without a ray filter, candidates are tested by Bullet's group
// rule; hits on objects without owner never count.
class RayCallback final : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const btVector3& from, const btVector3& to, std::uint16_t group, std::uint16_t mask, RayFilter* filter)
      : from_(from), to_(to), group_(group), mask_(mask), filter_(filter) {
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (filter_) return filter_->ShouldTest(group_, mask_, OwnerOfProxy(proxy));
    return RayResultCallback::needsCollision(proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& hit, bool normalInWorldSpace) override {
    PhysicsObject* owner = PhysicsObject::OwnerOf(hit.m_collisionObject);
    if (!owner) return m_closestHitFraction;
    const int part = hit.m_localShapeInfo ? hit.m_localShapeInfo->m_shapePart : -1;
    const int triangle = hit.m_localShapeInfo ? hit.m_localShapeInfo->m_triangleIndex : -1;
    const std::uint32_t material = MaterialOf(owner, part, triangle);
    if (filter_ && !filter_->AcceptHit(owner, material)) return m_closestHitFraction;
    m_closestHitFraction = hit.m_hitFraction;
    m_collisionObject = hit.m_collisionObject;
    hitOwner = owner;
    hitMaterial = material;
    hitNormal = normalInWorldSpace ? hit.m_hitNormalLocal
                                   : hit.m_collisionObject->getWorldTransform().getBasis() * hit.m_hitNormalLocal;
    hitPoint = from_.lerp(to_, hit.m_hitFraction);
    return hit.m_hitFraction;
  }

  PhysicsObject* hitOwner = nullptr;
  std::uint32_t hitMaterial = 0;
  btVector3 hitNormal{0, 0, 0};
  btVector3 hitPoint{0, 0, 0};

 private:
  btVector3 from_, to_;
  std::uint16_t group_, mask_;
  RayFilter* filter_;
};

// A contact listener may not change the lists it is walked from, but a walk by index survives one
// that does.
template <class Call>
void ForEachListener(const std::vector<PhysicsListener*>& listeners, Call call) {
  for (std::size_t i = 0; i < listeners.size(); ++i) call(listeners[i]);
}

bool AllAccept(const std::vector<PhysicsListener*>& listeners, const ContactInfo& contact) {
  bool accepted = true;
  ForEachListener(listeners, [&](PhysicsListener* l) { accepted = l->AcceptContact(contact) && accepted; });
  return accepted;
}

}  // namespace

// Bullet's narrow-phase test, asked first of the filter for pairs of owned objects.
class PhysicsWorld::Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (filter) {
      PhysicsObject* ownerA = PhysicsObject::OwnerOf(a);
      PhysicsObject* ownerB = PhysicsObject::OwnerOf(b);
      if (ownerA && ownerB && !filter->NeedsCollision(ownerA, ownerB)) return false;
    }
    return btCollisionDispatcher::needsCollision(a, b);
  }
  CollisionFilter* filter = nullptr;
};

// Replaces Bullet's group and mask test for new broadphase pairs: a pair of owned objects is asked
// of the filter; anything without owner never pairs.
class PhysicsWorld::OverlapFilter final : public btOverlapFilterCallback {
 public:
  explicit OverlapFilter(CollisionFilter* filter) : filter_(filter) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    PhysicsObject* a = OwnerOfProxy(proxy0);
    PhysicsObject* b = OwnerOfProxy(proxy1);
    if (!a || !b) return false;
    return filter_->ShouldCollide(a, b);
  }

 private:
  CollisionFilter* filter_;
};

bool PhysicsStepJob::Execute() {
  world_->RunStep(dt_.load(std::memory_order_relaxed));
  return true;
}

PhysicsWorld::PhysicsWorld() {
  stepJob_ = std::make_shared<PhysicsStepJob>(this);
  btDefaultCollisionConstructionInfo construction;
  construction.m_defaultMaxPersistentManifoldPoolSize = 4096;
  construction.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
  construction.m_customCollisionAlgorithmMaxElementSize = 0;
  construction.m_useEpaPenetrationAlgorithm = true;
  construction.m_persistentManifoldPool = nullptr;
  construction.m_collisionAlgorithmPool = nullptr;
  collisionConfiguration_ = std::make_unique<btDefaultCollisionConfiguration>(construction);
  dispatcher_ = std::make_unique<Dispatcher>(collisionConfiguration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamicsWorld_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                             collisionConfiguration_.get());
  dynamicsWorld_->setGravity(btVector3(0, -9.8f, 0));
  ghostPairCallback_ = std::make_unique<btGhostPairCallback>();
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback_.get());
}

PhysicsWorld::~PhysicsWorld() {
  // A posted step still uses the world.
  if (kiv::thread::JobManager* jobs = kiv::thread::JobManager::Instance()) jobs->Wait(stepJob_->Id());
  for (int i = dynamicsWorld_->getNumConstraints() - 1; i >= 0; --i) {
    btTypedConstraint* constraint = dynamicsWorld_->getConstraint(i);
    void* user = constraint->getUserConstraintPtr();
    dynamicsWorld_->removeConstraint(constraint);
    if (user && user != reinterpret_cast<void*>(-1)) static_cast<PhysicsConstraint*>(user)->world_ = nullptr;
  }
  btCollisionObjectArray& objects = dynamicsWorld_->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    if (PhysicsObject* owner = PhysicsObject::OwnerOf(objects[i])) owner->world_ = nullptr;
  }
  dynamicsWorld_.reset();
  solver_.reset();
  broadphase_.reset();
  ghostPairCallback_.reset();
  dispatcher_.reset();
  collisionConfiguration_.reset();
  overlapFilter_.reset();
  debugDrawer_.reset();
}

void PhysicsWorld::AddObject(PhysicsObject* object) {
  if (!object || object->world_) return;
  btCollisionObject* bullet = object->GetCollisionObject();
  if (!bullet->getCollisionShape()) {
    KIV_LOG(kiv::kLogError, "[PhysicsWorld] an object on a shape without collision geometry stays out of the world");
    return;
  }
  const int group = object->GetCollisionGroup();
  const int mask = object->GetCollisionMask();
  switch (object->GetKind()) {
    case PhysicsObject::kBody:
      dynamicsWorld_->addRigidBody(static_cast<btRigidBody*>(bullet), group, mask);
      break;
    case PhysicsObject::kGhost:
      dynamicsWorld_->addCollisionObject(bullet, group, mask);
      break;
    default:
      return;
  }
  object->world_ = this;
}

void PhysicsWorld::RemoveObject(PhysicsObject* object) {
  if (!object || object->world_ != this) return;
  btCollisionObject* bullet = object->GetCollisionObject();
  switch (object->GetKind()) {
    case PhysicsObject::kBody:
      dynamicsWorld_->removeRigidBody(static_cast<btRigidBody*>(bullet));
      break;
    case PhysicsObject::kGhost:
      dynamicsWorld_->removeCollisionObject(bullet);
      break;
    default:
      return;
  }
  object->world_ = nullptr;
}

void PhysicsWorld::AddConstraint(PhysicsConstraint* constraint) {
  if (!constraint || constraint->world_ || constraint->GetKind() != PhysicsConstraint::kHinge) return;
  dynamicsWorld_->addConstraint(constraint->GetBulletConstraint(), true);
  constraint->world_ = this;
}

void PhysicsWorld::RemoveConstraint(PhysicsConstraint* constraint) {
  if (!constraint || constraint->world_ != this || constraint->GetKind() != PhysicsConstraint::kHinge) return;
  dynamicsWorld_->removeConstraint(constraint->GetBulletConstraint());
  constraint->world_ = nullptr;
}

void PhysicsWorld::GetGravity(float out[3]) const { physics_math::FromBullet3(dynamicsWorld_->getGravity(), out); }

void PhysicsWorld::SetGravity(const float gravity[3]) { dynamicsWorld_->setGravity(physics_math::ToBullet3(gravity)); }

void PhysicsWorld::Step(float dt) {
  if (dt <= 0) return;
  RunStep(dt);
}

void PhysicsWorld::RunStep(float dt) {
  NotifyPreStep(dt);
  dynamicsWorld_->stepSimulation(dt, maxSubSteps_, fixedTimeStep_);
  NotifyPostStep(dt);
}

void PhysicsWorld::StepAsync(float dt) {
  std::lock_guard<kiv::RecursiveMutex> lock(mutex_);
  pendingSteps_.fetch_add(1, std::memory_order_acq_rel);
  stepJob_->SetStep(dt);
  if (kiv::thread::JobManager* jobs = kiv::thread::JobManager::Instance()) {
    jobs->Post(stepJob_, kiv::thread::kChannelBackground);
  } else {
    stepJob_->Execute();
  }
}

void PhysicsWorld::WaitStep() {
  std::int64_t pending = pendingSteps_.load(std::memory_order_acquire);
  while (pending >= 1 && !pendingSteps_.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel)) {
  }
  if (kiv::thread::JobManager* jobs = kiv::thread::JobManager::Instance()) jobs->Wait(stepJob_->Id());
}

void PhysicsWorld::AddListener(PhysicsListener* listener, PhysicsObject* object) {
  listeners_.push_back(listener);
  if (object) object->AddContactListener(listener);
}

void PhysicsWorld::RemoveListener(PhysicsListener* listener, PhysicsObject* object) {
  const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
  if (found != listeners_.end()) {
    if (walking_) {
      *found = nullptr;
      dirty_ = true;
    } else {
      listeners_.erase(found);
    }
  }
  if (object) object->RemoveContactListener(listener);
}

void PhysicsWorld::NotifyPreStep(float dt) {
  walking_ = true;
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (PhysicsListener* listener = listeners_[i]) listener->PreStep(dt);
  }
  walking_ = false;
  if (dirty_) {
    std::erase(listeners_, nullptr);
    dirty_ = false;
  }
}

void PhysicsWorld::NotifyPostStep(float dt) {
  walking_ = true;
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (PhysicsListener* listener = listeners_[i]) listener->PostStep(this, dt);
  }
  walking_ = false;
  if (dirty_) {
    std::erase(listeners_, nullptr);
    dirty_ = false;
  }
}

void PhysicsWorld::SetCollisionFilter(CollisionFilter* filter) {
  std::unique_ptr<OverlapFilter> previous = std::move(overlapFilter_);
  btOverlappingPairCache* pairs = broadphase_->getOverlappingPairCache();
  if (filter) {
    overlapFilter_ = std::make_unique<OverlapFilter>(filter);
    pairs->setOverlapFilterCallback(overlapFilter_.get());
    gContactAddedCallback = &PhysicsWorld::ContactAddedCallback;
  } else {
    pairs->setOverlapFilterCallback(nullptr);
    gContactAddedCallback = nullptr;
  }
  dispatcher_->filter = filter;
  filter_ = filter;
}

bool PhysicsWorld::ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* first, int part0,
                                        int index0, const btCollisionObjectWrapper* second, int part1, int index1) {
  // Smooths contacts on the inner edges of triangle meshes that carry triangle-info maps.
  btAdjustInternalEdgeContacts(point, second, first, part1, index1);
  const PhysicsOwnerRecord* recordA = PhysicsObject::RecordOf(first->getCollisionObject());
  const PhysicsOwnerRecord* recordB = PhysicsObject::RecordOf(second->getCollisionObject());
  if (!recordA || !recordB) return false;

  ContactInfo a;
  a.self = recordA->object;
  a.other = recordB->object;
  physics_math::FromBullet3(point.getPositionWorldOnA(), a.pointOnSelf);
  physics_math::FromBullet3(point.getPositionWorldOnB(), a.pointOnOther);
  physics_math::FromBullet3(point.m_normalWorldOnB, a.normal);
  a.materialSelf = MaterialOf(a.self, part0, index0);
  a.materialOther = MaterialOf(a.other, part1, index1);
  a.restitution = point.m_combinedRestitution;
  a.friction = point.m_combinedFriction;

  ContactInfo b = a;
  b.self = a.other;
  b.other = a.self;
  std::copy(a.pointOnOther, a.pointOnOther + 3, b.pointOnSelf);
  std::copy(a.pointOnSelf, a.pointOnSelf + 3, b.pointOnOther);
  for (int i = 0; i < 3; ++i) b.normal[i] = -a.normal[i];
  b.materialSelf = a.materialOther;
  b.materialOther = a.materialSelf;

  if (!AllAccept(recordA->contactListeners, a) || !AllAccept(recordB->contactListeners, b)) return false;
  ForEachListener(recordA->contactListeners, [&](PhysicsListener* l) { l->OnContact(a); });
  b.restitution = a.restitution;
  b.friction = a.friction;
  ForEachListener(recordB->contactListeners, [&](PhysicsListener* l) { l->OnContact(b); });
  point.m_combinedRestitution = b.restitution;
  point.m_combinedFriction = b.friction;
  return true;
}

void PhysicsWorld::DebugDraw() {
  if (debugDrawer_) dynamicsWorld_->debugDrawWorld();
}

void PhysicsWorld::SetDebugDrawer(PhysicsDebugSink* sink) {
  std::unique_ptr<PhysicsDebugDrawer> previous = std::move(debugDrawer_);
  if (sink) debugDrawer_ = std::make_unique<PhysicsDebugDrawer>(sink);
  dynamicsWorld_->setDebugDrawer(debugDrawer_.get());
}

PhysicsDebugSink* PhysicsWorld::GetDebugDrawer() const { return debugDrawer_ ? debugDrawer_->GetSink() : nullptr; }

bool PhysicsWorld::RayCast(const float from[3], const float to[3], std::uint16_t group, std::uint16_t mask,
                           RayHit& result, RayFilter* filter) {
  const btVector3 start = physics_math::ToBullet3(from);
  const btVector3 end = physics_math::ToBullet3(to);
  RayCallback callback(start, end, group, mask, filter);
  dynamicsWorld_->rayTest(start, end, callback);
  if (!callback.hitOwner) {
    result.object = nullptr;
    return false;
  }
  result.object = callback.hitOwner;
  physics_math::FromBullet3(callback.hitPoint, result.point);
  physics_math::FromBullet3(callback.hitNormal, result.normal);
  result.materialId = callback.hitMaterial;
  result.distance = callback.m_closestHitFraction * (end - start).length();
  return true;
}
