#pragma once
// LevelContent: what the level asks of the entity library that fills it: entities made from their
// templates, the pools, the level definition's script, background, gravity and depth of field, the
// culling of root entities, the chunk streaming's activity window and the background's drawing.
// The entity library serves it; the level holds it from its construction (GameLevel::Content). A
// level handed a NullLevelContent makes no entities and says so once in the log.
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/TypeIdentity.h"

class DataEntity;
class Entity;
struct EntityTemplate;
namespace kiv::scene {
class Camera;
}
namespace kiv::video {
struct LightData;
class Texture;
}  // namespace kiv::video

class LevelContent {
 public:
  virtual ~LevelContent() = default;

  // The entity library's record-type table: an entity for a template, or null.
  virtual DataEntity* CreateEntity(const EntityTemplate& entityTemplate) = 0;
  // A game entity's deactivation (the level's particle systems are deactivated this way); false for
  // any other entity.
  virtual bool Deactivate(Entity* entity) = 0;
  // The type of the particle-system entities the level lists (null: none is listed).
  virtual kiv::TypeId ParticleSystemType() const = 0;
  // Whether the scene has its level definition entity.
  virtual bool HasLevelDefinition() const = 0;
  // Works off released pooled entities within what is left of the level's spawn budget.
  virtual void ReturnReleased() = 0;
  // Destroys every pooled and released entity.
  virtual void DestroyAllPools() = 0;
  // The global gravity of the level's parameters (false: none to give).
  virtual bool GlobalGravity(float gravity[3]) const = 0;
  // Whether a root entity is put under distance culling, and its bounding-sphere radius.
  virtual bool CullRadius(Entity* entity, float& radius) const = 0;
  // An entity whose update the culling leaves alone (a broken breakable).
  virtual bool CullKeepsUpdate(Entity* entity) const = 0;

  // Hands the activity window around the tracked x to the chunk streaming (gameplay levels).
  virtual void UpdateChunkActivity(float trackedX) = 0;
  // The x of the runner the chunks stream around, when no camera tracks a target; false when there
  // is none.
  virtual bool MainCharacterX(float& x) const = 0;
  // The level definition's "Initialize" script function, run when a run begins (nothing without a
  // level definition).
  virtual void RunLevelScriptInitialize() = 0;
  // The level definition's background made the current one (a run's start and a restart).
  virtual void RestoreLevelBackground() = 0;
  // Releases what the collectibles keep process-wide for a level (their icons).
  virtual void ReleaseCollectibleIcons() = 0;

  // The current background's render-to-texture pass while its layers wait for their textures: true
  // when it drew them this frame (the frame then draws nothing else).
  virtual bool RenderBackgroundLayers() = 0;
  // The background manager's drawing after the level's scene.
  virtual void RenderBackground() = 0;
  // The shadow camera of a light marked for shadows (null: the light has none).
  virtual kiv::scene::Camera* ShadowCamera(kiv::video::LightData* light) const = 0;
  // The level definition's depth of field: false when there is no definition or it is not enabled,
  // else true with its focus depth centre and half width.
  virtual bool LevelDepthOfField(float& focusCenter, float& focusHalf) const = 0;
  // The post-effect stack above the level's own: advanced each frame by the milliseconds, and its
  // current texture (null: none) for the level post effect's vignette slot; false when there is no
  // such stack (the slot keeps its texture).
  virtual void AdvancePostEffectStack(std::uint32_t ms) = 0;
  virtual bool PostEffectStackTexture(std::shared_ptr<kiv::video::Texture>& texture) const = 0;
};

// The content left out: no entity is made, listed as a particle system, culled or pooled, the level
// has no definition (PostInit ends the program as for a scene without one), and nothing is drawn
// for the background. The first call says so in the log ("no level content service: entities
// off"), once per object.
class NullLevelContent : public LevelContent {
 public:
  DataEntity* CreateEntity(const EntityTemplate&) override;
  bool Deactivate(Entity*) override { return Absent(); }
  kiv::TypeId ParticleSystemType() const override;
  bool HasLevelDefinition() const override { return Absent(); }
  void ReturnReleased() override { Absent(); }
  void DestroyAllPools() override { Absent(); }
  bool GlobalGravity(float[3]) const override { return Absent(); }
  bool CullRadius(Entity*, float&) const override { return Absent(); }
  bool CullKeepsUpdate(Entity*) const override { return Absent(); }
  void UpdateChunkActivity(float) override { Absent(); }
  bool MainCharacterX(float&) const override { return Absent(); }
  void RunLevelScriptInitialize() override { Absent(); }
  void RestoreLevelBackground() override { Absent(); }
  void ReleaseCollectibleIcons() override { Absent(); }
  bool RenderBackgroundLayers() override { return Absent(); }
  void RenderBackground() override { Absent(); }
  kiv::scene::Camera* ShadowCamera(kiv::video::LightData*) const override;
  bool LevelDepthOfField(float&, float&) const override { return Absent(); }
  void AdvancePostEffectStack(std::uint32_t) override { Absent(); }
  bool PostEffectStackTexture(std::shared_ptr<kiv::video::Texture>&) const override { return Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
