#pragma once
// GameEntityFactory: the two ways a level makes its entities.
//
// CreateByType turns a template of the scene database (the record type of a scene or prefab
// record) into an empty entity of the class the type names; the scene loader then loads the record
// into it. The types are tried in a fixed order (compared as engine texts, letter case ignored):
// "Camera" makes nothing, "ExtraUpgrade" a plain Entity, a template the library flags as plain a
// plain GameEntity, each at its place in the order; a type of no row gives a plain Entity.
//
// CreateEntity makes a live entity from a prototype during play: from the prototype's pool when it
// is poolable (and no pooled container is creating its children), else fresh through
// CreateFromTemplate, which chooses the class by the prototype's template name and makes the new
// entity a copy of the prototype at (0, 0, 0). A pooled entity goes back to its pool through its
// release handler (GameEntity::Unlink) and is reset there within later frames' spawn budgets.
//
// The rows of classes in libraries above this one are installed by those libraries at start.
#include <cstdint>
#include <map>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "mirel/EntityTemplate.h"

class GameEntityFactory {
 public:
  // An empty entity of a row's class made with the template; answers its Entity part.
  using RecordMaker = DataEntity* (*)(const EntityTemplate& entityTemplate);
  // A live copy of the prototype, made with the row's operation; null when the prototype does not
  // fit the row.
  using PrototypeMaker = GameEntity* (*)(GameEntity* prototype);
  using Pool = std::vector<GameEntity*>;

  static DataEntity* CreateByType(const EntityTemplate& entityTemplate);
  static GameEntity* CreateEntity(GameEntity* prototype);
  static GameEntity* CreateFromTemplate(GameEntity* prototype);
  // Finds or makes the prototype's pool and adds count entities to it.
  static void FillPool(GameEntity* prototype, std::int32_t count);
  // count new copies of the prototype, each with a release handler that queues it for this pool.
  static void AddToPool(Pool& pool, GameEntity* prototype, std::int32_t count);
  // Resets released entities (a container over several calls) and puts them back in their pools,
  // last released first, while the current level's spawn budget is positive.
  static void ReturnReleased();
  // Destroys every pooled entity, then every released one; the pools and the queue are emptied.
  static void DestroyAllPools();

  // While the bypass is raised, CreateEntity makes fresh entities (a pooled container's children).
  static void RaisePoolBypass();
  static void LowerPoolBypass();
  static std::int32_t PoolBypass();
  // Between these (the level's start, before the loading step has filled the pools) an empty pool
  // is no shortage: CreateEntity makes the entity into its pool on the spot without the warning.
  static void BeginUnfilledPools();
  static void EndUnfilledPools();

  // Installs the class of a record type: the row of that name, or a new row before the fallback.
  static void InstallRecordType(const char* name, RecordMaker maker);
  // Installs the class of a prototype kind: the row of that template name, or a new row.
  static void InstallPrototypeKind(const char* name, PrototypeMaker maker);

  // What the pools hold now (tests and the pool planning).
  static const std::map<GameEntity*, Pool>& Pools();
  static std::size_t ReleasedCount();
};
