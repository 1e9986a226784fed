/*
 * Fills the level's hook table with functions that reach into the entity library, so that the
 * level can build managers and create, cull and draw entities without naming their types. The
 * stored lambdas capture nothing: those that need a manager, the level definition or the global
 * parameters look it up on each call. They can therefore be installed before any level exists and
 * follow a change of level. When the object looked up is absent, they answer false or do nothing.
 */
#include "Entities/EntitiesLevelHooks.h"

#include <cmath>
#include <memory>

#include "Entities/BackgroundManager.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Deco.h"
#include "Entities/GlobalParams.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "Entities/LevelDef.h"
#include "Entities/LevelPhysicsRows.h"
#include "Entities/MgrAnimals.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/LevelHooks.h"
#include "scene/Model.h"
#include "video/LightData.h"

namespace {

// Nothing is built until the level calls the maker. The explicit base pointer gives each lambda
// the same return type, so that makers of different managers fit the same kind of slot.
template <class Manager>
LevelHooks::ManagerMaker Maker() {
  return [] { return std::unique_ptr<LevelManagerBase>(std::make_unique<Manager>()); };
}

}  // namespace

void InstallEntitiesLevelHooks() {
  InstallLevelPhysicsRows();
  LevelHooks& hooks = LevelHooks::Instance();
  // The explicit reference return type matters: the assignments below must write into the hook
  // table, not into a copy.
  auto slot = [&hooks](LevelManagerSlot s) -> LevelHooks::ManagerMaker& {
    return hooks.managerMakers[static_cast<std::size_t>(s)];
  };
  slot(LevelManagerSlot::kMagnetManager) = Maker<MagnetManager>();
  slot(LevelManagerSlot::kMgrGridNodeChunks) = Maker<MgrGridNodeChunks>();
  slot(LevelManagerSlot::kMgrEnemies) = Maker<MgrEnemies>();
  slot(LevelManagerSlot::kMgrCollectibles) = Maker<MgrCollectibles>();
  slot(LevelManagerSlot::kMgrGimmicks) = Maker<MgrGimmicks>();
  slot(LevelManagerSlot::kMgrAnimals) = Maker<MgrAnimals>();
  slot(LevelManagerSlot::kBackgroundManager) = Maker<BackgroundManager>();

  hooks.createByType = [](const EntityTemplate& entityTemplate) {
    return GameEntityFactory::CreateByType(entityTemplate);
  };
  hooks.deactivate = [](Entity* entity) {
    GameEntity* game = kiv::Cast<GameEntity>(entity);
    // Answers false without deactivating anything when the entity is not a game entity.
    return game && game->Deactivate();
  };
  hooks.hasLevelDefinition = [] { return LevelDef::Instance() != nullptr; };
  hooks.particleSystemType = ParticleSystemEntity::StaticTypeId();
  hooks.returnReleased = [] { GameEntityFactory::ReturnReleased(); };
  hooks.destroyAllPools = [] { GameEntityFactory::DestroyAllPools(); };
  hooks.releaseCollectibleIcons = [] { CollectibleDef::ReleaseIcons(); };
  // On false the gravity array is left unwritten, so the caller must have its own value ready.
  hooks.globalGravity = [](float gravity[3]) {
    GlobalParams* params = GlobalParams::Instance();
    if (!params) return false;
    params->GetWorldGravity(gravity);
    return true;
  };
  // Gives the radius to use for distance culling. False means that the entity takes no part in it,
  // and the radius is then unwritten. The casts run from the special cases to the general one, so
  // GetTargetRadius is used just for what is neither a breakable nor a deco.
  hooks.cullRadius = [](Entity* entity, float& radius) {
    GameEntity* game = kiv::Cast<GameEntity>(entity);
    if (!game || !game->distanceCulled) return false;
    if (BreakableEntity* breakable = kiv::Cast<BreakableEntity>(game)) {
      // The sphere of a cube whose edge is the box's mean edge.
      const Aabb& box = breakable->GetLocalBounds();
      // A box of 2 by 4 by 6 has a mean edge of 4, which gives a radius of about 3.46.
      const float edge = ((box.max[0] - box.min[0]) + (box.max[1] - box.min[1]) + (box.max[2] - box.min[2])) / 3.0f;
      radius = 0.5f * std::sqrt(3.0f) * edge;
      return true;
    }
    if (Deco* deco = kiv::Cast<Deco>(game)) {
      kiv::scene::Model* model = deco->GetModel();
      if (!model) return false;  // nothing to cull
      float low[3], high[3];
      model->ComputeBounds(low, high);
      const float d[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
      // Half the diagonal of the model's bounds: extents of 2, 3 and 6 have a diagonal of 7 and
      // give 3.5.
      radius = 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      return true;
    }
    radius = game->GetTargetRadius();
    return true;
  };
  // A broken breakable keeps updating whatever its distance: its fragments fly, blink and finish.
  hooks.cullKeepsUpdate = [](Entity* entity) {
    const BreakableEntity* breakable = kiv::Cast<BreakableEntity>(entity);
    return breakable && breakable->broken;
  };
  hooks.updateChunkActivity = [](float trackedX) {
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ChunkGridNode* current = chunks ? chunks->GetCurrentChunk() : nullptr;
    // The current chunk's bounds are offsets from the tracked x: with x at 100 and bounds of -20
    // and 80, the window runs from 80 to 180. Without a current chunk the activity stays as it
    // was.
    if (current)
      chunks->UpdateChunkActivity(trackedX + current->minActivityBoundX, trackedX + current->maxActivityBoundX);
  };
  hooks.runLevelScriptInitialize = [] {
    if (LevelDef* definition = LevelDef::Instance()) definition->RunInitialize();
  };
  hooks.restoreLevelBackground = [] {
    LevelDef* definition = LevelDef::Instance();
    BackgroundManager* manager = BackgroundManager::Instance();
    if (definition && manager) manager->SetActiveBackground(definition->background);
  };
  hooks.renderBackgroundLayers = [] {
    BackgroundManager* manager = BackgroundManager::Instance();
    return manager && manager->BakePending();
  };
  hooks.renderBackground = [] {
    if (BackgroundManager* manager = BackgroundManager::Instance()) manager->Render();
  };
  // A borrowed pointer: it is usable just as long as the light's camera lives.
  hooks.shadowCamera = [](kiv::video::LightData* light) { return light ? light->shadowCamera.get() : nullptr; };
  // Both focus values are written together or, on false, not at all.
  hooks.levelDepthOfField = [](float& focusCenter, float& focusHalf) {
    const LevelDef* definition = LevelDef::Instance();
    if (!definition || !definition->dofEnabled) return false;
    focusCenter = definition->dofFocusDepthCenter;
    focusHalf = definition->dofFocusDepthHalf;
    return true;
  };
}
