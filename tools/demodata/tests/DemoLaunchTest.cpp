// The program's launch on the demo data, headless and in the process (so that the sanitizers of the
// test build watch it): the real Game starts, the splash runs the manager start-up, which reads the
// GUI files and the enciphered game databases the demo-data tool wrote, and the run ends at its last
// frame with a shutdown that leaves no manager behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game/Game.h"
#include "GameLevel/MissionBossDef.h"
#include "GameServices/GameServices.h"
#include "Online/CrmConfigMgr.h"
#include "Online/OnlineManager.h"
#include "Particles/ParticleMgr.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileManager.h"
#include "Achievements/AchievementsDB.h"
#include "Rewards/RewardsManager.h"
#include "Screens/ScreenManager.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/storage/ConfigStore.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "video/technique/TechniqueCache.h"
#include "vtwebtools/Json.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

class GlDemoLaunch : public testkit::TempDirTest {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
  GlDemoLaunch() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = fs::current_path();
    fs::create_directories(dir_.Path() / "documents");
    kiv::PlatformConfig::Instance().applicationRoot = BREVANE_DEMO_DATA_DIR;
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    // The game runs in the shared demo folder: its preferences (the user defaults) and caches stay
    // in this test's own folder, out of the data and of other tests running at the same time.
    kiv::PlatformConfig::Instance().preferences = (dir_.Path() / "preferences").string();
    kiv::PlatformConfig::Instance().caches = (dir_.Path() / "caches").string();
    kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain").string();
    ios::ResetPlatformQueryCache();
    kiv::StreamManager::Destroy();
    // A launch starts on a fresh process: no techniques of an earlier test in this one.
    kiv::video::TechniqueCache::Destroy();
  }
  ~GlDemoLaunch() override {
    kiv::StreamManager::Destroy();
    fs::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  kiv::PlatformConfig saved_;
  fs::path previous_;
};

TEST_F(GlDemoLaunch, TheSplashStartsTheManagersOnTheDemoDataAndTheLastFrameShutsEverythingDown) {
  testkit::LogCapture log;
  app::GameRunOptions options;
  options.frames = 8;
  options.width = 160;
  options.height = 90;
  // Records what the manager start-up read before the shutdown ends it.
  std::vector<std::string> packs;
  // The configuration's initial values, and the CRM start-up's default configuration as the
  // stream registry gives it (deciphered in the config store's format).
  struct CrmSeen {
    std::int32_t coins = 0;
    std::vector<std::int32_t> prices;
    std::int32_t syncPeriodMs = 0;
    std::string defaultConfig;
  } crm;
  // The story missions the level data brought ("index:kind:location:goals", "U" when unlocked),
  // the stars the second location needs, the boss's patterns and the first location's scene.
  struct MissionsSeen {
    std::vector<std::string> missions;
    std::uint32_t secondLocationStars = 0;
    std::size_t bossPatterns = 0;
    bool firstLocationScene = false;
  } seen;
  options.makeGame = [&packs, &crm, &seen](kiv::FrameTimer::Clock clock) {
    class Probe : public Game {
     public:
      Probe(kiv::FrameTimer::Clock clock, std::vector<std::string>* packs, CrmSeen* crm, MissionsSeen* seen)
          : Game(std::move(clock)), packs_(packs), crm_(crm), seen_(seen) {}
      void Shutdown() override {
        if (const MissionManager* missions = MissionManager::Instance()) {
          for (const auto& [index, definition] : missions->Missions()) {
            seen_->missions.push_back(std::to_string(index) + ":" + std::to_string(definition->levelType) + ":" +
                                      std::to_string(definition->location->id) + ":" +
                                      std::to_string(definition->starGoalCount) +
                                      (missions->IsMissionUnlocked(index) ? "U" : ""));
          }
          seen_->secondLocationStars = missions->GetStarsToUnlock(1);
          if (const LevelDefinition* boss = missions->GetMissionDefinition(5); boss && boss->boss)
            seen_->bossPatterns = boss->boss->attackPatterns.size();
        }
        seen_->firstLocationScene = kiv::StreamManager::Instance().Exists(kiv::String("mvl.bmirel"));
        if (const RewardsManager* rewards = RewardsManager::Instance())
          for (const auto& pack : rewards->Packs())
            packs_->push_back(std::string(pack->name.CStr()) + ":" + std::to_string(pack->logics.size()));
        // The achievements with their rewards, the first one's taken from its pack.
        if (const AchievementsDB* achievements = AchievementsDB::Instance())
          for (const auto& achievement : achievements->Achievements())
            packs_->push_back(std::string(achievement->name.CStr()) + "=" + std::to_string(achievement->reward));
        if (const CrmConfigMgr* config = CrmConfigMgr::Instance()) {
          crm_->coins = config->initialCoins;
          crm_->prices = config->revivePrices;
          crm_->syncPeriodMs = config->syncPeriodMs;
        }
        kiv::StreamManager& streams = kiv::StreamManager::Instance();
        const kiv::String name("crmconfig.xtea");
        if (streams.Exists(name)) {
          std::unique_ptr<kiv::IStream> stream = streams.CreateStream(name);
          if (stream && (stream->IsOpen() || stream->Open())) {
            std::vector<std::uint8_t> bytes(stream->GetSize());
            bytes.resize(bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
            ConfigStore::DecryptBlob(bytes.data(), bytes.data() + bytes.size(), crm_->defaultConfig);
          }
        }
        Game::Shutdown();
      }

     private:
      std::vector<std::string>* packs_;
      CrmSeen* crm_;
      MissionsSeen* seen_;
    };
    return std::unique_ptr<Game>(std::make_unique<Probe>(std::move(clock), &packs, &crm, &seen));
  };
  EXPECT_EQ(app::RunGame(options, nullptr), 0);

  EXPECT_EQ(log.Count("[Game] managers ready"), 1u);
  // The GUI folder inside the packed archive holds images and a font too: only "hud", the in-run
  // HUD's "ingame_controls", the language template's "options", the pop-ups' four files, the run's
  // "cinematic", "ingame" and "result_screen", the menus' "lobby", "level_select", "team_profile",
  // "achievements" and "gacha", the connect panel's "vt_connect", the story dialogs' "story_dialog" and
  // the tutorial's "tutorial", "tutorial_booster" and "tutorial_character" are preloaded (the options'
  // scenes share the language template's "options").
  EXPECT_EQ(log.Count("[Game] GUI file preloaded: "), 20u);
  EXPECT_EQ(log.Count("[Game] GUI file preloaded: result_screen"), 1u);
  for (const char* menu :
       {"lobby", "level_select", "team_profile", "achievements", "gacha", "story_dialog", "vt_connect"})
    EXPECT_EQ(log.Count(std::string("[Game] GUI file preloaded: ") + menu), 1u) << menu;
  EXPECT_EQ(log.Count("[Game] GUI file preloaded: hud"), 1u);
  EXPECT_EQ(log.Count("[Game] GUI file preloaded: ingame_controls"), 1u);
  EXPECT_EQ(log.Count("[Game] GUI file preloaded: options"), 1u);
  for (const char* popUps :
       {"popups", "mission_info", "cloud_save", "tutorial_popup", "tutorial_booster", "tutorial_character"})
    EXPECT_EQ(log.Count(std::string("[Game] GUI file preloaded: ") + popUps), 1u) << popUps;
  // "tutorial" and the three named above.
  EXPECT_EQ(log.Count("[Game] GUI file preloaded: tutorial"), 4u);
  ASSERT_EQ(packs.size(), 7u + 33u);
  EXPECT_EQ(std::vector<std::string>(packs.begin(), packs.begin() + 7),
            (std::vector<std::string>{"demo_pack:3", "demo_mission_0:3", "demo_mission_2:3", "demo_mission_3:3",
                                      "demo_mission_4:4", "demo_welcome:3", "ACHIEVEMENT_PACK_MARATHONER_0:1"}));
  EXPECT_EQ(packs[7], "MARATHONER_0=150");
  EXPECT_EQ(packs[8], "MARATHONER_1=200");
  EXPECT_EQ(packs.back(), "SUPERSTAR_2=300");
  EXPECT_EQ(crm.coins, 500);
  EXPECT_EQ(crm.prices, (std::vector<std::int32_t>{100, 200, 300}));
  EXPECT_EQ(crm.syncPeriodMs, 300000);
  Json::Value defaultConfig;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(defaultConfig, crm.defaultConfig), 0) << crm.defaultConfig;
  EXPECT_TRUE(defaultConfig["offline_store"].isObject());
  // The tutorial, the demo level, missions 2 to 4 each after the one before, and the boss after 4
  // in the second location; a new game unlocks the missions without a predecessor or a requirement.
  EXPECT_EQ(seen.missions,
            (std::vector<std::string>{"0:4:0:0U", "1:0:0:3U", "2:0:0:1", "3:0:0:1", "4:0:0:1", "5:3:1:1"}));
  EXPECT_EQ(seen.secondLocationStars, 6u);
  EXPECT_EQ(seen.bossPatterns, 1u);
  EXPECT_TRUE(seen.firstLocationScene);
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
    EXPECT_EQ(line.find("[Game] the game database"), std::string::npos) << line;
  }
  // The run ended: no game and none of its managers.
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_EQ(ProfileManager::Instance(), nullptr);
  EXPECT_EQ(OnlineManager::Instance(), nullptr);
  EXPECT_EQ(GameServices::Instance(), nullptr);
  EXPECT_EQ(ps::ParticleMgr::Instance(), nullptr);
  EXPECT_EQ(ScreenManager::Instance(), nullptr);
}

}  // namespace
}  // namespace demodata_test
