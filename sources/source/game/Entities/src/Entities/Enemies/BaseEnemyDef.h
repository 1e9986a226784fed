#pragma once
// BaseEnemyDef: the shared part of an enemy definition, a record of the level's template library
// that enemy records name: the model every enemy of the kind shows (a copy of a Deco template), an
// optional collision entity, the enemy's local box and whether it can be defeated. The effects of
// an enemy ("EventEffects") stay on the record; each enemy reads them into a table of its own.
//
// The box corners are read as (a, b, c) and kept as (b, a, c): the records give the run axis and
// the cross axis the other way round. A definition without "VolumeMin" and "VolumeMax" gives its
// enemies a box of zero size at their origin.
#include <cstdint>

#include "Entities/Base/GameEntity.h"

class CollisionEntity;
class Deco;
class EffectContainer;
class Entity;

class BaseEnemyDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(BaseEnemyDef, "BaseEnemyDef", GameEntity)
 public:
  explicit BaseEnemyDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // The record ("Model", "Collision", "VolumeMin", "VolumeMax", "Invincible"; a missing parameter
  // leaves its value), then GameEntity's creation.
  void OnCreated() override;

  // Loads the definition's "EventEffects", when its record has them, into an enemy's effect table.
  static void ReadEventEffects(const BaseEnemyDef& definition, Entity* enemy, EffectContainer& effects);

  Deco* modelTemplate = nullptr;         // not owned
  CollisionEntity* collision = nullptr;  // not owned
  float volumeMin[3] = {0, 0, 0};
  float volumeMax[3] = {0, 0, 0};
  std::uint8_t invincible = 0;
};
