// The pointcuts in the running game: the pointcut manager the Game makes hands its pointcuts to the
// CRM manager of the game services, whose campaigns fire on them, and holds the launch until the
// tracking facade is ready.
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
#include "crm/CrmTracking.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/GameStage.h"
#include "testkit/GameStageData.h"
#include "testkit/WickWriter.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/TrackingManager.h"
#include "tracking/TrackingManagerImpl.h"
#include "vtwebtools/Json.h"

namespace {

class GameCrmTest : public testkit::GameStage {
 protected:
  GameCrmTest() {
    testkit::WriteLeastGameData(dir_);
    SetCrmEventSink([this](const std::shared_ptr<vtotv3::Event>& event) {
      crmLog_.push_back(event->GetStringParameter(vtotv3::kHasLoggedKey));
      return 1;
    });
    game_.Start();
    game_.InitManagers();
  }
  ~GameCrmTest() override {
    game_.Shutdown();
    SetCrmEventSink(nullptr);
  }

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
  // Starts the CRM with campaigns that fire on every section entered (online only) and on the
  // launch, and listens to their actions.
  void StartCrm(CrmManager& crm) {
    Json::Value configuration;
    ASSERT_EQ(vtwebtools::JsonReader::Parse(configuration, R"({"pointcut_actions":[
        {"id":"sections","offline":false,"frequency":1,"type":"launch_store","pointcuts":[{"name":"enter_section"}]},
        {"id":"launches","frequency":1,"type":"launch_url","url":"u","pointcuts":[{"name":"launch"}]}]})"),
              0);
    crm.AddListener(11, Keep, &actions_);
    crm.AddListener(12, Keep, &actions_);
    ASSERT_EQ(crm.Initialize(configuration, false), 0);
  }
  static void Keep(void* context, bool, const Json::Value& arguments) {
    static_cast<std::vector<Json::Value>*>(context)->push_back(arguments);
  }
  // The pointcut arguments of the actions dispatched so far, for one pointcut.
  std::vector<Json::Value> Dispatched(const std::string& pointcut) {
    CrmManager::GetInstance()->Update();
    std::vector<Json::Value> found;
    for (const Json::Value& action : actions_)
      if (action["pointcut_id"].asString() == pointcut) found.push_back(action["trigger_data"]);
    return found;
  }
  static std::vector<std::string> Sections(const std::vector<Json::Value>& arguments) {
    std::vector<std::string> sections;
    for (const Json::Value& a : arguments) sections.push_back(a["section"].asString());
    return sections;
  }
  // The times of the impressions the CRM counted.
  std::vector<std::uint32_t> Impressions() const {
    std::vector<std::uint32_t> times;
    for (const std::string& text : crmLog_) {
      Json::Value record;
      if (vtwebtools::JsonReader::Parse(record, text) == 0 &&
          record.get("1.Function Name", "").asString() == "AddImpressionsAndFatigueGroups-Actions")
        times.push_back(record["2.currentTimestamp"].asUInt());
    }
    return times;
  }

  std::vector<Json::Value> actions_;
  std::vector<std::string> crmLog_;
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
  EXPECT_TRUE(Dispatched("enter_section").empty());

  StartCrm(*crm);
  game_.Update();
  const std::vector<Json::Value> replayed = Dispatched("enter_section");
  EXPECT_EQ(Sections(replayed), std::vector<std::string>{"main_menu"}) << "fired online, as the campaign needs";
  const std::vector<std::uint32_t> impressions = Impressions();
  ASSERT_FALSE(impressions.empty());
  EXPECT_GE(impressions.back(), 1'800'000'000u) << "counted on the server's clock";

  // Entered after the start: sent at once, with the section and its user data.
  EXPECT_EQ(std::string(PointcutsMgr::Instance()->EnterSection(kiv::String("shop")).CStr()), "");
  const std::vector<Json::Value> records = Dispatched("enter_section");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.back()["section"].asString(), "shop");
  EXPECT_EQ(records.back()["user_data"].asString(), "enter_section_shop");
}

TEST_F(GameCrmTest, TheLaunchWaitsForTheTrackingFacadeAndTheCrm) {
  const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
  ASSERT_TRUE(crm);
  SynchroniseServerTime();
  PointcutsMgr* pointcuts = PointcutsMgr::Instance();
  ASSERT_NE(pointcuts, nullptr);
  ASSERT_TRUE(vtotv3::TrackingManager::GetInstance()) << "the game services made the tracking facade";

  EXPECT_EQ(std::string(pointcuts->FireLaunch().CStr()), PointcutsMgr::kPostponed);
  StartCrm(*crm);
  game_.Update();
  EXPECT_TRUE(pointcuts->launchSent);
  const std::vector<Json::Value> launches = Dispatched("launch");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_FALSE(launches[0]["resumed"].asBool());
  EXPECT_EQ(launches[0]["user_data"].asString(), "FirstTimeLaunchPointCut");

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

TEST_F(GameCrmTest, TheConfigurationsTrackingSectionReachesTheGamesTrackingFacade) {
  const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
  ASSERT_TRUE(crm);
  const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance();
  ASSERT_TRUE(tracking);
  Json::Value configuration;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(configuration, R"({"tracking":{"network_send_interval":90}})"), 0);
  ASSERT_EQ(crm->Initialize(configuration, true), 0);
  EXPECT_EQ(tracking->UpdateRemoteConfig(R"({"network_send_interval":90})"), 2) << "the text in force already";
  // The log actions' events and the refused rewards still count while the game is paused.
  for (const int type : {221908, 193503, 193595, 193597})
    EXPECT_TRUE(vtotv3::TrackingManagerImpl::IsIgnoredEventType(type)) << type;
}

}  // namespace
