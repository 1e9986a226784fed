// The inbox gifts in the running game: a CRM gift that the pointcut manager's gift handler hands
// to the inbox is applied by the lobby's frame once the level select is on top, with its pop-up
// queued; a profile-reset gift asks the game for its save reset and, after it, for the gift pop-up
// once; the reset gift reaches tracking once the reset has run, with the fresh balance.
#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Game.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_LevelSelect.h"
#include "Inbox/InboxMessages.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileManager.h"
#include "Profile/TrackingParams.h"
#include "Screens/ScreenManager.h"
#include "core/PlatformConfig.h"
#include "tracking/Value.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/GameStage.h"
#include "testkit/GameStageData.h"
#include "testkit/WickWriter.h"
#include "vtwebtools/Json.h"

namespace {

class GameGiftsTest : public testkit::GameStage {
 protected:
  GameGiftsTest() {
    testkit::WriteLeastGameData(dir_);
    game_.Start();
    game_.InitManagers();
    ProfileManager::Instance()->GetProfile()->SetTutorialChapterCompleted(kiv::String("SaveTeamProfileBuddyUse"), true);
    CrmConfigMgr::Instance()->appliedOnce = true;
  }
  ~GameGiftsTest() override { game_.Shutdown(); }

  // Makes the level select the only screen of the bottom layer.
  void ShowLevelSelect() {
    ScreenLayer& layer = game_.GetScreenManager()->Layer(0);
    layer.Flush();
    layer.Queue(std::make_shared<GS_LevelSelect>());
    game_.GetScreenManager()->Update(16);
    ASSERT_FALSE(layer.Stack().empty());
    ASSERT_EQ(layer.Stack().back()->id, GS_LevelSelect::kStateId);
  }
  // A CRM gift action as the CRM manager dispatches it to the pointcut manager's gift handler.
  static void Deliver(const char* action) {
    Json::Value value;
    ASSERT_EQ(vtwebtools::JsonReader::Parse(value, action), 0);
    PointcutsMgr* pointcuts = PointcutsMgr::Instance();
    ASSERT_NE(pointcuts, nullptr);
    ASSERT_TRUE(pointcuts->giftHandler);
    pointcuts->giftHandler(value);
  }
  static std::size_t Pending() { return ProfileManager::Instance()->GetLocalSettings()->PendingGiftCount(); }
  static std::size_t PopUps() {
    const PopUpGate* gate = PopUpGate::Instance();
    const ScreenGroup* group = ScreenGroup::Instance();
    return (gate ? gate->Held().size() : 0) + (group ? group->Count(2) : 0);
  }

  Game game_;
};

TEST_F(GameGiftsTest, TheLobbyFrameAppliesAPendingCrmGiftAndQueuesItsPopUp) {
  Deliver(R"({"item":"Booster_Magnet","quantity":2})");
  ASSERT_EQ(Pending(), 1u);
  std::vector<GameMessagePtr> stored;
  InboxMessages::Instance()->GetAll(stored);
  ASSERT_EQ(stored.size(), 1u);

  // Not while another screen is on top.
  const std::size_t popUps = PopUps();
  game_.Update();
  EXPECT_EQ(Pending(), 1u);

  ShowLevelSelect();
  game_.Update();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(InventoryMgr::Instance()->GetItemCount(ItemBooster(0)), 2);
  stored.clear();
  InboxMessages::Instance()->GetAll(stored);
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(PopUps(), popUps + 1);
}

TEST_F(GameGiftsTest, AProfileResetGiftRequestsTheSaveResetAndThePopUpAfterIt) {
  ShowLevelSelect();
  // A reset waits for nothing, not even the online configuration.
  CrmConfigMgr::Instance()->appliedOnce = false;
  Deliver(R"({"item":"Gift_Reset_Profile"})");
  game_.Update();
  EXPECT_TRUE(game_.saveResetPending);
  EXPECT_TRUE(game_.settingsResetPending);
  EXPECT_TRUE(game_.giftRestorePending);
  EXPECT_EQ(Pending(), 0u);

  // After the reset the lobby shows the reset's pop-up once and clears the flag.
  game_.saveResetPending = false;
  game_.settingsResetPending = false;
  ShowLevelSelect();
  const std::size_t popUps = PopUps();
  game_.Update();
  EXPECT_FALSE(game_.giftRestorePending);
  EXPECT_EQ(PopUps(), popUps + 1);
  game_.Update();
  EXPECT_EQ(PopUps(), popUps + 1);
}

TEST_F(GameGiftsTest, AResetGiftReachesTrackingWhenTheResetsPlayTimeUpdateRunsWithTheFreshBalance) {
  AppTrackingManager* tracking = AppTrackingManager::Instance();
  ASSERT_NE(tracking, nullptr);
  auto received = [tracking] {
    std::vector<TrackingParams> found;
    for (const TrackingParams& event : tracking->AddedEvents())
      if (event.eventId == 51817) found.push_back(event);
    return found;
  };
  CurrencyManager::Instance()->Earn(CurrencyManager::kSoftCurrency, 500, 0);
  ShowLevelSelect();
  Deliver(R"({"item":"Gift_Reset_Profile"})");
  game_.Update();
  ASSERT_TRUE(game_.saveResetPending);
  EXPECT_TRUE(received().empty()) << "reported after the reset, not before";

  game_.Update();  // the reset
  EXPECT_FALSE(game_.saveResetPending);
  const std::vector<TrackingParams> after = received();
  ASSERT_EQ(after.size(), 1u);
  const auto balance = after[0].params.find("soft_currency1_balance");
  ASSERT_NE(balance, after[0].params.end());
  ASSERT_TRUE(balance->second);
  EXPECT_EQ(balance->second->GetInt32(),
            static_cast<std::int32_t>(CurrencyManager::Instance()->GetAmount(CurrencyManager::kSoftCurrency)));
  EXPECT_NE(balance->second->GetInt32(), 500) << "the balance after the reset";
  game_.Update();
  EXPECT_EQ(received().size(), 1u);
}

}  // namespace
