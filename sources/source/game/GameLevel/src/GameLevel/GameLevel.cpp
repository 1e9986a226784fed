/*
 * Builds a level around its services and managers, drives each frame and takes it all down in a
 * fixed order. LoadScene ends in Init; PostInit then builds the cull records and starts the
 * managers, and StartRun begins a run. Update passes control from managers to entities, cameras,
 * script and physics, with the physics step near the end, so its results are seen in the next
 * frame. Entities enter the walked lists through AddEntity, and registrations_ remembers which
 * lists hold them. With asynchronous physics, WaitForPhysicsStep has to come before code that
 * changes what the step walks.
 */
#include "GameLevel/GameLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Cameras/CameraManager.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/LevelContent.h"
#include "GameLevel/LevelManagerBase.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/RunMode.h"
#include "KivSystem/Application.h"
#include "Lights/RenderList.h"
#include "Physics/PhysicsWorld.h"
#include "Script/LuaVM.h"
#include "Trails/TrailPool.h"
#include "core/GameRandom.h"
#include "core/Log.h"
#include "video/RenderToTexture.h"

namespace {

// The most recently constructed level, not owned. The destructor clears it only when it still
// points to the level being destroyed.
GameLevel* g_current = nullptr;

const kiv::String& TriggerBaseTemplate() {
  static const kiv::String name("triggerBase");
  return name;
}

// Distance culling: the size thresholds of states 0, 1 and 2, and the frames until the next
// evaluation of each state.
constexpr float kCullThresholds[3] = {0.01f, 0.0004f, 0.0001f};
// A delay of n skips n updates: state 0 is evaluated on each update, state 3 (15) on every 16th.
constexpr std::int32_t kCullDelays[4] = {0, 2, 7, 15};

// The order in which the destructor deletes the managers.
constexpr LevelManagerSlot kDestructionOrder[] = {
    LevelManagerSlot::kMagnetManager,    LevelManagerSlot::kMgrAnimals,        LevelManagerSlot::kMgrGoals,
    LevelManagerSlot::kMiniGamesManager, LevelManagerSlot::kMgrGridNodeChunks, LevelManagerSlot::kMgrEnemies,
    LevelManagerSlot::kMgrCharacterMain, LevelManagerSlot::kMgrCollectibles,   LevelManagerSlot::kMgrGimmicks,
    LevelManagerSlot::kPreRenderManager, LevelManagerSlot::kBackgroundManager,
};

}  // namespace

DataEntity* GameLevel::FactoryFace::Create(const EntityTemplate& entityTemplate) {
  return content_.CreateEntity(entityTemplate);
}

// The services are held for the level's whole life and used up to its destructor, so they have to
// outlive it.
GameLevel::GameLevel(const LevelServices& services, std::shared_ptr<const void> levelData, bool gameplay)
    : factoryFace_(services.content),
      services_(services),
      isGameplay_(gameplay),
      physicsClients_([](const PhysicsClient* added, const PhysicsClient* existing) {
        // With >=, a new client goes before the first one whose order is not higher: the walk runs
        // from high to low, and among equals the newest comes first. Added to 5, 3, 1, another 3
        // lands between the 5 and the old 3.
        return added->physicsOrder >= existing->physicsOrder;
      }),
      updatables_([](const BaseUpdatable* added, const BaseUpdatable* existing) {
        return added->updateOrder >= existing->updateOrder;
      }),
      levelData_(std::move(levelData)) {
  // Set before the managers are made, so code that runs in their constructors already gets this
  // level from Current().
  g_current = this;
  cameraRig_ = std::make_unique<LevelCameraRig>();
  // The mode may supply no observer, so each use of it is guarded by a null test.
  cameraObserver_ = services_.mode.MakeCameraObserver();
  physics_ =
      std::make_unique<PhysicsWorldHolder>(services_.assembly.MakePairFilter(services_.buddies.BuddyCloneType()));
  renderList_ = std::make_unique<RenderList>();

  // Slot order becomes the order of managers_, and so the calling order of each manager pass. A
  // manager that AddManager refuses stays owned here, but no pass walks it.
  for (std::size_t slot = 0; slot < LevelAssembly::kManagerCount; ++slot) {
    ownedManagers_[slot] = services_.assembly.MakeManager(static_cast<LevelManagerSlot>(slot));
    if (ownedManagers_[slot]) AddManager(ownedManagers_[slot].get());
  }

  for (kiv::scene::Camera* camera : {&mainCamera_, &cullingCamera_}) {
    camera->SetFieldOfView(kCameraFieldOfView);
    camera->SetNearPlane(kCameraNear);
    camera->SetFarPlane(kCameraFar);
  }
  cameraManager_ = std::make_unique<CameraManager>(&mainCamera_);
  AddListener(cameraRig_.get());
  if (cameraObserver_) {
    cameraObserver_->CreateCameraBody();
    AddListener(cameraObserver_.get());
  }

  // Read once: Update and DisableTriggerUpdates go by this copy, so a later change of the setting
  // does not switch a level halfway through a step.
  asyncPhysics_ = LevelFrameState::Instance().physicsThreads ? 1 : 0;
}

// The order matters: listeners are unregistered before they are destroyed, managers go while the
// pools and the physics world still exist, and the level data is let go after everything built
// here.
GameLevel::~GameLevel() {
  // A step still running on the physics thread would walk objects that go away below.
  WaitForPhysicsStep();
  services_.content.ReleaseCollectibleIcons();
  if (cameraObserver_) RemoveListener(cameraObserver_.get());
  RemoveListener(cameraRig_.get());
  // The observer is in the camera manager only after PostInit, which cameraRegistered_ records.
  if (cameraObserver_ && cameraRegistered_ && cameraManager_) cameraManager_->Remove(cameraObserver_.get());
  if (cameraObserver_) cameraObserver_->DestroyCameraBody();
  renderList_.reset();

  for (LevelManagerSlot slot : kDestructionOrder) DeleteManager(slot);
  // Drops the remaining raw pointers, so nothing that runs during the rest of the teardown can
  // walk a manager through this list.
  managers_.clear();

  cameraManager_.reset();
  services_.content.DestroyAllPools();
  levelScene_.reset();
  // The GUI was made from the run's game mode, so it goes before the run holder.
  if (gameModeGui_) {
    gameModeGui_->DestroyRenderer();
    gameModeGui_.reset();
  }
  if (runHolder_) {
    RemoveListener(runHolder_.get());
    runHolder_->StopRun();
    runHolder_.reset();
  }
  luaVM_.reset();
  if (cameraObserver_) cameraObserver_.reset();
  cameraRig_.reset();
  physics_.reset();
  levelData_.reset();
  // A newer level may already have put itself here; its pointer must survive the end of the older
  // one.
  if (g_current == this) g_current = nullptr;
}

void GameLevel::DeleteManager(LevelManagerSlot slot) {
  std::unique_ptr<LevelManagerBase>& owned = ownedManagers_[static_cast<std::size_t>(slot)];
  if (!owned) return;
  // A manager that goes is no longer walked (a manager's destructor may notify the others).
  managers_.erase(std::remove(managers_.begin(), managers_.end(), owned.get()), managers_.end());
  // The pre-render manager outlives levels; it goes only while the game resets its per-level classes
  // (until then its process-wide pointer keeps it).
  if (slot == LevelManagerSlot::kPreRenderManager && !LevelFrameState::Instance().resettingClasses) {
    // release() gives up ownership without running the destructor, so the object lives on while
    // this slot reads as empty.
    owned.release();
    return;
  }
  owned.reset();
}

GameLevel* GameLevel::Current() { return g_current; }

// Keeps a borrowed pointer: whoever destroys the manager must first take it out of managers_, as
// DeleteManager does. Returns false for null and for an optional manager in a level without
// gameplay.
bool GameLevel::AddManager(LevelManagerBase* manager) {
  if (!manager) return false;
  if ((manager->flags & LevelManagerBase::kOptional) && !isGameplay_) return false;
  managers_.push_back(manager);
  return true;
}

// Loads the library, if there is one, before the scene; both create their entities through
// factoryFace_. Init walks the loaded root entities, so it runs only after both loads succeed.
bool GameLevel::LoadScene(mirel::Project& project, kiv::IStream* library, kiv::IStream& scene) {
  if (library && !project.LoadLibrary(*library, &factoryFace_, 0xFFFFFFFFu)) return false;
  if (!project.LoadScene(scene, &factoryFace_)) return false;
  Init();
  return true;
}

bool GameLevel::InitEntities(mirel::Project& project, std::uint32_t& cursor, std::uint32_t budgetMs) {
  return project.InitEntities(cursor, budgetMs);
}

bool GameLevel::PostInitEntities(mirel::Project& project, std::uint32_t& cursor, std::uint32_t budgetMs) {
  return project.PostInitEntities(cursor, budgetMs);
}

void GameLevel::Init() {
  LevelFrameState& frame = LevelFrameState::Instance();
  // Whole microseconds, rounded down: a target of 60 gives 16666. A target of 0 gives a period of
  // 0 instead of a division by zero.
  frame.framePeriodUs = frame.targetFrameRate ? 1000000 / frame.targetFrameRate : 0;

  // Collected once for DisableTriggerUpdates. Only root entities present now are found, and the
  // pointers are not owned.
  ForEachRootEntity([this](DataEntity* entity) {
    if (entity->GetTemplateName() == TriggerBaseTemplate()) triggerBases_.push_back(entity);
  });

  luaVM_ = std::make_unique<LuaVM>();
  services_.assembly.RegisterScriptInterfaces(*luaVM_);

  levelScene_ = std::make_unique<LevelScene>();
  levelScene_->flags = 7;
  levelScene_->SetCamera(&mainCamera_);
  levelScene_->flags = 1;
}

// Runs after loading. All managers finish OnPostInit before the buddies are prepared, and the cull
// records exist before the first OnLevelStart, so a manager may rely on the others'
// post-initialisation there.
void GameLevel::PostInit() {
  KIV_LOG(kiv::kLogInfo, "[GameLevel] Starting post init");
  for (LevelManagerBase* manager : managers_) manager->OnPostInit();
  services_.buddies.PrepareBuddies();

  if (!services_.content.HasLevelDefinition()) {
    // Nothing of a level runs without its definition (script, background, render set-up).
    kiv::String scene;
    if (mirel::Project* project = mirel::Project::Instance(); project && !project->SceneRoots().empty())
      scene = project->SceneRoots().front()->name;
    KIV_LOG(kiv::kLogCritical, "[GameLevel] The scene '%s' has no level definition (\"leveldef\")",
            scene.IsNull() ? "" : scene.CStr());
    std::exit(1);
  }

  std::uint32_t total = 0;
  ForEachRootEntity([&total](DataEntity*) { ++total; });
  KIV_LOG(kiv::kLogInfo, "[GameLevel] Total entities on level: %u", total);
  BuildCullRecords();
  // A level without a run (the menu's) classifies its culled entities now: nothing else would show
  // the near ones again.
  if (!isGameplay_) InitCulling();
  KIV_LOG(kiv::kLogInfo, "[GameLevel] Processing of %u / %u entities finished", total, total);

  for (LevelManagerBase* manager : managers_) manager->OnLevelStart();

  float gravity[3];
  if (services_.content.GlobalGravity(gravity) && physics_ && physics_->GetWorld())
    physics_->GetWorld()->SetGravity(gravity);

  // The observer joins the camera manager only here; the flag tells the destructor that it has to
  // be taken out again.
  if (cameraObserver_ && cameraManager_) cameraManager_->Add(cameraObserver_.get());
  cameraRegistered_ = 1;
  KIV_LOG(kiv::kLogInfo, "[GameLevel] Post init finished");
}

// May be called again for another run: the holder and the GUI are created once and then reused.
void GameLevel::StartRun() {
  antiAliasingCopy = LevelFrameState::Instance().toggles.useAAInGameplay;
  if (!runHolder_) {
    runHolder_ = std::make_unique<LevelRunHolder>(*this);
    AddListener(runHolder_.get());
  }
  runHolder_->EnableRun();
  runHolder_->BeginRun();
  // Asked for after BeginRun, when the holder can have a game mode. With no mode, or no GUI from
  // the HUD service, the level runs without one.
  if (LevelGameMode* mode = runHolder_->GetGameMode(); mode && !gameModeGui_) {
    gameModeGui_ = services_.hud.MakeGameModeGui(*mode, services_);
    if (gameModeGui_) gameModeGui_->CreateRenderer();
  }
  // The run shows the level definition's background: its layers' members active, its fog set.
  services_.content.RestoreLevelBackground();
  // UpdateCulling applies a state only when it differs from the stored one. This pass applies
  // every record's state, which is what shows the entities that BuildCullRecords hid.
  InitCulling();
}

void GameLevel::ResetForRestart() {
  services_.records.ResetRunRecords();
  services_.records.ResetRunInfo();
  services_.content.RestoreLevelBackground();
}

// Makes a record for each root entity that the content gives a cull radius; the others are never
// culled. Recorded entities start hidden and, unless CullKeepsUpdate holds, without updates, until
// InitCulling classifies them. The records keep plain pointers to the entities.
void GameLevel::BuildCullRecords() {
  const LevelContent& content = services_.content;
  ForEachRootEntity([this, &content](DataEntity* data) {
    Entity* entity = kiv::Cast<Entity>(data);
    float radius = 0.0f;
    if (!entity || !content.CullRadius(entity, radius)) return;
    if (!content.CullKeepsUpdate(entity)) entity->SetUpdateEnabled(false);
    entity->SetRenderEnabled(false);
    CullRecord record;
    record.radius = radius;
    record.entity = entity;
    cullRecords_.push_back(record);
  });
}

// Compares the squared apparent size, radius² / (distance² · t2), with the thresholds, which saves
// a square root; t2 is the squared tangent of half the field of view. With radius 1 and t2 = 1, an
// entity is in state 0 nearer than 10 units, 1 up to 50, 2 up to 100 and 3 beyond. At distance 20
// the value is 0.0025: not above 0.01 but above 0.0004, so state 1.
std::int32_t GameLevel::ClassifyCullRecord(const CullRecord& record, const float cameraPosition[3], float t2) {
  const float* at = record.entity->GetPosition();
  const float dx = at[0] - cameraPosition[0], dy = at[1] - cameraPosition[1], dz = at[2] - cameraPosition[2];
  const float d2 = dx * dx + dy * dy + dz * dz;
  const float e = (record.radius * record.radius) / (d2 * t2);
  for (std::int32_t i = 0; i < 3; ++i) {
    if (e > kCullThresholds[i]) return i;
  }
  return 3;
}

bool GameLevel::OutsideFrustum(kiv::scene::Camera& camera, const float centre[3], float radius) {
  // The frustum is read from the camera, so stale matrices are brought up to date first.
  if (camera.NeedsUpdate()) camera.UpdateMatrices();
  return camera.GetFrustum().SphereOutsideSides(centre, radius);
}

// Turns a state into the two switches: states 0 to 2 render and 3 does not; state 0 updates, 1
// updates only inside the frustum, 2 and 3 do not. An entity for which CullKeepsUpdate holds keeps
// its update switch untouched.
void GameLevel::ApplyCullState(CullRecord& record) {
  Entity* entity = record.entity;
  const bool leaveUpdate = services_.content.CullKeepsUpdate(entity);
  bool update = false;
  switch (record.state) {
    case 0:
      update = true;
      break;
    case 1: {
      kiv::scene::Camera* camera = levelScene_ ? levelScene_->camera : &mainCamera_;
      update = !camera || !OutsideFrustum(*camera, entity->GetPosition(), record.radius);
      break;
    }
    default:
      update = false;
      break;
  }
  entity->SetRenderEnabled(record.state != 3);
  if (!leaveUpdate) entity->SetUpdateEnabled(update);
}

// Classifies every record at once, ignoring the countdowns and leaving them as they are. The
// tangent is the same for all records, so it is computed once.
void GameLevel::InitCulling() {
  if (cullRecords_.empty()) return;
  kiv::scene::Camera* camera = levelScene_ ? levelScene_->camera : &mainCamera_;
  if (camera->NeedsUpdate()) camera->UpdateMatrices();
  const float t = std::tan(camera->fieldOfView * 0.5f);
  for (CullRecord& record : cullRecords_) {
    record.state = ClassifyCullRecord(record, camera->position, t * t);
    ApplyCullState(record);
  }
}

void GameLevel::UpdateCulling() {
  if (cullRecords_.empty()) return;
  kiv::scene::Camera* camera = levelScene_ ? levelScene_->camera : &mainCamera_;
  if (camera->NeedsUpdate()) camera->UpdateMatrices();
  const float t = std::tan(camera->fieldOfView * 0.5f);
  for (CullRecord& record : cullRecords_) {
    // The value before the decrement decides: a countdown of 2 skips this update and the next, and
    // the third one evaluates.
    const std::int32_t before = record.countdown;
    record.countdown -= 1;
    if (before > 0) continue;
    const std::int32_t state = ClassifyCullRecord(record, camera->position, t * t);
    record.countdown = kCullDelays[state];
    if (state != record.state) {
      const std::int64_t random = kiv::GameRandom::Instance().Next();
      record.state = state;
      // Adds 0 to 7 extra updates after a change, so entities that changed together are not all
      // evaluated again in the same frame. Entering state 3 thus skips 15 to 22 updates.
      record.countdown += static_cast<std::int32_t>(random & 7);
      ApplyCullState(record);
    } else if (state == 1) {
      // In an unchanged state 1 the entity may have come into view since the last evaluation, so
      // its updates are switched on; leaving the view does not switch them off here.
      if (services_.content.CullKeepsUpdate(record.entity)) continue;
      if (!OutsideFrustum(*camera, record.entity->GetPosition(), record.radius)) record.entity->SetUpdateEnabled(true);
    }
  }
}

// Gathers what IsCalled needs to decide, from a manager's flags, whether a pass reaches it.
// Without a run holder, gameModePermits is false.
ManagerPassState GameLevel::PassState() const {
  const LevelFrameState& frame = LevelFrameState::Instance();
  ManagerPassState state;
  state.paused = frame.inLevelScreen;
  state.applicationMode = frame.applicationMode;
  state.optionalManagers = isGameplay_;
  state.gameModePermits = runHolder_ && runHolder_->IsRunning();
  return state;
}

// Does nothing when no step is pending, so it can be called freely before touching physics
// objects.
void GameLevel::WaitForPhysicsStep() {
  if (!physicsStepRunning_) return;
  if (physics_ && physics_->GetWorld()) physics_->GetWorld()->WaitStep();
  physicsStepRunning_ = false;
}

void GameLevel::Update(std::uint32_t frameTimeUs) {
  const LevelFrameState& frame = LevelFrameState::Instance();
  // Whole milliseconds, rounded down: 16666 µs become 16, and a frame under 1000 µs becomes 0,
  // which skips the steps below that require ms > 0.
  const auto ms = static_cast<std::uint32_t>(static_cast<float>(frameTimeUs) * 0.001f);

  // Listeners hear of the time scale only on updates that report a change.
  if (timeScale_.Update(static_cast<std::int32_t>(ms))) {
    const float scale = timeScale_.current;
    listeners_.ForEach([scale](LevelListener* listener) { listener->OnTimeScaleChanged(scale); });
  }
  if (fadeTween.running) {
    fadeTween.Update(static_cast<std::int32_t>(ms));
    fadeFactor = fadeTween.current;
  }
  UpdatePostFXLayers(ms);

  const bool inLevelScreen = frame.inLevelScreen;
  // While an in-level screen is open, only the managers' update pass and the GUI go on; entities,
  // cameras, script and physics stand still. The time scale, fade and post effects above have
  // already advanced.
  if (inLevelScreen) {
    UpdateGameMode(ms);
    if (gameModeGui_) gameModeGui_->Update(ms);
    return;
  }

  // The step started in the previous frame has to end before released objects go back and
  // entities, managers or scripts change what it walks.
  if (asyncPhysics_) WaitForPhysicsStep();
  services_.content.ReturnReleased();

  if (isGameplay_) services_.content.UpdateChunkActivity(GetTrackedX());

  const ManagerPassState state = PassState();
  for (LevelManagerBase* manager : managers_) {
    if (LevelManagerBase::IsCalled(manager->flags, ManagerPass::kEarlyUpdate, state)) manager->EarlyUpdate();
  }

  if (mirel::Project* project = mirel::Project::Instance()) project->Update(frame.frameTimeMs);
  if (ms > 0 && runHolder_) runHolder_->Update(ms);
  UpdateCulling();

  // Physics clients hear of the finished step before the cameras, the script and the updatables
  // run, so those work with this frame's positions.
  physicsClients_.ForEach([](PhysicsClient* client) { client->OnPhysicsUpdate(); });
  services_.buddies.UpdateBuddies(ms);

  if (ms > 0) {
    if (cameraObserver_) cameraObserver_->Update(ms);
    if (cameraManager_) cameraManager_->Update(ms);
    if (luaVM_) luaVM_->Update(ms);
  }

  // Both budgets are set anew each frame before the entities update; what was left over is not
  // carried along.
  spawnBudget_ = frame.containerSpawnBudgetUs;
  activationBudget_ = frame.containerActivationBudgetUs;
  // Entities may come and go during this walk: a removed one is no longer reached, and an added
  // one waits for the next walk.
  updatables_.ForEach([](BaseUpdatable* updatable) { updatable->Update(); });

  UpdateGameMode(ms);
  if (isGameplay_ && (frame.applicationMode == kiv::Application::kAppModeScripted ||
                      frame.applicationMode == kiv::Application::kAppModeGameplay))
    services_.boosters.Update(ms);

  if (PhysicsWorld* world = physics_ ? physics_->GetWorld() : nullptr) {
    const float dt = static_cast<float>(frame.frameTimeUs) * 0.000001f;
    if (asyncPhysics_) {
      world->StepAsync(dt);
      // Makes the next WaitForPhysicsStep actually wait; without it the following frame would run
      // alongside the step.
      physicsStepRunning_ = true;
    } else {
      world->Step(dt);
    }
  }

  if (gameModeGui_) gameModeGui_->Update(ms);
  if (TrailPool* trails = TrailPool::Instance()) trails->Update(static_cast<std::int32_t>(ms));
}

// In a gameplay level the managers' update pass needs a running run; a level without gameplay
// skips that condition. The state is taken anew because the run may have started or stopped since
// Update took its own.
void GameLevel::UpdateGameMode(std::uint32_t ms) {
  const ManagerPassState state = PassState();
  if (isGameplay_ && !state.gameModePermits) return;
  for (LevelManagerBase* manager : managers_) {
    if (LevelManagerBase::IsCalled(manager->flags, ManagerPass::kUpdate, state)) manager->Update(ms);
  }
}

// A pointer already in the registration means the entity is in the list, so a second call adds no
// duplicate. The converted pointer is kept, and removal needs no cast.
void GameLevel::RegisterUpdatable(Entity* entity, Registration& registration) {
  if (registration.updatable) return;
  BaseUpdatable* updatable = kiv::Cast<BaseUpdatable>(entity);
  if (updatable && updatable->IsUpdatable() && updatable->IsUpdateEnabled()) {
    updatables_.Add(updatable);
    registration.updatable = updatable;
  }
}

// Works like RegisterUpdatable, for the render list.
void GameLevel::RegisterRenderable(Entity* entity, Registration& registration) {
  if (registration.renderable) return;
  BaseRenderable* renderable = kiv::Cast<BaseRenderable>(entity);
  if (renderable && renderable->IsRenderable() && renderable->IsRenderEnabled()) {
    renderables_.Add(renderable);
    registration.renderable = renderable;
  }
}

// Can be called repeatedly: each list is joined only if the entity qualifies now and is not in it
// yet, so a later call picks up what has been enabled since.
void GameLevel::AddEntity(Entity* entity) {
  if (!entity) return;
  Registration& registration = registrations_[entity];
  if (!registration.physics) {
    PhysicsClient* client = kiv::Cast<PhysicsClient>(entity);
    if (client && client->IsPhysicsEnabled()) {
      physicsClients_.Add(client);
      registration.physics = client;
    }
  }
  RegisterUpdatable(entity, registration);
  RegisterRenderable(entity, registration);
  if (!registration.shadow) {
    ShadowCastable* caster = kiv::Cast<ShadowCastable>(entity);
    const std::int32_t group = LevelFrameState::Instance().EffectiveShadowCastGroup();
    // Group 0 casts no shadow; otherwise the group must not exceed the effective one. With an
    // effective group of 2, casters of groups 1 and 2 are added and group 3 is left out.
    if (caster && caster->castGroup != 0 && caster->castGroup <= group) {
      shadowCasters_.Add(caster);
      registration.shadow = caster;
    }
  }
  const kiv::TypeId particleType = services_.content.ParticleSystemType();
  if (!registration.particle && particleType && entity->IsKindOf(particleType)) {
    particleSystems_.push_back(entity);
    registration.particle = true;
  }
  // operator[] above created a record even for an entity that joined nothing. Dropping it keeps
  // the map to registered entities; the reference is dead afterwards, so this stays last.
  if (registration.Empty()) registrations_.erase(entity);
}

// Works from the stored pointers and uses the entity only as a key, never looking inside it. An
// unregistered entity is ignored.
void GameLevel::RemoveEntity(Entity* entity) {
  auto found = registrations_.find(entity);
  if (found == registrations_.end()) return;
  // Copied because the erase below destroys the map's record.
  const Registration registration = found->second;
  registrations_.erase(found);
  if (registration.physics) physicsClients_.Remove(registration.physics);
  if (registration.updatable) updatables_.Remove(registration.updatable);
  if (registration.renderable) renderables_.Remove(registration.renderable);
  if (registration.shadow) shadowCasters_.Remove(registration.shadow);
  if (registration.particle) {
    auto it = std::find(particleSystems_.begin(), particleSystems_.end(), entity);
    if (it != particleSystems_.end()) particleSystems_.erase(it);
  }
}

// Switching on still goes through RegisterUpdatable's tests, so an entity that is not updatable or
// not enabled stays out. Switching off leaves its other lists alone.
void GameLevel::SetUpdateRegistration(Entity* entity, bool on) {
  if (!entity) return;
  Registration& registration = registrations_[entity];
  if (on) {
    RegisterUpdatable(entity, registration);
  } else if (registration.updatable) {
    updatables_.Remove(registration.updatable);
    registration.updatable = nullptr;
  }
  if (registration.Empty()) registrations_.erase(entity);
}

// The render counterpart of SetUpdateRegistration, with the same handling of empty records.
void GameLevel::SetRenderRegistration(Entity* entity, bool on) {
  if (!entity) return;
  Registration& registration = registrations_[entity];
  if (on) {
    RegisterRenderable(entity, registration);
  } else if (registration.renderable) {
    renderables_.Remove(registration.renderable);
    registration.renderable = nullptr;
  }
  if (registration.Empty()) registrations_.erase(entity);
}

// Particle systems are deactivated first, while the lists and registrations still exist, since a
// system may take itself out during Deactivate.
void GameLevel::ClearEntityLists() {
  while (!particleSystems_.empty()) {
    Entity* last = particleSystems_.back();
    services_.content.Deactivate(last);
    // A particle system that did not take itself out is taken out here.
    if (!particleSystems_.empty() && particleSystems_.back() == last) {
      // Guarantees that each round shortens the list, so the loop ends even when Deactivate
      // removes nothing.
      particleSystems_.pop_back();
      auto found = registrations_.find(last);
      if (found != registrations_.end()) found->second.particle = false;
    }
  }
  physicsClients_.Clear();
  updatables_.Clear();
  renderables_.Clear();
  shadowCasters_.Clear();
  // Has to go together with the lists: a leftover record would make AddEntity believe that its
  // entity is still listed and skip it.
  registrations_.clear();
}

void GameLevel::NotifyListeners(const std::shared_ptr<LevelEvent>& event) {
  listeners_.ForEach([&event](LevelListener* listener) { listener->OnEvent(event); });
}

// Prefers the target of the camera observer, then the main character, and falls back to 0 when
// neither gives a position.
float GameLevel::GetTrackedX() const {
  float x = 0.0f;
  if (cameraObserver_ && cameraObserver_->GetTrackedTargetX(x)) return x;
  if (services_.content.MainCharacterX(x)) return x;
  return 0.0f;
}

void GameLevel::DisableTriggerUpdates() {
  // The switches are changed only once no asynchronous step is running.
  if (asyncPhysics_) WaitForPhysicsStep();
  for (DataEntity* trigger : triggerBases_) trigger->SetUpdateEnabled(false);
}

void GameLevel::RefreshTexts() {
  // A default state rather than PassState(), so neither a pause nor a stopped run affects which
  // managers refresh their texts.
  const ManagerPassState state;
  for (LevelManagerBase* manager : managers_)
    if (LevelManagerBase::IsCalled(manager->flags, ManagerPass::kRefreshTexts, state)) manager->RefreshTexts();
}

// Tells all managers, whatever their flags, before the listeners. Managers get a plain pointer
// that does not keep the character alive, while listeners get the shared one; an empty pointer is
// passed on as null.
void GameLevel::NotifyManagers(const std::shared_ptr<Entity>& character) {
  for (LevelManagerBase* manager : managers_) manager->OnMainCharacterChanged(character.get());
  listeners_.ForEach([&character](LevelListener* listener) { listener->OnMainCharacterChanged(character); });
}
