/*
 * Owns the physics world, bodies, ghosts, shapes and constraints, and hands out raw pointers that
 * end with the matching destroy call or with the manager. The world is made when GetWorld first
 * needs it. Teardown runs from users to what they use: constraints, then bodies and ghosts, then
 * shapes, since a hinge refers to the rigid bodies of its two bodies.
 */
#include "Physics/PhysicsManager.h"

#include <algorithm>

namespace {

// Destroys the entry holding the object; anything else is ignored.
template <class T, class U>
void DestroyFrom(std::vector<std::unique_ptr<T>>& list, const U* object) {
  if (!object) return;
  const auto found = std::find_if(list.begin(), list.end(),
                                  [object](const std::unique_ptr<T>& entry) { return entry.get() == object; });
  if (found == list.end()) return;
  // Taken out first, so the list no longer holds the entry when the destructor runs at the end of
  // the function.
  std::unique_ptr<T> doomed = std::move(*found);
  list.erase(found);
}

// Loops until the list is empty, so destroy must remove the entry it is given; the oldest goes
// first.
template <class T, class Destroy>
void DestroyEach(std::vector<std::unique_ptr<T>>& list, Destroy destroy) {
  while (!list.empty()) destroy(list.front().get());
}

}  // namespace

PhysicsManager::~PhysicsManager() {
  // Constraints and objects leave a remaining world as they go, so they go first.
  constraints_.clear();
  bodies_.clear();
  ghosts_.clear();
  shapes_.clear();
  world_.reset();
}

PhysicsWorld* PhysicsManager::GetWorld() {
  if (!world_) world_ = std::make_unique<PhysicsWorld>();
  return world_.get();
}

// The other lists are left as they are, and the next GetWorld makes a new world.
void PhysicsManager::DestroyWorld() { world_.reset(); }

PhysicsBody* PhysicsManager::CreateRigidBody(PhysicsShape* shape) {
  return bodies_.emplace_back(std::make_unique<PhysicsBody>(shape)).get();
}

void PhysicsManager::DestroyRigidBody(PhysicsBody* body) { DestroyFrom(bodies_, body); }

PhysicsGhost* PhysicsManager::CreateGhost(PhysicsShape* shape) {
  return ghosts_.emplace_back(std::make_unique<PhysicsGhost>(shape)).get();
}

void PhysicsManager::DestroyGhost(PhysicsGhost* ghost) { DestroyFrom(ghosts_, ghost); }

PhysicsShape* PhysicsManager::CreateShape(const CollisionDef& definition) {
  auto shape = std::make_unique<PhysicsShape>(definition);
  shape->BuildCollisionShape();
  return shapes_.emplace_back(std::move(shape)).get();
}

void PhysicsManager::DestroyShape(PhysicsShape* shape) { DestroyFrom(shapes_, shape); }

// Leaves the world itself in place.
void PhysicsManager::DestroyAll() {
  DestroyEach(constraints_, [this](PhysicsConstraint* c) { DestroyConstraint(c); });
  DestroyEach(bodies_, [this](PhysicsBody* b) { DestroyRigidBody(b); });
  DestroyEach(ghosts_, [this](PhysicsGhost* g) { DestroyGhost(g); });
  DestroyEach(shapes_, [this](PhysicsShape* s) { DestroyShape(s); });
}

PhysicsHinge* PhysicsManager::CreateHinge(PhysicsBody* a, PhysicsBody* b, const float frameA[16],
                                          const float frameB[16]) {
  auto hinge = std::make_unique<PhysicsHinge>(a, b, frameA, frameB);
  PhysicsHinge* result = hinge.get();
  constraints_.push_back(std::move(hinge));
  return result;
}

void PhysicsManager::DestroyConstraint(PhysicsConstraint* constraint) { DestroyFrom(constraints_, constraint); }
