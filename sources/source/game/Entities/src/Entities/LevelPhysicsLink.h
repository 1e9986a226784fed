#pragma once
// LevelPhysicsLink: what an entity with physics objects remembers of the level physics they were
// made in. Objects belong to the holder's physics manager, which destroys whatever is left when the
// level goes: an entity that outlives its level must not touch them again, so it reaches the world
// only while the holder it bound to is still the current one.
#include <cstdint>

#include "GameLevel/PhysicsWorldHolder.h"

class LevelPhysicsLink {
 public:
  // Binds to the current holder (none: nothing can be made).
  PhysicsWorldHolder* Bind() {
    PhysicsWorldHolder* holder = PhysicsWorldHolder::Instance();
    serial_ = holder ? holder->GetSerial() : 0;
    return holder;
  }
  // The bound holder while it lives, else null.
  PhysicsWorldHolder* Holder() const {
    PhysicsWorldHolder* holder = PhysicsWorldHolder::Instance();
    return holder && serial_ != 0 && holder->GetSerial() == serial_ ? holder : nullptr;
  }
  PhysicsWorld* World() const {
    PhysicsWorldHolder* holder = Holder();
    return holder ? holder->GetWorld() : nullptr;
  }
  // An asynchronous step of the bound world is running.
  bool IsStepping() const {
    PhysicsWorldHolder* holder = Holder();
    return holder && holder->IsStepping();
  }
  // Returns once no asynchronous step of the bound world runs.
  void WaitForStep() const {
    if (!IsStepping()) return;
    Holder()->GetWorld()->WaitStep();
  }

 private:
  std::uint64_t serial_ = 0;
};
