#pragma once
// BackgroundEntity: a background of the level (record type "Background"), made current by the
// background manager. For now the entity with its identity; its layers and its render come later.
#include "Entities/Base/GameEntity.h"

class BackgroundEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(BackgroundEntity, "BackgroundEntity", GameEntity)
 public:
  explicit BackgroundEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}
};
