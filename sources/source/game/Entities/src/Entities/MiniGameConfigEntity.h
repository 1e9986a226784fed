#pragma once
// MiniGameConfigEntity: the configuration of a mini-game of the level (record type
// "MiniGameConfig"), listed by the level definition. For now the entity with its identity; its
// record belongs to the mini-games.
#include "Entities/Base/GameEntity.h"

class MiniGameConfigEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(MiniGameConfigEntity, "MiniGameConfigEntity", GameEntity)
 public:
  explicit MiniGameConfigEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}
};

// The boss fight's configuration (record type "BossMiniGameConfig"); it adds nothing set at
// construction to its base.
class BossMiniGameConfigEntity : public MiniGameConfigEntity {
  DECLARE_TYPE_IDENTITY(BossMiniGameConfigEntity, "BossMiniGameConfigEntity", MiniGameConfigEntity)
 public:
  explicit BossMiniGameConfigEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), MiniGameConfigEntity(entityTemplate) {}
};
