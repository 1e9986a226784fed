#pragma once
// RespawnPoint (record type "RespawnPoint"): a marker whose position and rotation give a place where
// the runner can be put back. Chunk nodes index the respawn points of their chunk and a collision
// entity can name one.
#include "Entities/Base/GameEntity.h"

class RespawnPoint : public GameEntity {
  DECLARE_TYPE_IDENTITY(RespawnPoint, "RespawnPoint", GameEntity)
 public:
  explicit RespawnPoint(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}
};
