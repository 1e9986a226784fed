#pragma once
// BaseEnemyEntity: the base of the level's enemies. For now the parts the runner's contact and the
// enemy registry use: the touched flag (set once the enemy's contact with the runner has been
// handled in its life; the registry's overlap query skips touched enemies), the local box, the
// world collision boxes and the contact itself.
//
// EnemyEntity: the ordinary enemy, with its converted look (nothing yet).
#include <cstdint>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Math/Aabb.h"

class BaseEnemyEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(BaseEnemyEntity, "BaseEnemyEntity", GameEntity)
 public:
  explicit BaseEnemyEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // The local box.
  const Aabb& GetLocalBounds() const override { return localBox; }
  // Appends the enemy's collision boxes in world space, in order: its local box moved by its
  // position, as GetWorldBounds reads it.
  virtual void GetWorldCollisionBoxes(std::vector<Aabb>& out) const;
  // The runner touched the enemy; nothing yet.
  virtual void OnRunnerContact();

  std::uint8_t touched = 0;
  Aabb localBox = Aabb::Unit();
};

class EnemyEntity : public BaseEnemyEntity {
  DECLARE_TYPE_IDENTITY(EnemyEntity, "EnemyEntity", BaseEnemyEntity)
 public:
  explicit EnemyEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), BaseEnemyEntity(entityTemplate) {}

  // Puts on (true) or takes off (false) the converted look; nothing yet.
  virtual void SetConverted(bool on);
};
