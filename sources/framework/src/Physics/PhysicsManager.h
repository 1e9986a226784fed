#pragma once
// PhysicsManager: the factory that creates, records and destroys the physics world and the physics
// objects of one level (rigid bodies, ghosts, shapes, hinges). New objects are not in the world;
// their owners add and remove them. The manager is the only party that destroys them.
#include <memory>
#include <vector>

#include "Physics/CollisionDef.h"
#include "Physics/PhysicsConstraint.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsShape.h"
#include "Physics/PhysicsWorld.h"

class PhysicsManager {
 public:
  PhysicsManager() = default;
  PhysicsManager(const PhysicsManager&) = delete;
  PhysicsManager& operator=(const PhysicsManager&) = delete;
  // Whatever the owner left (objects, then the world) is destroyed too, objects leaving the world
  // first.
  virtual ~PhysicsManager();

  // The world, made on the first call.
  virtual PhysicsWorld* GetWorld();
  virtual void DestroyWorld();
  virtual PhysicsBody* CreateRigidBody(PhysicsShape* shape);
  // Null, or a body the manager does not hold, is ignored.
  virtual void DestroyRigidBody(PhysicsBody* body);
  virtual PhysicsGhost* CreateGhost(PhysicsShape* shape);
  virtual void DestroyGhost(PhysicsGhost* ghost);
  // Copies the definition and builds its Bullet shape.
  virtual PhysicsShape* CreateShape(const CollisionDef& definition);
  virtual void DestroyShape(PhysicsShape* shape);
  // Every constraint, then every body, every ghost, every shape.
  virtual void DestroyAll();
  // Frames are engine transform matrices (16 floats).
  virtual PhysicsHinge* CreateHinge(PhysicsBody* a, PhysicsBody* b, const float frameA[16], const float frameB[16]);
  virtual void DestroyConstraint(PhysicsConstraint* constraint);

  bool HasWorld() const { return world_ != nullptr; }
  std::size_t BodyCount() const { return bodies_.size(); }
  std::size_t GhostCount() const { return ghosts_.size(); }
  std::size_t ShapeCount() const { return shapes_.size(); }
  std::size_t ConstraintCount() const { return constraints_.size(); }

 private:
  std::unique_ptr<PhysicsWorld> world_;
  std::vector<std::unique_ptr<PhysicsBody>> bodies_;
  std::vector<std::unique_ptr<PhysicsGhost>> ghosts_;
  std::vector<std::unique_ptr<PhysicsShape>> shapes_;
  std::vector<std::unique_ptr<PhysicsConstraint>> constraints_;
};
