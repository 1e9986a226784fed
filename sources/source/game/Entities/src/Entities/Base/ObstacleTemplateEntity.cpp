/*
 * Reads the template's transform from its node unless the library flag is set.
 */
#include "Entities/Base/ObstacleTemplateEntity.h"

const kiv::String ObstacleTemplateEntity::kRecordType("ObstacleTemplate");

void ObstacleTemplateEntity::SyncTransformFromNode() {
  if (GetFlags() & kFlagLibrary) return;
  GameEntity::SyncTransformFromNode();
}
