/*
 * Carries a level from the end of loading to the end of its run. Prepare gives the level this
 * state's camera, runs the definition's script and starts the run. OnEnter queues the start
 * countdown, whose finished signal only raises a flag; the next OnActivate turns that flag into
 * the automatic boosters' start. Update moves the level first, then the audio listener, and goes
 * on to play time, run start and music volume only in the gameplay application mode. The
 * runStarted flag set there decides in HandleEvent whether a pause may be requested and in
 * OnActivate whether rotation is locked.
 */
#include "GameStates/GS_GamePlay.h"

#include "Boosters/BoosterMgr.h"
#include "Cameras/CameraManager.h"
#include "Entities/LevelDef.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBase.h"
#include "GameModes/MiniGamesManager.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/TutorialHooks.h"
#include "KivSystem/Application.h"
#include "Online/SettingsStore.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "StartupScreens.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "ios/GameBridge.h"
#include "pell.h"
#include "video/Painter.h"
#include "core/Log.h"

namespace {
GS_GamePlay* g_instance = nullptr;

// HandleEvent looks for a queued screen with this id on this layer and leaves back and pause
// unhandled while there is one.
constexpr std::int32_t kPopUpStateId = 1;
constexpr std::int32_t kPopUpLayer = 2;

// The current level's HUD, or null.
GameModeGUIBase* LevelHud() {
  GameModeGUIBase* hud = GameModeGUIBase::Instance();
  const GameLevel* level = GameLevel::Current();
  // A HUD instance counts only when the current level names it as its own game mode GUI; a HUD
  // that belongs to no level or to another one gives null.
  return hud && level && level->GetGameModeGui() == hud ? hud : nullptr;
}

// A mini-game past its intro and not yet done.
bool MiniGamePlaying() {
  const MiniGamesManager* games = MiniGamesManager::Instance();
  const MiniGameBase* active = games ? games->GetActive() : nullptr;
  // The >= test relies on the order of the state values: those below kRunning are still the intro.
  // kDone is excluded by name, wherever it stands in that order.
  return active && active->state >= MiniGameBase::kRunning && active->state != MiniGameBase::kDone;
}

// The tutorial's pop-up layer is shown.
bool TutorialLayerShown() {
  const LayerManager* layers = ScreenRoot::Layers();
  return layers && layers->IsLayerShown(GameModeGUIBase::kTutorialLayer);
}

// The first widget of the tutorial's pop-up layer is the booster hint.
bool BoosterHintShown() {
  const LayerManager* layers = ScreenRoot::Layers();
  const std::shared_ptr<Widget> content = layers ? layers->GetLayerContent(GameModeGUIBase::kTutorialLayer) : nullptr;
  std::shared_ptr<Widget> first = content;
  // For a container the first child is tested, and an empty container gives no hint; any other
  // content is compared itself.
  if (const auto* container = kiv::Cast<WidgetContainer>(content.get()))
    first = container->GetChildCount() > 0 ? container->GetChildAt(0) : nullptr;
  return first && kiv::StringEqualsNoCase(first->GetName(), GS_GamePlay::kBoosterHint);
}

// The "MusicVolume" setting (1 when there is none).
float MusicSetting(bool& found) {
  const SettingsStore* settings = SettingsStore::Instance();
  found = false;
  if (!settings) return 1.0f;
  const RecordDB::Record& record = const_cast<SettingsStore*>(settings)->Settings().Find(kiv::String("MusicVolume"));
  // Presence is judged by the record's type, since the look-up returns a reference in any case. A
  // record of another type counts as not found and gives 1.
  found = record.type == RecordDB::kFloat;
  return found ? record.AsFloat() : 1.0f;
}
}  // namespace

bool GS_GamePlay::running = false;

GS_GamePlay::GS_GamePlay() : GameState(kStateId) {
  static constexpr float kPosition[3] = {0, 0, 0}, kRotation[4] = {0, 0, 0, 1};
  // Prepare hands camera.get() to the level, so the camera has to exist from construction on.
  camera = std::make_unique<DirectCamera>(kPosition, kRotation, kFieldOfView);
  g_instance = this;
}

GS_GamePlay::~GS_GamePlay() {
  running = false;
  // The level's camera levels and its camera stack may still be there (a load replaces the level
  // after this state has gone): neither may keep the camera freed here.
  if (GameLevel* level = GameLevel::Current())
    if (auto* cameras = kiv::Cast<CameraMgr>(level->GetCameraObserver())) cameras->ForgetCamera(camera.get());
  if (CameraManager* stack = CameraManager::Instance()) stack->RemoveCamera(camera.get());
  // Freed only after both lists were asked to drop the raw pointer; an earlier reset would make
  // camera.get() null in those calls and leave their entries dangling.
  camera.reset();
  // The slot captures this, and the countdown screen can outlive this state.
  countdownConnection.Disconnect();
  // Cleared only when it still points here, so a newer state built before this one is destroyed
  // stays registered.
  if (g_instance == this) g_instance = nullptr;
}

GS_GamePlay* GS_GamePlay::Instance() { return g_instance; }

// Without a current level nothing happens and prepared stays false. The camera is placed before
// the script runs, so a camera that the script puts at the same level is not overwritten here.
void GS_GamePlay::Prepare() {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  // The state's camera is the level's at the gameplay level until the level's script places its own.
  if (auto* cameras = kiv::Cast<CameraMgr>(level->GetCameraObserver())) {
    cameras->SetCameraAtPriorityChecked(CameraMgr::kGameplayLevel, camera.get(), 0);
    cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  }
  LevelDef* definition = LevelDef::Instance();
  if (definition) definition->RunGlobalScript();
  if (SettingsStore* settings = SettingsStore::Instance()) settings->LoadDebugSettings();
  level->StartRun();
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->Start();
  // Without a definition the track is empty; OnActivate can then only resume what the music
  // channel already holds.
  musicTrack = definition ? definition->levelMusic : kiv::String();
  prepared = true;
}

void GS_GamePlay::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_GamePlay] the run starts");
  // The run is seen through the gameplay level of the level's cameras (the level's script puts its
  // gameplay camera there).
  GameLevel* level = GameLevel::Current();
  if (auto* cameras = level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr)
    cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  // The run's boosters: the skill is chosen now; the automatic spring waits for the countdown.
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->PrepareRun();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigGameplayStart.Emit();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
  auto countdown = std::make_shared<GS_Countdown>(false);
  // Drops the link to an earlier countdown if the state is entered again, so only the newest one
  // can raise the flag.
  countdownConnection.Disconnect();
  countdownConnection = countdown->finishedSignal->Connect([this] {
    countdownFinished = true;
    countdownConnection.Disconnect();
  });
  countdown->lifeFlags |= kQueued;
  // Layer 0 is where HandleEvent searches for a countdown before it accepts the pause key; on
  // another layer that test would miss this one.
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(countdown, 0);
}

void GS_GamePlay::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  // The running boosters end; the level's prototypes and the skill are forgotten.
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->EndRun();
  // Undoes the rotation lock set by Update or OnActivate.
  GameBridge::SetAllowRotation(true, true);
}

void GS_GamePlay::OnActivate(std::int32_t) {
  // The first lock comes from Update when the run starts; this one renews it after a cover. Under
  // a tutorial pop-up the rotation setting is left as it is.
  if (runStarted && !TutorialLayerShown()) GameBridge::SetAllowRotation(false, true);
  CancelTouches();
  if (LayerManager* layers = ScreenRoot::Layers()) layers->ShowLayer(GameModeGUIBase::kHudLayer, true, false);
  ReportAppModeFlag(AppModeFlag::kGameplay, true);
  if (GameModeGUIBase* hud = LevelHud()) hud->RefreshBoosted();
  // The channel's own track goes first, whatever it is, because a mini-game may have swapped it.
  // Only a channel without a track starts musicTrack.
  if (MusicChannel* music = MusicChannel::Instance()) {
    if (!music->GetCurrentTrack().IsEmpty())
      music->Resume(kMusicResumeFadeS);
    else if (!musicTrack.IsEmpty())
      music->Play(musicTrack, 0.0f);
  }
  // Uncovered by the start countdown's end (not by a later pause menu's or resume countdown's):
  // the equipped automatic boosters take effect now.
  if (countdownFinished) {
    countdownFinished = false;
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->StartRun();
  }
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

void GS_GamePlay::OnDeactivate() {
  CancelTouches();
  ReportAppModeFlag(AppModeFlag::kGameplay, false);
}

// The millisecond argument is ignored: the level, the shader clocks and the play time take their
// times from LevelFrameState.
void GS_GamePlay::Update(std::uint32_t) {
  running = true;
  const LevelFrameState& frame = LevelFrameState::Instance();
  MenuWorld::AdvanceShaderClocks(frame.frameTimeUs, InLevelHooks::Get().IsLevelPaused());
  GameLevel* level = GameLevel::Current();
  // Runs before the listener is placed, so sound is heard from this frame's camera. It also runs
  // outside gameplay, since the mode is tested further down.
  if (level) level->Update(frame.frameTimeUs);
  // The listener stands where the level's camera stands and looks where it looks.
  if (level && SoundMgr::Instance()) {
    kiv::scene::Camera& camera = level->GetMainCamera();
    const float* forward = camera.GetForward();
    const float* up = camera.GetUp();
    pell::GetPellEngine()->SetListenerPosition(camera.position[0], camera.position[1], camera.position[2]);
    SoundMgr::Instance()->SetListenerOrientation(forward, up);
  }
  if (frame.applicationMode != kiv::Application::kAppModeGameplay) return;
  playTimeCarry += static_cast<float>(frame.frameTimeMs);
  // With 990 ms carried, a 33 ms frame gives 1023: one second is added and 23 ms stay. Exactly
  // 1000 waits for the next frame. The listeners are thus told about once a second, not every
  // frame.
  if (playTimeCarry > 1000.0f) {
    const auto whole = static_cast<std::uint32_t>(playTimeCarry / 1000.0f);
    playTimeCarry -= static_cast<float>(whole) * 1000.0f;
    ProfileManager* profiles = ProfileManager::Instance();
    if (PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr) {
      profile->totalPlayTime += whole;
      profile->NotifyListeners();
    }
  }
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  // A latch: the end of the run does not clear it, so HandleEvent asks the mode separately whether
  // the run has ended.
  if (!runStarted && mode && mode->IsRunning()) {
    runStarted = true;
    GameBridge::SetAllowRotation(false, true);
  }
  if (MusicChannel* music = MusicChannel::Instance(); music && !music->volumes.empty()) {
    bool found = false;
    const float setting = MusicSetting(found);
    // Written every gameplay frame, so a changed setting is heard at once: a setting of 0.8 gives
    // 0.4, and no float record gives 0.5.
    music->volumes.front() = MusicVolume{found ? setting * kMusicShare : kMusicShare, 0};
  }
}

bool GS_GamePlay::HandleEvent(EventRecord& event) {
  if (event.type != kBackEvent && event.type != kPauseEvent) return false;
  const ScreenManager* screens = ScreenManager::Instance();
  // The queue look-up answers an empty screen when it finds none.
  const ScreenPtr popUp = screens ? screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer) : nullptr;
  if (popUp && popUp->id == kPopUpStateId) return false;
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  const bool finished = mode && mode->IsEnded();
  // Without a game mode the run counts as unfinished and can be paused. After the end only a
  // playing mini-game keeps this true.
  const bool pausable = !finished || MiniGamePlaying();
  const bool chapterRuns = !TutorialHooks::Get().CurrentChapter().IsEmpty();
  const bool tutorialPopUp = TutorialLayerShown();
  GameModeGUIBase* hud = LevelHud();
  if (event.type == kBackEvent) {
    event.handled = true;
    // The first matching branch wins: while a tutorial chapter runs, a result screen on layer 0 is
    // not even looked up.
    if (!runStarted) {
      LogBackNotAllowed();
    } else if (chapterRuns || tutorialPopUp) {
      if (tutorialPopUp && BoosterHintShown()) LogBackNotAllowed();
    } else if (const ScreenPtr result = screens ? screens->FindScreen(GS_ResultScreen::kStateId, 0) : nullptr) {
      // The downcast rests on the id given to FindScreen: only GS_ResultScreen may use that id.
      static_cast<GS_ResultScreen&>(*result).StartLoading();
    } else if (pausable) {
      if (hud) hud->RequestPause();
    } else {
      LogBackNotAllowed();
    }
    return true;
  }
  // Unlike back, a refused pause is returned as not handled and event.handled keeps its value.
  if (!runStarted || !pausable) return false;
  if (screens && (screens->FindScreen(GS_Countdown::kStateId, 0) || screens->FindScreen(GS_ResultScreen::kStateId, 0)))
    return false;
  // In a chapter a missing HUD refuses the event; outside a chapter the event counts as handled
  // even when there is no HUD to ask.
  if (chapterRuns && (tutorialPopUp || !hud)) return false;
  if (hud) hud->RequestPause();
  event.handled = true;
  return true;
}

void GS_GamePlay::Render(ScreenRenderContext& context) {
  GameLevel* level = GameLevel::Current();
  // Without a level the painter is not flushed either.
  if (!level) return;
  level->Render();
  if (context.painter) context.painter->Flush();
}
