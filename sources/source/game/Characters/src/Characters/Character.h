#pragma once
// Character: the runner the player controls, one per level, made by the main-character manager. For
// now the class the physics pair filter recognises as the main character; its visual, abilities,
// body and movement come with the characters.
#include "Entities/Base/GameEntity.h"

class Character : public GameEntity {
  DECLARE_TYPE_IDENTITY(Character, "Character", GameEntity)
 public:
  explicit Character(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}
};
