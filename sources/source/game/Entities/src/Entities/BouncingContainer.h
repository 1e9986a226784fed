#pragma once
// BouncingContainer (record type "BouncingContainer"): a container that spawns one copy of the
// entity its "Entity" reference names and throws it in bouncing arcs under the physics world's
// gravity (scaled by "GravityFactor"). At every ground contact (the chunk streaming's ground height
// at the contact x) the velocity is reflected, its x part scaled by "RestitutionFactorX" and its
// rebound by "RestitutionFactorZ", the rebound never faster than what rises "MaxBouncingHeight";
// a rebound with (almost) no speed left stops it. The bottom is "OverrideSize" below the position
// when "IsOverrideSize" is set, else the lower face of the measured bounds.
//
// It is poolable and always stays in the level's update list. Spawned, it launches from where it
// was placed with the velocity it has (others, the boss among them, set it directly).
#include <cstdint>
#include <vector>

#include "Entities/BaseMovingEntity.h"
#include "Entities/EntityContainer.h"

class BouncingContainer : public EntityContainer, public BaseMovingEntity {
  DECLARE_TYPE_IDENTITY(BouncingContainer, "BouncingContainer", EntityContainer, BaseMovingEntity)
 public:
  // Reflections one Move may chain (a contact before the launch continues the move; contacts at
  // time 0 end it): a bound on the work of one frame.
  static constexpr int kMaxReflectionsPerMove = 8;

  explicit BouncingContainer(const EntityTemplate& entityTemplate);

  bool IsPoolable() const override { return true; }
  // Unless its folder disables it: the record keys (see the file comment), then ResetMotion, then
  // the container's creation, which spawns the child.
  void OnCreated() override;
  // Bouncing again from where it stands now, with the velocity it has, from elapsed 0.
  void OnSpawned() override;
  // The compound's reset, then ResetSelf.
  void Reset(std::uint8_t argument) override;
  bool IsActiveForUpdate() const override { return true; }
  bool IsUpdatable() const override { return IsActiveForUpdate(); }
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // The container's time-sliced work, then ApplyStoredPosition.
  using Entity::Update;
  void Update() override;
  // ResetMotion, the GameEntity reset of its own flags, no longer bouncing, launch origin and
  // velocity zero (elapsed stays), every child back at the container's origin.
  void ResetSelf(std::uint8_t argument) override;
  // One record: the "Entity" template at the origin. An empty or missing reference, or one that
  // names no game entity, is logged and spawns nothing.
  void CollectSpawnRecords(std::vector<SpawnRecord>& records) override;
  void CountPooledEntities(PooledCounts& counts) override;

  void SetPosition(const float position[3], std::uint32_t flags = 0) override { Entity::SetPosition(position, flags); }
  const float* GetPosition() const override { return Entity::GetPosition(); }
  Aabb GetWorldBounds() const override { return GameEntity::GetWorldBounds(); }
  void WorldToLocal(const float point[3], float out[3]) override { WorldToNodeLocal(point, out); }
  // The arc of this frame (nothing while not bouncing): see the file comment.
  void Move(float position[3]) override;

  std::uint8_t bouncing = 1;
  std::uint8_t overrideSizeSet = 0;  // "IsOverrideSize"
  float launchOrigin[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float elapsed = 0.0f;  // seconds since the launch
  float restitutionX = 1.0f;
  float restitutionZ = 1.0f;
  float gravityFactor = 1.0f;
  float overrideSize = 1.0f;
  float maxBouncingHeight = 10.0f;

 private:
  // The template the "Entity" reference names, or null; logs (as CollectSpawnRecords) when asked.
  GameEntity* Template(bool log) const;
};
