#pragma once
// BuddyClone: a temporary copy of a buddy's model that flies forward in place of the main character
// during a last dash, with a collision body that sets off the level triggers naming buddy clones
// among their clients. For now the class the physics pair filter recognises; its model, body and
// flight come with the buddies.
#include "Entities/Deco.h"

class BuddyClone : public Deco {
  DECLARE_TYPE_IDENTITY(BuddyClone, "BuddyClone", Deco)
 public:
  explicit BuddyClone(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) {}
};
