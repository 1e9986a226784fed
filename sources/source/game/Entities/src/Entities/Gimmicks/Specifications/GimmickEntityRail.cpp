/*
 * Carries the runner along a private path copy made at creation. Both triggers lead to
 * RequestRide, which places the copy at the rail, adds the labels and the current chunk's speed,
 * and posts the ride.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityRail.h"

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/PathEntity.h"
#include "Entities/Runner.h"

namespace {

// The run speed of the chunk the runner is in; 0 past the last chunk.
float CurrentChunkSpeed() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  return chunk ? chunk->defaultSpeed : 0.0f;
}

}  // namespace

void GimmickEntityRail::OnCreated() {
  const auto* record = KindRecord<GimmickDefSpecificationRail>();
  path = CopyRidePath(record ? record->path : nullptr, "GimmickEntityRail");
  GimmickEntity::OnCreated();
}

void GimmickEntityRail::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  RequestRide(0);
}

void GimmickEntityRail::OnSecondTriggerEnter(GameEntity*) {
  // Cut first, so this connection continues the ride at most once.
  secondTriggerEnter.Disconnect();
  RequestRide(1);
}

void GimmickEntityRail::RequestRide(std::uint8_t triggerIndex) {
  const auto* record = KindRecord<GimmickDefSpecificationRail>();
  if (!path || !record) return;
  PlaceRidePath(*path);
  Runner::PathRide ride;
  ride.path = path;
  ride.speedMultiplier = record->speedMultiplier;
  // The end label comes first and the start label second; swapping them would exchange what shows
  // during and after the ride.
  ride.entryBytes = {kEndLabel, kStartLabel};
  // Read at each entry, since the speed belongs to the chunk the runner is in at that moment.
  ride.entrySpeed = CurrentChunkSpeed();
  ride.triggerIndex = triggerIndex;
  if (Runner* runner = LevelRunner()) runner->RequestPathRide(kRequest, ride);
  RestartModelAnimation();
}
