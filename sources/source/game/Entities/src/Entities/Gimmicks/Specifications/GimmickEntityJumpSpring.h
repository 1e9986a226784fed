#pragma once
// GimmickEntityJumpSpring: launches the runner (request 11) from the spring's place and turn with
// the flight its definition gives; a spring over a pit ("IsPit") launches a jump of kind 1, else 0.
#include <cstdint>

#include "Entities/Gimmicks/GimmickEntity.h"

class GimmickEntityJumpSpring : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityJumpSpring, "GimmickEntityJumpSpring", GimmickEntity)
 public:
  static constexpr std::int32_t kRequest = 11;

  explicit GimmickEntityJumpSpring(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  void OnTriggerEnter(GameEntity* entity) override;
};
