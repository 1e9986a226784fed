#pragma once
// Deco: a level entity that shows one model (record type "deco"): scenery and props, still or
// animated. It loads its model through the game model loader ("box.kob" when the record names none
// or the load fails), dresses it with material entities, an optional shadow material,
// level-of-detail sizes and a texture animation, keeps the model's root node on the entity's
// transform, advances the model's animations while it is visible and hands the model to the level
// scene every frame.
// From its record's render level it decides once whether it exists at all on this device.
//
// Without any model every model operation is a safe no-op: nothing is drawn, advanced, posed or
// dressed, the bounds are the empty box and the radius 0.
//
// As a pre-render component it carries the icon's resolution and the animation frame it is posed
// at; the pre-renderer makes a temporary copy of it from its model data to draw the icon.
//
// Snapshot (SaveState / LoadState), little-endian: the primary player's loop flag (byte), frame
// (i32), speed (f32) and playing flag (byte); the node count n (i32) and a scale-present byte; per
// node its position (3 f32), rotation (4 f32) and, with scale present, scale (3 f32); the texture
// animation's name (string); the secondary player's frame (i32); the material entry count m (i32)
// and m material entity names (strings); then the Entity state. A snapshot is applied only whole:
// one whose node count differs from the model's, or that is cut short, is refused and changes
// nothing; the first min(m, entries) names go to the current material entries.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/MaterialEntity.h"
#include "core/KivString.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/ShadowCastable.h"

class LevelScene;
namespace kiv::anim {
class Animation;
}
namespace kiv::scene {
class Model;
class ModelData;
}  // namespace kiv::scene

class Deco : public GameEntity, public BaseUpdatable, public BaseRenderable, public ShadowCastable {
  DECLARE_TYPE_IDENTITY(Deco, "Deco", GameEntity, BaseUpdatable, BaseRenderable, ShadowCastable)
 public:
  static const kiv::String kRecordType;     // "deco"
  static const kiv::String kFallbackModel;  // "box.kob"
  using MaterialEntry = std::pair<kiv::String, MaterialEntity*>;

  // A decoration; with model data it shows an instance of that data of its own (the pre-renderer's
  // temporary copies).
  explicit Deco(const EntityTemplate& entityTemplate, std::shared_ptr<kiv::scene::ModelData> model = nullptr);
  // Gives the model back.
  ~Deco() override;

  // The record, unless the render level is above the device's: render level, level-of-detail sizes,
  // shadow, instance count, the model (loaded now unless the folder defers it), materials, shadow
  // material and group, pre-render resolution and frame.
  void SyncTransformFromNode() override;
  // Model set-up, GameEntity's creation, then the pre-render time.
  void OnCreated() override;
  // A copy of a prototype decoration: GameEntity's copy (record and transform); the record is read
  // again by the steps that follow in Create.
  void InitFromRecord(GameEntity* prototype) override;
  void Create(GameEntity* prototype) override;
  void SetUpdateEnabled(bool on) override;
  void SetRenderFlag(bool on) override;
  bool Activate() override;
  bool Deactivate() override;
  // Half the diagonal of the model's bounds; 0 without a model.
  float GetTargetRadius() const override;
  // The model's bounds; the empty box without a model.
  const Aabb& GetLocalBounds() const override;
  // A node of the model (the empty name: the entity); without a model the entity's own transform.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;

  // The snapshot (see above).
  bool SaveState(kiv::IWritableStream& stream) override;
  void LoadState(kiv::IStream& stream) override;
  // The animation binding changed: the model plays it (blended as the blend mode says). While the
  // binding holds (a movie poses the decoration) and the entity's animated bit is set, the primary
  // player stands at the binding's current frame instead of playing.
  void ApplyAnimation() override;
  // A movie started or stopped playing the binding: the hold above is taken up or let go.
  void OnAnimationPlayingChanged() override;
  // Live edits of "OverrideLODs" and "LOD1ScreenSize" to "LOD4ScreenSize" re-read that value.
  void OnParamChanged(const kiv::String& name) override;
  // The model's root node follows the entity.
  void TransformChangedHook(std::uint32_t flags) override;

  // The level's faces: updated while update-enabled (SetAnimated joins or leaves the update list as
  // the model gains or loses its animations), drawn while render-enabled.
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // Advances the model's animations by the frame time in whole milliseconds.
  // The per-frame hook of the scene entity stays as it is.
  using Entity::Update;
  void Update() override;
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  // Not while the level scene draws its model from the scene's registry (batch-linked).
  bool IsRenderable() const override { return registeredIn_ == nullptr; }
  // Re-applies the decoration's materials (models are shared) and hands the model to the level scene.
  void Render() override;
  void RenderToPass(std::uint32_t bucket);
  // The shadow material on every mesh, the model into the "shadowmap" pass.
  void AddToShadowPass() override;
  bool IsShadowVisible() const override { return IsRenderEnabled(); }

  // Releases the current model, then loads the record's ("box.kob" as the fallback); with setUp the
  // model is set up at once.
  void LoadModel(bool setUp);
  // Gives the model back to its loader.
  void ReleaseModel();
  // Releases the current model, then takes the model of that name from the model loader (none when
  // it does not load), placed at the entity and not yet set up.
  void UseModel(const kiv::String& name);
  // Materials, texture animation, road sampler filtering, level-of-detail sizes, first pose, batch
  // eligibility and the animated state of a newly loaded model.
  void SetUpModel();
  // The current texture animation restarts at frame 0; another one is assigned and loops.
  void SetTexAnimation(const kiv::String& name);
  void SetMaterials(std::vector<MaterialEntry> entries);
  void SetMaterialFor(const MaterialEntry& entry, MaterialEntity* material);
  void SetAllMaterials(MaterialEntity* material);
  // The animation binding becomes the name (from its start, to its end) with the loop flag; mode 1
  // blends when the primary player plays, 2 always, other values cut.
  void PlayAnimation(const kiv::String& name, bool loop, std::int32_t mode);
  // The primary player's speed, clamped to [0.1, 10].
  void SetAnimationSpeed(float speed);
  // The primary player's frame (clamped to its end), posed at once without cross-fade.
  void SetAnimationFrame(std::int32_t frame);
  // The model is drawn on its own again (it leaves the level's static batch).
  void LeaveBatch();
  // The level scene the model is registered in (drawn by the scene's whole-scene pass), or null.
  const LevelScene* GetRegisteredScene() const { return registeredIn_; }
  void SetAnimated(bool on);

  // The pre-render component's set-up: name, position and rotation, icon resolution, animation
  // frame and the model animation it plays.
  void SetupFrom(const Deco& component);
  // Switches the update and render services on or off together.
  void Enable(bool on);
  bool IsEnabled() const { return (GetFlags() & (kFlagUpdate | kFlagRender)) == (kFlagUpdate | kFlagRender); }
  // Plays an animation (or none) on the model from its start (the pre-renderer's pose).
  void SetModelAnimation(std::shared_ptr<kiv::anim::Animation> animation);
  // "PreRenderResolution": two floats kept as unsigned width and height, truncated.
  void SetPreRenderResolution(float width, float height);

  const std::shared_ptr<kiv::scene::ModelData>& GetModelData() const;
  kiv::scene::Model* GetModel() const { return model_; }
  const std::vector<MaterialEntry>& GetMaterials() const { return materials_; }

  kiv::String modelName;
  kiv::String texAnimationName;
  MaterialEntity* shadowMaterial = nullptr;
  std::uint8_t batchEligible = 0;
  std::uint8_t batchLinked = 0;
  kiv::String batchKey;
  std::uint8_t overrideLODs = 0;
  float lodScreenSizes[4] = {0, 0, 0, 0};
  float shadowRadius = 0.0f;
  std::int32_t shadowType = 1;
  std::uint32_t preRenderResolution[2] = {0, 0};
  std::int32_t preRenderAnimationFrame = 0;  // "PreRenderAnimationFrame"; negative: not posed
  std::uint32_t preRenderTimeMs = 0;
  std::int32_t renderLevel = 0;
  std::uint8_t reapplyMaterials = 0;
  std::uint32_t maxInstanceCount = 0;
  std::uint8_t refreshPending = 0;
  std::uint8_t animated = 0;
  std::int32_t animationBlendMode = 1;

 private:
  void RefreshBatchLink();
  // Registers the model in the level scene under the batch key exactly while the decoration is
  // activated, active, render-enabled, batch-linked and batch-eligible, and keeps the level's render
  // list holding the decoration exactly while the scene does not draw it.
  void UpdateSceneRegistration();
  // The binding's hold (see ApplyAnimation) on the primary player.
  void ApplyAnimationHold();
  void ApplyMaterials();
  void ReadLodSizes();

  kiv::scene::Model* model_ = nullptr;
  // The model of a decoration made from model data (the pre-renderer's copies) is its own.
  std::unique_ptr<kiv::scene::Model> ownModel_;
  std::shared_ptr<kiv::scene::ModelData> modelData_;
  std::vector<MaterialEntry> materials_;
  std::shared_ptr<kiv::anim::Animation> animation_;
  mutable Aabb bounds_;
  LevelScene* registeredIn_ = nullptr;
};
