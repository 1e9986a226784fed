#include "GameStates/GS_GamePlay.h"
#include "Profile/AppTrackingManager.h"

#include "Boosters/BoosterMgr.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBase.h"
#include "GameModes/MiniGamesManager.h"
#include "KivSystem/Application.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/CameraMgr.h"
#include "GameLevel/LevelFrameState.h"
#include "GameStates/AppModeFlags.h"
#include "video/Painter.h"

namespace {
GS_GamePlay* g_instance = nullptr;

constexpr std::int32_t kPopUpStateId = 1;
constexpr std::int32_t kPopUpLayer = 2;

// The current level's HUD, or null.
GameModeGUIBase* LevelHud() {
  GameModeGUIBase* hud = GameModeGUIBase::Instance();
  const GameLevel* level = GameLevel::Current();
  return hud && level && level->GetGameModeGui() == hud ? hud : nullptr;
}

// A mini-game past its intro and not yet done.
bool MiniGamePlaying() {
  const MiniGamesManager* games = MiniGamesManager::Instance();
  const MiniGameBase* active = games ? games->GetActive() : nullptr;
  return active && active->state >= MiniGameBase::kRunning && active->state != MiniGameBase::kDone;
}
}  // namespace

bool GS_GamePlay::running = false;

GS_GamePlay::GS_GamePlay() : GameState(kStateId) { g_instance = this; }

GS_GamePlay::~GS_GamePlay() {
  running = false;
  if (g_instance == this) g_instance = nullptr;
}

GS_GamePlay* GS_GamePlay::Instance() { return g_instance; }

void GS_GamePlay::Prepare() {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  level->StartRun();
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->Start();
}

void GS_GamePlay::OnEnter(std::int32_t) {
  ReportAppModeFlag(AppModeFlag::kGameplay, true);
  // The run is seen through the gameplay level of the level's cameras (the level's script puts its
  // gameplay camera there).
  GameLevel* level = GameLevel::Current();
  if (auto* cameras = level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr)
    cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  // The run's boosters: the skill and the automatic spring start with it.
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->OnRunStart();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigGameplayStart.Emit();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
}

void GS_GamePlay::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  ReportAppModeFlag(AppModeFlag::kGameplay, false);
  // The running boosters end; the level's prototypes and the skill are forgotten.
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->Reset();
}

void GS_GamePlay::OnActivate(std::int32_t) {
  if (GameModeGUIBase* hud = LevelHud()) hud->RefreshBoosted();
}

void GS_GamePlay::Update(std::uint32_t) {
  running = true;
  if (GameLevel* level = GameLevel::Current()) level->Update(LevelFrameState::Instance().frameTimeUs);
  if (LevelFrameState::Instance().applicationMode != kiv::Application::kAppModeGameplay) return;
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  if (!runStarted && mode && mode->IsRunning()) runStarted = true;
}

bool GS_GamePlay::HandleEvent(EventRecord& event) {
  if (event.type != kBackEvent && event.type != kPauseEvent) return false;
  const ScreenManager* screens = ScreenManager::Instance();
  // The queue look-up answers an empty screen when it finds none.
  const ScreenPtr popUp = screens ? screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer) : nullptr;
  if (popUp && popUp->id == kPopUpStateId) return false;
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  const bool finished = mode && mode->IsEnded();
  const bool pausable = !finished || MiniGamePlaying();
  GameModeGUIBase* hud = LevelHud();
  if (event.type == kBackEvent) {
    if (runStarted && pausable && hud) hud->RequestPause();
    event.handled = true;
    return true;
  }
  if (!runStarted || !pausable) return false;
  if (screens && (screens->FindScreen(GameModeGUIBase::kCountdownScreen, 0) ||
                  screens->FindScreen(GameModeGUIBase::kResultScreen, 0)))
    return false;
  if (hud) hud->RequestPause();
  event.handled = true;
  return true;
}

void GS_GamePlay::Render(ScreenRenderContext& context) {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  level->Render();
  if (context.painter) context.painter->Flush();
}
