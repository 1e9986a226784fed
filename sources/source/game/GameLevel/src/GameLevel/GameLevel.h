#pragma once
// GameLevel: the loaded scene being run, the menu scene or a gameplay level. One level exists at a
// time (the current level): a loading step makes it before the scene is loaded, and it is destroyed
// when the next scene replaces it.
//
// It hands the scene project its entity factory face, owns the per-level managers (made in a fixed
// order through the level's assembly, called in registration order in the passes their flags
// allow), keeps the lists through which activated entities are updated, drawn, stepped with
// physics, cast shadows or emit particles, and runs the per-frame update in a fixed order: time
// scale, released pooled entities, activity window, scene project, run, physics clients, cameras and
// scripts, entities, managers, boosters, physics step, trails. It owns the level's script machine,
// camera stack, physics world, scene cameras and level listeners.
//
// Loading runs: construction, scene load (entities made through the factory face), Init, the
// entities' initialisation and post-initialisation, PostInit. A gameplay level then waits for
// StartRun; its managers are updated from the run holder's first update on.
//
// The lists never hold an entity twice, and an entity that goes away drops whatever the level still
// holds of it (RemoveEntity from the game entity's destructor).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "GameLevel/PostFXLayers.h"
#include "GameLevel/EntityList.h"
#include "GameLevel/LevelCameraObserver.h"
#include "GameLevel/LevelAssembly.h"
#include "GameLevel/LevelCameraRig.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/LevelListener.h"
#include "GameLevel/LevelManagerBase.h"
#include "GameLevel/LevelRunHolder.h"
#include "GameLevel/LevelScene.h"
#include "GameLevel/LevelServices.h"
#include "GameLevel/MaterialParamPlaces.h"
#include "GameLevel/SmoothVector.h"
#include "GameLevel/PhysicsWorldHolder.h"
#include "Listeners/ListenerList.h"
#include "core/SmoothValue.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/Entity.h"
#include "mirel/PhysicsClient.h"
#include "mirel/Project.h"
#include "mirel/ShadowCastable.h"
#include "scene/Camera.h"

class CameraManager;
namespace kiv {
class IStream;
}
namespace kiv::video {
class Material;
class Painter;
class RenderToTexture;
class Texture;
}  // namespace kiv::video

// A root entity under distance culling: its state (0 near .. 3 far), the frames until its next
// evaluation and its bounding-sphere radius.
struct CullRecord {
  std::int32_t state = 0;
  std::int32_t countdown = 0;
  float radius = 0.0f;
  Entity* entity = nullptr;
};
class LuaVM;
class RenderList;

class GameLevel {
 public:
  static constexpr float kCameraFieldOfView = 0.7853982f;
  static constexpr float kCameraNear = 0.5f;
  static constexpr float kCameraFar = 50.0f;

  // Becomes the current level; makes its camera stack, physics, render list and managers (in the
  // order of LevelManagerSlot; a manager with the optional flag joins only a gameplay level).
  // levelData is held for the level's life; the services (the roles above the level) outlive it.
  GameLevel(const LevelServices& services, std::shared_ptr<const void> levelData, bool gameplay);
  // Waits for a running physics step, then takes the level down in its fixed order (managers,
  // camera stack, pools, run, scripts, cameras, physics).
  ~GameLevel();
  GameLevel(const GameLevel&) = delete;
  GameLevel& operator=(const GameLevel&) = delete;

  // The current level; null between levels.
  static GameLevel* Current();

  // The services the level was handed, for its managers and entities.
  const LevelServices& Services() const { return services_; }
  BoosterControl& Boosters() const { return services_.boosters; }
  HudControl& Hud() const { return services_.hud; }
  LevelContent& Content() const { return services_.content; }
  LevelAssembly& Assembly() const { return services_.assembly; }
  RunRecords& Records() const { return services_.records; }
  RunScreens& Screens() const { return services_.screens; }
  GameTime& Time() const { return services_.time; }
  RunMode& Mode() const { return services_.mode; }
  BuddyControl& Buddies() const { return services_.buddies; }
  // The main character's side (Entities/Runner.h), for the libraries that declare and serve it.
  ::Runner& Runner() const { return services_.runner; }

  // The face handed to the scene loader: it makes entities through the level's content.
  EntityFactory& GetEntityFactory() { return factoryFace_; }

  // Appends a manager, unless it has the optional flag and this is not a gameplay level (then it
  // gets no hooks). The level does not own it; the managers it makes itself it owns.
  bool AddManager(LevelManagerBase* manager);
  // The loading after the level is made, in its order: LoadScene reads the template library (none:
  // the project keeps the one it holds) and the scene into the project through the level's factory
  // face and runs Init; then every entity's initialisation, every entity's post-initialisation, and
  // PostInit. False when a file does not load. (The loading screen's steps read the files on a
  // worker and make the entities, with the library's zone mask, and run Init at the start of the
  // entities' initialisation.)
  bool LoadScene(mirel::Project& project, kiv::IStream* library, kiv::IStream& scene);
  // One slice of the entities' initialisation or post-initialisation within budgetMs (0: no limit);
  // true once every entity had its step. cursor starts at 0.
  static bool InitEntities(mirel::Project& project, std::uint32_t& cursor, std::uint32_t budgetMs);
  static bool PostInitEntities(mirel::Project& project, std::uint32_t& cursor, std::uint32_t budgetMs);
  // After the scene is loaded: the frame period, the trigger bases, the script machine.
  void Init();
  // After every entity's post-initialisation: the managers' OnPostInit, the buddies, the level
  // definition check (none ends the program with status 1 after an error line naming the scene),
  // the managers' OnLevelStart and the camera priority manager's registration.
  void PostInit();
  // Starts a run: the run holder with its game mode, the game mode's HUD, the level definition's
  // background made current, the first culling pass.
  void StartRun();
  // A restart without rebuilding the level: the run's records and information reset, the level
  // definition's background current again.
  void ResetForRestart();

  // Distance culling: records for the root game entities that ask for it (their update and render
  // switched off until their first evaluation), a first pass over all of them, and the per-frame
  // pass with staggered re-evaluation.
  void BuildCullRecords();
  void InitCulling();
  void UpdateCulling();
  // The state 0..3 of a record seen from the camera position (t2: the squared tangent of half the
  // field of view): the first i of 0, 1, 2 whose threshold the size measure exceeds, else 3.
  static std::int32_t ClassifyCullRecord(const CullRecord& record, const float cameraPosition[3], float t2);
  // Render and update switches for the record's state (update in state 1 only inside the frustum).
  void ApplyCullState(CullRecord& record);

  // One frame of frameTimeUs microseconds.
  void Update(std::uint32_t frameTimeUs);
  // The managers' update pass: in a gameplay level only once the run is running, and only in
  // application modes 1, 3 and 4.
  void UpdateGameMode(std::uint32_t ms);

  // --- render --------------------------------------------------------------------------------
  // One frame of the level drawn through its main camera: far and culling distances, fog, lights,
  // the background's render-to-texture pass, the shadow map, the renderables, the post-effect
  // chain, the scene, trails, particles' camera, background, physics debug lines, the downsampled
  // blit and the HUD. Nothing while the loading screen is the top screen.
  void Render();
  // Advances the fog by the frame time and hands it to the driver.
  void UpdateFog();
  // Fog transitions: a packed 0xAARRGGBB colour, and the start and end distances, over durationMs
  // (0: at once, in this frame).
  void SetFogColor(std::uint32_t argb, std::int32_t durationMs);
  void SetFogDepth(std::int32_t durationMs, float start, float end);
  // The level's far distance; the cameras take it (scaled for the device) at the next render.
  void SetFarDistance(float distance);
  float GetFarDistance() const { return farDistance_; }
  void SetNearDistance(float distance) { nearDistance_ = distance; }
  float GetNearDistance() const { return nearDistance_; }
  bool IsDepthOfFieldAllowed() const;
  void SetupDepthOfField();
  void SetupSsao();
  // Replaces the level's post-effect layer by one made from the material (none for a material
  // without technique or passes; the old layer's vignette factors go back to 1 first).
  void SetPostFX(const kiv::video::Material* material);
  // The level's post-effect stack: the level advances it every frame and draws the material it
  // answers (a change of that material remakes the post-effect layer).
  PostFXLayers& GetPostFXLayers() { return postFxLayers_; }
  // Layer 0 of the stack takes the material and is switched on without a blend; the post-effect
  // layer is made from it at once (the level scripts' "SetPostFX").
  void SetPostFXLayerMaterial(const kiv::video::Material& material);
  // Layer 0 of the stack takes a copy of the level's post-effect material whose vignette texture
  // (the slot a texture named "...vignet..." fills) is this one, switched on without a blend (the
  // level scripts' "SetDefaultVignette"). False, and nothing changes, without a texture, without a
  // post-effect material or when that material has no vignette slot.
  bool SetPostFXLayerVignette(const std::shared_ptr<kiv::video::Texture>& texture);
  // Advances the stack by ms and remakes the post-effect layer when the material to draw changed.
  void UpdatePostFXLayers(std::uint32_t ms);
  // A copy of the material the post-effect layer was last made from; null while there is none.
  const std::shared_ptr<const kiv::video::Material>& GetPostFXMaterial() const { return postFxMaterial_; }
  // The post-effect layers of the frame, in order.
  void CollectPostEffects(std::vector<kiv::video::Material*>& out, bool depthOfField, bool ssao);
  void SetupSoftDepth();
  void DrawFadeOverlay();

  // The device's culling factor of the settings' "GPU" text: 0.5 for "GPU_0" and "GPU_1" (ASCII
  // case ignored, exact length), else 1.0.
  static float GpuFactorOf(const kiv::String& setting);
  // That factor for the process: worked out once, from the frame state's setting.
  static float GpuFactor();
  // Forgets the process's factor (tests).
  static void ResetGpuFactor();

  SmoothValue& FogIntensity() { return fogIntensity_; }
  SmoothVector<4>& FogColor() { return fogColor_; }
  SmoothVector<2>& FogDepth() { return fogDepth_; }
  kiv::video::RenderToTexture* GetPostFXLayer() const { return postFxLayer_.get(); }
  // The vignette texture slot of the post-effect layer: (pass, slot index), -1 each when none.
  std::int32_t VignettePass() const { return vignettePass_; }
  std::int32_t VignetteSlot() const { return vignetteSlot_; }
  const std::vector<MaterialParamPlace>& VignetteFactorPlaces() const { return vignetteFactorPlaces_; }
  bool postEffectsEnabled = true;
  // The anti-aliasing switch as the run found it (StartRun).
  bool antiAliasingCopy = false;
  bool ssaoOn = false;
  // Below 1 the fade overlay darkens the frame.
  float fadeFactor = 1.0f;
  // The fade the level scripts drive ("FadeOut", "FadeIn"): while it moves, each frame's update
  // advances it by the frame time and makes its value the fade factor.
  SmoothValue fadeTween{1.0f, 0};

  // Registration of an activated, active entity in the level's lists (null is ignored). Each face
  // is listed at most once.
  void AddEntity(Entity* entity);
  // Takes out whatever the level lists of the entity.
  void RemoveEntity(Entity* entity);
  // One list each: on registers the face as AddEntity does, off takes it out.
  void SetUpdateRegistration(Entity* entity, bool on);
  void SetRenderRegistration(Entity* entity, bool on);
  // Deactivates every particle system (last first), then empties the other lists.
  void ClearEntityLists();

  void AddListener(LevelListener* listener) { listeners_.Add(listener); }
  void RemoveListener(LevelListener* listener) { listeners_.Remove(listener); }
  void NotifyListeners(const std::shared_ptr<LevelEvent>& event);
  // The centre of the activity window: the x of what the active side-view camera follows, else the
  // main character's x (0 when there is neither).
  float GetTrackedX() const;
  // Waits for a running physics step, then switches every trigger base's update off.
  void DisableTriggerUpdates();
  // After a language switch: every manager refreshes its texts.
  void RefreshTexts();
  // Tells every manager, then every listener, the new main character (null: it is going away).
  void NotifyManagers(const std::shared_ptr<Entity>& character);
  // The file name of the scene the level was loaded from (the menu's scene is "menu.bmirel").
  void SetSceneFileName(const kiv::String& name) { sceneFileName_ = name; }
  const kiv::String& GetSceneFileName() const { return sceneFileName_; }

  bool IsGameplay() const { return isGameplay_; }
  const std::vector<LevelManagerBase*>& Managers() const { return managers_; }
  LevelRunHolder* GetRunHolder() const { return runHolder_.get(); }
  LevelGameModeGui* GetGameModeGui() const { return gameModeGui_.get(); }
  LevelScene* GetLevelScene() const { return levelScene_.get(); }
  std::vector<CullRecord>& CullRecords() { return cullRecords_; }
  LevelCameraObserver* GetCameraObserver() const { return cameraObserver_.get(); }
  LevelCameraRig& GetCameraRig() const { return *cameraRig_; }
  CameraManager* GetCameraManager() const { return cameraManager_.get(); }
  LuaVM* GetLuaVM() const { return luaVM_.get(); }
  PhysicsWorldHolder& GetPhysics() { return *physics_; }
  RenderList* GetRenderList() const { return renderList_.get(); }
  kiv::scene::Camera& GetMainCamera() { return mainCamera_; }
  kiv::scene::Camera& GetCullingCamera() { return cullingCamera_; }
  const SmoothValue& GetTimeScale() const { return timeScale_; }
  SmoothValue& GetTimeScale() { return timeScale_; }
  bool IsCameraRegistered() const { return cameraRegistered_ != 0; }
  bool IsPhysicsStepRunning() const { return physicsStepRunning_; }
  bool IsAsyncPhysics() const { return asyncPhysics_ != 0; }
  void SetAsyncPhysics(bool on) { asyncPhysics_ = on ? 1 : 0; }
  std::int64_t GetSpawnBudget() const { return spawnBudget_; }
  std::int64_t& SpawnBudget() { return spawnBudget_; }
  std::int64_t& ActivationBudget() { return activationBudget_; }

  EntityList<PhysicsClient>& PhysicsClients() { return physicsClients_; }
  EntityList<BaseUpdatable>& Updatables() { return updatables_; }
  EntityList<BaseRenderable>& Renderables() { return renderables_; }
  EntityList<ShadowCastable>& ShadowCasters() { return shadowCasters_; }
  const std::vector<Entity*>& ParticleSystems() const { return particleSystems_; }
  const std::vector<DataEntity*>& TriggerBases() const { return triggerBases_; }
  const ListenerList<LevelListener>& Listeners() const { return listeners_; }
  // The physics-material definitions of the level's records, in the order they were read. Each one
  // lists itself once and leaves when it goes; nothing else consults the list.
  std::vector<Entity*>& PhysicsMaterials() { return physicsMaterials_; }

  // The root entities of the scene project (library and scene), in registration order.
  template <class Visit>
  static void ForEachRootEntity(Visit&& visit) {
    mirel::Project* project = mirel::Project::Instance();
    if (!project) return;
    mirel::Registry<DataEntity>& entities = project->Entities();
    for (std::size_t i = 0; i < entities.Size(); ++i) {
      const auto& entry = entities.At(i);
      if (entry.flags & mirel::RegisterByName) visit(entry.node);
    }
  }

 private:
  class FactoryFace : public EntityFactory {
   public:
    explicit FactoryFace(LevelContent& content) : content_(content) {}
    DataEntity* Create(const EntityTemplate& entityTemplate) override;

   private:
    LevelContent& content_;
  };
  // The faces the level lists of one entity.
  struct Registration {
    PhysicsClient* physics = nullptr;
    BaseUpdatable* updatable = nullptr;
    BaseRenderable* renderable = nullptr;
    ShadowCastable* shadow = nullptr;
    bool particle = false;
    bool Empty() const { return !physics && !updatable && !renderable && !shadow && !particle; }
  };
  void RegisterUpdatable(Entity* entity, Registration& registration);
  void RegisterRenderable(Entity* entity, Registration& registration);
  void WaitForPhysicsStep();
  // Whether the camera's frustum sides leave the sphere outside.
  bool OutsideFrustum(kiv::scene::Camera& camera, const float centre[3], float radius);
  ManagerPassState PassState() const;
  void DeleteManager(LevelManagerSlot slot);

  FactoryFace factoryFace_;
  ListenerList<LevelListener> listeners_;
  kiv::String sceneFileName_;
  std::vector<LevelManagerBase*> managers_;
  std::array<std::unique_ptr<LevelManagerBase>, LevelAssembly::kManagerCount> ownedManagers_;
  LevelServices services_;
  bool isGameplay_;
  std::unique_ptr<LevelRunHolder> runHolder_;
  std::unique_ptr<LevelGameModeGui> gameModeGui_;
  std::unique_ptr<LevelCameraRig> cameraRig_;
  std::unique_ptr<LevelCameraObserver> cameraObserver_;
  std::shared_ptr<const kiv::video::Material> postFxMaterial_;
  PostFXLayers postFxLayers_;
  const kiv::video::Material* drawnLayerMaterial_ = nullptr;  // the stack's material last drawn
  std::unique_ptr<LuaVM> luaVM_;
  kiv::scene::Camera mainCamera_;
  kiv::scene::Camera cullingCamera_;
  std::uint8_t asyncPhysics_ = 1;
  // Read by posts from any thread (the main character's ability requests).
  std::atomic<bool> physicsStepRunning_{false};
  EntityList<PhysicsClient> physicsClients_;
  EntityList<BaseUpdatable> updatables_;
  EntityList<BaseRenderable> renderables_;
  EntityList<ShadowCastable> shadowCasters_;
  std::vector<Entity*> particleSystems_;
  std::vector<DataEntity*> triggerBases_;
  std::vector<Entity*> physicsMaterials_;
  SmoothValue timeScale_{1.0f, 1000};
  std::vector<CullRecord> cullRecords_;
  std::unique_ptr<LevelScene> levelScene_;
  std::shared_ptr<const void> levelData_;
  std::uint8_t cameraRegistered_ = 0;
  std::int64_t spawnBudget_ = 0;
  std::int64_t activationBudget_ = 0;
  std::unique_ptr<PhysicsWorldHolder> physics_;
  std::unique_ptr<RenderList> renderList_;
  std::unique_ptr<CameraManager> cameraManager_;
  std::unordered_map<const Entity*, Registration> registrations_;

  // Render state.
  void RenderShadowMap();
  void BlitDownsampled();
  float farDistance_ = kCameraFar;
  float nearDistance_ = kCameraNear;
  SmoothValue fogIntensity_{0.0f, 2000};
  SmoothVector<4> fogColor_{{1.0f, 1.0f, 1.0f, 1.0f}, 2000};
  SmoothVector<2> fogDepth_{{10.0f, 50.0f}, 2000};
  std::unique_ptr<kiv::video::RenderToTexture> dofLayer_;
  std::unique_ptr<kiv::video::RenderToTexture> ssaoLayer_;
  std::unique_ptr<kiv::video::RenderToTexture> postFxLayer_;
  std::int32_t vignettePass_ = -1;
  std::int32_t vignetteSlot_ = -1;
  std::vector<MaterialParamPlace> vignetteFactorPlaces_;
  std::vector<MaterialParamPlace> fadeInPlaces_;
  std::vector<kiv::video::Material*> frameEffects_;
  float shadowMatrix_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Darkens the whole screen by 1 - fade (fade 1 leaves it, 0 makes it black) with a plain-colour,
// alpha-blended fill: the level's fade and the menus' veil.
void PaintScreenFade(kiv::video::Painter& painter, float fade);
