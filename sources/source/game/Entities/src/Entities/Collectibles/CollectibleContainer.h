#pragma once
// CollectibleContainer: a group of collectibles laid out by a container definition (record types
// "CollectibleContainer" and "CollectiblePathContainer", its "Template" naming the definition).
// It hands the container machinery one spawn record per component at its offset; the children
// are CollectibleEntity copies of the component definitions. A collectible container is pooled and
// keeps its children.
#include <vector>

#include "Entities/EntityContainer.h"

class CollectibleContainerDefAbstract;

class CollectibleContainer : public EntityContainer {
  DECLARE_TYPE_IDENTITY(CollectibleContainer, "CollectibleContainer", EntityContainer)
 public:
  explicit CollectibleContainer(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), EntityContainer(entityTemplate) {}

  bool IsPoolable() const override { return true; }
  // GameEntity's step, then "Template": a non-empty first reference sets the template (null when it
  // names no container definition); an empty one leaves it.
  void SyncTransformFromNode() override;
  // One record per paired component (a null component makes none): the definition at its offset,
  // identity rotation, unit scale. None without a template.
  void CollectSpawnRecords(std::vector<SpawnRecord>& records) override;
  // The components' pooled counts. Nothing without a template.
  void CountPooledEntities(PooledCounts& counts) override;
  // Becomes a copy of the prototype container and spawns its children.
  void CopyFrom(CollectibleContainer* prototype);

  CollectibleContainerDefAbstract* templateDef = nullptr;  // not owned
};
