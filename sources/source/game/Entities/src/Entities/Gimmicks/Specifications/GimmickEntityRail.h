#pragma once
// GimmickEntityRail: a rail that carries the runner along a path placed on it (request 20) at the
// current chunk's run speed, showing "rail" while riding and "run" after it. Like the dash ring it
// keeps a private copy of its definition's path and places it at the rail on each entry; the second
// trigger's entry continues a ride under way (trigger index 1). Without a path copy it posts
// nothing.
#include <cstdint>
#include <memory>

#include "Entities/Gimmicks/GimmickEntity.h"

class PathEntity;

class GimmickEntityRail : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityRail, "GimmickEntityRail", GimmickEntity)
 public:
  static constexpr std::int32_t kRequest = 20;
  // The state labels of the ride's end ("run") and start ("rail").
  static constexpr std::uint8_t kEndLabel = 2;
  static constexpr std::uint8_t kStartLabel = 11;

  explicit GimmickEntityRail(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  // The path copy (from the definition taken from the prototype), then the gimmick's parts.
  void OnCreated() override;
  void OnTriggerEnter(GameEntity* entity) override;
  void OnSecondTriggerEnter(GameEntity* entity) override;
  void RequestRide(std::uint8_t triggerIndex);

  std::shared_ptr<PathEntity> path;
};
