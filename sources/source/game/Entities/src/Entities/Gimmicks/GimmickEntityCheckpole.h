#pragma once
// The checkpoint post. So far what the chunks need of it: a game entity filed by run position whose
// enable flag lets it activate, update and deactivate; the gimmick itself comes with the gimmicks.
#include <cstdint>

#include "Entities/Base/GameEntity.h"

class GimmickEntityCheckpole : public GameEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityCheckpole, "GimmickEntityCheckpole", GameEntity)
 public:
  explicit GimmickEntityCheckpole(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}

  std::uint8_t enabled = 0;
};
