// The pointcuts in the running game: the pointcut manager the Game makes hands its pointcuts to the
// CRM manager of the game services, and holds the launch until the tracking facade is ready.
#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Game.h"
#include "GameServices/GameServices.h"
#include "GameStates/GS_LevelSelect.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/TimerManager.h"
#include "Screens/ScreenManager.h"
#include "core/PlatformConfig.h"
#include "crm/CrmManager.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/GameStage.h"
#include "testkit/WickWriter.h"
#include "tracking/TrackingManager.h"

namespace {

class GameCrmTest : public testkit::GameStage {
 protected:
  GameCrmTest() {
    for (const char* name : {"sprites", "widgets", "loading"})
      dir_.Write(std::string("gui/") + name + ".bwick",
                 testkit::WickFile({testkit::WickNode("Label", "main").Bytes()}, name));
    const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
    for (const char* name : {"vexilshop", "vexildb", "leveldata", "vexilrewards"})
      dir_.Write(std::string("xml/") + name + ".xtea", testkit::EncipheredFile("<root/>", key));
    game_.Start();
    game_.InitManagers();
  }
  ~GameCrmTest() override { game_.Shutdown(); }

  // The server's clock is known (the configuration lets pointcuts through only then).
  static void SynchroniseServerTime() {
    TimerManager* timer = TimerManager::Instance();
    ASSERT_NE(timer, nullptr);
    timer->serverTime = 1'800'000'000;
    timer->OnResync(true, 0);
    ASSERT_TRUE(timer->IsSynchronised());
  }
  // Enters the level select (its entry fires "enter_section" for the main menu).
  void EnterLevelSelect() {
    ScreenLayer& layer = game_.GetScreenManager()->Layer(0);
    layer.Flush();
    layer.Queue(std::make_shared<GS_LevelSelect>());
    game_.GetScreenManager()->Update(16);
  }
  static std::vector<std::string> Sections(const std::vector<CrmManager::TriggerRecord>& records) {
    std::vector<std::string> sections;
    for (const CrmManager::TriggerRecord& r : records)
      if (r.pointcut == "enter_section") sections.push_back(r.arguments["section"].asString());
    return sections;
  }

  Game game_;
};

TEST_F(GameCrmTest, ASectionEnteredReachesTheServicesCrmManagerOnceItStarted) {
  ASSERT_NE(GameServices::Instance(), nullptr);
  const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
  ASSERT_TRUE(crm) << "the game services made the CRM manager";
  SynchroniseServerTime();
  game_.internetAvailable = true;

  // Before the CRM started the section waits.
  EnterLevelSelect();
  EXPECT_EQ(std::string(PointcutsMgr::Instance()->pendingSection.CStr()), "main_menu");
  EXPECT_TRUE(crm->Triggers().empty());

  ASSERT_EQ(crm->Initialize(Json::Value(Json::objectValue), false), 0);
  game_.Update();
  const std::vector<CrmManager::TriggerRecord> replayed = crm->Triggers();
  EXPECT_EQ(Sections(replayed), std::vector<std::string>{"main_menu"});
  ASSERT_FALSE(replayed.empty());
  EXPECT_TRUE(replayed.back().internet);
  EXPECT_GT(replayed.back().serverTime, 0);

  // Entered after the start: sent at once, with the section and its user data.
  EXPECT_EQ(std::string(PointcutsMgr::Instance()->EnterSection(kiv::String("shop")).CStr()), "");
  const std::vector<CrmManager::TriggerRecord> records = crm->Triggers();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().pointcut, "enter_section");
  EXPECT_EQ(records.back().arguments["section"].asString(), "shop");
  EXPECT_EQ(records.back().arguments["user_data"].asString(), "enter_section_shop");
}

TEST_F(GameCrmTest, TheLaunchWaitsForTheTrackingFacadeAndTheCrm) {
  const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
  ASSERT_TRUE(crm);
  SynchroniseServerTime();
  PointcutsMgr* pointcuts = PointcutsMgr::Instance();
  ASSERT_NE(pointcuts, nullptr);
  ASSERT_TRUE(vtotv3::TrackingManager::GetInstance()) << "the game services made the tracking facade";

  EXPECT_EQ(std::string(pointcuts->FireLaunch().CStr()), PointcutsMgr::kPostponed);
  ASSERT_EQ(crm->Initialize(Json::Value(Json::objectValue), false), 0);
  game_.Update();
  EXPECT_TRUE(pointcuts->launchSent);
  std::size_t launches = 0;
  for (const CrmManager::TriggerRecord& r : crm->Triggers()) {
    if (r.pointcut != "launch") continue;
    ++launches;
    EXPECT_FALSE(r.arguments["resumed"].asBool());
    EXPECT_EQ(r.arguments["user_data"].asString(), "FirstTimeLaunchPointCut");
  }
  EXPECT_EQ(launches, 1u);

  // The game's pause and its return reach the tracking manager.
  {
    const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance();
    EXPECT_TRUE(tracking->IsResumed());
    game_.Pause();
    EXPECT_FALSE(tracking->IsResumed());
    game_.OnBecomeActive();
    EXPECT_TRUE(tracking->IsResumed());
  }

  // Without the tracking facade a resume waits.
  GameServices::Destroy();
  ASSERT_FALSE(vtotv3::TrackingManager::GetInstance());
  EXPECT_EQ(std::string(pointcuts->FireResume().CStr()), PointcutsMgr::kPostponed);
}

}  // namespace
