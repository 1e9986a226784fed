#pragma once
// GimmickEntityRainbowRing: a dash ring whose ride (request 10) also hands the definition's magnet
// and where on the path it starts pulling.
#include <cstdint>
#include <memory>

#include "Entities/Gimmicks/GimmickEntity.h"

class PathEntity;

class GimmickEntityRainbowRing : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityRainbowRing, "GimmickEntityRainbowRing", GimmickEntity)
 public:
  static constexpr std::int32_t kRequest = 10;

  explicit GimmickEntityRainbowRing(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  void OnCreated() override;
  void OnTriggerEnter(GameEntity* entity) override;
  void OnSecondTriggerEnter(GameEntity* entity) override;
  void RequestDash(std::uint8_t triggerIndex);

  std::shared_ptr<PathEntity> path;
};
