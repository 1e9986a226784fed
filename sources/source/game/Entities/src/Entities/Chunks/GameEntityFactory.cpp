/*
 * Turns scene records and live prototypes into entities through two tables of names and makers,
 * and reuses play-time entities through one pool per prototype. The tables are built on first use
 * from the name lists and the built-in makers below, and the Install calls replace makers or
 * append rows. An entity made for a pool carries a handler that queues it on release;
 * ReturnReleased later resets it within the level's spawn budget and puts it back. DestroyAllPools
 * raises a generation number, so an entity still out at that moment is destroyed on its return
 * instead of being pooled.
 */
#include "Entities/Chunks/GameEntityFactory.h"

#include <algorithm>
#include <utility>

#include "Entities/AnimalEntity.h"
#include "Entities/BackgroundDef.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/Billboard.h"
#include "Entities/BouncingContainer.h"
#include "Entities/CameraCinematicEntity.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/CameraPathAdvanceEntity.h"
#include "Entities/CameraPathEntity.h"
#include "Entities/CameraRailEntity.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Collectibles/CollectibleContainer.h"
#include "Entities/Collectibles/CollectibleContainerDef.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Base/ObstacleTemplateEntity.h"
#include "Entities/Deco.h"
#include "Entities/DirectionEntity.h"
#include "Entities/DirectionalMovingContainer.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/BossEnemyDef.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Enemies/EnemyDef.h"
#include "Entities/EntityContainer.h"
#include "Entities/EntityGenerator.h"
#include "Entities/Gimmicks/GimmickDef.h"
#include "Entities/Gimmicks/GimmickEntity.h"
#include "Entities/Gimmicks/GimmicksFactory.h"
#include "Entities/GlobalParams.h"
#include "Entities/LevelDef.h"
#include "Entities/ItemSpawnMarker.h"
#include "Entities/Laser.h"
#include "Entities/LaserDef.h"
#include "Entities/LightEntity.h"
#include "Entities/Marker.h"
#include "Entities/MaterialEntity.h"
#include "Entities/MenuMap/MenuMapCharacterConfig.h"
#include "Entities/MenuMap/MenuMapConfig.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/MenuMap/MenuMapLevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "Entities/Occluder.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Entities/PathEntity.h"
#include "Entities/PathPoint.h"
#include "Entities/PlatformDef.h"
#include "Entities/PlatformEntity.h"
#include "Entities/PreRenderConfig.h"
#include "Entities/CameraDirectEntity.h"
#include "Entities/CameraFixedEntity.h"
#include "Entities/BreakableDef.h"
#include "Entities/BreakableEntity.h"
#include "Entities/CameraFollowEntity.h"
#include "Entities/CameraStaticEntity.h"
#include "Entities/PrefabEntity.h"
#include "Entities/ProxyGenerator.h"
#include "Entities/SkyBox.h"
#include "Entities/TraiDef.h"
#include "Entities/Waypoint.h"
#include "Entities/Workshop.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "core/KivString.h"
#include "core/Log.h"

namespace {

// The special cases are rows of their own, so each holds a place in the same first-match scan as
// the class rows.
enum class RowKind : std::uint8_t {
  kClass,         // the row's maker (none installed yet: a plain Entity)
  kNothing,       // no entity: the loader skips the record
  kPlainEntity,   // a plain Entity
  kPlainFlagged,  // not a name: a template the library flags as plain makes a plain GameEntity
};

// A null maker still ends the search: the name matches and CreateByType answers a plain Entity.
// The name of a kPlainFlagged row is not compared.
struct RecordRow {
  kiv::String name;
  RowKind kind = RowKind::kClass;
  GameEntityFactory::RecordMaker maker = nullptr;
};

// Unlike in RecordRow, a null maker counts as no match here: CreateFromTemplate passes over the
// row and ends in its error log.
struct KindRow {
  kiv::String name;
  GameEntityFactory::PrototypeMaker maker = nullptr;
};

// The record types in the order they are tried.
constexpr const char* kRecordTypes[] = {
    "PrefabTemplate", "CollectibleTemplate", "CollectibleTemplatePath", "ObstacleTemplate", "GimmickDef",
    "GimmickEntity", "deco", "Enemy", "EnemyDef", "BossTargetedEnemy", "BossEnemy", "BossEnemyDef", "ProxyGenerator",
    "EntityGenerator", "Path", "Collision", "SpecialCollision", "Billboard", "SkyBox", "trigger", "PathPoint",
    "RailPoint", "CameraDirect", "CameraStatic", "CameraFixed", "CameraFollow", "CameraRail", "CameraPath",
    "CameraPathAdvance", "CameraCinematic", "CameraGameplay", "leveldef", "material", "renderpass", "Light", "Marker",
    "ParticleSystem", "ParticleSystemSlot", "GlobalParams", "GlobalSoundParams", "MainCharacterDef", "AbilityDef",
    "PhysicsMaterialDef", "BreakableDef", "Breakable", "RespawnPoint", "Occluder", "AmbientSound",
    // "Camera", "ExtraUpgrade" and the plain flag come here (below).
    "BackgroundDef", "Background", "TrailDef", "CollectibleContainerDef", "CollectiblePathContainerDef",
    "CollectibleContainer", "CollectiblePathContainer", "ItemSpawnMarkerDef", "ItemSpawnMarker", "Platform",
    "PlatformDef", "HitRings", "Buddy", "BuddyAbility", "BoosterDef", "Magnet", "AnimalDef", "AnimalThrow",
    "PreRenderConfig", "DirectionEntity", "NodeGrid", "BouncingContainer", "DirectionalMovingContainer", "Workshop",
    "MiniGameConfig", "BossMiniGameConfig", "MenuMapLevelStar", "MenuMapLevelStarDef", "MenuMapLevel",
    "MenuMapLevelDef", "MenuMapConfig", "MenuMapCharacterConfig", "Waypoint", "LaserDef", "Laser"};
// Index in kRecordTypes of "BackgroundDef", the first name tried after the special rows. It has to
// change when a name is added or removed above that point, or the flagged row moves relative to
// the class names and flagged templates get another class.
constexpr std::size_t kSpecialRowsAt = 48;

// The prototype kinds, by template name.
constexpr const char* kPrototypeKinds[] = {"Platform",
                                           "deco",
                                           "Collision",
                                           "GimmickEntity",
                                           "Enemy",
                                           "BossTargetedEnemy",
                                           "BossEnemy",
                                           "trigger",
                                           "Breakable",
                                           "CollectibleContainer",
                                           "CollectiblePathContainer",
                                           "CollectibleTemplate",
                                           "CollectibleTemplatePath",
                                           "RespawnPoint",
                                           "EntityGenerator",
                                           "Workshop",
                                           "BouncingContainer",
                                           "DirectionalMovingContainer"};

// The pointer passes through Entity first, so the DataEntity answered is the one of the object's
// Entity part, as RecordMaker promises, whatever other bases T has.
template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  Entity* entity = new T(entityTemplate);
  return entity;
}

// Scenery that opts into the level's distance culling: plain decorations and breakables are
// placed in great numbers, matter only while they are big enough on screen, and have radius rules
// of their own there. Everything whose update drives the run (collectibles, enemies, gimmicks,
// triggers, containers, animals, characters) keeps updating whatever its size, and the sky box,
// the backgrounds and the billboards (which fade on their own) are never culled.
template <class T>
DataEntity* MakeDistanceCulled(const EntityTemplate& entityTemplate) {
  // Held as T* until the flag is set; the cast to Entity* on return does the same job as in Make.
  T* entity = new T(entityTemplate);
  // Set before the loader fills the record. CopyDeco and CopyBreakable construct their entities
  // directly, so this line does nothing for them.
  entity->distanceCulled = 1;
  return static_cast<Entity*>(entity);
}

// The rows of this library's classes.
struct BuiltInRow {
  // A plain literal keeps the whole array constant-initialised, so it is ready even if the tables
  // are first used while another library's globals are being set up.
  const char* name;
  GameEntityFactory::RecordMaker maker;
};
// The order here has no effect, since Tables matches these rows to kRecordTypes by name. A name
// missing from that list would be dropped without notice, so a new class needs an entry in both.
// Names with no row here, such as "trigger" or "Collision", give a plain Entity until a maker is
// installed.
const BuiltInRow kBuiltInRecordTypes[] = {
    {"PrefabTemplate", &Make<PrefabEntity>},
    {"ObstacleTemplate", &Make<ObstacleTemplateEntity>},
    {"deco", &MakeDistanceCulled<Deco>},
    {"leveldef", &Make<LevelDef>},
    {"Light", &Make<LightEntity>},
    {"GlobalParams", &Make<GlobalParams>},
    {"GlobalSoundParams", &Make<GlobalSoundParams>},
    {"Background", &Make<BackgroundEntity>},
    {"PreRenderConfig", &Make<PreRenderConfig>},
    {"CameraDirect", &Make<CameraDirectEntity>},
    {"CameraStatic", &Make<CameraStaticEntity>},
    {"CameraFixed", &Make<CameraFixedEntity>},
    {"CameraFollow", &Make<CameraFollowEntity>},
    {"MiniGameConfig", &Make<MiniGameConfigEntity>},
    {"MenuMapConfig", &Make<MenuMapConfig>},
    {"MenuMapCharacterConfig", &Make<MenuMapCharacterConfig>},
    {"MenuMapLevel", &Make<MenuMapLevel>},
    {"MenuMapLevelDef", &Make<MenuMapLevelDef>},
    {"MenuMapLevelStar", &Make<MenuMapLevelStar>},
    {"MenuMapLevelStarDef", &Make<MenuMapLevelStarDef>},
    {"ParticleSystem", &Make<ParticleSystemEntity>},
    {"ParticleSystemSlot", &Make<ParticleSystemSlot>},
    {"material", &Make<MaterialEntity>},
    {"renderpass", &Make<RenderPassRecord>},
    {"LaserDef", &Make<LaserDef>},
    {"PathPoint", &Make<PathPoint>},
    {"RailPoint", &Make<RailPoint>},
    {"ItemSpawnMarkerDef", &Make<ItemSpawnMarkerDef>},
    {"ItemSpawnMarker", &Make<ItemSpawnMarker>},
    {"Occluder", &Make<Occluder>},
    {"TrailDef", &Make<TraiDef>},
    {"ProxyGenerator", &Make<ProxyGenerator>},
    {"EntityGenerator", &Make<EntityGenerator>},
    {"Path", &Make<PathEntity>},
    {"Marker", &Make<Marker>},
    {"Waypoint", &Make<Waypoint>},
    {"NodeGrid", &Make<ChunkGridNode>},
    {"CameraGameplay", &Make<CameraGameplayEntity>},
    {"CameraPath", &Make<CameraPathEntity>},
    {"CameraPathAdvance", &Make<CameraPathAdvanceEntity>},
    {"CameraRail", &Make<CameraRailEntity>},
    {"CameraCinematic", &Make<CameraCinematicEntity>},
    {"Magnet", &Make<MagnetDef>},
    {"CollectibleTemplate", &Make<CollectibleDef>},
    {"CollectibleTemplatePath", &Make<CollectibleDef>},
    {"CollectibleContainerDef", &Make<CollectibleContainerDef>},
    {"CollectiblePathContainerDef", &Make<CollectiblePathContainerDef>},
    {"CollectibleContainer", &Make<CollectibleContainer>},
    {"CollectiblePathContainer", &Make<CollectibleContainer>},
    {"EnemyDef", &Make<EnemyDef>},
    {"Enemy", &Make<EnemyEntity>},
    {"AnimalDef", &Make<AnimalEntityDef>},
    {"AnimalThrow", &Make<AnimalThrowDef>},
    {"DirectionEntity", &Make<DirectionEntity>},
    {"BreakableDef", &Make<BreakableDef>},
    {"Breakable", &MakeDistanceCulled<BreakableEntity>},
    {"GimmickDef", &Make<GimmickDef>},
    {"GimmickEntity", &Make<GimmickEntity>},
    {"SkyBox", &Make<SkyBox>},
    {"BackgroundDef", &Make<BackgroundDef>},
    {"Billboard", &Make<Billboard>},
    {"BouncingContainer", &Make<BouncingContainer>},
    {"DirectionalMovingContainer", &Make<DirectionalMovingContainer>},
    {"Workshop", &Make<Workshop>},
    {"Platform", &Make<PlatformEntity>},
    {"PlatformDef", &Make<PlatformDef>},
    {"Laser", &Make<Laser>},
    {"BossMiniGameConfig", &Make<BossMiniGameConfigEntity>},
    {"BossEnemyDef", &Make<BossEnemyDef>},
    {"BossEnemy", &Make<BossEnemyEntity>},
    {"BossTargetedEnemy", &Make<BossTargetedEnemyEntity>},
};

// A platform made from a prototype platform: it builds its own children.
GameEntity* CopyPlatform(GameEntity* prototype) {
  auto* platform = new PlatformEntity(prototype->GetTemplate());
  // Create takes the prototype as a plain GameEntity, so this maker has no cast and no null result
  // of its own.
  platform->Create(prototype);
  return platform;
}

// A decoration made from a prototype decoration.
GameEntity* CopyDeco(GameEntity* prototype) {
  Deco* source = kiv::Cast<Deco>(prototype);
  // A prototype of another class gives null. CreateFromTemplate has found the row by then, so it
  // passes the null on without logging an unhandled type.
  if (!source) return nullptr;
  auto* deco = new Deco(source->GetTemplate());
  deco->Create(source);
  return deco;
}

// A breakable made from a prototype breakable: the decoration's copy, then its own set-up.
GameEntity* CopyBreakable(GameEntity* prototype) {
  BreakableEntity* source = kiv::Cast<BreakableEntity>(prototype);
  if (!source) return nullptr;
  auto* breakable = new BreakableEntity(source->GetTemplate());
  breakable->Create(source);
  return breakable;
}

// A generator made from a prototype generator: its copies are taken and placed as it is created.
GameEntity* CopyGenerator(GameEntity* prototype) {
  EntityGenerator* source = kiv::Cast<EntityGenerator>(prototype);
  if (!source) return nullptr;
  auto* generator = new EntityGenerator(source->GetTemplate());
  // This runs before CreateFromTemplate sets the new entity's position to the origin, so the
  // copies are placed while the generator still has the transform that Create gave it.
  generator->Create(source);
  return generator;
}

// A collectible container made from a prototype container: it spawns its children at once.
GameEntity* CopyCollectibleContainer(GameEntity* prototype) {
  CollectibleContainer* source = kiv::Cast<CollectibleContainer>(prototype);
  if (!source) return nullptr;
  auto* container = new CollectibleContainer(source->GetTemplate());
  // The children exist before the container's position is set to the origin in CreateFromTemplate.
  container->CopyFrom(source);
  return container;
}

// A collectible bound to a prototype definition. "CollectibleTemplatePath" records make
// definitions too, so both kinds make collectibles.
GameEntity* MakeCollectible(GameEntity* prototype) {
  CollectibleDef* definition = kiv::Cast<CollectibleDef>(prototype);
  if (!definition) return nullptr;
  auto* collectible = new CollectibleEntity(definition->GetTemplate());
  // The qualified call runs the GameEntity version even where CollectibleEntity overrides it; the
  // definition is not bound yet at this point.
  collectible->GameEntity::SyncTransformFromNode();
  // Bound before OnCreated, so the set-up there can read it. The collectibles made from one
  // prototype all point at the same definition.
  collectible->definition = definition;
  collectible->OnCreated();
  return collectible;
}

// An ordinary enemy made from a prototype enemy. A prototype that was skipped (no definition with
// a model) makes none.
GameEntity* MakeEnemy(GameEntity* prototype) {
  EnemyEntity* source = kiv::Cast<EnemyEntity>(prototype);
  // The null makes AddToPool stop and CreateEntity answer null, so a spawner gets no enemy rather
  // than one without a model.
  if (!source || !source->definition || !source->GetModel()) return nullptr;
  auto* enemy = new EnemyEntity(source->GetTemplate());
  enemy->CreateFromPrototype(source);
  return enemy;
}

// A boss or a boss-targeted enemy made from a prototype of its class; a skipped prototype (no
// definition with a model) makes none.
template <class T>
GameEntity* MakeBossEnemy(GameEntity* prototype) {
  T* source = kiv::Cast<T>(prototype);
  // The cast is to T itself, so the definition and model tested are those of the class that is
  // about to be constructed.
  if (!source || !source->definition || !source->GetModel()) return nullptr;
  auto* enemy = new T(source->GetTemplate());
  enemy->CreateFromPrototype(source);
  return enemy;
}

// A container made from a prototype container of its class: a copy of its record, transform and
// switches, initialised and created as the prototype was.
template <class T>
GameEntity* CopyContainer(GameEntity* prototype) {
  T* source = kiv::Cast<T>(prototype);
  if (!source) return nullptr;
  auto* container = new T(source->GetTemplate());
  container->Create(source);
  return container;
}

struct BuiltInKind {
  const char* name;
  GameEntityFactory::PrototypeMaker maker;
};
// "Collision", "trigger" and "RespawnPoint" are in kPrototypeKinds but have no maker here. Until
// InstallPrototypeKind gives them one, copying such a prototype logs an error and yields null.
const BuiltInKind kBuiltInPrototypeKinds[] = {
    {"deco", &CopyDeco},
    {"EntityGenerator", &CopyGenerator},
    {"CollectibleContainer", &CopyCollectibleContainer},
    {"CollectiblePathContainer", &CopyCollectibleContainer},
    {"CollectibleTemplate", &MakeCollectible},
    {"CollectibleTemplatePath", &MakeCollectible},
    {"Enemy", &MakeEnemy},
    {"BossEnemy", &MakeBossEnemy<BossEnemyEntity>},
    {"BossTargetedEnemy", &MakeBossEnemy<BossTargetedEnemyEntity>},
    {"GimmickEntity", &GimmicksFactory::CreateGimmick},
    {"Breakable", &CopyBreakable},
    {"Workshop", &CopyContainer<Workshop>},
    {"BouncingContainer", &CopyContainer<BouncingContainer>},
    {"DirectionalMovingContainer", &CopyContainer<DirectionalMovingContainer>},
    {"Platform", &CopyPlatform},
};

// Lays out the rows in search order first and fits the makers afterwards, so the order depends on
// the name lists alone.
struct Tables {
  Tables() {
    for (std::size_t i = 0; i < std::size(kRecordTypes); ++i) {
      // The three special rows go in just before the name at this index: "AmbientSound" lands in
      // row 47, the special rows in 48 to 50 and "BackgroundDef" in row 51.
      if (i == kSpecialRowsAt) {
        records.push_back({kiv::String("Camera"), RowKind::kNothing, nullptr});
        records.push_back({kiv::String("ExtraUpgrade"), RowKind::kPlainEntity, nullptr});
        // The empty name is a filler: CreateByType tests the template's flag for this row.
        records.push_back({kiv::String(), RowKind::kPlainFlagged, nullptr});
      }
      records.push_back({kiv::String(kRecordTypes[i]), RowKind::kClass, nullptr});
    }
    for (const char* name : kPrototypeKinds) kinds.push_back({kiv::String(name), nullptr});
    for (const BuiltInKind& kind : kBuiltInPrototypeKinds) {
      for (KindRow& row : kinds) {
        // The comparison is between engine texts, so letter case is ignored here just as it is in
        // the lookups.
        if (row.name == kiv::String(kind.name)) row.maker = kind.maker;
      }
    }
    for (const BuiltInRow& row : kBuiltInRecordTypes) {
      for (RecordRow& record : records) {
        // The kind test keeps makers off the special rows, whose results are fixed by their kind.
        if (record.kind == RowKind::kClass && record.name == kiv::String(row.name)) record.maker = row.maker;
      }
    }
  }
  std::vector<RecordRow> records;
  std::vector<KindRow> kinds;
};

// Built on the first call, so an Install call made during start-up finds the rows already laid
// out, whichever library starts first.
Tables& TheTables() {
  static Tables tables;
  return tables;
}

// A released entity waiting for its reset: the entity, its prototype (the pool's key) and the
// pools' generation it was taken in (pools destroyed since then are gone: the entity is destroyed).
struct Released {
  GameEntity* entity;
  GameEntity* prototype;
  // The value AddToPool saw when it made the entity, not the one in force when the entity was
  // released.
  std::uint32_t generation;
};

struct PoolState {
  // A map rather than a flat container matters here: CreateEntity and AddToPool hold a reference
  // to one pool while a maker runs, and a maker may add pools for other prototypes. Insertion into
  // std::map leaves existing references valid.
  std::map<GameEntity*, GameEntityFactory::Pool> pools;
  // Used as a stack: ReturnReleased works from the back.
  std::vector<Released> released;
  // A count, not a switch, so nested containers can each raise it and pooling resumes when the
  // outermost has lowered it.
  std::int32_t bypass = 0;
  std::int32_t unfilled = 0;
  std::uint32_t generation = 1;
};

PoolState& State() {
  static PoolState state;
  return state;
}

DataEntity* MakePlainEntity(const EntityTemplate& entityTemplate) { return new Entity(entityTemplate); }

// The same step through Entity as in Make, here for GameEntity itself.
DataEntity* MakePlainGameEntity(const EntityTemplate& entityTemplate) {
  return static_cast<Entity*>(new GameEntity(entityTemplate));
}

}  // namespace

// The first matching row decides. Inside the switch, continue moves on to the next row of the
// loop.
DataEntity* GameEntityFactory::CreateByType(const EntityTemplate& entityTemplate) {
  for (const RecordRow& row : TheTables().records) {
    switch (row.kind) {
      case RowKind::kPlainFlagged:
        // The template's name plays no part here. A flagged template named "Breakable" has already
        // matched its class row further up, while a flagged "Platform", whose row comes later,
        // becomes a plain GameEntity.
        if (entityTemplate.flag) return MakePlainGameEntity(entityTemplate);
        continue;
      case RowKind::kNothing:
        // Null is a normal answer here: it tells the loader to skip the record.
        if (row.name == entityTemplate.name) return nullptr;
        continue;
      case RowKind::kPlainEntity:
        if (row.name == entityTemplate.name) return MakePlainEntity(entityTemplate);
        continue;
      case RowKind::kClass:
        // A name match ends the search even without a maker, so a later row of the same name is
        // not reached.
        if (row.name == entityTemplate.name)
          return row.maker ? row.maker(entityTemplate) : MakePlainEntity(entityTemplate);
        continue;
    }
  }
  return MakePlainEntity(entityTemplate);
}

GameEntity* GameEntityFactory::CreateFromTemplate(GameEntity* prototype) {
  if (!prototype) return nullptr;
  // Rows are chosen by the template the prototype was made from, not by GetTemplateName: that
  // answers the level's collection name for some classes (every trigger answers "triggerBase").
  const kiv::String& name = prototype->GetTemplate().name;
  // A null entity alone can't tell a missing row from a maker that refused its prototype. The
  // handled flag keeps them apart, and just the missing row is logged.
  GameEntity* entity = nullptr;
  bool handled = false;
  for (const KindRow& row : TheTables().kinds) {
    if (row.maker && row.name == name) {
      entity = row.maker(prototype);
      handled = true;
      break;
    }
  }
  if (!handled) {
    KIV_LOG(kiv::kLogError, "[%s] Unhandled game entity type - '%s'", "GameEntityFactory",
            name.IsNull() ? "" : name.CStr());
    return nullptr;
  }
  if (!entity) return nullptr;
  static const float kOrigin[3] = {0, 0, 0};
  // Makers copy the prototype's transform, so the position is cleared after they return; the
  // caller is left to place the entity.
  entity->SetPosition(kOrigin, 0);
  return entity;
}

GameEntity* GameEntityFactory::CreateEntity(GameEntity* prototype) {
  if (!prototype) return nullptr;
  PoolState& state = State();
  // Entities made on this path get no release handler here, so they do not come back to a pool.
  if (state.bypass > 0 || !prototype->IsPoolable()) return CreateFromTemplate(prototype);
  // The first request for a prototype creates its empty pool.
  Pool& pool = state.pools[prototype];
  if (pool.empty()) {
    if (state.unfilled == 0)
      KIV_LOG(kiv::kLogWarning, "[GameEntityFactory] CreateEntity '%s': Pool size is lower than needed",
              prototype->GetTypeName());
    // The pool grows to the highest demand. With 2 pooled and 3 requested, the third request makes
    // one more, and once all three are returned the pool holds 3.
    AddToPool(pool, prototype, 1);
    // Still empty means the prototype could not be copied; taking from the back of an empty vector
    // would be undefined.
    if (pool.empty()) return nullptr;
  }
  GameEntity* entity = pool.back();
  pool.pop_back();
  return entity;
}

// Adds to what is there instead of topping up to count: two calls with 5 leave 10 in an untouched
// pool.
void GameEntityFactory::FillPool(GameEntity* prototype, std::int32_t count) {
  if (!prototype) return;
  AddToPool(State().pools[prototype], prototype, count);
}

void GameEntityFactory::AddToPool(Pool& pool, GameEntity* prototype, std::int32_t count) {
  // Copied into each handler. An entity made in generation 1 and released after DestroyAllPools is
  // queued with 1 while the state says 2, which marks it as stale.
  const std::uint32_t generation = State().generation;
  for (std::int32_t i = 0; i < count; ++i) {
    GameEntity* entity = CreateFromTemplate(prototype);
    // A prototype that fails once is given up for the rest of the count; copies already added stay
    // in the pool.
    if (!entity) return;
    // Just queues the entity. The reset may be costly, and it would otherwise run in the middle of
    // whatever code released the entity.
    entity->releaseHandler = [prototype, generation](GameEntity* released) {
      State().released.push_back(Released{released, prototype, generation});
    };
    pool.push_back(entity);
  }
}

void GameEntityFactory::ReturnReleased() {
  PoolState& state = State();
  GameLevel* level = GameLevel::Current();
  // Without a level there is no budget to spend, so the queue waits.
  if (state.released.empty() || !level || level->GetSpawnBudget() <= 0) return;
  // A reference to the level's own budget, so time spent here is gone for the other users of that
  // budget.
  std::int64_t& budget = level->SpawnBudget();
  while (!state.released.empty() && budget > 0) {
    // A copy, because the entry is popped before its fields are last used.
    const Released last = state.released.back();
    if (last.generation != state.generation) {
      // Its pools went with an earlier level.
      state.released.pop_back();
      // Stale entities are destroyed without charging the budget, and their prototype pointer is
      // not touched, as the prototype may be gone with its level.
      last.entity->Destroy();
      continue;
    }
    if (EntityContainer* container = kiv::Cast<EntityContainer>(last.entity)) {
      // An unfinished container stays queued so that a later pass can carry on with it. The loop
      // condition then decides whether any budget is left to go on now.
      if (!container->ResetChildrenTimeSliced(budget, 1)) continue;
    } else {
      // Started before the reset so that Charge can bill it. A plain entity's reset is not split,
      // so a single one may overrun the budget; the loop notices afterwards.
      BudgetMeter meter;
      last.entity->Reset(1);
      meter.Charge(budget);
    }
    state.released.pop_back();
    // Pooled after the reset, so CreateEntity hands out entities that are ready to use.
    state.pools[last.prototype].push_back(last.entity);
  }
}

void GameEntityFactory::DestroyAllPools() {
  PoolState& state = State();
  // The lists are moved out first, so code that runs during a Destroy and reaches the factory
  // finds empty pools and can't disturb the loops below.
  std::map<GameEntity*, Pool> pools = std::move(state.pools);
  std::vector<Released> released = std::move(state.released);
  // A moved-from container holds unspecified contents by the language rules; clearing makes it
  // empty for certain.
  state.pools.clear();
  state.released.clear();
  // Raised before anything is destroyed, so entities released as a side effect are already stale.
  // Entities in play are in neither list and meet the same check when they are released.
  ++state.generation;
  for (auto& [prototype, pool] : pools) {
    for (GameEntity* entity : pool) {
      // Without its handler the entity can't queue itself again while it is being destroyed.
      entity->releaseHandler = nullptr;
      entity->Destroy();
    }
  }
  for (const Released& entry : released) {
    entry.entity->releaseHandler = nullptr;
    entry.entity->Destroy();
  }
}

// Affects the warning in CreateEntity and nothing else. Begin and End have to be paired, since the
// count is not clamped.
void GameEntityFactory::BeginUnfilledPools() { ++State().unfilled; }
void GameEntityFactory::EndUnfilledPools() { --State().unfilled; }
// Applies to every CreateEntity call until it is lowered, not just to those of the container that
// raised it.
void GameEntityFactory::RaisePoolBypass() { ++State().bypass; }
void GameEntityFactory::LowerPoolBypass() { --State().bypass; }
std::int32_t GameEntityFactory::PoolBypass() { return State().bypass; }

void GameEntityFactory::InstallRecordType(const char* name, RecordMaker maker) {
  std::vector<RecordRow>& rows = TheTables().records;
  const kiv::String key(name);
  for (RecordRow& row : rows) {
    // The special rows are passed over, so a class installed as "Camera" would be appended behind
    // the row that already answers that name.
    if (row.kind == RowKind::kClass && row.name == key) {
      row.maker = maker;
      return;
    }
  }
  // An appended row stands after the flagged row, so a template flagged as plain does not reach
  // it.
  rows.push_back({key, RowKind::kClass, maker});
}

void GameEntityFactory::InstallPrototypeKind(const char* name, PrototypeMaker maker) {
  std::vector<KindRow>& rows = TheTables().kinds;
  const kiv::String key(name);
  for (KindRow& row : rows) {
    if (row.name == key) {
      // The last installation wins, over a built-in maker as well.
      row.maker = maker;
      return;
    }
  }
  rows.push_back({key, maker});
}

// This is the live map, not a snapshot: its contents change as entities are taken and returned.
const std::map<GameEntity*, GameEntityFactory::Pool>& GameEntityFactory::Pools() { return State().pools; }

// Counts stale entries too, until ReturnReleased has destroyed them.
std::size_t GameEntityFactory::ReleasedCount() { return State().released.size(); }
