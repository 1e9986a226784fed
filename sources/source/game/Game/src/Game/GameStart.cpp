// The start: the connectivity watcher, the remote game options with the rendering switches, and
// the main initialisation (input, screens, audio, shaders, settings, GUI, pop-up layers, the
// start-up screens and the message box).
#include <cstdlib>
#include <string>

#include "Characters/AbilityWin.h"
#include "Events/EventDispatcher.h"
#include "Events/TouchRecorder.h"
#include "GO/GameOptions/GameOptions.h"
#include "WickLoader/GUIManager.h"
#include "Game/Game.h"
#include "Game/GameLoadingHooks.h"
#include "GameComposition/ComposeGameServices.h"
#include "Game/GameIdentity.h"
#include "Game/GameInputObserver.h"
#include "GameModelLoader/GameModelLoader.h"
#include "Game/OnScreenMessageBox.h"
#include "Game/GuiLayers.h"
#include "GameModes/MiniGamesManager.h"
#include "GameModes/PopUpGate.h"
#include "Online/SettingsStore.h"
#include "Game/GamePopUps.h"
#include "GameStates/PopUps/AchievementNotification.h"
#include "Profile/PlayerProfile.h"
#include "Game/ShaderSetup.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/GS_LanguageSelectionScreen.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/PopUps/GS_PopUpConsent.h"
#include "GameStates/StartupScreens.h"
#include "Input/InputManager.h"
#include "Kob/LodGenerator.h"
#include "KivSystem/System.h"
#include "LegalManager/ConsentManager.h"
#include "Lights/SpriteLightMap.h"
#include "Online/MarketingLinks.h"
#include "Screens/ScreenManager.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "TogglesManager/TogglesManager.h"
#include "core/GameRandom.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/Display.h"
#include "ios/FrameBufferFormat.h"
#include "ios/GameBridge.h"
#include "ios/Orientation.h"
#include "ios/PlatformQueries.h"
#include "mirel/Path.h"
#include "mirel/Project.h"
#include "pell.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "text/FontLoader.h"
#include "text/Locale.h"
#include "text/LocalizationManager.h"
#include "text/TextTable.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/Driver/ShaderParameter.h"
#include "video/Painter.h"
#include "video/texture/TextureLoader.h"

namespace {

constexpr const char* kProfilesFile = "gameprofiles.json";
constexpr const char* kFontFile = "russo_one.ttf";

kiv::Locale CurrentLocale() {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  std::string tag = config.localeLanguage.empty() ? "en" : config.localeLanguage;
  if (!config.localeCountry.empty()) tag += "-" + config.localeCountry;
  return kiv::Locale::Parse(tag).Normalized();
}

std::shared_ptr<kiv::IStream> OpenShared(const kiv::String& name) {
  return std::shared_ptr<kiv::IStream>(kiv::StreamManager::Instance().CreateStream(name));
}

mirel::Path PathOf(const kiv::String& text) {
  mirel::Path path;
  path.Parse(text.CStr(), static_cast<std::uint32_t>(text.Length()));
  return path;
}

}  // namespace

bool Game::HasParameter(const char* key) { return FindParameter(kiv::String(key)) != parameters.end(); }

void Game::Start() {
  // The engine's console sink stays: on the desktop it is the only place the log goes.
  GameBridge::SetAllowRotation(true, true);
  // A watcher given before the start (tests give one over scripted readings) is kept.
  if (!connectivityWatcher) connectivityWatcher = std::make_unique<ConnectivityWatcher>();
  connectivityWatcher->AddObserver(&connectivityObserver_);
  InternetConnectionForceCheck();
  internetAvailable = connectivityWatcher->IsInternet();
  GameBridge::SetIdleTimerDisabled(true);
  InitGameOptions();
  Init();
}

void Game::InitGameOptions() {
  if (gameOptionsReady) return;
  if (!gameOptions_) {
    gameOptions_ = std::make_unique<GameOptions>();
    // The options fill the device specs themselves (the display, the machine, the GL renderer).
    GameOptionsInitParams params;
    params.profileText = kiv::stream::ReadMounted(kiv::String(kProfilesFile));
    params.clientId = BuildClientId();
    if (!gameOptions_->Initialize(params)) KIV_LOG(kiv::kLogError, "[Game] Failed to initialize GameOptions");
  }
  gameOptionsReady = true;
  renderToggles = TogglesManager();
  // The model loader's level-of-detail generator follows the switch from now on.
  CurrentLodGeneratorSettings().genLODs = renderToggles.genLODs;
}

void Game::Init() {
  kiv::Application::Start();  // the started mark and the keyboard's text input (1024 characters)
  shutDown_ = false;

  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (driver) driver->opaqueSortMode = renderToggles.sortSolidsFrontToBack ? 1 : 0;
  kiv::scene::ModelLoader& models = kiv::scene::ModelLoader::Instance();
  models.trimEnabled = 0;
  models.trimCountdown = 1000;
  fontLoader_ = std::make_unique<kiv::FontLoader>();

  CreateInput();
  messageBox_ = std::make_unique<OnScreenMessageBox>();
  GameBridge::Log("Consent manager constructor called here");
  // The consent service shows its notice and preferences as the game's own pop-ups.
  consentwrapper::ConsentService::Shared()->SetUi(std::make_shared<ConsentPopUps>());
  consentManager_ = std::make_unique<ConsentManager>();
  // The purpose check's tracking request is the game's (it checks the agreement or the restriction).
  consentManager_->SetTrackingAuthorizationRequest([this] { RequestTrackingAuthorization(); });
  modelLoader_ = std::make_unique<GameModelLoader>();
  CreateScreens();
  project_ = std::make_unique<mirel::Project>();
  if (HasParameter("editor")) StartEditorLink();

  const std::int64_t nowMs = NowMs();
  kiv::GameRandom::SeedInstance(nowMs);
  std::srand(static_cast<unsigned>(nowMs));

  // The sound layer: outdated sounds go after 10 s; the music channel starts at full volume.
  soundMgr_ = std::make_unique<SoundMgr>();
  soundMgr_->PurgeAge = 10000;
  musicChannel_ = std::make_unique<MusicChannel>();

  ConfigureTextures();
  if (driver && !driver->IsFeatureSupported(kiv::video::DEPTH_TEXTURE)) {
    renderToggles.useDof = false;
    renderToggles.shadowsCastGroup = 0;
    KIV_LOG(kiv::kLogInfo, "Depth texture doesn't supported. Turned off: useDof and shadows");
  }
  renderToggles.useDepthTexture =
      UsesDepthTexture(renderToggles, driver && driver->IsFeatureSupported(kiv::video::DEPTH_TEXTURE));

  localization_ = std::make_unique<kiv::LocalizationManager>();
  localization_->SetLocale(CurrentLocale(), true, false);
  localization_->Table().LoadAllLocales(
      kiv::String((std::string(ios::GetCachesDirectory()) + "strings_update_").c_str()));

  painter3d_ = std::make_unique<kiv::video::Painter>(5000, 100, 100);
  painter2d_ = std::make_unique<kiv::video::Painter>(4096, 256, 256);
  if (kiv::Display* display = kiv::System::GetSubsystem(0)) {
    const kiv::SizeU32 size = display->GetSize();
    screenWidth = static_cast<float>(size.width);
    screenHeight = static_cast<float>(size.height);
  }

  // Absent sound packs are logged by the sound layer and leave the game silent.
  soundMgr_->Init(3, SoundFileHooks::Table());
  if (soundMgr_->InitDescriptorManager(kiv::String("setup.pellpack"), 2))
    soundMgr_->LoadSoundPack(kiv::String("base_sounds.pellpack"));
  ApplyVolumeSettings();
  SetShaderDefines();
  CountSession();
  if (screenGroup_) screenGroup_->enabled = true;

  kiv::video::Material primitive;
  primitive.SetTechnique(kiv::String("_primitive"));
  painter2d_->SetMaterial(primitive);
  kiv::video::Material vertexColour;
  vertexColour.SetTechnique(kiv::String("_vtxcolor3d.xml"));
  painter3d_->SetMaterial(vertexColour);

  if (HasParameter("nosound")) {
    std::int32_t* master = SoundGroups::Instance().GetGroupId(SoundGroups::kMaster);
    if (*master < 0) *master = 0;
    pell::GetPellEngine()->SetGroupVolume(*master, 0.0f, 0.0f);
  }

  lastFrameTime = frameTimer.Now();
  CreateGUI();
  CreateGuiLayers();
  if (!HasParameter("editor")) QueueStartupScreens();

  lastFrameTime = frameTimer.Now();
  if (gui_) messageBox_->Finish(gui_->default2dColorMaterial);
  UpdateMusicForOtherAudio();
}

void Game::StartEditorLink() {
  // The level editor's link listens while the game runs for the editor, and only when the link
  // is switched on: a start for the editor says which way it went.
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  if (!config.editorLink) {
    KIV_LOG(kiv::kLogWarning,
            "[Game] started for the level editor with the editor link off: the editor cannot "
            "connect without --editor-link");
    return;
  }
  if (project_->StartParamServer(config.paramServerPort)) {
    KIV_LOG(kiv::kLogInfo, "[Game] the level editor's link listens on %s port %d", config.editorBindAddress.c_str(),
            project_->GetParamServerPort());
  } else {
    KIV_LOG(kiv::kLogError, "[Game] the level editor's link cannot listen on %s port %d",
            config.editorBindAddress.c_str(), config.paramServerPort);
  }
}

void Game::CreateInput() {
  inputManager_ = std::make_unique<InputManager>();
  inputManager_->CreateDevices(ios::GetInterfaceOrientation());
  inputManager_->touchesEnabled = true;
  inputManager_->motionAllowed = true;
  touchRecorder_ = std::make_shared<TouchRecorder>();
  inputObserver_ = std::make_shared<GameInputObserver>(*this, touchRecorder_);
  inputManager_->AddObserver(inputObserver_.get());
  inputObserver_->SetEnabled(true);
}

void Game::CreateScreens() {
  eventDispatcher_ = std::make_unique<EventDispatcher>();
  EventDispatcher::SetMain(eventDispatcher_.get());
  screenManager_ = std::make_shared<ScreenManager>();
  screenGroup_ = std::make_shared<ScreenGroup>();
  ScreenGroup::SetOwner(screenGroup_);
  // Pop-ups opened before the group existed (the gate comes with the constructor) show now.
  if (popUpGate_) popUpGate_->ReleaseHeld();
  // The screens hear the events no one before them took.
  eventDispatcher_->AddListener(screenManager_.get(), screenManager_, -1);
}

void Game::ConfigureTextures() {
  kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
  textures.defaultSkip = renderToggles.startTextureLOD;
  textures.defaultFilter = renderToggles.defaultTextureFiltering;
  textures.budget = static_cast<std::uint32_t>(renderToggles.textureBudgetMB) << 20;
  // The rendering switches do not derive the separate-alpha switch yet: one texture per image.
  if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) driver->SetSeparateAlphaTextures(false);
}

void Game::SetShaderDefines() {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return;
  gpuRendererName = driver->GetRendererName().CStr();
  ShaderSetupInputs in;
  in.renderer = gpuRendererName;
  in.deviceModel = kiv::System::GetDeviceModel().CStr();
  in.colorCorrection = gameOptions_ && gameOptions_->ColorCorrectionEnabled();
  in.depthFullEnabled = driver->IsFeatureEnabled(kiv::video::DEPTH_FULL);
  in.shadowTargetExists = driver->GetRenderTargetIndex(kiv::String("shadowMap")) >= 0;
  in.maxTextureSize = driver->GetMaxTextureSize();
  in.depthTexture = renderToggles.useDepthTexture;
  const ShaderSetup setup = ChooseShaderSetup(renderToggles, in);
  // The sprite light map's material is made here, whatever the GPU.
  BindSpriteLightMap();
  for (const auto& [name, value] : setup.defines)
    driver->AddDefine(kiv::String(name.c_str()), kiv::String(value.c_str()));
  if (setup.disableMapBufferRange) driver->DisableFeature(kiv::video::MAP_BUFFER_RANGE);
  if (setup.batchingOff) renderToggles.useBatching = false;
  if (setup.shadows) {
    kiv::video::Driver::RenderTargetPtr target = driver->CreateRenderTarget();
    if (target) {
      kiv::FrameBufferFormat format;
      format.colour = 4;
      format.depth = 2;
      target->Create(kiv::String("shadowMap"), format.ToString(), kiv::SizeU32{setup.shadowWidth, setup.shadowHeight});
      driver->SetRenderTarget(target, true);
      shadowMapTarget_ = target;
    }
    kiv::video::ShaderParameter matrix(kiv::video::kParamMat4, 1);
    driver->SetGlobalParameter(kiv::String("ShadowMapMatrixBiased"), matrix);
    kiv::video::ShaderParameter size(kiv::video::kParamVec2, 1);
    const float wh[2] = {static_cast<float>(setup.shadowWidth), static_cast<float>(setup.shadowHeight)};
    size.SetFloats(kiv::video::kParamVec2, wh, 2);
    driver->SetGlobalParameter(kiv::String("ShadowMapSize"), size);
  }
  if (renderToggles.downsampledResolutionWidth != 0 || renderToggles.downsampledResolutionHeight != 0) {
    kiv::video::Driver::RenderTargetPtr target = driver->CreateRenderTarget();
    if (target) {
      target->Create(kiv::String("downsampleMap"), kiv::String("T565 D16"),
                     kiv::SizeU32{renderToggles.downsampledResolutionWidth, renderToggles.downsampledResolutionHeight});
      driver->SetRenderTarget(target, true);
      downsampleTarget_ = target;
    }
  }
  if (renderToggles.useDepthTexture) {
    // The scene's depth goes into this target's depth texture, which the post effects read as
    // "lineardepth".
    kiv::video::Driver::RenderTargetPtr target = driver->CreateRenderTarget();
    if (target) {
      target->Create(kiv::String("linearDepth"), kiv::String("T8888 D16"),
                     kiv::SizeU32{static_cast<std::uint32_t>(screenWidth), static_cast<std::uint32_t>(screenHeight)});
      driver->SetRenderTarget(target, true);
      linearDepthTarget_ = target;
      if (target->GetDepthTexture())
        driver->RegisterGlobalTexture(kiv::String("lineardepth"), target->GetDepthTexture());
    }
  }
  const kiv::video::ShaderParameter matrix(kiv::video::kParamMat4, 1);
  driver->SetGlobalParameter(kiv::String("CameraPreviousViewProjectionMatrix"), matrix);
  driver->SetGlobalParameter(kiv::String("CameraCurrentInverseViewProjectionMatrix"), matrix);
}

void Game::BindMainRenderTarget() {
  if (!renderToggles.useDepthTexture) return;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  kiv::Display* display = driver ? driver->GetDisplay() : nullptr;
  if (!display) return;
  mainTarget_ = display->GetDefaultRenderTarget();
  driver->SetCurrentRenderTarget(mainTarget_);
  if (mainTarget_ && mainTarget_->GetFramebuffer() != 0 && linearDepthTarget_)
    mainTarget_->SetDepthTexture(linearDepthTarget_->GetDepthTexture());
}

void Game::CountSession() {
  if (!settings_) return;
  settings_->LoadSettings();
  if (inputManager_) inputManager_->LoadMotionSetting(settings_->Settings());
  // A record of another type restarts the count.
  RecordDB& settings = settings_->Settings();
  RecordDB::Record& session = settings.GetOrAdd(kGameSession, RecordDB::Record::Int32(0));
  if (session.type == RecordDB::kInt32) {
    session.SetInt32(session.AsInt32() + 1);
  } else {
    settings.Remove(kGameSession);
    settings.Set(kGameSession, RecordDB::Record::Int32(1));
  }
  settings_->SaveSettings();
}

void Game::CreateGUI() {
  gui_ = std::make_unique<GUIManager>();
  GUIManager& gui = *gui_;
  // The scale is chosen from the window, not from the screen's density: the layouts are authored
  // for the reference size (GUIManager::kReferenceWidth x kReferenceHeight) and fill any window.
  gui.FitToDisplay(screenWidth, screenHeight);
  gui.uiScale = renderToggles.scaleFonts;
  gui.textMaterial.SetTechnique(kiv::String("_cl_text"));
  gui.primitiveMaterial.SetTechnique(kiv::String("_primitive"));
  gui.default2dMaterial.SetTechnique(kiv::String("_default2d"));
  gui.default2dColorMaterial.SetTechnique(kiv::String("_default2d_customColor"));
  gui.primitiveMaterial.SampleWhiteWhenUntextured();
  TextStyle style;
  style.fontName.name = kiv::String(kFontFile);
  style.primaryColor = 0xFFFFFFFFu;
  style.minHeight = 2.0f;
  style.maxHeight = 8.0f;
  gui.SetDefaultStyles(style);

  MountDataFolder(kGuiFolder.CStr(), kGuiExtension.CStr());
  const auto file = [](const kiv::String& name) {
    return OpenShared(kiv::String((std::string(name.CStr()) + "." + kGuiExtension.CStr()).c_str()));
  };
  gui.loader.LoadWidgets(file(kWidgetsFolder));
  gui.loader.LoadSprites(file(kSpritesFolder));
  gui.loader.LoadFile(PathOf(kLoadingScreen), file(kLoadingScreen));
}

void Game::CreateGuiLayers() {
  if (!gui_) return;
  guiLayers_ = std::make_unique<GuiLayers>(*gui_);
  ScreenRoot::SetLayers(&guiLayers_->Layers());
  // The menu world's shader clocks stand still but for the total one while the game is paused.
  MenuWorld::SetPauseQuery([this] { return paused; });
  GameModeGUIBase::SetLayers(&guiLayers_->Layers());
  MiniGamesManager::SetLayers(&guiLayers_->Layers());
  AbilityWin::SetLayers(&guiLayers_->Layers());
  popUpServices_ = std::make_unique<GamePopUpServices>(*this);
  PopUpServices::Install(popUpServices_.get());
  achievementHost_ = std::make_unique<AchievementNotificationService>(guiLayers_->TopQueue());
  PlayerProfile::SetAchievementHost(achievementHost_.get());
}

void Game::QueueStartupScreens() {
  if (!screenManager_) return;
  startupScreens_.clear();
  auto language = std::make_shared<GS_LanguageSelectionScreen>();
  // The connection is not kept: the report stays connected as long as the screen's signal lives.
  language->closedSignal.Connect([this] {
    UpdateBrowserLanguage();
    SendGameInfoReport(MarketingLinks::Instance(), false);
  });
  startupScreens_.push_back(language);
  startupScreens_.push_back(std::make_shared<GS_Splash>());
  ScreenLayer& layer = screenManager_->Layer(0);
  // The start loads the menu's scene and ends on the lobby, which opens the level select; a level
  // named on the command line is loaded instead, as a level, after the same start-up screens (so
  // the managers are there for its mission and its character).
  const auto level = FindParameter(kiv::String("level"));
  if (level != parameters.end())
    startupScreens_.push_back(std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary,
                                                           level->second, GS_Loading::kLevel, 61, 0, kSplashScene));
  else
    startupScreens_.push_back(std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary,
                                                           kMenuScene, GS_Loading::kLobby, 34, 0, kSplashScene));
  // The splash state lets its first update pass and runs the manager start-up on its second.
  layer.Queue(std::make_shared<GS_SplashLoader>(startupScreens_, ManagersHook()));
}

void Game::ApplyVolumeSettings() {
  pell::PellEngine* audio = pell::GetPellEngine();
  if (!audio || !settings_) return;
  SoundGroups& groups = SoundGroups::Instance();
  const auto volume = [this](const char* key) {
    const RecordDB::Record& record = settings_->Settings().Find(kiv::String(key));
    return record.type == RecordDB::kFloat ? record.AsFloat() : 1.0f;
  };
  audio->SetGroupVolume(0, volume("MasterVolume"), 0.0f);
  audio->SetGroupVolume(*groups.GetGroupId(SoundGroups::kMusic), volume("MusicVolume"), 0.0f);
  audio->SetGroupVolume(*groups.GetGroupId(SoundGroups::kSfx), volume("SoundVolume"), 0.0f);
}
