#include "Entities/Gimmicks/Specifications/GimmickEntityJumpSpring.h"

#include "Entities/Gimmicks/GimmicksHooks.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"

void GimmickEntityJumpSpring::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  const auto* record = KindRecord<GimmickDefSpecificationJumpSpring>();
  if (!record) return;
  GimmicksHooks::Launch launch;
  const float* position = Entity::GetPosition();
  const float* rotation = Entity::GetRotation();
  for (int i = 0; i < 3; ++i) launch.target[i] = position[i];
  for (int i = 0; i < 4; ++i) launch.orientation[i] = rotation[i];
  launch.flyLength = record->flyLength;
  launch.flyDuration = record->flyDuration;
  launch.fallHeight = record->fallHeight;
  launch.fallHorizontalSpeedMultiplier = record->fallHorizontalSpeedMultiplier;
  launch.jumpKind = record->isPit ? 1 : 0;
  if (const auto& request = GimmicksHooks::Instance().requestLaunch) request(kRequest, launch);
  RestartModelAnimation();
}
