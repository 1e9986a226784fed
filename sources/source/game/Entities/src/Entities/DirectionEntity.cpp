/*
 * Fills the entity's value from its record after the base class step.
 */
#include "Entities/DirectionEntity.h"

const kiv::String DirectionEntity::kRecordType("DirectionEntity");
const kiv::String DirectionEntity::kScaleKey("Scale");

void DirectionEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  if (!HasParamValue(kScaleKey, 0)) return;
  // A failed read keeps the old value; y and z are dropped.
  float scale[3] = {value, 0.0f, 0.0f};
  if (GetVec3f(kScaleKey, scale)) value = scale[0];
}
