/*
 * Fills the entity factory's tables with plain function pointers, one template instance per class.
 * Make builds an entity from its record's template, while Copy clones a live prototype, so the
 * tables need to know no concrete class.
 */
#include "Entities/LevelPhysicsRows.h"

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/CollisionEntity.h"
#include "Entities/PhysicsMaterialDef.h"
#include "Entities/RespawnPoint.h"
#include "Entities/Triggers/AmbientSoundEntity.h"
#include "Entities/Triggers/TriggerEntity.h"

namespace {

template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  Entity* entity = new T(entityTemplate);
  return entity;
}

// A live copy made with GameEntity::Create from a prototype of the class As (any game entity for
// GameEntity itself); null when the prototype is of another class.
template <class T, class As>
GameEntity* Copy(GameEntity* prototype) {
  // The cast comes before the allocation, so a prototype of the wrong class costs nothing and
  // creates nothing.
  As* source = kiv::Cast<As>(prototype);
  if (!source) return nullptr;
  T* entity = new T(prototype->GetTemplate());
  entity->Create(source);
  return entity;
}

}  // namespace

void InstallLevelPhysicsRows() {
  GameEntityFactory::InstallRecordType("Collision", &Make<CollisionEntity>);
  GameEntityFactory::InstallRecordType("SpecialCollision", &Make<SpecialCollisionEntity>);
  GameEntityFactory::InstallRecordType("trigger", &Make<TriggerEntity>);
  GameEntityFactory::InstallRecordType("AmbientSound", &Make<AmbientSoundEntity>);
  GameEntityFactory::InstallRecordType("RespawnPoint", &Make<RespawnPoint>);
  GameEntityFactory::InstallRecordType("PhysicsMaterialDef", &Make<PhysicsMaterialDef>);
  // Collision accepts any game entity as its prototype; the two rows below require one of their
  // own class. The other record types get no prototype row here.
  GameEntityFactory::InstallPrototypeKind("Collision", &Copy<CollisionEntity, GameEntity>);
  GameEntityFactory::InstallPrototypeKind("trigger", &Copy<TriggerEntity, TriggerEntity>);
  GameEntityFactory::InstallPrototypeKind("RespawnPoint", &Copy<RespawnPoint, RespawnPoint>);
}
