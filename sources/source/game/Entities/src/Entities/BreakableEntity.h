#pragma once
// BreakableEntity (record type "Breakable"): a decoration that the runner smashes. This is its
// least form: the state the runner's rays move on from intact to touched. The definition, the
// bodies, the fragments and the break itself come with the breakables.
#include <cstdint>

#include "Entities/Deco.h"
#include "mirel/PhysicsClient.h"

class BreakableEntity : public Deco, public PhysicsClient {
  DECLARE_TYPE_IDENTITY(BreakableEntity, "BreakableEntity", Deco, PhysicsClient)
 public:
  enum State : std::int32_t { kIntact = 0, kTouched = 1, kBreakRequested = 2, kBroken = 3, kFinished = 4 };

  explicit BreakableEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) {}

  // The runner's collision rays hit the breakable: an intact breakable becomes touched; anything
  // else is left as it is.
  virtual void OnTouched(GameEntity& runner);

  std::int32_t state = kIntact;
};
