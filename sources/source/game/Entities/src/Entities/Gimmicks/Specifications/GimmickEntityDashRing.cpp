#include "Entities/Gimmicks/Specifications/GimmickEntityDashRing.h"

#include "Entities/Gimmicks/GimmicksHooks.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/PathEntity.h"

void GimmickEntityDashRing::OnCreated() {
  const auto* record = KindRecord<GimmickDefSpecificationDashRing>();
  path = CopyRidePath(record ? record->path : nullptr, "GimmickEntityDashRing");
  GimmickEntity::OnCreated();
  TurnEffectToModel();
}

void GimmickEntityDashRing::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  RequestDash(0);
}

void GimmickEntityDashRing::OnSecondTriggerEnter(GameEntity*) {
  secondTriggerEnter.Disconnect();
  RequestDash(1);
}

void GimmickEntityDashRing::RequestDash(std::uint8_t triggerIndex) {
  const auto* record = KindRecord<GimmickDefSpecificationDashRing>();
  if (!path || !record) return;
  PlaceRidePath(*path);
  GimmicksHooks::PathRide ride;
  ride.path = path;
  ride.speedMultiplier = record->speedMultiplier;
  ride.triggerIndex = triggerIndex;
  if (const auto& request = GimmicksHooks::Instance().requestPathRide) request(kRequest, ride);
  RestartModelAnimation();
}
