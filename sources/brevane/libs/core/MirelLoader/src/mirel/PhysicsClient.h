#pragma once
// The face through which the level enters an object in its list of physics clients, while
// IsPhysicsEnabled answers true. The level walks the list every frame, higher physicsOrder first,
// and calls OnPhysicsUpdate.
#include <cstdint>

#include "core/TypeIdentity.h"

class PhysicsClient {
  DECLARE_ROOT_TYPE_IDENTITY(PhysicsClient, "PhysicsClient")
 public:
  virtual ~PhysicsClient();
  // An object's answer must not change while the level lists it.
  virtual bool IsPhysicsEnabled() const { return true; }
  // The per-frame physics work (changes postponed while an asynchronous step ran, for example).
  // Nothing by default; out of line for the reason BaseUpdatable::Update is.
  virtual void OnPhysicsUpdate();

  std::int32_t physicsOrder = 0;

 protected:
  PhysicsClient() = default;
  PhysicsClient(const PhysicsClient&) = default;
  PhysicsClient& operator=(const PhysicsClient&) = default;
};
