/*
 * Works on a private path copy made at creation, with both triggers ending in RequestDash. Each
 * request places the copy at the ring, then posts it with the record's speed and magnet values.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityRainbowRing.h"

#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/PathEntity.h"
#include "Entities/Runner.h"

void GimmickEntityRainbowRing::OnCreated() {
  const auto* record = KindRecord<GimmickDefSpecificationRainbowRing>();
  path = CopyRidePath(record ? record->path : nullptr, "GimmickEntityRainbowRing");
  GimmickEntity::OnCreated();
  TurnEffectToModel();
}

void GimmickEntityRainbowRing::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  RequestDash(0);
}

void GimmickEntityRainbowRing::OnSecondTriggerEnter(GameEntity*) {
  secondTriggerEnter.Disconnect();
  RequestDash(1);
}

void GimmickEntityRainbowRing::RequestDash(std::uint8_t triggerIndex) {
  const auto* record = KindRecord<GimmickDefSpecificationRainbowRing>();
  // With no path or record, the animation stays untouched too.
  if (!path || !record) return;
  PlaceRidePath(*path);
  Runner::PathRide ride;
  ride.path = path;
  ride.speedMultiplier = record->speedMultiplier;
  ride.triggerIndex = triggerIndex;
  ride.magnetPathStart = record->magnetPathStart;
  // A plain pointer the record does not own; it is null when the definition gave no magnet.
  ride.magnet = record->magnet;
  if (Runner* runner = LevelRunner()) runner->RequestPathRide(kRequest, ride);
  RestartModelAnimation();
}
