// The manager start-up (its order, the GUI files it preloads, the enciphered game databases, the
// splash that runs it, the inventory status it sends when ready), the save reset the erase questions
// ask for, the reset of the level-scoped classes and the shutdown that ends it all.
#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersManager.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "GameModes/GameModesService.h"
#include "GameStates/StoryDialogMgr.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "Events/EventDispatcher.h"
#include "Game/Game.h"
#include "Game/PrivacyNoticeHolder.h"
#include "Game/TimeSyncGate.h"
#include "GameComposition/ComposeGameServices.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelAssembly.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModelLoader/GameModelLoader.h"
#include "GameServices/GameServices.h"
#include "GameStates/PopUps/GS_PopUpCloudSaveConflict.h"
#include "GameStates/GS_Options.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "Game/GuiLayers.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "GameStates/PopUps/PopUpContainer.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "Profile/Achievement.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Tracking/InventoryStatusTracker.h"
#include "Profile/TrackingParams.h"
#include "ios/GameBridge.h"
#include "tracking/Value.h"
#include "Profile/PlayerProfile.h"
#include "testkit/PopUpLayoutWriter.h"
#include "Input/InputManager.h"
#include "GameStates/GS_LanguageSelectionScreen.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/StartupScreens.h"
#include "Inbox/InboxMessages.h"
#include "LegalManager/ConsentManager.h"
#include "thread/MainThreadQueue.h"
#include "testkit/TempDir.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "consentwrapper/ConsentService.h"
#include "LegalManager/LegalManager.h"
#include "LevelSequences/LevelSequenceGraphMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Online/Leaderboard.h"
#include "Online/MarketingLinks.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimerManager.h"
#include "Online/VersionUpdateMgr.h"
#include "Particles/ParticleMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/OnlinePlayerData.h"
#include "Profile/ProfileManager.h"
#include "Profile/StoreManager.h"
#include "Profile/TournamentEventDef.h"
#include "Rewards/RewardsManager.h"
#include "Achievements/AchievementsDB.h"
#include "Game/GameCrm.h"
#include "Screens/ScreenManager.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "Trails/TrailPool.h"
#include "WickLoader/GUIManager.h"
#include "core/PlatformConfig.h"
#include "mirel/Project.h"
#include "mirel/RecordDB.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"
#include "scene/AnimationCache.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "text/FontLoader.h"
#include "text/LocalizationManager.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/FakeWebView.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"
#include "testkit/WickWriter.h"
#include "Online/SettingsStore.h"
#include "utils/LevelSequenceFunctions.h"
#include "video/texture/TextureLoader.h"

namespace {

constexpr const char* kCreatedLine = "[Game] manager created: ";
constexpr const char* kRewards =
    "<rewards><packs><pack name=\"welcome\"/><pack name=\"daily\"/></packs>"
    "<pools><pool name=\"common\"/></pools></rewards>";

class GameManagersTest : public testkit::GameStage {
 protected:
  // A GUI folder of the three files the start loads, and the given further ones, each with one
  // label named "main".
  void WriteGui(const std::vector<std::string>& extra) {
    std::vector<std::string> files = {"sprites", "widgets", "loading"};
    files.insert(files.end(), extra.begin(), extra.end());
    for (const std::string& name : files)
      dir_.Write("gui/" + name + ".bwick", testkit::WickFile({testkit::WickNode("Label", "main").Bytes()}, name));
  }
  void WriteDatabase(const std::string& name, const std::string& content, const std::string& key) {
    dir_.Write("xml/" + name + ".xtea", testkit::EncipheredFile(content, key));
  }
  void WriteDatabases() {
    const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
    WriteDatabase("vexilshop",
                  "<GameStoreItems><GameInitialValues><InitialValueItem id=\"timer_manager_sync_period\" "
                  "value=\"300000\"/></GameInitialValues></GameStoreItems>",
                  key);
    WriteDatabase("vexildb", "<vexildb/>", key);
    WriteDatabase("leveldata", "<leveldata/>", key);
    WriteDatabase("vexilrewards", kRewards, key);
    // The story dialogs are named with their extension, served by the same enciphered variant.
    WriteDatabase("story_dialog.xml", R"(<dialogs><line mission_id="1" mission_status="mission_start"/></dialogs>)",
                  key);
  }
  // The managers the log says were created, in order.
  static std::vector<std::string> CreatedManagers(testkit::LogCapture& log) {
    std::vector<std::string> names;
    for (const std::string& line : log.Lines()) {
      const std::size_t at = line.find(kCreatedLine);
      if (at == std::string::npos) continue;
      std::string name = line.substr(at + std::string(kCreatedLine).size());
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      names.push_back(name);
    }
    return names;
  }
};

// Every process-wide object the two stages of the start make, by whether it exists now.
struct Global {
  const char* name;
  std::function<bool()> exists;
};
const std::vector<Global>& Globals() {
  static const std::vector<Global> globals = {
      {"ProfileManager", [] { return ProfileManager::Instance() != nullptr; }},
      {"PrivacyNoticeHolder", [] { return PrivacyNoticeHolder::Instance() != nullptr; }},
      {"TrailPool", [] { return TrailPool::Instance() != nullptr; }},
      {"MgrStatistics", [] { return MgrStatistics::Instance() != nullptr; }},
      {"InboxMessages", [] { return InboxMessages::Instance() != nullptr; }},
      {"GameServices", [] { return GameServices::Instance() != nullptr; }},
      {"VersionUpdateMgr", [] { return VersionUpdateMgr::Instance() != nullptr; }},
      {"EventFlags", [] { return EventFlags::Instance() != nullptr; }},
      {"OnlineJobMgr", [] { return OnlineJobMgr::Instance() != nullptr; }},
      {"TimerManager", [] { return TimerManager::Instance() != nullptr; }},
      {"TimeSyncGate", [] { return TimeSyncGate::Instance() != nullptr; }},
      {"CrmConfigMgr", [] { return CrmConfigMgr::Instance() != nullptr; }},
      {"OnlinePlayerDataStore", [] { return OnlinePlayerDataStore::Instance() != nullptr; }},
      {"LeaderboardMgr", [] { return LeaderboardMgr::Instance() != nullptr; }},
      {"OnlineManager", [] { return OnlineManager::Instance() != nullptr; }},
      {"LegalManager", [] { return LegalManager::Instance() != nullptr; }},
      {"PointcutsMgr", [] { return PointcutsMgr::Instance() != nullptr; }},
      {"MarketingLinks", [] { return MarketingLinks::Instance() != nullptr; }},
      {"InGameBrowser", [] { return InGameBrowser::Instance() != nullptr; }},
      {"CloudAutoSave", [] { return CloudAutoSave::Instance() != nullptr; }},
      {"ParticleMgr", [] { return ps::ParticleMgr::Instance() != nullptr; }},
      {"StoreManager", [] { return StoreManager::Instance() != nullptr; }},
      {"InventoryMgr", [] { return InventoryMgr::Instance() != nullptr; }},
      {"CharactersManager", [] { return CharactersManager::Instance() != nullptr; }},
      {"ConsumablesDB", [] { return ConsumablesDB::Instance() != nullptr; }},
      {"BoosterMgr", [] { return BoosterMgr::Instance() != nullptr; }},
      {"MissionManager", [] { return MissionManager::Instance() != nullptr; }},
      {"StoryDialogMgr",
       [] {
         return StoryDialogMgr::Instance() && StoryDialogMgr::Instance()->HasDialog(kiv::String("mission_start_1"));
       }},
      {"RewardsManager", [] { return RewardsManager::Instance() != nullptr; }},
      {"AchievementsDB", [] { return AchievementsDB::Instance() != nullptr; }},
      {"BuddiesManager", [] { return BuddiesManager::Instance() != nullptr; }},
      {"LevelSequenceGraphMgr", [] { return LevelSequenceGraphMgr::Instance() != nullptr; }},
      {"ConsentManager", [] { return ConsentManager::Instance() != nullptr; }},
      {"ScreenManager", [] { return ScreenManager::Instance() != nullptr; }},
      {"EventDispatcher", [] { return EventDispatcher::Main() != nullptr; }},
      {"ScreenGroup", [] { return ScreenGroup::Instance() != nullptr; }},
      {"SoundMgr", [] { return SoundMgr::Instance() != nullptr; }},
      {"MusicChannel", [] { return MusicChannel::Instance() != nullptr; }},
      {"Project", [] { return mirel::Project::Instance() != nullptr; }},
      {"GameModelLoader", [] { return GameModelLoader::Instance() != nullptr; }},
      {"InputManager", [] { return InputManager::Instance() != nullptr; }},
      {"GUIManager", [] { return GUIManager::Instance() != nullptr; }},
      {"FontLoader", [] { return kiv::FontLoader::Instance() != nullptr; }},
      {"LocalizationManager", [] { return kiv::LocalizationManager::Instance() != nullptr; }},
  };
  return globals;
}

TEST_F(GameManagersTest, TheManagersAreCreatedOnceInTheirOrder) {
  WriteGui({});
  WriteDatabases();
  testkit::LogCapture log;
  Game game;
  game.Start();
  ASSERT_FALSE(game.managersReady);
  game.InitManagers();
  EXPECT_TRUE(game.managersReady);
  const std::vector<std::string> order = {"ProfileManager",        "PrivacyNoticeHolder",  "TrailPool",
                                          "MgrStatistics",         "InboxMessages",        "GameServices",
                                          "VersionUpdateMgr",      "EventFlags",           "OnlineJobMgr",
                                          "TimerManager",          "TimeSyncGate",         "CrmConfigMgr",
                                          "OnlinePlayerDataStore", "LeaderboardMgr",       "OnlineManager",
                                          "LegalManager",          "PointcutsMgr",         "MarketingLinks",
                                          "InGameBrowser",         "CloudAutoSave",        "ParticleMgr",
                                          "StoreManager",          "GameStoreItems",       "InventoryMgr",
                                          "CharactersManager",     "ConsumablesDB",        "BoosterMgr",
                                          "MissionManager",        "StoryDialogMgr",       "RewardsManager",
                                          "AchievementsDB",        "BuddiesManager",       "CCGiftSave",
                                          "MgrTutorial",           "LevelSequenceGraphMgr"};
  EXPECT_EQ(CreatedManagers(log), order);
  for (const Global& global : Globals()) EXPECT_TRUE(global.exists()) << global.name;
  EXPECT_TRUE(PointcutsMgr::Instance()->giftHandler) << "the CRM's gift actions have their handler";

  // What the managers were given: the inbox's two categories, the particle settings, the browser's
  // refusal (headless there is no root view to open pages over), the online manager among the
  // profile's listeners, one more launch.
  EXPECT_EQ(InboxMessages::Instance()->CategoryCount(), 2u);
  EXPECT_NE(InboxMessages::Instance()->Category(InboxMessages::kGiftCategory), nullptr);
  EXPECT_EQ(ps::ParticleMgr::Instance()->axisCacheMask, 7u);
  EXPECT_FLOAT_EQ(ps::ParticleMgr::Instance()->globalNear, 0.3f);
  EXPECT_FALSE(InGameBrowser::Instance()->IsInitialized());
  EXPECT_EQ(log.Count("InGameBrowser::Init will be ignored - initParams.parentView is NULL."), 1u);
  EXPECT_EQ(log.Count("The library must be initialized."), 0u) << "a browser that refused is not called again";
  // The coordinator started once the profile was loaded: both start-ups are queued (without a
  // data-centre host the online one fails at its first frame and waits for its retry).
  EXPECT_TRUE(OnlineManager::Instance()->started);
  EXPECT_EQ(OnlineJobMgr::Instance()->QueueCount(), 2u);
  EXPECT_TRUE(ProfileManager::Instance()->Listeners().Contains(OnlineManager::Instance()));
  EXPECT_TRUE(ProfileManager::Instance()->AchievementListeners().Contains(OnlineManager::Instance()));
  EXPECT_EQ(ProfileManager::Instance()->GetLocalSettings()->numLaunches, 1);
  EXPECT_EQ(log.Count("[VersionUpdateMgr] CheckForNewVersion init"), 1u) << "the start checks for a new version once";
  EXPECT_EQ(CrmConfigMgr::Instance()->syncPeriodMs, 300000);
  // A sequence's checkpoint-post timer reaches the gimmicks manager of the running level.
  {
    MgrGimmicks gimmicks;
    ASSERT_NE(LevelSequenceFunctions::Current(), nullptr);
    EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"CheckpoleSpawnTime", "3"}));
    EXPECT_FLOAT_EQ(gimmicks.checkpoleTimer, 3.0f);
  }
  EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"CheckpoleSpawnTime", "4"})) << "no level: nothing to time";
  // The levels below are of the game's roles but for an assembly that makes no managers (each test
  // makes the ones it needs) and the run rules given.
  class NoManagers : public LevelAssembly {
   public:
    std::unique_ptr<LevelManagerBase> MakeManager(LevelManagerSlot) override { return nullptr; }
    std::unique_ptr<CollisionFilter> MakePairFilter([[maybe_unused]] kiv::TypeId buddyCloneType) override {
      return nullptr;
    }
    void RegisterScriptInterfaces(LuaVM&) override {}
  } noManagers;
  const LevelServices composed = game.Services().Level();
  const auto withoutManagers = [&noManagers](const LevelServices& roles, RunMode& mode) {
    return LevelServices{roles.boosters, roles.hud,  roles.content, noManagers,    roles.records,
                         roles.screens,  roles.time, mode,          roles.buddies, roles.runner};
  };
  // "WakeBoss" wakes the boss of the running boss mini-game: its chunk list leaves the sequence.
  {
    // A level whose run rules are the game's, but for the boss the test names.
    struct NamedBoss : GameModesService {
      BossEnemyEntity* CurrentBoss() const override { return boss; }
      BossEnemyEntity* boss = nullptr;
    } rules;
    GameLevel level(withoutManagers(composed, rules), nullptr, false);
    MgrGridNodeChunks chunks;
    chunks.PushSequence({kiv::String("level")});
    chunks.PushSequence({kiv::String("boss_run")});
    EntityTemplate bossTemplate;
    BossEnemyEntity boss(bossTemplate);
    EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"WakeBoss", "0"}));
    EXPECT_EQ(chunks.CurrentTrack().slots.size(), 2u) << "no boss: nothing to wake";
    rules.boss = &boss;
    EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"WakeBoss", "0"}));
    ASSERT_EQ(chunks.CurrentTrack().slots.size(), 1u);
    EXPECT_EQ(chunks.CurrentTrack().slots[0].names, std::vector<kiv::String>{kiv::String("level")});
  }
  // "StartLoop" and "Loop" mark the repeated stretch on the running level's chunk streamer, which
  // then repeats it the level's loops count; "BonusItemSpawnTime" schedules its bonus item.
  {
    LevelDefinition looped;
    looped.levelType = LevelDefinition::kLooped;
    looped.loopsCount = 3;
    MissionManager::Instance()->SetCurrentLevelDefinition(looped);
    // The streamer reads the mission through the running level's records.
    GameLevel level(withoutManagers(composed, composed.mode), nullptr, true);
    MgrGridNodeChunks chunks;
    chunks.PushSequence({kiv::String("a"), kiv::String("StartLoop{0}"), kiv::String("b"), kiv::String("Loop{0}")});
    chunks.CurrentTrack().slots.back().cursor = 2;
    EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"StartLoop", "0"}));
    EXPECT_EQ(chunks.CurrentTrack().loopFlag, 1);
    EXPECT_EQ(chunks.CurrentTrack().loopRestartCursor, 2);
    EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"Loop", "0"}));
    EXPECT_EQ(chunks.CurrentTrack().remainingLoops, 3);
    MgrCollectibles collectibles;
    EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"BonusItemSpawnTime", "30", "10"}));
    EXPECT_GE(collectibles.BonusCountdown(), 10.0f);
    EXPECT_LE(collectibles.BonusCountdown(), 30.0f);
    MissionManager::Instance()->ClearCurrentLevelDefinition();
  }
  EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"StartLoop", "0"})) << "no level: nothing to mark";
  EXPECT_TRUE(LevelSequenceFunctions::Current()->Execute({"BonusItemSpawnTime", "1", "2"}));

  // A second call creates nothing.
  ProfileManager* profiles = ProfileManager::Instance();
  log.Clear();
  game.InitManagers();
  EXPECT_TRUE(CreatedManagers(log).empty());
  EXPECT_EQ(ProfileManager::Instance(), profiles);
}

TEST_F(GameManagersTest, InAWindowTheBrowserTakesTheGamesIdentityAndOpensItsPagesOverTheWindow) {
  WriteGui({});
  WriteDatabases();
  testkit::FakeWebPlatform web;
  int window = 0;  // stands for the host's window
  GameBridge::Hooks hooks;
  hooks.rootView = [&window] { return static_cast<void*>(&window); };
  GameBridge::SetHooks(hooks);
  {
    Game game;
    game.Start();
    game.InitManagers();
    InGameBrowser* browser = InGameBrowser::Instance();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->IsInitialized());
    const InGameBrowserNative& native = *browser->Native();
    EXPECT_EQ(native.GameCode(), "ZRQN");
    EXPECT_EQ(native.GameVersion(), "1.0.10");
    EXPECT_FALSE(native.ClientID().empty());
    EXPECT_EQ(native.BaseURL(), kiv::PlatformConfig::Instance().promotionBaseUrl);
    // The online client the game services hold gives its anonymous credential.
    EXPECT_EQ(native.AnonymousAccount().rfind("anonymous:", 0), 0u) << native.AnonymousAccount();
    EXPECT_EQ(native.UserAge(), 0u);
    EXPECT_EQ(native.ParentView(), &window);
    browser->ShowTermsOfUse();
    kiv::MainThreadQueue::Instance().Drain();
    ASSERT_TRUE(native.IsInIGBrowser());
    ASSERT_NE(web.View(), nullptr);
    EXPECT_EQ(web.View()->parent, &window);
  }
  // The game's end closed the window.
  EXPECT_FALSE(InGameBrowserNative::SharedInGameBrowserNative().IsInIGBrowser());
  GameBridge::SetHooks({});
  kiv::MainThreadQueue::Instance().Drain();
}

TEST_F(GameManagersTest, TheGuiFilesTheStartDidNotLoadArePreloaded) {
  struct Case {
    std::vector<std::string> extra;
  };
  for (const Case& c : {Case{{}}, Case{{"hud", "popups"}}}) {
    std::filesystem::remove_all(dir_.Path() / "gui");
    WriteGui(c.extra);
    // Other files of the folder are not GUI files.
    dir_.Write("gui/button.png", "not a GUI file");
    Game game;
    game.Start();
    ASSERT_NE(game.GetGUIManager(), nullptr);
    const std::size_t before = game.GetGUIManager()->loader.LoadedFiles().size();
    game.InitManagers();
    const auto& files = game.GetGUIManager()->loader.LoadedFiles();
    ASSERT_EQ(files.size(), before + c.extra.size()) << c.extra.size();
    for (const std::string& name : c.extra) {
      mirel::Path path;
      path.Parse((name + "/main").c_str(), static_cast<std::uint32_t>(name.size() + 5));
      EXPECT_NE(game.GetGUIManager()->loader.FindWidget(path), nullptr) << name;
    }
    game.Shutdown();
  }
}

TEST_F(GameManagersTest, TheAchievementsAreReadAtStartAndRelinkedWhenTheConfigurationMergesPacks) {
  const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
  WriteDatabases();
  WriteDatabase("vexildb",
                "<vexildb><Achievements><A Name=\"MARATHONER_0\" Counter=\"1000\" Reward=\"5\"/>"
                "<A Name=\"SUPERSTAR_2\" Counter=\"30\" Reward=\"7\"/></Achievements></vexildb>",
                key);
  WriteDatabase("vexilrewards",
                "<rewards><packs><pack name=\"ACHIEVEMENT_PACK_MARATHONER_0\"><items>"
                "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"150\"/></items></pack></packs></rewards>",
                key);
  Game game;
  game.InitManagers();
  const AchievementsDB* achievements = AchievementsDB::Instance();
  ASSERT_NE(achievements, nullptr);
  ASSERT_EQ(achievements->Achievements().size(), 2u);
  EXPECT_EQ(achievements->Achievements()[0]->reward, 150u);
  EXPECT_EQ(achievements->Achievements()[1]->reward, 7u);

  // The online configuration's packs reach the achievements through the game's hook.
  Json::Value section(Json::arrayValue);
  for (const char* name : {"ACHIEVEMENT_PACK_MARATHONER_0", "ACHIEVEMENT_PACK_SUPERSTAR_2"}) {
    Json::Value pack;
    pack["name"] = name;
    Json::Value item;
    item["logic"] = "Value";
    item["type"] = "SoftCurrency";
    item["amount"] = 300;
    pack["items"].append(item);
    section.append(pack);
  }
  MakeCrmConfigEnvironment(game).mergeRewardPacks(section);
  EXPECT_EQ(achievements->Achievements()[0]->reward, 300u);
  EXPECT_EQ(achievements->Achievements()[1]->reward, 300u);
  game.Shutdown();
  EXPECT_EQ(AchievementsDB::Instance(), nullptr);
}

TEST_F(GameManagersTest, TheGameDatabasesAreReadWithTheBuiltInKeyOnly) {
  struct Case {
    const char* key;  // null: the built-in key
    std::vector<std::string> packs;
    bool warned;
  };
  for (const Case& c : {Case{nullptr, {"welcome", "daily"}, false}, Case{"some other key", {}, true}}) {
    const std::string key = c.key ? c.key : kiv::PlatformConfig::Instance().xmlVariantKey;
    WriteDatabases();
    WriteDatabase("vexilrewards", kRewards, key);
    testkit::LogCapture log;
    Game game;
    game.InitManagers();
    ASSERT_NE(RewardsManager::Instance(), nullptr);
    std::vector<std::string> packs;
    for (const auto& pack : RewardsManager::Instance()->Packs()) packs.emplace_back(pack->name.CStr());
    EXPECT_EQ(packs, c.packs) << key;
    EXPECT_EQ(log.Contains("[Game] the game database 'vexilrewards' is missing or unreadable"), c.warned) << key;
    // The other databases are there and well enciphered.
    EXPECT_EQ(log.Count("[Game] the game database"), c.warned ? 1u : 0u) << key;
    // The variant is there for "xml" names and for names without an extension, with the key.
    bool registered = false;
    for (const kiv::EncryptedVariant& v : kiv::StreamManager::Instance().Variants())
      registered = registered || (v.extension == kiv::String("xml") && v.suffix == kiv::String(".xtea") &&
                                  std::string(v.key.View()) == kiv::PlatformConfig::Instance().xmlVariantKey);
    EXPECT_TRUE(registered);
  }
}

TEST_F(GameManagersTest, TheProfileTakesTheUnsupportedDeviceMarkOutOfTheSettings) {
  struct Case {
    RecordDB::Record mark;
    bool marked;
    bool kept;
  };
  const kiv::String key(ProfileManager::kDeviceNotSupportedKey);
  for (const Case& c :
       {Case{RecordDB::Record::Bool(true), true, false}, Case{RecordDB::Record::Bool(false), false, true},
        Case{RecordDB::Record::Int32(1), false, true}}) {
    RecordDB settings;
    settings.Set(key, c.mark);
    ProfileManager profiles;
    profiles.Load(&settings);
    EXPECT_EQ(profiles.GetLocalSettings()->unsupportedDevicePopupState, c.marked ? 1 : 0);
    EXPECT_EQ(settings.Exists(key), c.kept);
  }
}

TEST_F(GameManagersTest, TheSplashRunsTheManagerStartUpOnItsSecondUpdateAndTheStartUpScreensFollow) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  ScreenManager* screens = game.GetScreenManager();
  ASSERT_NE(screens, nullptr);
  const auto top = [&] {
    const auto& stack = screens->Layer(0).Stack();
    return stack.empty() ? -1 : stack.back()->id;
  };
  // The splash comes on top (its first update runs in the step that brings it there) and lets
  // that update pass.
  int frames = 0;
  while (top() != GS_SplashLoader::kStateId && frames < 10) {
    screens->Update(16);
    ++frames;
  }
  ASSERT_EQ(top(), GS_SplashLoader::kStateId);
  std::shared_ptr<GS_SplashLoader> splash = std::static_pointer_cast<GS_SplashLoader>(screens->Layer(0).Stack().back());
  EXPECT_FALSE(game.managersReady);
  EXPECT_EQ(ProfileManager::Instance(), nullptr);
  screens->Update(16);
  EXPECT_TRUE(game.managersReady);
  EXPECT_NE(ProfileManager::Instance(), nullptr);
  // From then on the start-up screens follow one another: the language selection, the free-space
  // check, the loading screen.
  std::vector<std::int32_t> queued;
  for (const ScreenPtr& screen : splash->Screens()) queued.push_back(screen->id);
  EXPECT_EQ(queued, (std::vector<std::int32_t>{GS_LanguageSelectionScreen::kStateId, GS_Splash::kStateId,
                                               splash->Screens().back()->id}));
  for (int i = 0; i < 30 && splash->Cursor() < splash->Screens().size(); ++i) screens->Update(16);
  EXPECT_EQ(splash->Cursor(), splash->Screens().size());
  screens->Update(16);
  EXPECT_EQ(top(), splash->Screens().back()->id);
}

TEST_F(GameManagersTest, TheSplashOfASaveResetGoesOnWithTheManagersThatExist) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  ProfileManager* profiles = ProfileManager::Instance();
  ScreenManager* screens = game.GetScreenManager();
  ASSERT_NE(screens, nullptr);
  // The start's splash on top, then the reset replaces it with a new one.
  for (int i = 0; i < 10 && (screens->Layer(0).Stack().empty() ||
                             screens->Layer(0).Stack().back()->id != GS_SplashLoader::kStateId);
       ++i)
    screens->Update(16);
  ASSERT_FALSE(screens->Layer(0).Stack().empty());
  const ScreenPtr first = screens->Layer(0).Stack().back();
  ASSERT_EQ(first->id, GS_SplashLoader::kStateId);
  game.saveResetPending = true;
  game.Update();
  std::shared_ptr<GS_SplashLoader> splash;
  for (int i = 0; i < 10 && !splash; ++i) {
    screens->Update(16);
    const auto& stack = screens->Layer(0).Stack();
    if (!stack.empty() && stack.back()->id == GS_SplashLoader::kStateId && stack.back() != first)
      splash = std::static_pointer_cast<GS_SplashLoader>(stack.back());
  }
  ASSERT_NE(splash, nullptr);
  for (int i = 0; i < 30 && splash->Cursor() < splash->Screens().size(); ++i) screens->Update(16);
  EXPECT_EQ(splash->Cursor(), splash->Screens().size());
  // The managers were not made again.
  EXPECT_EQ(ProfileManager::Instance(), profiles);
}

TEST_F(GameManagersTest, ASaveResetEmptiesTheProfilesTournamentLists) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  PlayerProfile& profile = *ProfileManager::Instance()->GetProfile();
  profile.tournamentEvents.push_back(std::make_shared<TournamentEventDef>());
  profile.inactiveTournamentEvents.push_back(std::make_shared<TournamentEventDef>());
  profile.rewardTournamentEvents.push_back({std::make_shared<TournamentEventDef>(), 7});
  game.saveResetPending = true;
  game.Update();
  EXPECT_TRUE(profile.tournamentEvents.empty());
  EXPECT_TRUE(profile.inactiveTournamentEvents.empty());
  EXPECT_TRUE(profile.rewardTournamentEvents.empty());
}

// The platform's answer to the tracking-authorisation request reaches the tracking front, its
// status translated; an unknown status is not passed on, and without a tracking front nothing is.
TEST_F(GameManagersTest, ThePlatformsTrackingAuthorisationAnswerIsSentAsTheConsentStatusEvent) {
  WriteGui({});
  WriteDatabases();
  {
    Game game;
    game.Start();
    game.InitManagers();
    AppTrackingManager* tracking = AppTrackingManager::Instance();
    ASSERT_NE(tracking, nullptr);
    struct Case {
      std::int32_t system;
      std::int32_t kept;
      std::int32_t sent;  // 0: no event
    } cases[] = {{3, 1, 401630}, {2, 2, 401631}, {1, 3, 404993}, {0, 0, 404994}, {4, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.system);
      tracking->TrackConsentStatus(0);
      const std::uint64_t before = tracking->AddedEventCount();
      GameBridge::OnTrackingAuthorization(c.system);
      EXPECT_EQ(tracking->TrackingAuthorized(), c.kept);
      if (c.sent == 0) {
        EXPECT_EQ(tracking->AddedEventCount(), before);
        continue;
      }
      ASSERT_EQ(tracking->AddedEventCount(), before + 1);
      const TrackingParams& event = tracking->AddedEvents().back();
      EXPECT_EQ(event.eventId, AppTrackingManager::kConsentEvent);
      ASSERT_EQ(event.params.count("consent_status"), 1u);
      EXPECT_EQ(event.params.at("consent_status")->GetInt32(), c.sent);
    }
    game.Shutdown();
  }
  ASSERT_EQ(AppTrackingManager::Instance(), nullptr);
  GameBridge::OnTrackingAuthorization(3);  // no tracking front: nothing happens
}

// The consent service's agreement reaches the game's tracking-authorisation request through the
// consent manager; the desktop's request answers "not determined", sent as the consent status.
TEST_F(GameManagersTest, AnAgreementToCookiesAndAdsAsksForTrackingAuthorisation) {
  WriteGui({});
  WriteDatabases();
  testkit::TempDir prefs;
  const kiv::PlatformConfig saved = kiv::PlatformConfig::Instance();
  kiv::PlatformConfig::Instance().preferences = (prefs.Path() / "prefs").string();
  consentwrapper::LinuxConsentBinding::ResetProcessState();
  {
    Game game;
    game.Start();
    game.InitManagers();
    kiv::MainThreadQueue::Instance().Drain();  // the consent service starts
    kiv::MainThreadQueue::Instance().Drain();  // and is ready
    AppTrackingManager* tracking = AppTrackingManager::Instance();
    ASSERT_NE(tracking, nullptr);
    const std::uint64_t before = tracking->AddedEventCount();
    consentwrapper::ConsentService::Shared()->SetUserAgreeToAll();
    kiv::MainThreadQueue::Instance().Drain();
    EXPECT_TRUE(ConsentManager::Instance()->userAgreed);
    std::vector<std::int32_t> statuses;
    const auto& kept = tracking->AddedEvents();
    for (auto it = kept.end() - static_cast<std::ptrdiff_t>(tracking->AddedEventCount() - before); it != kept.end();
         ++it)
      if (it->eventId == AppTrackingManager::kConsentEvent)
        statuses.push_back(it->params.at("consent_status")->GetInt32());
    EXPECT_EQ(statuses, std::vector<std::int32_t>{404994});
    game.Shutdown();
  }
  consentwrapper::LinuxConsentBinding::ResetProcessState();
  kiv::PlatformConfig::Instance() = saved;
}

// The save game is the program's: the start loads it, the frame writes what changed, and a second
// Game over the same folders reads the first one's profile.
TEST_F(GameManagersTest, ASecondGameOverTheSameFoldersReadsTheFirstOnesProfile) {
  WriteGui({});
  WriteDatabases();
  {
    Game game;
    game.Start();
    game.InitManagers();
    ProfileManager& profiles = *ProfileManager::Instance();
    EXPECT_EQ(profiles.GetLocalSettings()->numLaunches, 1);
    profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String("Basic_Controls_Save"), true);
    profiles.SetCloudSaveDate(1767312000);
    game.Update();
    EXPECT_FALSE(profiles.IsProfileDirty()) << "the frame's update-listener pass wrote the profile";
    EXPECT_FALSE(profiles.IsLocalDirty());
    game.Shutdown();
  }
  EXPECT_TRUE(std::filesystem::exists(Documents() / "profile"));
  EXPECT_TRUE(std::filesystem::exists(Documents() / "localprofile"));
  Game game;
  game.Start();
  game.InitManagers();
  ProfileManager& profiles = *ProfileManager::Instance();
  EXPECT_EQ(profiles.GetLocalSettings()->numLaunches, 2);
  EXPECT_EQ(profiles.GetProfile()->CompletedTutorialChapters(),
            std::vector<kiv::String>{kiv::String("Basic_Controls_Save")});
  EXPECT_EQ(profiles.GetCloudSaveDate(), 1767312000);
  game.Shutdown();
}

TEST_F(GameManagersTest, ResetClassesRenewsTheLevelScopedStateAndKeepsTheTextureLoaderBetweenLevels) {
  WriteGui({});
  WriteDatabases();
  for (const bool final : {false, true}) {
    Game game;
    game.Start();
    game.InitManagers();
    // Marks on the objects that must be new afterwards, and on the one that must stay.
    ps::ParticleMgr* particles = ps::ParticleMgr::Instance();
    particles->poolCap = 3;
    kiv::scene::ModelLoader::Instance().trimCountdown = 4242;
    kiv::anim::AnimationCache::Instance().Get(kiv::String("missing_anim"));
    ASSERT_EQ(kiv::anim::AnimationCache::Instance().Size(), 1u);
    kiv::video::TextureLoader::Instance().previewWidth = 77;
    new CollisionMeshLoader();
    new CollisionDefCache();

    game.ResetClasses(final);
    ASSERT_NE(ps::ParticleMgr::Instance(), nullptr) << final;
    EXPECT_EQ(ps::ParticleMgr::Instance()->poolCap, 0xFFFFFFFFu) << final;
    EXPECT_EQ(ps::ParticleMgr::Instance()->axisCacheMask, 7u) << final;
    EXPECT_FLOAT_EQ(ps::ParticleMgr::Instance()->globalNear, 0.3f) << final;
    EXPECT_EQ(TrailPool::Instance(), nullptr) << final;
    EXPECT_EQ(CollisionMeshLoader::Instance(), nullptr) << final;
    EXPECT_EQ(CollisionDefCache::Instance(), nullptr) << final;
    EXPECT_NE(kiv::scene::ModelLoader::Instance().trimCountdown, 4242) << final;
    EXPECT_EQ(kiv::anim::AnimationCache::Instance().Size(), 0u) << final;
    EXPECT_EQ(kiv::video::TextureLoader::Instance().previewWidth == 77, !final) << final;
    EXPECT_EQ(LevelSequenceGraphMgr::Instance() != nullptr, !final) << final;
    EXPECT_EQ(MgrStatistics::Instance() != nullptr, !final) << final;
    game.Shutdown();
  }
}

TEST_F(GameManagersTest, ResetClassesEndsTheLevelTheGameHoldsAndItsPreRenderManagerWithIt) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  for (const bool gameplay : {true, false}) {
    game.SetLevel(std::make_unique<GameLevel>(game.Services().Level(), nullptr, gameplay));
    ASSERT_EQ(GameLevel::Current(), game.GetLevel());
    ASSERT_NE(PreRenderManager::Instance(), nullptr) << gameplay;
    game.ResetClasses(false);
    EXPECT_EQ(game.GetLevel(), nullptr) << gameplay;
    EXPECT_EQ(GameLevel::Current(), nullptr) << gameplay;
    // Between ordinary levels the pre-render manager outlives the level; a class reset ends it.
    EXPECT_EQ(PreRenderManager::Instance(), nullptr) << gameplay;
    EXPECT_FALSE(game.resettingClasses) << gameplay;
    EXPECT_FALSE(LevelFrameState::Instance().resettingClasses) << gameplay;
  }
  game.Shutdown();
}

TEST_F(GameManagersTest, ShutdownAfterAFailedOnlineStartClearsEveryGlobalAndASecondCallDoesNothing) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  // Without a data-centre host the online start-up fails at once and waits for its retry.
  ASSERT_TRUE(OnlineManager::Instance()->started);
  const OnlineInitializer& start = OnlineManager::Instance()->onlineInitializer;
  // The failure comes back through the client's worker thread: frames run until it has, at most
  // ten seconds.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!start.finished && std::chrono::steady_clock::now() < limit) {
    game.Update();
    std::this_thread::yield();
  }
  ASSERT_TRUE(start.finished);
  EXPECT_FALSE(start.initialised);
  EXPECT_TRUE(start.retryAllowed);
  // What the level and the loading steps leave for the next level (the frames above may have reached
  // the loading screen, which reads the state sets).
  if (!StateSetLibrary::Instance()) new StateSetLibrary();
  new PreRenderManager();
  game.Shutdown();
  EXPECT_EQ(StateSetLibrary::Instance(), nullptr);
  EXPECT_EQ(PreRenderManager::Instance(), nullptr);
  for (const Global& global : Globals()) EXPECT_FALSE(global.exists()) << global.name;
  EXPECT_EQ(kiv::StreamManager::Instance().MountCount(), 0u);

  // What exists after the shutdown is not the game's: a second call leaves it alone.
  kiv::StreamManager::Instance().Mount(kiv::String("gui"), kiv::String("bwick"));
  TrailPool trails;
  game.Shutdown();
  EXPECT_EQ(kiv::StreamManager::Instance().MountCount(), 1u);
  EXPECT_EQ(TrailPool::Instance(), &trails);
}

TEST_F(GameManagersTest, TheFramePollsTheInboxOnceItStartedAndTheBuddyTutorialIsCompleted) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  OnlineManager* online = OnlineManager::Instance();
  // The online manager holds the inbox the inbox library makes; the first successful merge after
  // the online client is ready starts it.
  ASSERT_NE(online->GetInbox(), nullptr);
  online->OnOnlineReady();
  online->standardProfile.NotifyProfileSynced(true, Json::Value(Json::objectValue));
  ASSERT_TRUE(online->GetInbox()->started);
  // A queued fetch arms the inbox's position of the start-up flags (the frame also runs the
  // start-ups' queues, so their count tells nothing of the inbox).
  const EventFlags* flags = EventFlags::Instance();
  game.Update();
  EXPECT_FALSE(flags->IsArmed(messaging::Inbox::kFetchEventPosition));
  EXPECT_TRUE(online->GetInbox()->inbox.fetchNow);
  ProfileManager::Instance()->GetProfile()->SetTutorialChapterCompleted(kiv::String("SaveTeamProfileBuddyUse"), true);
  game.Update();
  // One poll.
  EXPECT_TRUE(flags->IsArmed(messaging::Inbox::kFetchEventPosition));
  EXPECT_FALSE(online->GetInbox()->inbox.fetchNow);
  game.Shutdown();
}

// The Game's cloud auto-save reaches the game services' save-game library and opens its pop-ups
// through the pop-up gate onto the pop-up layer with priority 38, where a button's answer reaches the
// auto-save's close handler.
TEST_F(GameManagersTest, TheCloudAutoSavesPopUpsGoThroughTheGateOntoThePopUpLayer) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  CloudAutoSave* cloud = CloudAutoSave::Instance();
  ASSERT_NE(cloud, nullptr);
  ASSERT_NE(ScreenGroup::Instance(), nullptr);

  struct Case {
    CloudPopUpRequest::Kind kind;
    std::int32_t popUpKind;
  };
  for (const Case& c : {Case{CloudPopUpRequest::kConflict, GS_PopUpCloudSaveConflict::kPopUpKind},
                        Case{CloudPopUpRequest::kConfirmation, 42}}) {  // the cloud flow's confirmations
    CloudPopUpRequest request;
    request.kind = c.kind;
    request.answer = std::make_shared<std::int32_t>(-1);
    const std::shared_ptr<CloudSavePopUp> handle = cloud->OpenPopUp(request);
    ASSERT_TRUE(handle);
    std::int32_t answered = 0;
    kiv::ScopedConnection connection = handle->ConnectClosed([&] { answered = *request.answer; });
    const ScreenPtr screen = ScreenGroup::Instance()->FindScreen(c.popUpKind, GS_PopUp::kPopUpLayer);
    ASSERT_NE(screen, nullptr) << c.popUpKind;
    std::int32_t priority = -1;
    for (const auto& [listed, value] : ScreenGroup::Instance()->List(GS_PopUp::kPopUpLayer)->Entries()) {
      if (listed == screen) priority = value;
    }
    EXPECT_EQ(priority, CloudPopUpRequest::kPriority);
    std::static_pointer_cast<GS_PopUp>(screen)->Answer(2);
    EXPECT_EQ(answered, 2);
    connection.Disconnect();
  }
  game.Shutdown();
}

// The game's own wiring: a completed achievement is announced on the layer-13 queue, built from
// the game's "popups" GUI file, and the pop-ups' services answer for the Game.
TEST_F(GameManagersTest, AnAchievementIsAnnouncedOnTheTopQueueAndTheExitEndsTheRun) {
  WriteGui({});
  dir_.Write("gui/popups.bwick", testkit::PopUpsFile(testkit::PopUpLayoutStyle()));
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  GuiLayers* layers = GuiLayers::Instance();
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->Layers().GetLayer(GuiLayers::kTopQueueLayer)->GetPending(), layers->TopQueue().Container());
  EXPECT_EQ(layers->Layers().GetLayer(GuiLayers::kLowQueueLayer)->GetPending(), layers->LowQueue().Container());

  Achievement achievement;
  achievement.name = kiv::String("MARATHONER_1");
  achievement.kind = 0;
  achievement.level = 1;
  ProfileManager::Instance()->GetProfile()->OnAchievementProgress(achievement);
  ASSERT_EQ(layers->TopQueue().Queue().size(), 1u);
  EXPECT_EQ(layers->TopQueue().Queue()[0]->holdMs, 3000);
  EXPECT_EQ(layers->TopQueue().Queue()[0]->desc.showDirection, 1);
  EXPECT_EQ(layers->TopQueue().Queue()[0]->desc.content->GetName(), kiv::String("MARATHONER_1"));
  layers->Update(16);
  EXPECT_EQ(layers->TopQueue().Container()->GetChildCount(), 1u);

  // The exit question's answer reaches the Game.
  const std::shared_ptr<GS_PopUpExitGame> exit = GS_PopUpExitGame::Open();
  ASSERT_TRUE(exit);
  EXPECT_TRUE(game.exitQuestionOpen);
  EXPECT_EQ(GS_PopUpExitGame::Open(), nullptr);
  exit->OnBack();
  EXPECT_FALSE(game.exitQuestionOpen);
  EXPECT_FALSE(game.exitRequested);
  auto again = std::make_shared<GS_PopUpExitGame>();
  again->OnAccept();
  EXPECT_TRUE(game.exitRequested);
  game.Shutdown();
  EXPECT_EQ(GuiLayers::Instance(), nullptr);
}

}  // namespace

// The erase question of the options screen, through the Game's pop-up layer: three yeses ask the
// Game for its reset, and the next frame serves it: the profile is back at the state a first start
// gives it.
TEST_F(GameManagersTest, ThreeYesesToTheEraseQuestionsResetTheSaveOnTheNextFrame) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  ProfileManager& profiles = *ProfileManager::Instance();
  PlayerProfile& profile = *profiles.GetProfile();
  CurrencyManager& currencies = profile.Currencies();
  const std::int32_t freshBalance = currencies.GetAmount(CurrencyManager::kSoftCurrency);
  currencies.Earn(CurrencyManager::kSoftCurrency, 700, 0);
  profile.SetTutorialChapterCompleted(kiv::String("Basic_Controls_Save"), true);
  profile.totalPlayTime = 4000;
  game.Update();
  ASSERT_FALSE(profiles.IsProfileDirty()) << "the progress is on disk";

  const auto options = std::make_shared<GS_Options>(false);
  options->OnTabButton(kiv::String(GS_Options::kTabNames[5]));
  // The question on top of the pop-up layer, answered yes.
  const auto answerYes = [] {
    const ScreenList* list = ScreenGroup::Instance()->List(GS_PopUp::kPopUpLayer);
    ASSERT_NE(list, nullptr);
    std::shared_ptr<GS_PopUpConfirmation> question;
    for (const auto& [screen, priority] : list->Entries())
      if (priority == GS_Options::kErasePriority && !(screen->lifeFlags & ScreenBase::kCloseRequested))
        question = std::static_pointer_cast<GS_PopUpConfirmation>(screen);
    ASSERT_NE(question, nullptr);
    question->OnAccept();
  };
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(options->eraseStep, step);
    ASSERT_NO_FATAL_FAILURE(answerYes());
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), freshBalance + 700) << "not before the frame";
  }
  EXPECT_EQ(options->eraseStep, 0);
  EXPECT_TRUE(game.saveResetPending);

  game.Update();
  EXPECT_FALSE(game.saveResetPending);
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), freshBalance);
  EXPECT_TRUE(profile.CompletedTutorialChapters().empty());
  EXPECT_EQ(profile.totalPlayTime, 0u);
  // What is on disk is the fresh profile too.
  ProfileManager reread;
  reread.Load(nullptr);
  EXPECT_EQ(reread.GetProfile()->Currencies().GetAmount(CurrencyManager::kSoftCurrency), freshBalance);
  EXPECT_TRUE(reread.GetProfile()->CompletedTutorialChapters().empty());
  game.Shutdown();
}

// The inventory status is sent once the managers are ready, by the trackers the Game attached to
// its tracking hub: a first launch (the basic controls not yet done) with the fresh balance.
TEST_F(GameManagersTest, TheInventoryStatusIsQueuedWhenTheManagersAreReady) {
  WriteGui({});
  WriteDatabases();
  Game game;
  game.Start();
  game.InitManagers();
  AppTrackingManager* tracking = AppTrackingManager::Instance();
  ASSERT_NE(tracking, nullptr);
  std::vector<TrackingParams> sent;
  for (const TrackingParams& event : tracking->AddedEvents())
    if (event.eventId == InventoryStatusTracker::kEventId) sent.push_back(event);
  ASSERT_EQ(sent.size(), 1u);
  const auto value = [&sent](const char* name) {
    const auto found = sent[0].params.find(name);
    return found == sent[0].params.end() ? INT32_MIN : found->second->GetInt32();
  };
  EXPECT_EQ(value("inventory_trigger"), InventoryStatusTracker::kTriggerFirstLaunch);
  EXPECT_EQ(value("soft_currency1_balance"), CurrencyManager::Instance()->GetAmount(CurrencyManager::kSoftCurrency));
  game.Shutdown();
}
