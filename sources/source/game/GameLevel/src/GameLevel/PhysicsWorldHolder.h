#pragma once
// PhysicsWorldHolder: the level's physics. It makes the physics manager, takes its world and installs
// the level's pair filter (LevelHooks::makePairFilter) as the world's collision filter. One holder
// exists at a time, reachable process-wide; its destructor takes the filter out, shuts the manager
// down (the world and every physics object go with it) and clears the process-wide pointer.
#include <memory>

#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsWorld.h"

class PhysicsWorldHolder {
 public:
  PhysicsWorldHolder();
  ~PhysicsWorldHolder();
  PhysicsWorldHolder(const PhysicsWorldHolder&) = delete;
  PhysicsWorldHolder& operator=(const PhysicsWorldHolder&) = delete;

  // The holder of the current level, or null.
  static PhysicsWorldHolder* Instance();

  PhysicsManager& GetManager() { return *manager_; }
  PhysicsWorld* GetWorld() const { return world_; }
  CollisionFilter* GetPairFilter() const { return filter_.get(); }

 private:
  std::unique_ptr<PhysicsManager> manager_;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<CollisionFilter> filter_;
};
