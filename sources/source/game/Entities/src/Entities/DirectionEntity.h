#pragma once
// DirectionEntity (record type "DirectionEntity"): a placed direction with a value. The entity's
// rotation is the direction; the value is the first component of the record's "Scale". Gimmicks
// that name a direction entity copy both.
#include "Entities/Base/GameEntity.h"

class DirectionEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(DirectionEntity, "DirectionEntity", GameEntity)
 public:
  static const kiv::String kRecordType;  // "DirectionEntity"
  static const kiv::String kScaleKey;    // "Scale"

  explicit DirectionEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the value from "Scale" (x); a record without it leaves the value as it is.
  void SyncTransformFromNode() override;

  float value = 0.0f;
};
