#pragma once
// ObstacleTemplateEntity: the prototype made for an "ObstacleTemplate" record, from which other
// entities are made. It answers as a plain GameEntity; it reads its transform only when its folder
// does not disable it, and never activates itself.
#include "Entities/Base/GameEntity.h"

class ObstacleTemplateEntity : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "ObstacleTemplate"

  explicit ObstacleTemplateEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}

  void SyncTransformFromNode() override;
  void OnCreated() override {}
};
