#pragma once
// GimmickEntityTerrain: a piece of ground (a loop, a wall) that the runner runs along a path
// (request 9) when it arrives fast enough: with a minimum speed only while running at that speed or
// more, without one always. It may carry its own collision and a group of collectibles as children,
// and calls its definition's script function "OnSuccessful" on each run it starts. The ride keeps
// the runner's speed at the trigger. Without a path copy, or without a colliding main character, it
// starts nothing.
#include <cstdint>
#include <memory>

#include "Entities/Gimmicks/GimmickEntity.h"
#include "GameLevel/ScriptRunner.h"

class CollectibleContainer;
class CollisionEntity;
class PathEntity;

class GimmickEntityTerrain : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityTerrain, "GimmickEntityTerrain", GimmickEntity)
 public:
  static constexpr std::int32_t kRequest = 9;
  static const kiv::String kOnSuccessful;  // "OnSuccessful"

  explicit GimmickEntityTerrain(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  // The path copy, the collision and the collectibles (from the definition taken from the
  // prototype), the gimmick's parts, then the script functions with the first trigger as owner.
  void OnCreated() override;
  void OnTriggerEnter(GameEntity* entity) override;
  void OnSecondTriggerEnter(GameEntity* entity) override;
  void RequestRun(std::uint8_t triggerIndex);

  std::shared_ptr<PathEntity> path;
  CollisionEntity* collision = nullptr;                  // a child
  CollectibleContainer* collectibleContainer = nullptr;  // a child
  std::unique_ptr<ScriptRunner> scriptBinding;
};
