#pragma once
// A placed point of the level that other entities name (a jump panel's landing, an enemy's bounce
// target, an entity attached by script): a game entity with nothing of its own.
#include "Entities/Base/GameEntity.h"

class Marker : public GameEntity {
  DECLARE_TYPE_IDENTITY(Marker, "Marker", GameEntity)
 public:
  explicit Marker(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}
};
