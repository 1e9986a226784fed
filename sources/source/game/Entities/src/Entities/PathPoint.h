#pragma once
// The points of paths and rails. A path point ("PathPoint") is a plain scene entity that carries
// the path's width at that point ("NodeWidth"); a rail point ("RailPoint") is a game entity without
// keys of its own. The entities that use them find them through the project.
#include "Entities/Base/GameEntity.h"
#include "mirel/Entity.h"

class PathPoint : public Entity {
 public:
  static const kiv::String kRecordType;  // "PathPoint"

  explicit PathPoint(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}

  // Reads "NodeWidth" in place of Entity's initialisation.
  void Init() override;

  float nodeWidth = 0.0f;
};

class RailPoint : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "RailPoint"

  explicit RailPoint(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}
};
