/*
 * Sends the runner along a private path copy made at creation. Both triggers end in RequestDash,
 * which places the copy at the ring, posts the ride and restarts the animation; the trigger index
 * tells the two entries apart.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityDashRing.h"

#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/PathEntity.h"
#include "Entities/Runner.h"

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
  // Cut before the request, so this connection posts one ride at most.
  secondTriggerEnter.Disconnect();
  RequestDash(1);
}

void GimmickEntityDashRing::RequestDash(std::uint8_t triggerIndex) {
  const auto* record = KindRecord<GimmickDefSpecificationDashRing>();
  if (!path || !record) return;
  PlaceRidePath(*path);
  Runner::PathRide ride;
  // The ride shares this copy, so it must be placed first.
  ride.path = path;
  ride.speedMultiplier = record->speedMultiplier;
  ride.triggerIndex = triggerIndex;
  if (Runner* runner = LevelRunner()) runner->RequestPathRide(kRequest, ride);
  RestartModelAnimation();
}
