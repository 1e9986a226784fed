#pragma once
// The face through which the level enters an object in its list of physics clients, while
// IsPhysicsEnabled answers true.
#include "core/TypeIdentity.h"

class PhysicsClient {
  DECLARE_ROOT_TYPE_IDENTITY(PhysicsClient, "PhysicsClient")
 public:
  virtual ~PhysicsClient();
  virtual bool IsPhysicsEnabled() const { return true; }

 protected:
  PhysicsClient() = default;
  PhysicsClient(const PhysicsClient&) = default;
  PhysicsClient& operator=(const PhysicsClient&) = default;
};
