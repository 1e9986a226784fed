// Pause, suspend and resume: what the delegate's life-cycle callbacks do to the game, the music's
// give-way to other applications' audio, and the game-speed override.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Characters/MgrCharacterMain.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/PopUpGate.h"
#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptions.h"
#include "OnlineFramework/OnlineFramework.h"
#include "Online/CrmConfigMgr.h"
#include "Online/VersionUpdateMgr.h"
#include "WickLoader/GUIManager.h"
#include "Game/Game.h"
#include "Online/OnlineManager.h"
#include "Online/TimerManager.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/ProfileManager.h"
#include "Online/SettingsStore.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "Online/MarketingLinks.h"
#include "crm/CrmManager.h"
#include "Input/InputManager.h"
#include "KivSystem/System.h"
#include "LegalManager/ConsentManager.h"
#include "Particles/ParticleMgr.h"
#include "Screens/ScreenManager.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "ios/Display.h"
#include "ios/GameBridge.h"
#include "ios/PlatformQueries.h"
#include "ios/SilenceSecondaryAudioHintHandler.h"
#include "mirel/Project.h"
#include "pell.h"
#include "scene/AnimationCache.h"
#include "scene/ModelLoader.h"
#include "stream/editor/RemoteFileSystem.h"
#include "video/Driver/Driver.h"
#include "video/texture/TextureLoader.h"

namespace {

// At or below this many free bytes the player is told that space is short.
constexpr std::uint64_t kLowSpace = 10485760;
constexpr float kMusicFade = 1.0f;
constexpr float kMusicResumeFade = 0.2f;
constexpr float kFloatEpsilon = 1.1920929e-7f;

// The top screen of layer 0, or the shared empty screen.
ScreenPtr TopOfLayer0() {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return nullptr;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  return stack.empty() ? ScreenManager::Empty() : stack.back();
}

}  // namespace

void Game::Pause() {
  if (paused) return;
  paused = true;
  // A run going to the background lets go of the runner's press and asks its HUD for the pause menu.
  if (level_) {
    if (applicationMode == kAppModeGameplay) {
      if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->ForwardRelease();
    }
    const bool pausable = applicationMode == kAppModeScripted || applicationMode == kAppModeCinematic ||
                          applicationMode == kAppModeGameplay || applicationMode == kAppModeCountdown;
    if (LevelGameModeGui* hud = pausable ? level_->GetGameModeGui() : nullptr) hud->RequestPause();
  }
  pausedThisFrame = true;
  {
    std::lock_guard<std::mutex> lock(touchEvents_->mutex);
    touchEvents_->events.clear();
    if (gui_) gui_->CancelAllPointers();
  }
  if (FpsTracker* fps = FpsTracker::Instance()) fps->paused = true;
  pauseListeners_.ForEach([](GamePauseListener* l) { l->OnPause(); });
  if (appTracking_) appTracking_->OnPause();
  musicWasPlaying = musicChannel_ && !musicChannel_->GetCurrentTrack().IsEmpty();
  pell::PellEngine* audio = pell::GetPellEngine();
  if (soundMgr_ && !audio->IsOutputSuspended()) audio->SuspendOutput();
  if (const ScreenPtr top = TopOfLayer0()) top->OnDeactivate();
  if (inputManager_) inputManager_->OnPause();
}

void Game::Suspend() {
  if (const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance()) crm->Pause();
  // The framework's monitors pause (its detections thread stays asleep until the resume). A
  // minimise resigns, then enters the background, and each suspends: the framework hears it once.
  if (!onlineFrameworkPaused_)
    if (const std::shared_ptr<OnlineFramework> framework = OnlineFramework::GetInstance())
      onlineFrameworkPaused_ = framework->OnPause() == OnlineFrameworkResult::Success;
  kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
  textures.FinishLoads();
  textures.DropAllToPreview();
  kiv::anim::AnimationCache::Instance().UnloadAll();
  if (ps::ParticleMgr* particles = ps::ParticleMgr::Instance()) {
    particles->RecycleUnused();
    particles->PurgeGeometry();
  }
  unmountRequest = true;
  if (project_) project_->StopParamServer();
  kiv::RemoteHost::Instance().CloseConnection();
  if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) driver->Finish();
  if (renderToggles.freeMoreMemory) TrimModelMemory();
  GameBridge::SetIdleTimerDisabled(false);
}

void Game::Resume() {
  GameBridge::SetIdleTimerDisabled(true);
  if (!managersReady) return;
  if (const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance()) crm->Resume();
  if (const std::shared_ptr<OnlineFramework> framework = OnlineFramework::GetInstance()) framework->OnResume();
  onlineFrameworkPaused_ = false;
  if (CrmConfigMgr* config = CrmConfigMgr::Instance()) config->OnResume();
  // Back in the foreground: a new version may have come out meanwhile.
  if (versionUpdate_) versionUpdate_->CheckForNewVersion();
}

void Game::OnBecomeActive() {
  if (!paused) return;
  // The first frame after the pause measures from now, not from the pause.
  lastFrameTime = frameTimer.Now();
  if (gameOptions_) gameOptions_->FpsResume();
  if (const ScreenPtr top = TopOfLayer0()) top->OnActivate(0);
  if (appTracking_) {
    // The answer may have changed meanwhile (another of the maker's games, a restored file).
    if (consentManager_) consentManager_->RefreshTrackingConsent();
    appTracking_->OnResume();
  }
  if (ios::GetFreeDiskSpace() <= kLowSpace && popUpGate_) {
    const ScreenPtr popUp =
        screenManager_ ? screenManager_->FindScreen(GS_PopUp::kStateId, GS_PopUp::kPopUpLayer) : nullptr;
    if (!popUp || popUp->id != GS_PopUp::kStateId) {
      popUpGate_->AddPopUp(std::make_shared<GS_PopUpNotEnoughSpace>(), GS_PopUpNotEnoughSpace::kRetryPriority,
                           GS_PopUp::kPopUpLayer);
    }
  }
  if (inputManager_) inputManager_->OnBecomeActive();
  // The suspend closed the level editor's link; on the desktop every switch to another window (the
  // editor's own among them) suspends, so the link listens again on its port.
  if (project_ && HasParameter("editor") && !project_->IsParamServerListening()) project_->RestartParamServer();
  // The music plays on where it stopped, unless a menu over the running game holds it (without a
  // level no game mode has started, so gameplay resumes it too).
  const bool menuOverGameplay =
      appModeFlags.gameplay && applicationMode >= kAppModeMenu && applicationMode <= kAppModeMenuPopUpInGameplay;
  if (musicWasPlaying && soundMgr_ && musicChannel_ && (applicationMode == kAppModeGameplay || !menuOverGameplay))
    musicChannel_->Resume(kMusicResumeFade);
  UpdateMusicForOtherAudio();
  pell::PellEngine* audio = pell::GetPellEngine();
  if (soundMgr_ && audio->IsOutputSuspended()) audio->ResumeOutput();
  GameBridge::SetIdleTimerDisabled(true);
  GameBridge::SetAllowRotation(true, true);
  GameBridge::SetAllowRotation(applicationMode != 4, false);
  if (MarketingLinks* links = MarketingLinks::Instance()) SendGameInfoReport(links, true);
  paused = false;
  // Time may have passed on the device clock while the game was away: the server clock is checked
  // at once.
  if (TimerManager* timer = TimerManager::Instance()) timer->Update();
  if (onlineManager_ && onlineManager_->onlineReady) onlineManager_->OnAppBecameActive(false);
}

void Game::SaveOnEnterBackground() {
  if (settings_) settings_->SaveSettings();
  // The progress too, now: an application in the background may be ended without another frame.
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
}

void Game::MuteMusic() {
  musicMutedForOtherAudio = true;
  if (!soundMgr_) return;
  pell::GetPellEngine()->SetGroupMute(*SoundGroups::Instance().GetGroupId(SoundGroups::kMusic), false, kMusicFade);
  if (!musicChannel_) return;
  musicChannel_->volumes.push_back(MusicVolume{0.0f, MusicVolume{}.durationMs});
  musicChannel_->Pause(0.0f);
}

void Game::RestoreMusic() {
  musicMutedForOtherAudio = false;
  if (!soundMgr_) return;
  const RecordDB::Record& stored = settings_->Settings().Find(kiv::String("MusicVolume"));
  const float volume = stored.type == RecordDB::kFloat ? stored.AsFloat() : 1.0f;
  pell::GetPellEngine()->SetGroupMute(*SoundGroups::Instance().GetGroupId(SoundGroups::kMusic), true, kMusicFade);
  if (!musicChannel_) return;
  musicChannel_->volumes.push_back(MusicVolume{volume, MusicVolume{}.durationMs});
  // The in-game browser is not there yet, so nothing else holds the music.
  musicChannel_->Resume(kMusicResumeFade);
}

void Game::UpdateMusicForOtherAudio() {
  if (IsOtherAudioPlaying()) {
    MuteMusic();
  } else {
    RestoreMusic();
  }
}

void Game::OnSecondaryAudioHint(std::int32_t silence) {
  Game* game = Instance();
  if (!game) return;
  if (silence != 0) {
    game->MuteMusic();
  } else {
    game->RestoreMusic();
  }
}

void Game::SetTimeScale(std::int32_t durationMs, bool force, float target, float start) {
  if (!timeScaleAllowed && !force) return;
  SmoothValue& tween = timeScaleTween;
  tween.duration = durationMs;
  if (durationMs == 0) {
    tween.elapsed = 0;
    tween.current = tween.target;
    tween.running = false;
  }
  tween.SetTarget(target);
  if (std::fabs(start) > kFloatEpsilon) {
    tween.from = start;
    tween.current = start;
    tween.elapsed = 0;
    const float scale = std::max({std::fabs(start), std::fabs(tween.target), 1.0f});
    tween.running = std::fabs(start - tween.target) > kFloatEpsilon * scale;
  }
}
