/*
 * Sets up and takes down the game object, decides where its data is read from and asks the display
 * for a frame buffer. The constructor publishes the instance, wires clocks, hooks and services to
 * it, loads the settings and then mounts the data folders. Mounting depends on whether the packed
 * archive opened, so the archive is settled first. The destructor runs Shutdown while the wiring
 * still stands and then withdraws pointers that lead back into the object. When a subsystem is
 * set, the render toggles are turned into the request its display is initialised with.
 */
#include "Game/Game.h"
#include "GameComposition/ComposeGameServices.h"

#include <utility>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersManager.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/GameStoreItems.h"
#include "Profile/StoreManager.h"
#include "Game/GameMenuServices.h"
#include "tutorial/MgrTutorial.h"
#include "Game/PrivacyNoticeHolder.h"
#include "Game/TimeSyncGate.h"
#include "GameLevel/GameLevel.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Inbox/InboxMessages.h"
#include "LegalManager/LegalManager.h"
#include "LevelSequences/LevelSequenceGraphMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Online/CurrencyConfigLink.h"
#include "Online/Leaderboard.h"
#include "Online/MarketingLinks.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimerManager.h"
#include "Online/VersionUpdateMgr.h"
#include "Profile/OnlinePlayerData.h"
#include "Particles/ParticleMgr.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Online/TimeMgr/ServerClockService.h"
#include "Profile/ProfileManager.h"
#include "Rewards/RewardsManager.h"
#include "GameStates/StoryDialogMgr.h"
#include "Achievements/AchievementsDB.h"
#include "promotion/SendInfoBridge.h"
#include "promotion/InGameBrowser.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/RunScreensService.h"
#include "Events/EventDispatcher.h"
#include "Events/TouchRecorder.h"
#include "GO/GameOptions/GameOptions.h"
#include "WickLoader/GUIManager.h"
#include "Game/GameInputObserver.h"
#include "GameModelLoader/GameModelLoader.h"
#include "Game/OnScreenMessageBox.h"
#include "Game/GameTimeService.h"
#include "Game/GamePopUps.h"
#include "Game/GuiLayers.h"
#include "Profile/ProfileRoles.h"
#include "GameStates/StartupScreens.h"
#include "Input/InputManager.h"
#include "LegalManager/ConsentManager.h"
#include "Online/Tasks/OnlineClock.h"
#include "Screens/ScreenManager.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "mirel/Project.h"
#include "text/FontLoader.h"
#include "text/LocalizationManager.h"
#include "video/Painter.h"
#include "Game/GameIdentity.h"
#include "Online/SettingsStore.h"
#include "Game/GameLoadingHooks.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"
#include "GameStates/PopUps/StateSlots.h"
#include "KivSystem/System.h"
#include "core/Log.h"
#include "ios/Display.h"
#include "ios/FrameBufferFormat.h"
#include "ios/GameBridge.h"
#include "ios/SilenceSecondaryAudioHintHandler.h"
#include "scene/ModelData.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "stream/ZipFileSystem.h"
#include "video/texture/TextureLoader.h"

namespace {
// Not owning: the constructor sets it and the destructor clears it, so it is null while no game
// exists.
Game* g_game = nullptr;
// One sixtieth of a second in microseconds, rounded down: 1000000 / 60 = 16666.67. It has to
// change together with the rate below.
constexpr std::int64_t kTargetFrameMicros = 16666;
constexpr std::uint32_t kTargetRate = 60;
// Applies with hardware skinning alone; without it OnSubsystemSet sets the limit to 0.
constexpr std::uint32_t kSkinningBoneLimit = 37;
constexpr std::int32_t kTextureMinimumSize = 64;
}  // namespace

const kiv::String Game::kUseShadows = "USE_SHADOWS";
const kiv::String Game::kUnhandledFieldType = "Unhandled field type (%d) in standard profile (%s)";
const kiv::String Game::kGuiFolder = "gui";
const kiv::String Game::kGuiExtension = "bwick";
const kiv::String Game::kSpritesFolder = "sprites";
const kiv::String Game::kWidgetsFolder = "widgets";
const kiv::String Game::kLoadingScreen = "loading";
const kiv::String Game::kGameSession = "GameSession";

// The list is built on the first call and shared afterwards. The constructor mounts the entries in
// this order, and each has a single pattern, which is why the "." folder is listed once for "json"
// and once for "dat".
const std::vector<Game::DataMount>& Game::DataMounts() {
  static const std::vector<DataMount> mounts = {{"models_nonquantized", "*"},
                                                {"models", "*"},
                                                {"anims", "*"},
                                                {"collisions", "*"},
                                                {"ps", "*"},
                                                {"textures", "*"},
                                                {"textures_sbs_neon_pvr", "sbsbin"},
                                                {"textures_raw", "*"},
                                                {"text", "*"},
                                                {"texter_fonts", "*"},
                                                {"shaders", "*"},
                                                {"levels", "*"},
                                                {"levelsSequences", "*"},
                                                {"gui", "bwick"},
                                                {"xml", "xtea"},
                                                {"lists", "fl"},
                                                {"gameprofiles", "*"},
                                                {"misc", "*"},
                                                {"states", "*"},
                                                {".", "json"},
                                                {".", "dat"}};
  return mounts;
}

// Callers that can run before construction or after destruction must check for null.
Game* Game::Instance() { return g_game; }

Game::Game(kiv::FrameTimer::Clock clock) : frameTimer(std::move(clock)) {
  // Published before the wiring below, so that code called from there can already reach the game.
  // The object is still incomplete then: settings and data mounts come later.
  g_game = this;
  // Every online wait (back-off, refresh timers, server-time checks) runs on the frame clock, so a
  // headless run's simulated steps drive them.
  OnlineClock::SetSource([this] { return NowMs(); });
  // The game-information report the bridge hands on goes to the promotion's report.
  GameBridge::SetGameInfoSender([](const std::string& language, const std::string& version, const std::string& gameCode,
                                   bool resumed, std::int32_t gameNumber, const std::string& baseUrl) {
    SendInfoBridge::SendGameInfo(kiv::String(language.c_str()), version, gameCode, resumed, gameNumber, baseUrl);
  });
  // Looks the game up when a flag arrives and captures nothing, so a flag that comes while no game
  // exists is dropped.
  SetAppModeFlagReceiver([](AppModeFlag flag, bool on) {
    if (Game* game = Instance()) game->SetAppModeFlag(flag, on);
  });
  // The level reaches the libraries above it through what the composition wires; the game's own
  // time and sounds (and the level the loading screen hands it) and the game states' screens sit
  // above the composition and are handed to it.
  gameTime_ = std::make_unique<GameTimeService>(*this);
  InLevelHooks::Install(gameTime_.get());
  loadingHooks_ = std::make_unique<GameLoadingHooks>(*this);
  GS_PopUpRateGame::SetServices(loadingHooks_.get());
  runScreens_ = std::make_unique<RunScreensService>();
  // The screens and the time service are passed in as pointers, so both have to be made before
  // this call.
  services_ = ComposeGameServices({.screens = runScreens_.get(), .time = gameTime_.get()});
  // The menus ask the game whether online features, the currencies and the tutorial allow them.
  menuServices_ = std::make_unique<GameMenuServices>(*this);
  GS_TopBar::SetServices(menuServices_.get());
  OptionsHooks::Install(menuServices_.get());
  frameTimer.targetFrameTime = kTargetFrameMicros;
  frameTimer.targetRate = kTargetRate;
  frameTimer.measuredRate = 0.0f;

  KIV_LOG(kiv::kLogInfo, "[Game] version: '%s'", kGameVersion.c_str());
  KIV_LOG(kiv::kLogInfo, "[Game] version micronano: '%s'", "set GAME_TYPE_STR=Premium");
  KIV_LOG(kiv::kLogInfo, "[Game] code: '%s'", (GameBridge::IsTablet() ? kTabletGameCode : kPhoneGameCode).c_str());
  KIV_LOG(kiv::kLogInfo, "[Game] pid: %s", kNumericProductCode.c_str());
  KIV_LOG(kiv::kLogInfo, "[Game] vgi: %s", kNumericGameCode.c_str());
  KIV_LOG(kiv::kLogInfo, "[Game] operator: '%s'", kOperatorCode.c_str());
  KIV_LOG(kiv::kLogInfo, "[Game] store type: '%s'", kStoreType.c_str());
  KIV_LOG(kiv::kLogInfo, "[Game] is Premium");
  KIV_LOG(kiv::kLogInfo, "[Game] is on Gold");

  stateSlots_ = std::make_unique<StateSlotsHolder>();
  paused = false;
  unmountRequest = false;
  internetAvailable = true;

  settings_ = std::make_unique<SettingsStore>();
  popUpGate_ = std::make_unique<PopUpGate>();
  settings_->LoadSettings();
  // True when no settings file exists once loading has been tried.
  firstStart = !settings_->SettingsFileExists();

  touchEvents_ = std::make_unique<TouchEventQueue>();

  // The packed archive serves the data only when it opens; otherwise the plain folders do.
  const kiv::String archiveName(kDataArchive);
  if (kiv::stream::IsFile(archiveName)) {
    auto archive = std::make_shared<kiv::ZipFileSystem>(archiveName, kiv::ZipFileSystem::kCentralSignature);
    // Opening the file is not enough: an archive with no entry or just one is treated as
    // unreadable and dropped, and two entries are the least that is accepted.
    if (archive->EntryCount() > 1) {
      packedArchives_.push_back(std::move(archive));
    } else {
      KIV_LOG(kiv::kLogError, "[Game] '%s' is not a readable archive; the data folders are used", kDataArchive);
    }
  }
  // Runs after the archive is settled, because MountDataFolder chooses its source by whether
  // packedArchives_ is empty. A folder that cannot be mounted is logged and startup goes on.
  for (const DataMount& mount : DataMounts()) {
    const bool mounted = MountDataFolder(mount.folder, mount.pattern) != nullptr;
    KIV_LOG(kiv::kLogInfo, "[Game] mount '%s' '%s'%s", mount.folder, mount.pattern, mounted ? "" : ": nothing there");
  }

  InstallSilenceSecondaryAudioHintHandler(&Game::OnSecondaryAudioHint);
}

Game::~Game() {
  // Comes first, while the services, settings and hooks it may need are still in place.
  Shutdown();
  // The clock source captured this object, so it must be removed before the object is gone.
  OnlineClock::SetSource(nullptr);
  GameBridge::SetGameInfoSender({});
  settings_.reset();
  // Queued pointer events hold nothing beyond themselves.
  touchEvents_.reset();
  stateSlots_.reset();
  popUpGate_.reset();
  packedArchives_.clear();
  // Withdrawn only if still ours, so services installed by someone else stay. The check must
  // happen here, since menuServices_ is destroyed after this body has run.
  if (&GS_TopBar::Services() == menuServices_.get()) GS_TopBar::SetServices(nullptr);
  if (&OptionsHooks::Get() == menuServices_.get()) OptionsHooks::Install(nullptr);
  tutorial_.reset();
  GS_PopUpRateGame::SetServices(nullptr);
  // If another game was constructed meanwhile, g_game points to that one, and it keeps the
  // pointer, the flag receiver and the level hooks.
  if (g_game == this) {
    g_game = nullptr;
    SetAppModeFlagReceiver(nullptr);
    InLevelHooks::Install(nullptr);
  }
}

// Mounts one folder from the packed archives if there are any, otherwise from the plain folders.
// The result is null when nothing was mounted, which the constructor uses for its log line.
std::shared_ptr<kiv::IStreamFactory> Game::MountDataFolder(const char* folder, const char* pattern) {
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  if (packedArchives_.empty()) return streams.Mount(kiv::String(folder), kiv::String(pattern));
  KIV_LOG(kiv::kLogInfo, "PHD LOG: m_zipFileSystemArray = %d", static_cast<int>(packedArchives_.size()));
  std::shared_ptr<kiv::IStreamFactory> last;
  for (const auto& archive : packedArchives_) {
    std::shared_ptr<kiv::IStreamFactory> mounted = streams.MountIn(archive, kiv::String(folder), kiv::String(pattern));
    // A failed mount does not overwrite an earlier success: if the first of two archives has the
    // folder and the second does not, the first one's factory is returned.
    if (mounted) last = std::move(mounted);
  }
  return last;
}

void Game::OnSubsystemSet(std::uint32_t index) {
  // Initialises the options before the toggles are read for the request below.
  InitGameOptions();
  kiv::FrameBufferFormat request;
  request.width = renderToggles.scaledResolutionWidth;
  request.height = renderToggles.scaledResolutionHeight;
  request.colour = renderToggles.useColorHalfForDisplay ? 1 : 4;
  // The lower value needs half depth switched on and full stencil switched off. With both toggles
  // on, the full stencil wins and the value is 2.
  request.depth = renderToggles.useDepthHalfForEffectTexture && !renderToggles.useStencilFullForTextre ? 1 : 2;
  request.stencil = 2;
  request.antialiasing = 0;
  request.multithreaded = 0;
  request.touchScale = renderToggles.deviceScaleCoeff;
  // Kept even when the subsystem turns out to have no display.
  surfaceRequest_ = request;
  // The bone limit and the texture preview size are shared settings, so they are set with the
  // first subsystem and not again for others.
  if (index == 0) {
    // BoneLimit returns a reference, and the assignment changes the shared limit itself: 37 with
    // hardware skinning, 0 without.
    kiv::scene::BoneLimit() = renderToggles.hardwareSkinning ? kSkinningBoneLimit : 0;
    kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
    textures.previewWidth = kTextureMinimumSize;
    textures.previewHeight = kTextureMinimumSize;
  }
  // An index without a display is skipped. The same request is passed for both arguments.
  if (kiv::Display* display = kiv::System::GetSubsystem(index)) display->Init(request, request);
}
