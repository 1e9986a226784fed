#pragma once
// EntityContainer: a compound entity that makes its children itself from spawn records (a prototype
// and a local transform each), at once or over frames within a time budget, and resets and activates
// them over frames too. It sits in the level's update list only while it has such work (its
// BaseUpdatable face). Chunk nodes, collectible containers, workshops and moving containers are
// containers; each kind collects its own spawn records, counts the pooled entities it will spawn
// and says whether a pool may keep it.
//
// Budgets are microsecond counters owned by the caller; each unit of work (one child, or one step
// of a sub-container) is measured on the level's budget clock and taken off, and the work stops once
// the budget is no longer positive.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Entities/CompoundEntity.h"
#include "mirel/BaseUpdatable.h"

class EntityContainer;

// What a container will spawn: the prototype and the child's local transform.
struct SpawnRecord {
  GameEntity* definition = nullptr;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
};

// How many entities of each prototype the pools must hold.
using PooledCounts = std::map<GameEntity*, std::int32_t>;

// Counts one prototype: a poolable one raises its own count; a container that is not poolable adds
// what it will spawn itself (down to EntityContainer::kMaxNesting containers deep). Null counts
// nothing.
void CountPooledEntity(GameEntity* entity, PooledCounts& counts);

class EntityContainer : public CompoundEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(EntityContainer, "EntityContainer", CompoundEntity, BaseUpdatable)
 public:
  // The deepest containers spawn inside one another (and are counted inside one another): records
  // that name their own container, directly or round a loop, stop there instead of growing without
  // end.
  static constexpr int kMaxNesting = 16;

  // Children activated over frames stay shown, and each child tests the activity window itself.
  explicit EntityContainer(const EntityTemplate& entityTemplate);

  // Each container kind says whether a pool may keep it.
  bool IsPoolable() const override = 0;
  // GameEntity::OnCreated; then, unless its folder disables it (and, for a copy made at run time,
  // only when it is poolable), spawns every child at once from fresh entities.
  void OnCreated() override;
  // Marks the children for activation over the next frames, then activates the container itself.
  bool Activate() override;
  // Drops a pending activation, then deactivates the container and every child at once.
  bool Deactivate() override;
  // The compound's recomputation, only once every record (sub-containers included) is spawned.
  void RecomputeBounds() override;

  // The BaseUpdatable face: listed while a reset or an activation is pending.
  bool IsUpdatable() const override { return IsActiveForUpdate(); }
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // Resets (within the level's spawn budget) and activates (within its activation budget) pending
  // children.
  // The per-frame hook of the scene entity stays as it is.
  using Entity::Update;
  void Update() override;

  virtual bool IsActiveForUpdate() const { return resetPending || activationPending; }
  // The GameEntity reset of the container's own state only.
  virtual void ResetSelf(std::uint8_t argument);
  // Appends the container's spawn records.
  virtual void CollectSpawnRecords(std::vector<SpawnRecord>& records) = 0;
  // Tells the container that spawned this one (when there is one).
  virtual void OnChildSpawned(GameEntity* child);
  // Adds the pooled entities the container will spawn.
  virtual void CountPooledEntities(PooledCounts& counts) = 0;

  // Once: collects the spawn records and, unless defer, spawns them all at once. A container nested
  // kMaxNesting deep in the containers that spawned it spawns nothing (logged).
  void BeginSpawn(bool defer);
  // Spawns up to n records, from the last.
  void SpawnPending(std::size_t n);
  // A child made from the definition (from its pool unless the container is poolable), attached to
  // the container with the given local transform (the definition's rotation first, its scale
  // applied), added as a child; a container child starts spawning its own records. Null when the
  // factory makes nothing.
  GameEntity* SpawnChild(GameEntity* definition, const float position[3], const float rotation[4],
                         const float scale[3]);
  // Spawns records, then the sub-containers' records, within the budget; a poolable container is done
  // at once. Answers whether everything is spawned.
  bool SpawnTimeSliced(std::int64_t& budget);
  bool IsFullySpawned() const;
  // Resets the children (containers their own children first) within the budget; answers whether
  // the pass is finished.
  bool ResetChildrenTimeSliced(std::int64_t& budget, std::uint8_t argument);
  // Activates the children (containers theirs, depth first) within the budget; unless
  // keepChildrenActive, each is hidden again (not forced) so that the activity window shows it.
  bool ActivateChildrenTimeSliced(std::int64_t& budget);
  // Unlinks the children, sub-containers first and the last child first, within the budget; a
  // poolable container keeps its children. Done once no child is left and fewer than two entities
  // are attached to the container.
  bool UnlinkChildrenTimeSliced(std::int64_t& budget);
  // Joins or leaves the level's update list as IsActiveForUpdate changes (while activated and active).
  void UpdateRegistration();
  // Tells owner about every child of container, and of its sub-containers, recursively.
  static void NotifySpawnedTree(EntityContainer* container, EntityContainer* owner);

  std::vector<SpawnRecord> spawnRecords;
  std::uint8_t spawnStarted = 0;
  EntityContainer* owner = nullptr;
  std::vector<EntityContainer*> subContainers;
  std::uint8_t deferSpawning = 0;
  std::uint8_t resetPending = 0;
  std::uint8_t resetArgument = 0;
  std::uint8_t resetStarted = 0;
  std::uint8_t updateRegistered = 0;
  std::uint8_t activationPending = 0;
  std::uint8_t activationStarted = 0;
  std::uint8_t keepChildrenActive = 1;
  std::deque<GameEntity*> resetQueue;
  std::deque<GameEntity*> activationQueue;
};
