/*
 * Copies the spring's current position and rotation and its definition's flight values into a
 * launch, which it posts to the runner on entry.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpSpring.h"

#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/Runner.h"

void GimmickEntityJumpSpring::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  const auto* record = KindRecord<GimmickDefSpecificationJumpSpring>();
  // Without a record the gimmick's own entry has still run, but there is neither a launch nor an
  // animation.
  if (!record) return;
  Runner::Launch launch;
  const float* position = Entity::GetPosition();
  const float* rotation = Entity::GetRotation();
  for (int i = 0; i < 3; ++i) launch.target[i] = position[i];
  for (int i = 0; i < 4; ++i) launch.orientation[i] = rotation[i];
  launch.flyLength = record->flyLength;
  launch.flyDuration = record->flyDuration;
  launch.fallHeight = record->fallHeight;
  launch.fallHorizontalSpeedMultiplier = record->fallHorizontalSpeedMultiplier;
  launch.jumpKind = record->isPit ? 1 : 0;
  if (Runner* runner = LevelRunner()) runner->RequestLaunch(kRequest, launch);
  RestartModelAnimation();
}
