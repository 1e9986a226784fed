#pragma once
// DirectionalMovingContainer (record type "DirectionalMovingContainer"): a container that spawns one
// copy of the entity its "Entity" reference names and carries it along a straight line at a
// constant velocity: "Direction" x "SpeedFactor" x the run speed ("DefaultSpeed") of the chunk the
// chunk streaming is building (1 when it builds none, as in a plain scene). Placed by a spawner, it
// starts from there plus "InitialOffset".
//
// It is poolable and always stays in the level's update list.
#include <cstdint>
#include <vector>

#include "Entities/BaseMovingEntity.h"
#include "Entities/EntityContainer.h"

class ChunkGridNode;

class DirectionalMovingContainer : public EntityContainer, public BaseMovingEntity {
  DECLARE_TYPE_IDENTITY(DirectionalMovingContainer, "DirectionalMovingContainer", EntityContainer, BaseMovingEntity)
 public:
  explicit DirectionalMovingContainer(const EntityTemplate& entityTemplate);

  bool IsPoolable() const override { return true; }
  // Unless its folder disables it: "InitialOffset", "SpeedFactor" (1 when absent, not kept) and
  // "Direction", the velocity scaled, and the start point taken from where it stands; then
  // ResetMotion and the container's creation, which spawns the child.
  void OnCreated() override;
  // The velocity scaled by the run speed of the chunk being built, when there is one (a pooled
  // container takes the speed of the chunk that spawns it); elapsed 0; the start point is the
  // position plus the initial offset, and the container moves there.
  void OnSpawned() override;
  // The compound's reset, then ResetSelf.
  void Reset(std::uint8_t argument) override;
  bool IsActiveForUpdate() const override { return true; }
  bool IsUpdatable() const override { return IsActiveForUpdate(); }
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // The container's time-sliced work, then ApplyStoredPosition.
  using Entity::Update;
  void Update() override;
  // ResetMotion, then the GameEntity reset of its own flags.
  void ResetSelf(std::uint8_t argument) override;
  // One record: the "Entity" template at the origin. An empty or missing reference, or one that
  // names no game entity, is logged and spawns nothing.
  void CollectSpawnRecords(std::vector<SpawnRecord>& records) override;
  void CountPooledEntities(PooledCounts& counts) override;

  void SetPosition(const float position[3], std::uint32_t flags = 0) override { Entity::SetPosition(position, flags); }
  const float* GetPosition() const override { return Entity::GetPosition(); }
  Aabb GetWorldBounds() const override { return GameEntity::GetWorldBounds(); }
  void WorldToLocal(const float point[3], float out[3]) override { WorldToNodeLocal(point, out); }
  // elapsed += the frame's scaled seconds; position := start point + velocity x elapsed.
  void Move(float position[3]) override;

  float initialOffset[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};  // units per second
  float elapsed = 0.0f;           // seconds
  float startPoint[3] = {0, 0, 0};

 private:
  // Elapsed 0, start point := position + initial offset, the container placed there and its stored
  // position with it.
  void StartHere();
  // The chunk the chunk streaming is building, or null.
  static const ChunkGridNode* BuildingChunk();

  // "Direction" x "SpeedFactor": the velocity at a run speed of 1.
  float direction_[3] = {0, 0, 0};
};
