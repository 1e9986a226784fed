#pragma once
// Game: the single application object. It derives from the engine's application, which the engine
// keeps as the current one; the host's launch creates it once, and every part of the game reaches
// it through Game::Instance. This part holds the game's fields with their defaults, its
// construction (start-up log, settings, the process-wide holders, the data mounts), the display
// hook, the listener lists and the life-cycle entries the host calls.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Connectivity/ConnectivityWatcher.h"
#include "GameStates/AppModeFlags.h"
#include "KivSystem/Application.h"
#include "core/SmoothValue.h"
#include "WickLoader/PointerEvent.h"
#include "Listeners/ListenerList.h"
#include "TogglesManager/RenderToggles.h"
#include "core/KivString.h"
#include "ios/FrameBufferFormat.h"
#include "stream/Stream.h"
#include "thread/FrameTimer.h"

namespace kiv {
class ZipFileSystem;
class FontLoader;
class LocalizationManager;
namespace video {
class Painter;
class RenderTarget;
}  // namespace video
}  // namespace kiv
namespace kiv {
struct Locale;
}
namespace mirel {
class Project;
}
class BoosterMgr;
class BuddiesManager;
class CharactersManager;
class CloudAutoSave;
class ConsumablesDB;
class CrmConfigMgr;
class CurrencyConfigLink;
class EventDispatcher;
class EventFlags;
class GameLevel;
class RoleServices;
class RunScreensService;
class GameTimeService;
class GameMenuServices;
class MgrTutorial;
class CCGiftSave;
class InboxMessages;
class InGameBrowser;
class InventoryMgr;
class GameStoreItems;
class StoreManager;
class AppTrackingManager;
class LeaderboardMgr;
class LegalManager;
class LevelSequenceGraphMgr;
class MgrStatistics;
class MissionManager;
class OnlineJobMgr;
class OnlineManager;
class OnlinePlayerDataStore;
class PrivacyNoticeHolder;
class ProfileManager;
class ServerClockService;
class RewardsManager;
class StoryDialogMgr;
class AchievementsDB;
class TimeSyncGate;
class TimerManager;
class VersionUpdateMgr;
namespace ps {
class ParticleMgr;
}
class PopUpGate;
class GamePopUpServices;
class ProfileAchievementHost;
class GameInputObserver;
class GameLoadingHooks;
class GameModelLoader;
class GameOptions;
class GUIManager;
class InputManager;
class OnScreenMessageBox;
class GuiLayers;
class ScreenBase;
class ScreenGroup;
class ScreenManager;
class ConsentManager;
class SoundMgr;
class MusicChannel;
class MarketingLinks;
class PointcutsMgr;
class SettingsStore;
class StateSlotsHolder;
class TouchRecorder;

// A listener of the game's frame: three passes each frame (update and late update with the scaled
// frame time in microseconds, then the pass before rendering).
class GameUpdateListener : public Listener {
 public:
  virtual void OnUpdate(std::int64_t) {}
  virtual void OnLateUpdate(std::int64_t) {}
  virtual void OnPreRender() {}
};

// A listener told when the game pauses.
class GamePauseListener : public Listener {
 public:
  virtual void OnPause() {}
};

// The GUI pointer events the input layer queues and the frame hands to the GUI, under the mutex.
struct TouchEventQueue {
  std::mutex mutex;
  std::deque<PointerEvent> events;
};

// The game-speed ramp the scripts start: from the base scale to the target over the ramp-in, held,
// and back over the ramp-out (smoothstep on both ramps); a stop-at time ends it early, keeping the
// scale it has then.
struct TimeScaleRamp {
  float base = 1.0f, current = 1.0f, target = 1.0f;
  std::int32_t hold = 0, rampIn = 500, rampOut = 500;
  // ms; stopAt 0: none. The elapsed time and the ends of the phases are 64-bit: a script can ask for
  // ramps of two billion milliseconds each.
  std::int64_t elapsed = 0;
  std::int32_t stopAt = 0;
  bool active = false;
  // Advances an active ramp by ms.
  void Advance(std::int32_t ms);
  // Ramp-in + hold + ramp-out: where the ramp is back at its base and stops.
  std::int64_t End() const {
    return static_cast<std::int64_t>(rampIn) + static_cast<std::int64_t>(hold) + static_cast<std::int64_t>(rampOut);
  }
};

class Game : public kiv::Application {
 public:
  // The game's texts.
  static const kiv::String kUseShadows;
  static const kiv::String kUnhandledFieldType;
  static const kiv::String kGuiFolder;
  static const kiv::String kGuiExtension;
  static const kiv::String kSpritesFolder;
  static const kiv::String kWidgetsFolder;
  static const kiv::String kLoadingScreen;
  // The settings key of the start counter.
  static const kiv::String kGameSession;
  // The packed data archive, registered when it opens.
  static constexpr const char* kDataArchive = "data01.kiv";
  // The data folders and their patterns, mounted in this order.
  struct DataMount {
    const char* folder;
    const char* pattern;
  };
  static const std::vector<DataMount>& DataMounts();

  // clock: microseconds since the epoch for the frame timer (the wall clock when null).
  explicit Game(kiv::FrameTimer::Clock clock = nullptr);
  ~Game() override;

  // The game, from its construction to its destruction; null outside.
  static Game* Instance();

  // The services the composition made at the game's construction; levels and managers are handed
  // them.
  RoleServices& Services() const { return *services_; }

  // The engine's sub-system hook (the display hook): game options once, then the surface request
  // for the sub-system from the rendering switches; for the display (index 0) also the skinning
  // bone limit and the texture loader's minimum size.
  void OnSubsystemSet(std::uint32_t index) override;
  virtual void OnDisplayReady() {}
  void Start() override;
  // The second stage of the start, once: the managers-ready flag, the GUI files the start did not
  // load, the game's managers, the game databases (enciphered XML) and the online side.
  void InitManagers();
  // Makes the cloud auto-save with what it needs of the Game.
  void MakeCloudAutoSave();
  // What the start-up splash asks on its updates: the first call runs InitManagers; answers whether
  // the managers exist.
  std::function<bool()> ManagersHook();
  // Tears the level-scoped state down: the level and its scene folders, the trail pool, the
  // particle manager (made anew), the level's collision caches and the model, animation and
  // texture caches. Between levels (final false) the texture loader stays and the level-sequence
  // store restarts; at the shutdown (final true) both go, with the run statistics.
  void ResetClasses(bool final);
  // The level the game holds; ResetClasses ends it.
  void SetLevel(std::unique_ptr<GameLevel> level);
  GameLevel* GetLevel() const { return level_.get(); }
  // Ends what the start and the manager start-up created, in a fixed order, each object's global
  // pointer with it; a second call finds nothing left to end.
  void Shutdown() override;
  void Update() override;
  virtual void OnFrameEnd() {}

  // Life-cycle entries of the host (virtual, so that the host's tests record them).
  virtual void Pause();
  virtual void Suspend();
  virtual void Resume();
  virtual void OnBecomeActive();
  virtual void SaveOnEnterBackground();
  // The host's memory warning: the next frames purge caches.
  void OnMemoryWarning() { memoryWarningCounter = 1000; }

  // The kinds of connection the connectivity queries ask for.
  enum ConnectionKind : std::int32_t {
    kConnectionWiFi = 0,
    kConnectionInternet = 1,
    kConnectionEither = 2,
    kConnectionBoth = 3,
  };
  // Connectivity (read from the watcher under its lock; false without a watcher). With force the
  // watcher is refreshed first, which is slow: for user actions, never every frame.
  bool IsConnectionAvailable(std::int32_t kind, bool force);
  // Online features are on, the connectivity watcher reports the internet and no cloud save has
  // replaced the local one.
  bool IsOnlineFeatureReady();
  void InternetConnectionForceCheck();

  // The connection-error and request-timeout message keys.
  static constexpr const char* kNoWiFiMessage = "$STR_MULTIPLAYER_ERROR_NO_WIFI_CONNECTION";
  static constexpr const char* kNoInternetMessage = "$STR_MULTIPLAYER_ERROR_NO_INTERNET_CONNECTION";
  static constexpr const char* kNoConnectivityMessage = "$STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY";
  static constexpr const char* kStandardErrorTitle = "$STR_STANDARD_ERROR";
  static constexpr const char* kRequestTimeoutMessage = "$STR_POPUP_REQUEST_TIMEOUT";
  // Answers whether the connection of the kind is there; when not, queues the error pop-up that
  // names what is missing.
  bool CheckConnectionOrShowError(std::int32_t kind, bool force);
  // Queues a message pop-up for the key, except during gameplay.
  void ShowConnectionError(const std::string& messageKey);
  // Without the internet, closes the online screens and, when there were some, says why.
  void CheckConnectivityAndWarn();
  // Asks the online screens of layer 0, and every screen above the first of them, to close;
  // answers whether there was one.
  bool CloseOnlineScreens();
  // Back to the lobby: asks every screen above it on layer 0 to close; answers whether the lobby
  // was on the stack.
  bool CloseScreensAbove();
  // A request timed out: with the internet there, over a screen that made requests (or any screen),
  // one timeout pop-up at a time; force reports it during gameplay too.
  void ShowRequestTimeoutError(bool anyScreen, bool force);

  // Switches the language: texts reload, the CRM learns the language and the level's managers
  // refresh their texts. The current language changes nothing.
  void ChangeLanguage(const kiv::Locale& locale);
  // The online client finished initialising.
  void OnInitializeNyraSuccess();
  // The online manager asks for the device information to be sent; the CRM's start-up task that
  // waited for it is released.
  void QueueDeviceInfoUpdate();
  // The player confirmed the exit: CRM pauses, the profile and the debug settings are saved.
  void PrepareForExit();
  // Asks the system for tracking authorisation when the player agreed to tracking or the
  // compliance restrictions leave the consent flow out.
  void RequestTrackingAuthorization();
  // The in-game browser asks its pages in the portal's language code.
  void UpdateBrowserLanguage();
  // Queues the privacy notice unless the player accepted it (once per run).
  void ShowPrivacyNoticeIfNeeded();
  // A load: every screen of layer 0 is popped, and the loading screen for the scene
  // of the template library (followed by nextScreen, GS_Loading's kinds) is queued there with an
  // animated entry.
  void StartLoad(const kiv::String& scene, std::int32_t nextScreen, std::int32_t levelSelectArgument = 0);
  // Enter, the space bar or the up arrow: the top screen's main button; false when it has none (in
  // a run the key is then a finger).
  bool PressMainButton();
  // The back key: the back event (type 11) through the game's events, from the top screen down.
  static constexpr std::int32_t kBackEvent = 11;
  void PressBack();
  // Reports the game to the promotion server (language, version, codes, portal address); the mark
  // says whether the game came back to the foreground.
  void SendGameInfoReport(MarketingLinks* links, bool becameActive);

  // Recomputes applicationMode from appModeFlags and tells the input manager.
  void UpdateAppMode();
  // A screen's report: sets its flag and recomputes the mode. The game receives the screens'
  // reports (ReportAppModeFlag) for its whole life.
  void SetAppModeFlag(AppModeFlag flag, bool on);
  // Whether the frame runs the CRM manager in the current mode (loading and the menu modes).
  bool AppModeRunsCrm() const;

  // Runs once: the rendering switches' remote options are read here.
  void InitGameOptions();
  // Mounts a data folder with a pattern: as a plain folder while no archive is registered, else
  // inside each registered archive. Answers the last file system mounted, or empty.
  std::shared_ptr<kiv::IStreamFactory> MountDataFolder(const char* folder, const char* pattern);
  // The other applications' audio hint: 1 silences the game's music, 0 lets it play again.
  static void OnSecondaryAudioHint(std::int32_t silence);
  // The stored volumes onto the audio groups (master, music, sound effects).
  void ApplyVolumeSettings();
  void MuteMusic();
  void RestoreMusic();
  void UpdateMusicForOtherAudio();
  // The game-speed override of screens and scripts: nothing unless allowed or forced; start 0: none.
  void SetTimeScale(std::int32_t durationMs, bool force, float target, float start);
  // The current game speed (the tween's value, or the ramp's while the tween rests at 1).
  float CurrentTimeScale() const;

  // Wall-clock milliseconds (from the injected clock when there is one).
  std::int64_t NowMs() const { return frameTimer.Now() / 1000; }
  // The time step's server-time check: once the frame clock reaches the manager's next check, its
  // Update runs and the next check is set one sync period later.
  void CheckServerTime();
  // Whether an application parameter ("editor", "level", "nosound") is present.
  bool HasParameter(const char* key);

  ListenerList<GameUpdateListener>& UpdateListeners() { return updateListeners_; }
  ListenerList<GamePauseListener>& PauseListeners() { return pauseListeners_; }
  TouchEventQueue& GetTouchEventQueue() { return *touchEvents_; }
  const std::vector<std::shared_ptr<kiv::ZipFileSystem>>& PackedArchives() const { return packedArchives_; }
  // The surface request the display hook made last.
  const kiv::FrameBufferFormat& LastSurfaceRequest() const { return surfaceRequest_; }
  SettingsStore* Settings() const { return settings_.get(); }

  // What the start creates (null before the start and after the shutdown).
  InputManager* GetInputManager() const { return inputManager_.get(); }
  ScreenManager* GetScreenManager() const { return screenManager_.get(); }
  // The customer-care and CRM gift processing, made after the profile load (null before).
  CCGiftSave* GetGiftSave() const { return giftSave_.get(); }
  GUIManager* GetGUIManager() const { return gui_.get(); }
  GameOptions* GetGameOptions() const { return gameOptions_.get(); }
  mirel::Project* GetProject() const { return project_.get(); }
  // Binds the display's own render target as the main one when the depth texture is used, with
  // the linear-depth texture as its depth attachment when it is an off-screen target.
  void BindMainRenderTarget();
  // The main target BindMainRenderTarget bound last (empty when not made).
  const std::shared_ptr<kiv::video::RenderTarget>& MainTarget() const { return mainTarget_; }
  // The start-up screens queued last (the splash loader's list), for the frame and the tests.
  const std::vector<std::shared_ptr<ScreenBase>>& StartupScreens() const { return startupScreens_; }

  bool firstStart = false;
  std::int64_t lastFrameTime = 0;  // microseconds
  bool levelPaused = false;
  // Set by the pause menu's restart: the next frame reloads the current mission's level.
  bool restartRequested = false;
  kiv::FrameTimer frameTimer;
  bool gameOptionsReady = false;
  RenderToggles renderToggles;
  float screenWidth = 0.0f, screenHeight = 0.0f;
  bool editorReloadRequest = false;
  bool paused = false;
  std::int32_t applicationMode = kAppModeNone;
  AppModeFlags appModeFlags;
  // The process-wide connectivity watcher: the start creates it, the shutdown ends it.
  std::unique_ptr<ConnectivityWatcher> connectivityWatcher;
  std::int32_t memoryWarningCounter = 0;
  bool unmountRequest = false;
  bool musicWasPlaying = false;
  bool musicMutedForOtherAudio = false;
  std::string gpuRendererName;
  bool internetAvailable = true;
  // Online features are on unless the settings turn them off.
  bool onlineFeatures = true;
  bool saveResetPending = false;
  bool settingsResetPending = false;
  bool giftRestorePending = false;
  bool timeScaleAllowed = true;
  bool managersReady = false;
  // Raised by the openers of the exit question while it is open (one at a time); its decline lowers
  // it.
  bool exitQuestionOpen = false;
  // The player confirmed leaving the game: the desktop host ends its frame loop.
  bool exitRequested = false;
  // The tutorial holds the run for a hint until the player taps it.
  bool hintHold = false;
  // The game-speed ramp (scripts) and tween (SetTimeScale); see the frame.
  TimeScaleRamp timeScaleRamp;
  SmoothValue timeScaleTween{1.0f, 500};
  // The Game's own frame clock of the frame's time values is Application::frameClock; its
  // clockMs is the game time (scaled ms of every frame in which the level is not paused).
  // Set while a pause happened during the current frame (the frame then draws nothing).
  bool pausedThisFrame = false;
  // The last scaled frame milliseconds (the message box and the level read them).
  std::int32_t scaledFrameMs = 0;
  // Per-frame budgets of the level's time-sliced work, microseconds: container spawning and resets,
  // container activation, chunk building, chunk teardown and the other track's teardown.
  std::int32_t containerSpawnBudgetUs = 1000;
  std::int32_t containerActivationBudgetUs = 1000;
  std::int32_t chunkBuildBudgetUs = 1000;
  std::int32_t chunkTeardownBudgetUs = 1000;
  std::int32_t otherTrackTeardownBudgetUs = 1500;
  std::int32_t collectibleConversionBudgetUs = 1000;
  // Set while the per-level classes are being reset (the pre-render manager then goes with the level).
  bool resettingClasses = false;

 private:
  ListenerList<GameUpdateListener> updateListeners_;
  ListenerList<GamePauseListener> pauseListeners_;
  // Registered with the connectivity watcher at the start; the game's own does nothing.
  ConnectivityObserver connectivityObserver_;
  // The game's own side of the composition (its time, sounds and level holding) and the game states'
  // screens: made before the composed services, which hold them, and gone after them.
  std::unique_ptr<GameTimeService> gameTime_;
  std::unique_ptr<RunScreensService> runScreens_;
  std::unique_ptr<GameMenuServices> menuServices_;
  std::unique_ptr<MgrTutorial> tutorial_;
  // What loading and the rate-game invitation ask of the game.
  std::unique_ptr<GameLoadingHooks> loadingHooks_;
  // Made first and gone last: every level and manager holds its parts.
  std::unique_ptr<RoleServices> services_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<StateSlotsHolder> stateSlots_;
  std::unique_ptr<PopUpGate> popUpGate_;
  std::unique_ptr<TouchEventQueue> touchEvents_;
  std::vector<std::shared_ptr<kiv::ZipFileSystem>> packedArchives_;
  kiv::FrameBufferFormat surfaceRequest_;
  bool shutDown_ = false;
  // The online framework was told of the pause by a suspend and not yet of a resume.
  bool onlineFrameworkPaused_ = false;

  // The start's steps (in the order Init runs them).
  void Init();
  void CreateInput();
  void CreateScreens();
  void StartEditorLink();
  void ConfigureTextures();
  void SetShaderDefines();
  void CountSession();
  void CreateGUI();
  void CreateGuiLayers();
  void QueueStartupScreens();
  void PreloadGuiFiles();
  // Forced model-memory trimming (the memory purge and the suspend).
  static void TrimModelMemory();
  // The frame's steps.
  void MeasureFrame();
  // The frame's values as the level reads them.
  void FillLevelFrameState();
  void DeliverTouches();
  void PurgeMemory();
  void UpdateAudioListener();
  void ServeEditorLink();
  // The restart request's branch of the frame: layer 0 gives way to the loading screen of the
  // current mission's level (the menu's without a location), unless the level editor's link runs.
  void RestartLevel();
  void Render();

  std::unique_ptr<GameOptions> gameOptions_;
  std::shared_ptr<kiv::video::RenderTarget> shadowMapTarget_;
  std::shared_ptr<kiv::video::RenderTarget> downsampleTarget_;
  std::shared_ptr<kiv::video::RenderTarget> linearDepthTarget_;
  std::shared_ptr<kiv::video::RenderTarget> mainTarget_;
  std::unique_ptr<InputManager> inputManager_;
  std::shared_ptr<GameInputObserver> inputObserver_;
  std::unique_ptr<ConsentManager> consentManager_;
  std::unique_ptr<GameModelLoader> modelLoader_;
  std::unique_ptr<EventDispatcher> eventDispatcher_;
  std::shared_ptr<ScreenManager> screenManager_;
  std::shared_ptr<TouchRecorder> touchRecorder_;
  std::shared_ptr<ScreenGroup> screenGroup_;
  std::unique_ptr<mirel::Project> project_;
  std::unique_ptr<kiv::LocalizationManager> localization_;
  std::unique_ptr<kiv::FontLoader> fontLoader_;
  std::unique_ptr<kiv::video::Painter> painter3d_;
  std::unique_ptr<kiv::video::Painter> painter2d_;
  std::unique_ptr<GUIManager> gui_;
  std::unique_ptr<GuiLayers> guiLayers_;
  // The pop-ups' services and the achievement notifications on layer 13, made with the GUI layers.
  std::unique_ptr<GamePopUpServices> popUpServices_;
  std::unique_ptr<ProfileAchievementHost> achievementHost_;
  std::unique_ptr<OnScreenMessageBox> messageBox_;
  std::unique_ptr<SoundMgr> soundMgr_;
  std::unique_ptr<MusicChannel> musicChannel_;
  std::vector<std::shared_ptr<ScreenBase>> startupScreens_;

  // What the manager start-up creates (the trail pool lives through its own pointer).
  // The server clock the save game reads, and the profile manager's per-frame update in the
  // update-listener pass.
  std::unique_ptr<ServerClockService> serverClock_;
  std::unique_ptr<ProfileManager> profileManager_;
  std::unique_ptr<GameUpdateListener> profileUpdate_;
  std::unique_ptr<PrivacyNoticeHolder> privacyNotice_;
  std::unique_ptr<MgrStatistics> statistics_;
  std::unique_ptr<InboxMessages> inbox_;
  std::unique_ptr<CCGiftSave> giftSave_;
  std::unique_ptr<VersionUpdateMgr> versionUpdate_;
  std::unique_ptr<EventFlags> eventFlags_;
  std::unique_ptr<OnlineJobMgr> onlineJobs_;
  std::unique_ptr<TimerManager> timerManager_;
  std::unique_ptr<TimeSyncGate> timeSyncGate_;
  std::unique_ptr<CrmConfigMgr> crmConfig_;
  // Tells the profile's currencies of the online configuration.
  std::unique_ptr<CurrencyConfigLink> currencyLink_;
  // The store of online player records (the coordinator keeps the player's own).
  std::unique_ptr<OnlinePlayerDataStore> onlinePlayers_;
  std::unique_ptr<LeaderboardMgr> leaderboards_;
  std::unique_ptr<OnlineManager> onlineManager_;
  std::unique_ptr<LegalManager> legalManager_;
  std::unique_ptr<PointcutsMgr> pointcuts_;
  std::unique_ptr<MarketingLinks> marketingLinks_;
  std::unique_ptr<InGameBrowser> browser_;
  std::unique_ptr<CloudAutoSave> cloudAutoSave_;
  std::unique_ptr<ps::ParticleMgr> particles_;
  std::unique_ptr<StoreManager> storeManager_;
  std::unique_ptr<InventoryMgr> inventory_;
  std::unique_ptr<GameStoreItems> shopItems_;
  std::unique_ptr<AppTrackingManager> appTracking_;
  std::unique_ptr<CharactersManager> characters_;
  std::unique_ptr<ConsumablesDB> consumables_;
  std::unique_ptr<BoosterMgr> boosters_;
  std::unique_ptr<MissionManager> missions_;
  std::unique_ptr<StoryDialogMgr> storyDialogs_;
  std::unique_ptr<RewardsManager> rewards_;
  std::unique_ptr<AchievementsDB> achievements_;
  std::unique_ptr<BuddiesManager> buddies_;
  std::unique_ptr<LevelSequenceGraphMgr> levelSequences_;
  std::unique_ptr<GameLevel> level_;
};
