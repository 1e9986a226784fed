#pragma once
// PhysicsWorldHolder: the level's physics. It makes the physics manager, takes its world and installs
// the pair filter it is handed (the level's assembly makes it) as the world's collision filter. One
// holder exists at a time, reachable process-wide; its destructor takes the filter out, shuts the
// manager down (the world and every physics object go with it) and clears the process-wide pointer.
#include <cstdint>
#include <memory>

#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsWorld.h"

class PhysicsWorldHolder {
 public:
  // A null filter leaves every pair to the world's own rules.
  explicit PhysicsWorldHolder(std::unique_ptr<CollisionFilter> pairFilter = nullptr);
  ~PhysicsWorldHolder();
  PhysicsWorldHolder(const PhysicsWorldHolder&) = delete;
  PhysicsWorldHolder& operator=(const PhysicsWorldHolder&) = delete;

  // The holder of the current level, or null.
  static PhysicsWorldHolder* Instance();

  PhysicsManager& GetManager() { return *manager_; }
  PhysicsWorld* GetWorld() const { return world_; }
  // A number no other holder of this process had: objects made in this holder's world compare it
  // with the current holder's before they touch the world (a holder that is gone took them along).
  std::uint64_t GetSerial() const { return serial_; }
  // Whether an asynchronous step was started and not waited for yet: the world's objects and
  // listeners must not change meanwhile.
  bool IsStepping() const { return world_ && world_->PendingSteps() > 0; }

 private:
  std::unique_ptr<PhysicsManager> manager_;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<CollisionFilter> filter_;
  std::uint64_t serial_;
};
