/*
 * Builds a terrain gimmick from its definition record and sends the runner along its path when a
 * trigger is entered. OnCreated makes private copies of the record's path, collision and
 * collectibles, then binds the script. Both trigger handlers end in RequestRun, which checks the
 * runner's speed, places the path and hands over a ride marked with trigger index 0 or 1.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityTerrain.h"

#include "Entities/Collectibles/CollectibleContainer.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/LevelDef.h"
#include "Entities/PathEntity.h"
#include "Entities/Runner.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "GameLevel/GameLevel.h"

const kiv::String GimmickEntityTerrain::kOnSuccessful = "OnSuccessful";

void GimmickEntityTerrain::OnCreated() {
  if (const auto* record = KindRecord<GimmickDefSpecificationTerrain>()) {
    if (record->pathEntity) {
      path = std::make_shared<PathEntity>(record->pathEntity->GetTemplate());
      path->Create(record->pathEntity);
    }
    // The collision keeps its own place (relative to the gimmick once attached); the collectibles
    // stand at the definition's offset.
    if (record->collision && !collision) {
      collision = new CollisionEntity(record->collision->GetTemplate());
      collision->Create(record->collision);
      collision->AttachToNode(this, kiv::String(), kPartAttachFlags);
      AddChild(collision);
    }
    if (record->collectibleContainer && !collectibleContainer) {
      collectibleContainer = new CollectibleContainer(record->collectibleContainer->GetTemplate());
      collectibleContainer->CopyFrom(record->collectibleContainer);
      collectibleContainer->BeginSpawn(false);
      collectibleContainer->AttachToNode(this, kiv::String(), kPartAttachFlags);
      static_cast<Entity*>(collectibleContainer)->SetPosition(record->collectibleContainerOffset, 1);
      AddChild(collectibleContainer);
    }
  }
  GimmickEntity::OnCreated();
  scriptBinding.reset();
  GameLevel* level = GameLevel::Current();
  // Read only after the base OnCreated, since the binding needs the first trigger as its owner.
  // Without a definition, trigger, level or Lua VM the binding stays null and RequestRun skips the
  // script call.
  if (definition && trigger && level && level->GetLuaVM()) {
    scriptBinding = std::make_unique<ScriptRunner>(trigger, level->GetLuaVM());
    LevelDef::GenerateScriptGlue(*scriptBinding, definition, trigger, {});
  }
}

void GimmickEntityTerrain::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  RequestRun(0);
}

void GimmickEntityTerrain::OnSecondTriggerEnter(GameEntity*) {
  // The connection is dropped on the first entry, so the second trigger asks for one run per
  // connection.
  secondTriggerEnter.Disconnect();
  RequestRun(1);
}

void GimmickEntityTerrain::RequestRun(std::uint8_t triggerIndex) {
  const auto* record = KindRecord<GimmickDefSpecificationTerrain>();
  Runner* runner = LevelRunner();
  float speed = 0.0f;
  bool running = false;
  if (!path || !record || !runner || !runner->ForwardSpeed(speed, running)) return;
  // The test is for the presence of a minimum, not its size: with 12, a running speed of 12 passes
  // and 11.9 is refused, while a stored minimum of 0 still demands that the runner is running.
  if (record->minimumSpeed && !(speed >= *record->minimumSpeed && running)) return;
  // The path is placed before the ride that carries it is handed to the runner.
  PlaceRidePath(*path);
  Runner::PathRide ride;
  ride.path = path;
  ride.speedMultiplier = record->speedMultiplier;
  ride.entrySpeed = speed;
  ride.triggerIndex = triggerIndex;
  ride.magnetPathStart = record->magnetPathStart;
  ride.magnet = record->magnet;
  runner->RequestPathRide(kRequest, ride);
  if (scriptBinding) scriptBinding->CallFunction(kOnSuccessful);
}
