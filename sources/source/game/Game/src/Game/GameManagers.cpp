// The second stage of the start (the game's managers, the game databases, the online side), the
// reset of the level-scoped classes between levels, and the shutdown that ends everything the two
// stages of the start made.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Anim/StateSetLibrary.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/AbilityWin.h"
#include "Characters/CharactersManager.h"
#include "Connectivity/ConnectivityWatcher.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/GameTrackers.h"
#include "Online/TrackingSessions.h"
#include "tracking/TrackingManager.h"
#include "Profile/GameStoreItems.h"
#include "Profile/StoreManager.h"
#include "Events/EventDispatcher.h"
#include "Events/TouchRecorder.h"
#include "GameModes/MiniGamesManager.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "Game/Game.h"
#include "GameComposition/LevelAssemblyService.h"
#include "tutorial/MgrTutorial.h"
#include "tutorial/TutorialScripts.h"
#include "GameComposition/ComposeGameServices.h"
#include "Game/GameIdentity.h"
#include "Game/GameInputObserver.h"
#include "Game/OnScreenMessageBox.h"
#include "Game/GamePopUps.h"
#include "Game/GuiLayers.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileRoles.h"
#include "Game/PrivacyNoticeHolder.h"
#include "Game/TimeSyncGate.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModelLoader/GameModelLoader.h"
#include "GameModes/PopUpGate.h"
#include "GameServices/GameServices.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/PopUps/GS_PopUpGameUpdate.h"
#include "GameStates/StartupScreens.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Input/InputManager.h"
#include "LegalManager/ConsentManager.h"
#include "consentwrapper/ConsentService.h"
#include "LegalManager/LegalManager.h"
#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "LevelSequences/LevelSequenceGraphMgr.h"
#include "Online/CloudAutoSave.h"
#include "Game/GameCrm.h"
#include "Game/GameMenuServices.h"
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
#include "OnlineFramework/OnlineFramework.h"
#include "Particles/ParticleMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Online/TimeMgr/ServerClockService.h"
#include "Profile/ProfileManager.h"
#include "Rewards/RewardsManager.h"
#include "GameStates/StoryDialogMgr.h"
#include "Achievements/AchievementsDB.h"
#include "Screens/ScreenManager.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "Trails/TrailPool.h"
#include "WickLoader/GUIManager.h"
#include "Online/SettingsStore.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "mirel/Path.h"
#include "mirel/Project.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraContext.h"
#include "promotion/InGameBrowser.h"
#include "promotion/XplBridge.h"
#include "scene/AnimationCache.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "stream/ZipFileSystem.h"
#include "text/FontLoader.h"
#include "text/LocalizationManager.h"
#include "utils/XmlDocument.h"
#include "video/Painter.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace {

// The registry of tracking sessions, made before the online coordinator and gone with the managers.
std::unique_ptr<TrackingSessions> g_trackingSessions;

// The game-update pop-up as the version-update manager holds it.
class GameUpdatePopUpHandle : public GameUpdatePopUpLink {
 public:
  explicit GameUpdatePopUpHandle(std::shared_ptr<GS_PopUpGameUpdate> popUp) : popUp_(std::move(popUp)) {}
  bool HasDownloadLink() const override { return !popUp_->downloadLink.IsEmpty(); }
  void SetDownloadLink(const kiv::String& link) override { popUp_->downloadLink = link; }

 private:
  std::shared_ptr<GS_PopUpGameUpdate> popUp_;
};

// The particle manager's settings: every axis cached, and the near distance of its views.
constexpr std::uint32_t kParticleAxisMask = 7;
constexpr float kParticleNear = 0.3f;
// The in-game browser pauses the music while a page is open, with this fade (s).
constexpr float kBrowserMusicFade = 0.2f;
// The online client's account type of the anonymous account.
constexpr std::int32_t kAnonymousAccountType = 20;

// The game databases, read through the enciphered XML variant.
const kiv::String kShopDatabase("vexilshop");
const kiv::String kDesignDatabase("vexildb");
const kiv::String kLevelDatabase("leveldata");
const kiv::String kRewardsDatabase("vexilrewards");

void Created(const char* name) { KIV_LOG(kiv::kLogDebug, "[Game] manager created: %s", name); }

// A game database: an empty document (missing or unreadable) is logged and read as it is.
std::shared_ptr<pugi::xml_document> LoadDatabase(const kiv::String& name) {
  std::shared_ptr<pugi::xml_document> document = LoadXmlDocument(name);
  if (!document->document_element())
    KIV_LOG(kiv::kLogWarning, "[Game] the game database '%s' is missing or unreadable", name.CStr());
  return document;
}

std::unique_ptr<ps::ParticleMgr> MakeParticleMgr() {
  auto particles = std::make_unique<ps::ParticleMgr>();
  particles->axisCacheMask = kParticleAxisMask;
  particles->globalNear = kParticleNear;
  return particles;
}

// Deletes a process-wide object owned through its pointer (its destructor clears the pointer).
template <class T>
void DeleteInstance() {
  delete T::Instance();
}

}  // namespace

std::function<bool()> Game::ManagersHook() {
  return [this] {
    if (!managersReady) InitManagers();
    return managersReady;
  };
}

void Game::PreloadGuiFiles() {
  if (!gui_) return;
  const std::shared_ptr<kiv::IStreamFactory> folder =
      kiv::StreamManager::Instance().FindMounted(kGuiFolder, kGuiExtension);
  if (!folder) return;
  const std::string suffix = std::string(".") + kGuiExtension.CStr();
  for (const kiv::String& file : folder->List(kiv::String("*"))) {
    // A folder inside the packed archive lists every file it holds: the GUI files are those with
    // the folder's extension.
    std::string base(file.View());
    if (base.size() <= suffix.size() ||
        kiv::String(base.substr(base.size() - suffix.size()).c_str()) != kiv::String(suffix.c_str()))
      continue;
    base.resize(base.size() - suffix.size());
    const kiv::String name(base.c_str());
    // Loaded by the start already.
    if (name == kSpritesFolder || name == kWidgetsFolder || name == kLoadingScreen) continue;
    std::shared_ptr<kiv::IStream> stream(folder->CreateStream(file));
    mirel::Path path;
    path.Parse(name.CStr(), name.Length());
    if (!stream || !gui_->loader.LoadFile(path, stream))
      KIV_LOG(kiv::kLogWarning, "[Game] the GUI file '%s' does not load", file.CStr());
    else
      KIV_LOG(kiv::kLogDebug, "[Game] GUI file preloaded: %s", name.CStr());
  }
}

namespace {
// The profile manager's per-frame update (energy refill, then the writes of what changed) in the
// Game's update-listener pass, so a change is on disk at the end of its frame.
class ProfileUpdate final : public GameUpdateListener {
 public:
  explicit ProfileUpdate(ProfileManager& profiles) : profiles_(profiles) {}
  void OnUpdate(std::int64_t) override { profiles_.Update(); }

 private:
  ProfileManager& profiles_;
};
}  // namespace

void Game::InitManagers() {
  if (managersReady) return;
  managersReady = true;
  PreloadGuiFiles();

  // The save game reads the server clock through the online library; no tutorial holds its saves
  // yet (the null role answers that no chapter runs).
  serverClock_ = std::make_unique<ServerClockService>();
  profileManager_ = std::make_unique<ProfileManager>(nullptr, serverClock_.get());
  Created("ProfileManager");
  privacyNotice_ = std::make_unique<PrivacyNoticeHolder>();
  Created("PrivacyNoticeHolder");
  // The trail pool is owned through its process-wide pointer: the level-reset loading step makes
  // the next one.
  new TrailPool();
  Created("TrailPool");
  statistics_ = std::make_unique<MgrStatistics>();
  Created("MgrStatistics");
  inbox_ = std::make_unique<InboxMessages>();
  inbox_->Init();
  Created("InboxMessages");

  GameServices::Create(BuildClientId());
  Created("GameServices");
  VersionUpdateMgr::Environment versionEnvironment;
  versionEnvironment.storeText = kStoreType;
  versionEnvironment.wifi = [this] { return connectivityWatcher && connectivityWatcher->IsWiFi(); };
  versionEnvironment.internet = [this] { return connectivityWatcher && connectivityWatcher->IsInternet(); };
  versionEnvironment.connectionAvailable = [this] { return IsConnectionAvailable(kConnectionEither, false); };
  versionEnvironment.levelSelectShown = [] { return GS_LevelSelect::Instance() != nullptr; };
  versionEnvironment.openPopUp =
      [this](const VersionUpdateMgr::PopUpRequest& request) -> std::shared_ptr<GameUpdatePopUpLink> {
    std::shared_ptr<GS_PopUpGameUpdate> popUp = GS_PopUpGameUpdate::Open(
        request.isOwnStore, request.nvsTexts, request.downloadLink, request.required, request.wifiRequired, false);
    if (popUpGate_) popUpGate_->AddPopUp(popUp, GS_PopUpGameUpdate::kPriority, GS_PopUp::kPopUpLayer);
    return std::make_shared<GameUpdatePopUpHandle>(std::move(popUp));
  };
  versionUpdate_ = std::make_unique<VersionUpdateMgr>(std::move(versionEnvironment));
  Created("VersionUpdateMgr");

  eventFlags_ = std::make_unique<EventFlags>();
  Created("EventFlags");
  onlineJobs_ = std::make_unique<OnlineJobMgr>();
  Created("OnlineJobMgr");
  timerManager_ = std::make_unique<TimerManager>();
  Created("TimerManager");
  timeSyncGate_ = std::make_unique<TimeSyncGate>();
  Created("TimeSyncGate");
  crmConfig_ = std::make_unique<CrmConfigMgr>(MakeCrmConfigEnvironment(*this));
  Created("CrmConfigMgr");
  // A new game's currencies take the configured coins once a configuration arrives.
  currencyLink_ = std::make_unique<CurrencyConfigLink>(
      *crmConfig_, [this] { return onlineFeatures && IsConnectionAvailable(kConnectionInternet, false); });
  profileManager_->GetProfile()->SetCurrencyConfigSource(currencyLink_.get());
  onlinePlayers_ = std::make_unique<OnlinePlayerDataStore>();
  Created("OnlinePlayerDataStore");
  leaderboards_ = std::make_unique<LeaderboardMgr>();
  Created("LeaderboardMgr");
  g_trackingSessions = std::make_unique<TrackingSessions>();
  OnlineManager::Environment onlineEnvironment;
  onlineEnvironment.internet = [this] { return internetAvailable; };
  onlineEnvironment.onlineReady = [this] { OnInitializeNyraSuccess(); };
  // The CRM start-up is ready once the store catalogue has its first configuration: the store's
  // products take their catalogue prices then, not only after the first configuration dispatch.
  onlineEnvironment.crmReady = [this] {
    QueueDeviceInfoUpdate();
    if (storeManager_) storeManager_->RefreshCatalog(true);
  };
  onlineEnvironment.configListener = [] { return static_cast<StandardProfileListener*>(CrmConfigMgr::Instance()); };
  onlineManager_ = std::make_unique<OnlineManager>(std::move(onlineEnvironment));
  onlineManager_->crmInitializer.defaultConfigFile = kCrmConfigFileName;
  Created("OnlineManager");
  // The stored inbox, once per start: its notices are indexed and its gifts are pending again.
  inbox_->Load();
  if (InboxMgr* inboxManager = InboxMgr::Instance()) inboxManager->LoadFromStore();

  legalManager_ = std::make_unique<LegalManager>();
  Created("LegalManager");
  pointcuts_ = std::make_unique<PointcutsMgr>(MakePointcutsEnvironment(*this));
  // The CRM start-up registers the pointcut manager's callback with the CRM.
  onlineManager_->crmInitializer.crmListener = PointcutsMgr::CrmListener();
  Created("PointcutsMgr");
  marketingLinks_ = std::make_unique<MarketingLinks>();
  marketingLinks_->settingsLocalization = [this] {
    if (!settings_) return std::string();
    return std::string(settings_->Settings().Find(kiv::String("Localization")).GetString(kiv::String()).CStr());
  };
  Created("MarketingLinks");

  browser_ = std::make_unique<InGameBrowser>();
  InGameBrowser::InitParams browserParams;
  browserParams.gameCode = GameBridge::IsTablet() ? kTabletGameCode : kPhoneGameCode;
  browserParams.gameVersion = GetGameVersion();
  browserParams.gameLanguage = std::string(XplBridge::GetLanguageCode().View());
  browserParams.clientID = BuildClientId();
  browserParams.baseURL = marketingLinks_->GetPortalUrl();
  // The online client the game services hold gives the anonymous credential (none without a client).
  if (const GameServices* services = GameServices::Instance(); services && services->GetNyra()) {
    std::string credential;
    if (services->GetNyra()->GetCredentialInfo(kAnonymousAccountType, NyraContext::kCredentialText, credential) == 0)
      browserParams.anonymousAccount = credential;
  }
  // The age stays 0 and the chat fields empty: the game has no customer-support chat. Without a
  // root view (headless) the browser stays uninitialised and nothing opens.
  browserParams.parentView = GameBridge::GetRootView();
  browser_->Init(browserParams);
  // A browser that refused to start (its one warning says why) is not called again.
  if (browser_->IsInitialized()) {
    browser_->SetStartCallback([this] {
      if (musicChannel_) musicChannel_->Pause(kBrowserMusicFade);
    });
    browser_->SetExitCallback([this] {
      if (musicChannel_) musicChannel_->Resume(kBrowserMusicFade);
    });
  }
  Created("InGameBrowser");
  XplBridge::GetInstance().SetParentView(GameBridge::GetRootView());

  MakeCloudAutoSave();
  Created("CloudAutoSave");

  kiv::StreamManager::Instance().AddEncryptedVariant(
      kiv::String("xml"), kiv::String(".xtea"), kiv::String(kiv::PlatformConfig::Instance().xmlVariantKey.c_str()));

  // The CRM configuration's defaults come from the shop database unless the CRM started already;
  // the store and the shop's product table read it too once they exist.
  const std::shared_ptr<pugi::xml_document> shop = LoadDatabase(kShopDatabase);
  if (crmConfig_->state == CrmConfigMgr::kNotStarted) crmConfig_->ReadInitialValues(*shop);

  particles_ = MakeParticleMgr();
  Created("ParticleMgr");

  const std::shared_ptr<pugi::xml_document> design = LoadDatabase(kDesignDatabase);
  // The store comes before its product table and the inventory; each applied online configuration
  // refreshes its catalogue. The product table reads the shop document and registers its products
  // with the store before the roster, the buddies and the booster manager read their prices.
  storeManager_ = std::make_unique<StoreManager>();
  storeManager_->InitOfflineStore();
  storeManager_->SetScreenState(menuServices_.get());
  Created("StoreManager");
  shopItems_ = std::make_unique<GameStoreItems>();
  storeManager_->Listeners().Add(shopItems_.get());
  shopItems_->Load(*shop);
  Created("GameStoreItems");
  inventory_ = std::make_unique<InventoryMgr>();
  // The inventory is the first part the profile saves and loads.
  profileManager_->GetProfile()->AddSavedPart(inventory_.get());
  Created("InventoryMgr");
  // The tracking signals come before the roster and the booster manager, which fire them.
  // The game's trackers first: the manager's hub makes them.
  InstallGameTrackers([this] { return internetAvailable; });
  appTracking_ = std::make_unique<AppTrackingManager>();
  // The player's stored answer holds before the launch's first events are added.
  if (consentManager_) consentManager_->RefreshTrackingConsent();
  appTracking_->Init(AppTrackingManager::Identity{std::stoi(kNumericGameCode), GetGameVersion(), BuildClientId()},
                     vtotv3::TrackingManager::GetInstance());
  // The platform's answer to a tracking-authorisation request goes to the tracking front, while
  // there is one.
  GameBridge::SetTrackingAuthorizationHandler([](std::int32_t status) {
    if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->TrackConsentStatus(status);
  });
  characters_ = std::make_unique<CharactersManager>();
  characters_->LoadCharacters(*design);
  Created("CharactersManager");
  consumables_ = std::make_unique<ConsumablesDB>();
  consumables_->Parse(*design);
  Created("ConsumablesDB");
  boosters_ = std::make_unique<BoosterMgr>(services_->Hud(), services_->Buddies());
  boosters_->InitPrices(*design);
  // The local settings keep the equipped boosters.
  profileManager_->SetBoosterInventory(&boosters_->GetEquippedBoosters());
  Created("BoosterMgr");
  KIV_LOG(kiv::kLogInfo, "[Game] design tables: %zu characters, %zu booster types", characters_->Characters().size(),
          consumables_->Rows().size());
  // The roster and the consumables table are saved and loaded with the player's profile.
  profileManager_->GetProfile()->AddSavedPart(characters_.get());
  profileManager_->GetProfile()->AddSavedPart(consumables_.get());
  // The run statistics' lifetime totals too.
  profileManager_->GetProfile()->AddSavedPart(statistics_.get());

  const std::shared_ptr<pugi::xml_document> levelData = LoadDatabase(kLevelDatabase);
  missions_ = std::make_unique<MissionManager>();
  missions_->LoadLevelData(*levelData);
  // The missions' stars and unlocks are saved and loaded with the player's profile.
  profileManager_->GetProfile()->AddSavedPart(missions_.get());
  // The run record starts each run from the current mission's stars and stores them back.
  inventory_->GetRunInfo().SetMissionStars(missions_.get());
  Created("MissionManager");

  // The story dialogs: every dialog read once; the seen marks and the pending dialog come back
  // with the profile below.
  storyDialogs_ = std::make_unique<StoryDialogMgr>();
  storyDialogs_->Load();
  Created("StoryDialogMgr");

  const std::shared_ptr<pugi::xml_document> rewardsDatabase = LoadDatabase(kRewardsDatabase);
  rewards_ = std::make_unique<RewardsManager>(services_->Screens());
  rewards_->LoadXml(*rewardsDatabase);
  Created("RewardsManager");
  // The achievements take their rewards from the packs just read; the profile keeps a record for
  // each of their names.
  achievements_ = std::make_unique<AchievementsDB>();
  achievements_->LoadXml(design->document_element());
  profileManager_->GetProfile()->SetAchievementIds(AchievementsDB::ListAllNames());
  Created("AchievementsDB");

  buddies_ = std::make_unique<BuddiesManager>();
  buddies_->Init(*design);
  profileManager_->GetProfile()->AddSavedPart(buddies_.get());
  Created("BuddiesManager");

  profileManager_->Load(settings_ ? &settings_->Settings() : nullptr);
  storyDialogs_->RestoreFromProfile(*profileManager_->GetProfile());
  // One more start, written with the next change.
  ++profileManager_->GetLocalSettings()->numLaunches;
  profileUpdate_ = std::make_unique<ProfileUpdate>(*profileManager_);
  updateListeners_.Add(profileUpdate_.get());
  giftSave_ = std::make_unique<CCGiftSave>(services_->Screens(), services_->Time());
  giftSave_->Init();
  Created("CCGiftSave");
  // The tutorial comes after the load: until then no chapter runs and the saves are not held. It
  // reads its hint chapters from the design database and serves the level scripts' functions.
  TutorialEnvironment tutorialEnvironment;
  tutorialEnvironment.checkConnectivity = [this] { CheckConnectivityAndWarn(); };
  tutorialEnvironment.saveAfterLessons = [this] {
    if (profileManager_) profileManager_->SaveProgress(true, kiv::String("TUTORIAL"));
  };
  tutorialEnvironment.holdForHint = [this] { hintHold = true; };
  tutorial_ = std::make_unique<MgrTutorial>(design.get(), std::move(tutorialEnvironment));
  LevelAssemblyService::AddScriptInstaller(&RegisterTutorialScriptFunctions);
  Created("MgrTutorial");

  // The standard profile's summary reads the roster and the buddies through the Game.
  StandardProfile::Progress progress;
  progress.version = GetGameVersion();
  progress.ownedCharacters = [] {
    std::vector<std::pair<std::int32_t, std::uint32_t>> owned;
    if (const CharactersManager* roster = CharactersManager::Instance()) {
      for (std::int32_t id : roster->GetOwnedCharactersOfTeam(CharactersManager::kNoTeam))
        owned.emplace_back(id, static_cast<std::uint32_t>(roster->GetCharacterLevel(id)));
    }
    return owned;
  };
  progress.ownedBuddies = [] {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    return buddies ? buddies->GetOwnedBuddies() : std::vector<std::int32_t>();
  };
  StandardProfile::SetProgress(std::move(progress));

  onlineManager_->Start();
  profileManager_->Listeners().Add(onlineManager_.get());
  profileManager_->AchievementListeners().Add(onlineManager_.get());
  // The online framework starts its services and threads; it hands the online client to the game
  // options (which then refresh their profile file) and their tracking events to the tracking SDK.
  if (const std::shared_ptr<OnlineFramework> framework = OnlineFramework::GetInstance()) {
    auto params = std::make_unique<OnlineFramework::InitParams>();
    params->sendNyraToGameOptions = true;
    params->trackConnectivity = true;
    framework->Initialize(std::move(params));
  }

  levelSequences_ = std::make_unique<LevelSequenceGraphMgr>();
  levelSequences_->LoadLevelGraph(LevelSequenceGraphMgr::kLevelGraphFile);
  levelSequences_->LoadMiniGameGraph(LevelSequenceGraphMgr::kMiniGameGraphFile);
  // The sequences' checkpoint-post timer goes to the gimmicks manager of the level running then.
  levelSequences_->GetFunctions()->GetReceivers().checkpoleSpawnTime = [](float seconds) {
    if (MgrGimmicks* gimmicks = MgrGimmicks::Instance()) gimmicks->SetCheckpoleSpawnTime(seconds);
  };
  // The sequences' "WakeBoss" wakes the boss of the running boss mini-game.
  levelSequences_->GetFunctions()->GetReceivers().wakeBoss = &WakeCurrentBoss;
  // "StartLoop" and "Loop" mark the running level's repeated stretch on the chunk streamer's current
  // track; "BonusItemSpawnTime" schedules the level's bonus item with its collectibles manager.
  levelSequences_->GetFunctions()->GetReceivers().startLoop = [] {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->StartLoop();
  };
  levelSequences_->GetFunctions()->GetReceivers().loop = [] {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->Loop();
  };
  levelSequences_->GetFunctions()->GetReceivers().bonusItemSpawnTime = [](float first, float second) {
    if (MgrCollectibles* collectibles = MgrCollectibles::Instance()) collectibles->ScheduleBonusItem(first, second);
  };
  Created("LevelSequenceGraphMgr");

  if (versionUpdate_) versionUpdate_->CheckForNewVersion();
  appTracking_->Hub().sigManagersReady.Emit();
  KIV_LOG(kiv::kLogInfo, "[Game] managers ready");
}

void Game::SetLevel(std::unique_ptr<GameLevel> level) { level_ = std::move(level); }

void Game::ResetClasses(bool final) {
  if (level_) {
    // The level takes its managers down with itself; the pre-render manager goes with it.
    resettingClasses = true;
    LevelFrameState::Instance().resettingClasses = true;
    level_.reset();
    if (project_) project_->UnloadAllFolders();
    resettingClasses = false;
    LevelFrameState::Instance().resettingClasses = false;
  }

  DeleteInstance<TrailPool>();
  particles_.reset();
  particles_ = MakeParticleMgr();

  // The level-scoped caches the level-reset loading step makes again for the next level.
  DeleteInstance<CollisionMeshLoader>();
  DeleteInstance<CollisionDefCache>();

  kiv::scene::ModelLoader& models = kiv::scene::ModelLoader::Instance();
  models.ReleaseGpu();
  models.Clear();
  kiv::scene::ModelLoader::Destroy();
  kiv::anim::AnimationCache& animations = kiv::anim::AnimationCache::Instance();
  animations.UnloadAll();
  animations.Clear();
  kiv::anim::AnimationCache::Destroy();

  kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
  textures.FinishLoads();
  textures.ReleaseUnreferenced();

  if (!final) {
    if (levelSequences_) levelSequences_->Restart();
    return;
  }
  kiv::video::TextureLoader::Destroy();
  levelSequences_.reset();
  if (profileManager_ && statistics_) profileManager_->GetProfile()->RemoveSavedPart(statistics_.get());
  statistics_.reset();
}

void Game::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Quitting keeps the progress as a move to the background does (the window's close is the
  // desktop's way to end the game; no background comes before it).
  if (managersReady && profileManager_) profileManager_->SaveProgress(false, kiv::String());

  if (profileUpdate_) updateListeners_.Remove(profileUpdate_.get());
  profileUpdate_.reset();
  if (buddies_ && profileManager_) profileManager_->GetProfile()->RemoveSavedPart(buddies_.get());
  if (profileManager_) profileManager_->SetBoosterInventory(nullptr);
  buddies_.reset();
  particles_.reset();

  startupScreens_.clear();
  ScreenRoot::SetLayers(nullptr);
  MenuWorld::SetPauseQuery(nullptr);
  GameModeGUIBase::SetLayers(nullptr);
  MiniGamesManager::SetLayers(nullptr);
  AbilityWin::SetLayers(nullptr);
  if (eventDispatcher_ && screenManager_) eventDispatcher_->RemoveListener(screenManager_.get());
  screenManager_.reset();
  touchRecorder_.reset();
  if (EventDispatcher::Main() == eventDispatcher_.get()) EventDispatcher::SetMain(nullptr);
  eventDispatcher_.reset();
  if (ScreenGroup::Instance() == screenGroup_.get()) ScreenGroup::SetOwner(nullptr);
  screenGroup_.reset();

  if (profileManager_ && onlineManager_) {
    profileManager_->Listeners().Remove(onlineManager_.get());
    profileManager_->AchievementListeners().Remove(onlineManager_.get());
  }
  // The classes reset only after a start: a game that never started made none of their caches.
  if (started) ResetClasses(true);
  // The reset made a new particle manager for a next level; there is none.
  particles_.reset();

  painter3d_.reset();
  painter2d_.reset();
  localization_.reset();

  if (connectivityWatcher) connectivityWatcher->RemoveObserver(&connectivityObserver_);
  connectivityWatcher.reset();

  versionUpdate_.reset();
  pointcuts_.reset();
  onlineManager_.reset();
  leaderboards_.reset();
  onlinePlayers_.reset();
  if (profileManager_) profileManager_->GetProfile()->SetCurrencyConfigSource(nullptr);
  currencyLink_.reset();
  crmConfig_.reset();
  onlineJobs_.reset();
  eventFlags_.reset();
  timeSyncGate_.reset();
  timerManager_.reset();
  legalManager_.reset();
  consentManager_.reset();
  // The pop-ups go with the screens: the service shows nothing more.
  consentwrapper::ConsentService::Shared()->SetUi(nullptr);
  achievements_.reset();
  rewards_.reset();
  storyDialogs_.reset();
  if (inventory_) inventory_->GetRunInfo().SetMissionStars(nullptr);
  missions_.reset();
  cloudAutoSave_.reset();
  // The pre-render manager the level made and left for the next level, and the state-set library
  // the loading steps made once: both live through their own pointers.
  DeleteInstance<PreRenderManager>();
  DeleteInstance<StateSetLibrary>();
  // The sound layer ends the audio engine with it.
  musicChannel_.reset();
  soundMgr_.reset();
  project_.reset();
  PlayerProfile::SetAchievementHost(nullptr);
  achievementHost_.reset();
  PopUpServices::Install(nullptr);
  popUpServices_.reset();
  guiLayers_.reset();
  gui_.reset();
  boosters_.reset();
  consumables_.reset();
  characters_.reset();
  // Leaving is a move to the background for the tracking session: a later start reads it as ended
  // by a pause, not by a crash.
  if (appTracking_ && !paused) appTracking_->OnPause();
  appTracking_.reset();
  // The trackers' makers hold the Game: none outlives it.
  TrackingMgr::SetTrackerMakers({});
  g_trackingSessions.reset();
  shopItems_.reset();
  inventory_.reset();
  if (storeManager_) storeManager_->Shutdown();
  storeManager_.reset();
  privacyNotice_.reset();
  giftSave_.reset();
  profileManager_.reset();
  serverClock_.reset();
  DeleteInstance<TrailPool>();
  if (profileManager_ && statistics_) profileManager_->GetProfile()->RemoveSavedPart(statistics_.get());
  statistics_.reset();
  modelLoader_.reset();

  if (inputManager_ && inputObserver_) inputManager_->RemoveObserver(inputObserver_.get());
  inputObserver_.reset();
  inputManager_.reset();
  fontLoader_.reset();

  if (started) {
    kiv::video::TechniqueCache& techniques = kiv::video::TechniqueCache::Instance();
    techniques.ReleaseGpu();
    techniques.Clear();
    kiv::video::TechniqueCache::Destroy();
  }
  // The level's frame state no longer reaches this game, nor holds its targets: a target kept past
  // the display would free, later, the objects of whatever context reuses its names.
  LevelFrameState::Instance().shadowMapTarget.reset();
  LevelFrameState::Instance().downsampleTarget.reset();
  LevelFrameState::Instance().bindMainRenderTarget = nullptr;
  LevelFrameState::Instance().gpuSetting = nullptr;
  shadowMapTarget_.reset();
  downsampleTarget_.reset();
  linearDepthTarget_.reset();
  mainTarget_.reset();
  kiv::StreamManager::Instance().UnmountAll();
  kiv::StreamManager::Destroy();
  packedArchives_.clear();

  messageBox_.reset();
  GameServices::Destroy();
  inbox_.reset();
  marketingLinks_.reset();
  browser_.reset();
  kiv::Application::Shutdown();
}
