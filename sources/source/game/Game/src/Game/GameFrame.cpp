// The frame: time, game speed, touches, the per-frame work of every subsystem in a fixed order, and
// the drawing of the screens, the GUI and the message box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "Events/TouchRecorder.h"
#include "GO/GameOptions/GameOptions.h"
#include "Online/CloudAutoSave.h"
#include "Online/VersionUpdateMgr.h"
#include "Game/GameOnlineStep.h"
#include "WickLoader/GUIManager.h"
#include "Game/Game.h"
#include "tutorial/MgrTutorial.h"
#include "Profile/AppTrackingManager.h"
#include "Game/GameLoadingHooks.h"
#include "GameComposition/ComposeGameServices.h"
#include "Game/GameGifts.h"

#include "GameLevel/LevelFrameState.h"
#include "Game/DeferredCallbacks.h"
#include "Game/TimeSyncGate.h"
#include "Online/CrmConfigMgr.h"
#include "Online/OnlineManager.h"
#include "Online/TimerManager.h"
#include "crm/CrmManager.h"
#include "Game/GameConstants.h"
#include "GameModelLoader/GameModelLoader.h"
#include "Game/OnScreenMessageBox.h"
#include "Game/PixelCamera.h"
#include "Game/GuiLayers.h"
#include "Online/SettingsStore.h"
#include "GameStates/GS_LanguageSelectionScreen.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/StartupScreens.h"
#include "Input/InputManager.h"
#include "KivSystem/System.h"
#include "Particles/ParticleMgr.h"
#include "Game/PrivacyNoticeHolder.h"
#include "Profile/StoreManager.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "ios/Display.h"
#include "mirel/Project.h"
#include "pell.h"
#include "ios/KeyboardInput.h"
#include "scene/AnimationCache.h"
#include "scene/ModelLoader.h"
#include "stream/editor/RemoteFileSystem.h"
#include "thread/MainThreadQueue.h"
#include "video/Driver/Driver.h"
#include "video/Driver/ShaderParameter.h"
#include "video/Painter.h"
#include "video/texture/TextureLoader.h"

namespace {

constexpr std::int64_t kMaxFrameMicros = 1'000'000;
// The memory warning sets the counter to 1000; above this the next frame purges once.
constexpr std::int32_t kPurgeAbove = 10;
constexpr std::int32_t kAfterPurge = 9;

float Smoothstep(float u) { return u * u * (3.0f - 2.0f * u); }

// A time value in its 32-bit field: truncated, saturated at the field's ends (a game speed of a
// few thousand on a one-second frame leaves it), and 0 for a value that is not a number.
std::int32_t ToField(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min(), kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, kLow, kHigh));
}

}  // namespace

void Game::TrimModelMemory() {
  kiv::scene::ModelLoader& models = kiv::scene::ModelLoader::Instance();
  models.trimEnabled = 1;
  models.trimCountdown = 0;
  models.TrimMemory(1000);
  models.trimEnabled = 0;
  models.trimCountdown = 10;
}

void TimeScaleRamp::Advance(std::int32_t ms) {
  if (!active) return;
  const std::int64_t previous = elapsed;
  elapsed += ms;
  // Crossing the stop-at time ends the ramp where it stands.
  if (stopAt > 0 && previous < stopAt && elapsed >= stopAt) {
    active = false;
    return;
  }
  const std::int64_t holdEnd = static_cast<std::int64_t>(rampIn) + hold;
  if (elapsed < 1) {
    current = base;
  } else if (elapsed < rampIn) {
    current = base + (target - base) * Smoothstep(static_cast<float>(elapsed) / static_cast<float>(rampIn));
  } else if (elapsed <= holdEnd) {
    current = target;
  } else if (elapsed < End()) {
    const float v = static_cast<float>(elapsed - holdEnd) / static_cast<float>(rampOut);
    current = target + (base - target) * Smoothstep(v);
  } else {
    current = base;
    active = false;
  }
}

float Game::CurrentTimeScale() const {
  const float tween = timeScaleTween.current;
  return tween == 1.0f ? timeScaleRamp.current : tween;
}

void Game::MeasureFrame() {
  const std::int64_t now = frameTimer.Now();
  // Differences of 32-bit stamps, as the phone's clock gave them; the clamp keeps a long stall from
  // moving the game by more than a second.
  std::int64_t delta =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(lastFrameTime));
  if (delta < 1) delta = 0;
  delta = std::min(delta, kMaxFrameMicros);
  lastFrameTime = now;

  kiv::Application::FrameClock& c = frameClock;
  c.realMs = static_cast<std::int32_t>(delta / 1000);
  c.realMsf = static_cast<float>(c.realMs);
  c.realS = c.realMsf * 0.001f;
  c.realInvMs = delta < 1000 ? 1.0f : 1.0f / c.realMsf;

  timeScaleRamp.Advance(c.realMs);
  timeScaleTween.Update(c.realMs);

  double scaled = static_cast<double>(delta) * CurrentTimeScale();
  if (timeFreeze && !singleStep) scaled = 0;
  c.gameUs = ToField(scaled);
  c.gameMs = static_cast<float>(c.gameUs) * 0.001f;
  c.gameS = c.gameMs * 0.001f;
  c.gameInvMs = c.gameUs == 0 ? 1.0f : 1.0f / c.gameMs;
  scaledFrameMs = static_cast<std::int32_t>(c.gameMs);
}

void Game::FillLevelFrameState() {
  const kiv::Application::FrameClock& c = frameClock;
  LevelFrameState& level = LevelFrameState::Instance();
  level.frameTimeUs = static_cast<std::uint32_t>(std::max(c.gameUs, 0));
  level.frameTimeMs = static_cast<std::uint32_t>(std::max(scaledFrameMs, 0));
  level.frameTimeS = static_cast<float>(level.frameTimeMs) * 0.001f;
  level.unscaledFrameTimeS = c.realS;
  level.clockMs = c.clockMs;
  level.targetFrameRate = frameTimer.targetRate;
  level.containerSpawnBudgetUs = containerSpawnBudgetUs;
  level.containerActivationBudgetUs = containerActivationBudgetUs;
  level.chunkBuildBudgetUs = chunkBuildBudgetUs;
  level.chunkTeardownBudgetUs = chunkTeardownBudgetUs;
  level.otherTrackTeardownBudgetUs = otherTrackTeardownBudgetUs;
  level.collectibleConversionBudgetUs = collectibleConversionBudgetUs;
  level.painter2D = painter2d_.get();
  level.physicsThreads = renderToggles.usePhysicsTrheads;
  level.applicationMode = applicationMode;
  level.inLevelScreen = levelPaused;
  level.resettingClasses = resettingClasses;
  level.toggles = renderToggles;
  level.painter3D = painter3d_.get();
  level.shadowMapTarget = shadowMapTarget_;
  level.downsampleTarget = downsampleTarget_;
  level.bindMainRenderTarget = [this] { BindMainRenderTarget(); };
  level.gpuSetting = [this] {
    return settings_ ? settings_->Settings().Find(kiv::String("GPU")).GetString(kiv::String()) : kiv::String();
  };
}

void Game::DeliverTouches() {
  std::lock_guard<std::mutex> lock(touchEvents_->mutex);
  std::deque<PointerEvent>& queue = touchEvents_->events;
  if (queue.empty()) return;
  if (ios::KeyboardInput* keyboard = ios::KeyboardInput::Current()) keyboard->Close();
  while (!queue.empty()) {
    // Out of the queue before the GUI sees it: a handler may queue again.
    const PointerEvent event = std::move(queue.front());
    queue.pop_front();
    if (gui_) gui_->HandlePointerEvent(event);
  }
}

void Game::PurgeMemory() {
  if (memoryWarningCounter > kPurgeAbove) {
    memoryWarningCounter = kAfterPurge;
    kiv::anim::AnimationCache::Instance().UnloadAll();
    if (gui_) gui_->loader.ReleaseUnusedModules();
    kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
    textures.FinishLoads();
    textures.DropIdleToPreview();
    if (ps::ParticleMgr* particles = ps::ParticleMgr::Instance()) {
      particles->RecycleUnused();
      particles->PurgeGeometry();
    }
    kiv::scene::ModelLoader::Instance().Purge();
    if (renderToggles.freeMoreMemory) TrimModelMemory();
  }
  memoryWarningCounter = memoryWarningCounter < 2 ? 0 : memoryWarningCounter - 1;
}

void Game::UpdateAudioListener() {
  // Without a level there is no scene camera: the listener stands at the origin and faces along
  // the camera convention's forward; the gameplay state puts it at the level's camera.
  if (!soundMgr_) return;
  if (!GS_GamePlay::running) {
    pell::GetPellEngine()->SetListenerPosition(0.0f, 0.0f, 0.0f);
    soundMgr_->SetListenerOrientation(kListenerForward, kListenerUp);
  }
  soundMgr_->Update();
}

void Game::ServeEditorLink() {
  if (!editorReloadRequest) return;
  editorReloadRequest = false;
  if (!screenManager_) return;
  ScreenLayer& layer = screenManager_->Layer(0);
  const auto replaceLayer0 = [&](ScreenPtr screen) {
    while (layer.PopTop()->id != 0) {
    }
    layer.Queue(screen);
  };
  if (HasParameter("editor") && project_) {
    mirel::Project::ParamStreams streams;
    std::unique_ptr<kiv::MemoryStream> extra;
    const kiv::String scene = project_->QueryParamServer(kiv::String("localhost"), streams, extra);
    if (!scene.IsEmpty()) {
      replaceLayer0(std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary, scene,
                                                 GS_Loading::kLevel, 61));
      return;
    }
  }
  if (project_ && !project_->SceneRoots().empty()) {
    replaceLayer0(std::make_shared<EditorLinkState>());
    return;
  }
  // The current location's zone would select its scene; the player's level data is not there
  // yet, so the reload goes to the menu.
  replaceLayer0(std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary, kMenuScene,
                                             GS_Loading::kLobby, 34));
}

void Game::RestartLevel() {
  // The level editor's link reloads its own scene.
  if (!screenManager_ || !services_ || !loadingHooks_ || (project_ && project_->IsParamServerListening())) return;
  // The current mission's location scene; a mission without one goes back to the menu.
  const kiv::String scene = GS_TeamProfile::MissionScene();
  ScreenLayer& layer = screenManager_->Layer(0);
  while (layer.PopTop()->id != 0) {
  }
  const bool toLevel = !scene.IsEmpty();
  KIV_LOG(kiv::kLogInfo, "[Game] restart: '%s'", toLevel ? scene.CStr() : kMenuScene.CStr());
  layer.Queue(std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary,
                                           toLevel ? scene : kMenuScene,
                                           toLevel ? GS_Loading::kLevel : GS_Loading::kLobby, 34));
}

void Game::Render() {
  kiv::Application::FrameClock& c = frameClock;
  // A thousandfold of the scaled microseconds: past about two game seconds a frame it no longer
  // fits its 32-bit field, which keeps the largest value; the float keeps the whole product.
  const double render = static_cast<double>(c.gameUs) * 1000.0;
  c.renderValue = ToField(render);
  c.renderA = static_cast<float>(render);
  c.renderB = c.renderA * 0.001f;
  c.renderInv = c.renderValue == 0 ? 1.0f : 1.0f / c.renderB;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  kiv::Display* display = kiv::System::GetSubsystem(0);
  if (!driver || !display) return;
  if (driver->GetDisplay() != display) driver->AttachDisplay(display);
  if (!driver->BeginFrame()) return;

  const kiv::video::View pixels = PixelCamera(screenWidth, screenHeight).MakeView();
  if (painter2d_) painter2d_->SetCamera(&pixels);
  if (screenManager_ && painter2d_) {
    ScreenRenderContext context;
    context.painter = painter2d_.get();
    screenManager_->Render(context);
    painter2d_->Flush();
  }
  if (guiLayers_) guiLayers_->Update(static_cast<std::uint32_t>(c.realMs));
  if (gui_ && guiLayers_) {
    guiLayers_->ResizeToDisplay(*gui_);
    gui_->Update(static_cast<std::uint32_t>(c.realMs));
    kiv::video::Painter& painter = guiLayers_->GetPainter();
    // The GUI draws in pixels (its units times its pixel scale).
    painter.SetCamera(&pixels);
    gui_->Render(painter, static_cast<std::uint32_t>(c.realMs));
    painter.Flush();
  }
  if (messageBox_ && painter2d_) messageBox_->Draw(*painter2d_, screenWidth, screenHeight);
  driver->EndFrame();
}

void Game::CheckServerTime() {
  TimerManager* timer = TimerManager::Instance();
  if (!timer) return;
  const std::int64_t now = NowMs();
  if (now < timer->nextCheckMs) return;
  timer->Update();
  const CrmConfigMgr* config = CrmConfigMgr::Instance();
  timer->nextCheckMs = now + (config ? config->syncPeriodMs : 0);
}

void Game::Update() {
  // Work that platform services handed to the main thread runs first, paused or not, as the
  // phone's run loop ran it between frames.
  kiv::MainThreadQueue::Instance().Drain();
  // Paused: nothing runs, nothing is drawn or presented.
  if (paused) return;
  pausedThisFrame = false;

  if (saveResetPending) {
    if (settingsResetPending && settings_) {
      settings_->ResetSettings();
      settings_->ResetDebugSettings();
      settings_->LoadSettings();
      settings_->LoadDebugSettings();
      ApplyVolumeSettings();
      settingsResetPending = false;
    }
    // The profile's reset: both files emptied, every progress-holding object back to its first
    // start, then the fresh profile written (and sent to the cloud).
    if (ProfileManager* profiles = ProfileManager::Instance()) {
      profiles->WipeStoredRecords(false);
      profiles->ResetProgress();
      // After the reset, so what the trackers report (a reset gift, the inventory) is the fresh
      // profile's.
      profiles->UpdatePlayTime();
      if (privacyNotice_) privacyNotice_->AllowAgain();
      profiles->SaveProgress(true, kiv::String("ResetSave"));
    }
    if (screenManager_) {
      std::vector<ScreenPtr> queue;
      queue.push_back(std::make_shared<GS_LanguageSelectionScreen>());
      queue.push_back(std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary, kMenuScene,
                                                   GS_Loading::kLobby, 34, 0, kSplashScene));
      ScreenLayer& layer = screenManager_->Layer(0);
      while (layer.PopTop()->id != 0) {
      }
      layer.Queue(std::make_shared<GS_SplashLoader>(std::move(queue), ManagersHook()));
    }
    saveResetPending = false;
    return;
  }

  if (restartRequested) {
    restartRequested = false;
    RestartLevel();
  }

  MeasureFrame();
  FillLevelFrameState();
  CheckServerTime();
  const kiv::Application::FrameClock& c = frameClock;
  const std::uint32_t scaledMs = static_cast<std::uint32_t>(scaledFrameMs);

  if (gameOptions_ && gameOptions_->ColorCorrectionEnabled()) {
    const std::vector<float> matrix = gameOptions_->GetList("Main");
    kiv::video::Driver* driver = kiv::video::Driver::Instance();
    if (driver && matrix.size() == 16) {
      kiv::video::ShaderParameter value(kiv::video::kParamMat4, 1);
      value.SetFloats(kiv::video::kParamMat4, matrix.data(), 16);
      driver->SetGlobalParameter(kiv::String("colorcorrectionmatrix"), value);
      driver->SetGlobalParameter(kiv::String("colorcorrectionmatrixUI"), value);
    }
  }

  DeliverTouches();
  if (TimeSyncGate* gate = TimeSyncGate::Instance()) gate->Update();
  appFrameTimer.Tick(false);
  PurgeMemory();
  if (unmountRequest) {
    unmountRequest = false;
    kiv::RemoteHost::Instance().UnmountAll();
  }
  if (inputManager_) inputManager_->Update();
  if (messageBox_) messageBox_->Advance(scaledFrameMs);

  updateListeners_.ForEach([&c](GameUpdateListener* l) { l->OnUpdate(c.gameUs); });

  const bool gameplay = appModeFlags.gameplay;
  if (!gameplay && modelLoader_) modelLoader_->Update();

  if (screenManager_ && !(pausedThisFrame && applicationMode != 2)) {
    if (screenGroup_) screenGroup_->Refresh();
    screenManager_->Update(scaledMs);
  }
  if (tutorial_) tutorial_->Update(scaledMs);
  if (managersReady) ProcessLobbyGifts(*this);

  updateListeners_.ForEach([&c](GameUpdateListener* l) { l->OnLateUpdate(c.gameUs); });
  updateListeners_.ForEach([](GameUpdateListener* l) { l->OnPreRender(); });

  UpdateAudioListener();
  ServeEditorLink();
  if (project_) project_->Update(scaledMs);
  if (ps::ParticleMgr* particles = ps::ParticleMgr::Instance()) particles->Step(scaledMs);
  if (connectivityWatcher) internetAvailable = connectivityWatcher->IsInternet();
  if (!levelPaused) frameClock.clockMs += scaledFrameMs;

  if (managersReady) {
    OnlineStepInput online;
    online.elapsedMs = static_cast<std::uint32_t>(c.realMs > 0 ? c.realMs : 0);
    online.frameSeconds = c.realS;
    online.onlineWork =
        !gameplay || (applicationMode >= kAppModeMenu && applicationMode <= kAppModeMenuPopUpInGameplay);
    online.crmRuns = AppModeRunsCrm();
    RunOnlineStep(online);
    // The store runs whether or not online work is held off; it is inactive during gameplay.
    if (storeManager_) storeManager_->Update(applicationMode != kAppModeGameplay);
    if (appTracking_) appTracking_->Update(online.elapsedMs);
  }
  DeferredCallbacks::Instance().Drain();
  if (gameOptions_) gameOptions_->Update();

  if (!pausedThisFrame) Render();
  // The display is presented also when the frame drew nothing.
  if (kiv::Display* display = kiv::System::GetSubsystem(0)) display->Present();
  singleStep = false;
  frameTimer.Tick(false);
}
