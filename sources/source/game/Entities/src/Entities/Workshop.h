#pragma once
// Workshop (record type "Workshop"): a group of copies of other scene entities. Each embedded
// component of "Components" names the entity to copy with its "Entity" reference and places the copy
// with its own position, rotation and scale. Not poolable: its copies are made, reset and released
// with it.
#include <vector>

#include "Entities/EntityContainer.h"

class Workshop : public EntityContainer {
  DECLARE_TYPE_IDENTITY(Workshop, "Workshop", EntityContainer)
 public:
  explicit Workshop(const EntityTemplate& entityTemplate) : Entity(entityTemplate), EntityContainer(entityTemplate) {}

  bool IsPoolable() const override { return false; }
  // One record per component, in order: its entity at its transform. A component with an empty or
  // missing reference, or one naming no game entity, is logged and skipped.
  void CollectSpawnRecords(std::vector<SpawnRecord>& records) override;
  // The pooled counts of every component's entity.
  void CountPooledEntities(PooledCounts& counts) override;
};
