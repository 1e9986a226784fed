#pragma once
// GimmickEntityDashRing: a ring that sends the runner along a path placed on the ring (request 8).
// It keeps a private copy of the path its definition names; each entry places the copy at the
// ring's current position and rotation before handing it over. The first trigger's entry plays the
// effect and sound; the second trigger's only posts the ride (trigger index 1). Without a path copy
// the ring posts nothing.
#include <cstdint>
#include <memory>

#include "Entities/Gimmicks/GimmickEntity.h"

class PathEntity;

class GimmickEntityDashRing : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityDashRing, "GimmickEntityDashRing", GimmickEntity)
 public:
  static constexpr std::int32_t kRequest = 8;

  explicit GimmickEntityDashRing(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  // The path copy (from the definition taken from the prototype), the gimmick's parts, then the
  // effect turned as the model.
  void OnCreated() override;
  void OnTriggerEnter(GameEntity* entity) override;
  void OnSecondTriggerEnter(GameEntity* entity) override;
  void RequestDash(std::uint8_t triggerIndex);

  std::shared_ptr<PathEntity> path;
};
