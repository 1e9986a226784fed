#pragma once
// LevelContentService: the entity library's side of the level (LevelContent): its record-type
// table, the deactivation and culling of game entities, the pools, the level definition (its
// script, background, gravity and depth of field), the chunk streaming's activity window, the
// collectibles' icons and the background manager's drawing. The game's composition makes one.
#include "GameLevel/LevelContent.h"

class LevelContentService : public LevelContent {
 public:
  DataEntity* CreateEntity(const EntityTemplate& entityTemplate) override;
  bool Deactivate(Entity* entity) override;
  kiv::TypeId ParticleSystemType() const override;
  bool HasLevelDefinition() const override;
  void ReturnReleased() override;
  void DestroyAllPools() override;
  bool GlobalGravity(float gravity[3]) const override;
  bool CullRadius(Entity* entity, float& radius) const override;
  bool CullKeepsUpdate(Entity* entity) const override;
  void UpdateChunkActivity(float trackedX) override;
  bool MainCharacterX(float& x) const override;
  void RunLevelScriptInitialize() override;
  void RestoreLevelBackground() override;
  void ReleaseCollectibleIcons() override;
  bool RenderBackgroundLayers() override;
  void RenderBackground() override;
  kiv::scene::Camera* ShadowCamera(kiv::video::LightData* light) const override;
  bool LevelDepthOfField(float& focusCenter, float& focusHalf) const override;
  // The entity library keeps no post-effect stack of its own: nothing to advance, and the level's
  // vignette slot keeps its texture.
  void AdvancePostEffectStack(std::uint32_t ms) override;
  bool PostEffectStackTexture(std::shared_ptr<kiv::video::Texture>& texture) const override;
};
