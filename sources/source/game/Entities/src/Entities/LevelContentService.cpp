/*
 * Answers the engine's questions about level content by passing them to the game's singletons,
 * factory and entities. It keeps no state in the code here: each call looks up the object it
 * needs, and where that object may be absent it does nothing or returns false or null. Methods
 * with output arguments report through their result whether those were filled, so callers must
 * test it before using them.
 */
#include "Entities/LevelContentService.h"

#include <cmath>

#include "Entities/BackgroundManager.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Deco.h"
#include "Entities/GlobalParams.h"
#include "Entities/LevelDef.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/Runner.h"
#include "scene/Model.h"
#include "video/LightData.h"

DataEntity* LevelContentService::CreateEntity(const EntityTemplate& entityTemplate) {
  return GameEntityFactory::CreateByType(entityTemplate);
}

bool LevelContentService::Deactivate(Entity* entity) {
  GameEntity* game = kiv::Cast<GameEntity>(entity);
  // False covers an entity that is no GameEntity as well as one whose own Deactivate refuses.
  return game && game->Deactivate();
}

kiv::TypeId LevelContentService::ParticleSystemType() const { return ParticleSystemEntity::StaticTypeId(); }

bool LevelContentService::HasLevelDefinition() const { return LevelDef::Instance() != nullptr; }

void LevelContentService::ReturnReleased() { GameEntityFactory::ReturnReleased(); }

void LevelContentService::DestroyAllPools() { GameEntityFactory::DestroyAllPools(); }

bool LevelContentService::GlobalGravity(float gravity[3]) const {
  GlobalParams* params = GlobalParams::Instance();
  if (!params) return false;
  params->GetWorldGravity(gravity);
  return true;
}

bool LevelContentService::CullRadius(Entity* entity, float& radius) const {
  GameEntity* game = kiv::Cast<GameEntity>(entity);
  // False means that the entity has no cull radius, not that it is out of range.
  if (!game || !game->distanceCulled) return false;
  // The specific kinds are tested first, because the target radius at the end is the fallback for
  // the remaining game entities.
  if (BreakableEntity* breakable = kiv::Cast<BreakableEntity>(game)) {
    // The sphere of a cube whose edge is the box's mean edge.
    const Aabb& box = breakable->GetLocalBounds();
    // A box of 1 by 2 by 3 has a mean edge of 2 and so a radius of about 1.73, a little under its
    // true half diagonal of about 1.87. For a cube both agree.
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
    // Half the diagonal of the model's bounds: sides of 2, 3 and 6 give 7 / 2 = 3.5.
    radius = 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return true;
  }
  radius = game->GetTargetRadius();
  return true;
}

// A broken breakable keeps updating whatever its distance: its fragments fly, blink and finish.
bool LevelContentService::CullKeepsUpdate(Entity* entity) const {
  const BreakableEntity* breakable = kiv::Cast<BreakableEntity>(entity);
  // Goes with CullRadius, which still reports a radius for a broken breakable.
  return breakable && breakable->broken;
}

void LevelContentService::UpdateChunkActivity(float trackedX) {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  ChunkGridNode* current = chunks ? chunks->GetCurrentChunk() : nullptr;
  // The current chunk's bounds are offsets from the tracked position: with x at 100 and bounds of
  // -20 and 40, the active range is 80 to 140. Without a current chunk the activity stays as it
  // is.
  if (current)
    chunks->UpdateChunkActivity(trackedX + current->minActivityBoundX, trackedX + current->maxActivityBoundX);
}

// The level's runner says where the main character is.
bool LevelContentService::MainCharacterX(float& x) const {
  const Runner* runner = LevelRunner();
  return runner && runner->X(x);
}

void LevelContentService::RunLevelScriptInitialize() {
  if (LevelDef* definition = LevelDef::Instance()) definition->RunInitialize();
}

void LevelContentService::RestoreLevelBackground() {
  LevelDef* definition = LevelDef::Instance();
  BackgroundManager* manager = BackgroundManager::Instance();
  // Needs both the level definition and the manager; otherwise the active background is not
  // changed.
  if (definition && manager) manager->SetActiveBackground(definition->background);
}

void LevelContentService::ReleaseCollectibleIcons() { CollectibleDef::ReleaseIcons(); }

bool LevelContentService::RenderBackgroundLayers() {
  BackgroundManager* manager = BackgroundManager::Instance();
  // Only reports whether a bake is pending; this call draws nothing itself.
  return manager && manager->BakePending();
}

void LevelContentService::RenderBackground() {
  if (BackgroundManager* manager = BackgroundManager::Instance()) manager->Render();
}

kiv::scene::Camera* LevelContentService::ShadowCamera(kiv::video::LightData* light) const {
  // The light keeps ownership of the camera, so the pointer must not be deleted or held beyond the
  // light's use of it.
  return light ? light->shadowCamera.get() : nullptr;
}

bool LevelContentService::LevelDepthOfField(float& focusCenter, float& focusHalf) const {
  const LevelDef* definition = LevelDef::Instance();
  // Both focus values stay unwritten when the level has no definition or has depth of field turned
  // off.
  if (!definition || !definition->dofEnabled) return false;
  focusCenter = definition->dofFocusDepthCenter;
  focusHalf = definition->dofFocusDepthHalf;
  return true;
}

void LevelContentService::AdvancePostEffectStack(std::uint32_t) {}

bool LevelContentService::PostEffectStackTexture(std::shared_ptr<kiv::video::Texture>&) const { return false; }
