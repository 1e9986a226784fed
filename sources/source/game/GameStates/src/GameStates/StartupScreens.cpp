#include "GameStates/StartupScreens.h"

#include <utility>

#include "WickLoader/GUIManager.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/StepAnimsLoad.h"
#include "GameStates/StepEntitiesPreload.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "Trails/TrailPool.h"
#include "mirel/Project.h"
#include "stream/StreamManager.h"
#include "Input/TouchInput.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "ios/PlatformQueries.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {
LayerManager* g_layers = nullptr;
// The layer the screens' layouts take.
constexpr std::uint32_t kScreenLayer = 0;
// The back key's event type.
constexpr std::int32_t kBackEvent = 11;
// The loading steps' weights in a level's list and in the menu's.
constexpr float kAnimsLoadLevelWeight = 18.0f, kAnimsLoadMenuWeight = 5.0f;
constexpr float kEntitiesPreloadLevelWeight = 30.0f, kEntitiesPreloadMenuWeight = 50.0f;
}  // namespace

ScreenRoot::~ScreenRoot() = default;

void ScreenRoot::SetLayers(LayerManager* layers) { g_layers = layers; }

LayerManager* ScreenRoot::Layers() { return g_layers; }

const std::shared_ptr<WidgetContainer>& ScreenRoot::LoadScene(const kiv::String& path) {
  std::shared_ptr<WidgetContainer> found;
  if (GUIManager* gui = GUIManager::Instance()) {
    mirel::Path parsed;
    parsed.Parse(path.CStr(), static_cast<std::uint32_t>(path.Length()));
    const std::shared_ptr<Widget> widget = gui->loader.FindWidget(parsed);
    if (kiv::IsKindOf<WidgetContainer>(widget.get())) found = std::static_pointer_cast<WidgetContainer>(widget);
  }
  SetScene(found);
  return scene_;
}

void ScreenRoot::SetScene(const std::shared_ptr<WidgetContainer>& scene) {
  if (scene == scene_) return;
  scene_ = scene;
  if (!scene_) return;
  if (GUIManager* gui = GUIManager::Instance()) scene_->SetSize(gui->screenSize);
  scene_->UpdateLayout(true);
  if (root_) {
    root_->Clear();
  } else {
    root_ = std::make_shared<TransitionContainer>();
  }
  AttachScene(root_, scene_);
}

void ScreenRoot::AttachScene(const std::shared_ptr<TransitionContainer>& root,
                             const std::shared_ptr<WidgetContainer>& scene) {
  if (root && scene) root->AddChild(scene);
}

void ScreenRoot::Clear() {
  scene_.reset();
  root_.reset();
}

void ScreenRoot::Show() {
  if (!scene_ || !g_layers) return;
  g_layers->SetLayerContent(kScreenLayer, scene_);
  g_layers->ShowLayer(kScreenLayer, true, false);
}

void ScreenRoot::Hide() {
  if (!scene_ || !g_layers) return;
  // A layout shown in this same step is still the layer's pending content.
  const BasicOverlayHandler* layer = g_layers->GetLayer(kScreenLayer);
  const bool ours = g_layers->GetLayerContent(kScreenLayer) == scene_ || (layer && layer->GetPending() == scene_);
  if (!ours) return;
  g_layers->ShowLayer(kScreenLayer, false, false);
  g_layers->SetLayerContent(kScreenLayer, nullptr);
}

GS_Loading::GS_Loading(const LevelServices& services, kiv::String libraryName, kiv::String sceneName,
                       std::int32_t loadKind, std::int32_t steps, kiv::String overrideScene)
    : GameState(kStateId),
      library(std::move(libraryName)),
      scene(std::move(sceneName)),
      kind(loadKind),
      stepSet(steps),
      sceneOverride(std::move(overrideScene)),
      services_(services) {}

void GS_Loading::OnEnter(std::int32_t) {
  ReportAppModeFlag(AppModeFlag::kLoading, true);
  if (ScreenGroup* group = ScreenGroup::Instance()) {
    group->AddHold();
    holding_ = true;
  }
  if (TouchInput* touches = TouchInput::Instance()) touches->Reset();
}

void GS_Loading::Update(std::uint32_t) {
  if (loadTried_) return;
  loadTried_ = true;
  if (!LoadLevel()) return;
  RequestClose();
}

bool GS_Loading::LoadLevel() {
  // The game ends the level it holds and resets the per-level classes; without a game to hold the
  // new level none is made.
  mirel::Project* project = mirel::Project::Instance();
  if (!project || !services_.time.ResetClasses()) {
    KIV_LOG(kiv::kLogError, "[GS_Loading] cannot load the scene '%s': the game holds no scene project", scene.CStr());
    return false;
  }
  // The per-level caches, owned through their process-wide pointers until the next reset.
  if (!CollisionDefCache::Instance()) new CollisionDefCache();
  if (!CollisionMeshLoader::Instance()) new CollisionMeshLoader();
  if (!TrailPool::Instance()) new TrailPool();

  const bool gameplay = scene != kMenuScene;
  if (MissionManager* missions = MissionManager::Instance();
      gameplay && missions && !missions->GetCurrentLevelDefinition() && !missions->Missions().empty()) {
    // Until the level select exists the current mission is the one played (the first story mission
    // when the level data has no such mission).
    const LevelDefinition* current = missions->GetMissionDefinition(missions->GetCurrentMission());
    LevelDefinition played = current ? *current : *missions->Missions().begin()->second;
    // The goals of the stars earned before show as completed.
    if (const MissionState* state = missions->GetMissionState(played.index))
      played.completedGoals = static_cast<std::uint32_t>(state->stars);
    missions->SetCurrentLevelDefinition(played);
  }

  // The template library stays loaded between levels: a project that holds entities takes only the
  // scene.
  const bool withLibrary = project->Entities().Size() == 0;
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  std::unique_ptr<kiv::IStream> libraryStream(withLibrary ? streams.CreateStream(library) : nullptr);
  std::unique_ptr<kiv::IStream> sceneStream(streams.CreateStream(scene));
  if ((withLibrary && (!libraryStream || !libraryStream->Open())) || !sceneStream || !sceneStream->Open()) {
    KIV_LOG(kiv::kLogError, "[GS_Loading] cannot open the scene '%s' of '%s'", scene.CStr(), library.CStr());
    return false;
  }
  auto level = std::make_unique<GameLevel>(services_, nullptr, gameplay);
  level->SetSceneFileName(scene);
  const bool loaded = level->LoadScene(*project, libraryStream.get(), *sceneStream);
  if (libraryStream) libraryStream->Close();
  sceneStream->Close();
  GameLevel* current = level.get();
  services_.time.HoldLevel(std::move(level));
  if (!loaded) {
    KIV_LOG(kiv::kLogError, "[GS_Loading] cannot load the scene '%s' of '%s'", scene.CStr(), library.CStr());
    return false;
  }
  // The steps after the scene, in their order; each runs until it is done (a time-sliced step
  // stops at its budget and goes on at the next call).
  std::uint32_t cursor = 0;
  while (!GameLevel::InitEntities(*project, cursor, 0)) {
  }
  // The characters' state machines, made in the post-initialisation, read the state sets.
  StepAnimsLoad animations(gameplay ? kAnimsLoadLevelWeight : kAnimsLoadMenuWeight);
  animations.Run();
  cursor = 0;
  while (!GameLevel::PostInitEntities(*project, cursor, 0)) {
  }
  current->PostInit();
  // The pools the level start planned, filled before the run takes from them.
  StepEntitiesPreload pools(gameplay ? kEntitiesPreloadLevelWeight : kEntitiesPreloadMenuWeight);
  while (!pools.done) pools.Run();
  KIV_LOG(kiv::kLogInfo, "[GS_Loading] the scene '%s' is loaded", scene.CStr());
  if (!gameplay) return true;
  current->StartRun();
  // The countdown comes with the game states: the run starts at once.
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->Start();
  ScreenManager* screens = ScreenManager::Instance();
  if (screens && !GS_GamePlay::Instance()) screens->Layer(0).Queue(std::make_shared<GS_GamePlay>());
  return true;
}

void GS_Loading::OnExit() {
  ReportAppModeFlag(AppModeFlag::kLoading, false);
  if (!holding_) return;
  holding_ = false;
  if (ScreenGroup* group = ScreenGroup::Instance()) group->ReleaseHold();
}

GS_SplashLoader::GS_SplashLoader(std::vector<ScreenPtr> screens, ManagersHook managersReady)
    : GameState(kStateId), screens_(std::move(screens)), managersReady_(std::move(managersReady)) {}

bool GS_SplashLoader::HandleEvent(EventRecord& event) {
  if (event.type != kBackEvent) return false;
  event.handled = true;
  return true;
}

void GS_SplashLoader::OnActivate(std::int32_t) {
  if (!root_.Scene()) {
    if (!root_.LoadScene(kSplashScene)) {
      KIV_LOG(kiv::kLogWarning, "[GS_SplashLoader] no layout '%s'", kSplashScene.CStr());
      return;
    }
    // The loading line stays hidden while the splash feeds the start-up screens.
    if (const auto* container = kiv::Cast<WidgetContainer>(root_.Scene().get())) {
      if (const std::shared_ptr<Widget> line = container->FindDescendant(kiv::String("mc2"))) line->SetVisible(false);
    }
  }
  root_.Show();
  KIV_LOG(kiv::kLogInfo, "[GS_SplashLoader] shows '%s'", kSplashScene.CStr());
}

void GS_SplashLoader::OnDeactivate() { root_.Hide(); }

void GS_SplashLoader::Update(std::uint32_t) {
  if (firstUpdate_) {
    firstUpdate_ = false;
    return;
  }
  if (!managersReady_ || !managersReady_()) return;
  if (cursor_ >= screens_.size()) return;
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  if (stack.empty() || stack.back()->id != kStateId) return;
  screens->QueueScreen(screens_[cursor_++], 0);
}

GS_Splash::GS_Splash() : GameState(kStateId) {}

void GS_Splash::OnEnter(std::int32_t) {
  if (ios::GetFreeDiskSpace() > kMinFreeSpace) {
    RequestClose();
    return;
  }
  auto popUp = std::make_shared<GS_PopUpNotEnoughSpace>();
  closed_ = popUp->closedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { RequestClose(); });
  popUp_ = popUp;
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(popUp, kPopUpPriority, GS_PopUp::kPopUpLayer);
}

GS_LanguageSelectionScreen::GS_LanguageSelectionScreen() : GameState(kStateId) {}

void GS_LanguageSelectionScreen::Update(std::uint32_t) {
  // The language panel comes with the menus; until then the stored language stands and the
  // selection is done at once.
  if (CloseRequested()) return;
  completed.Emit();
  RequestClose();
}
