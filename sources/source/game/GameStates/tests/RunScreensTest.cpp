// The run's screens as the game states give them: the revive pop-up opened through the pop-up gate,
// its accept spending the price only when the rings suffice and its decline handing the end of the
// run on by kind; the result screen, the tutorial's closing pop-up and the pause menu; the gift
// pop-up and the pop-ups that hold gifts back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameLevel/GameLevel.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_PauseMenu.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/PopUps/GS_PopUpGift.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"
#include "GameStates/RunScreensService.h"
#include "Inbox/Gifts/CCGift.h"
#include "Profile/CurrencyManager.h"
#include "Screens/ScreenManager.h"
#include "testkit/RoleFakes.h"

namespace {

class RunScreensTest : public ::testing::Test {
 protected:
  RunScreensTest() { ScreenGroup::SetOwner(std::make_shared<ScreenGroup>()); }
  ~RunScreensTest() override { ScreenGroup::SetOwner(nullptr); }
  static ReviveOffer Offer(std::int32_t kind, std::int32_t price, std::int32_t priority) {
    ReviveOffer offer;
    offer.kind = kind;
    offer.price = price;
    offer.priority = priority;
    offer.title = "$STR_POPUP_RESPAWN_TITLE";
    offer.body = "$STR_POPUP_RESPAWN_BODY";
    return offer;
  }

  ScreenManager screens_;
  PopUpGate gate_;
  RunScreensService service_;
};

TEST_F(RunScreensTest, TheReviveOfferReachesThePopUpLayerThroughTheGate) {
  service_.OpenRevivePopUp(Offer(0, 100, 27));
  const ScreenList* list = ScreenGroup::Instance()->List(2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Entries().size(), 1u);
  EXPECT_EQ(list->Entries()[0].second, 27);
  auto popUp =
      std::static_pointer_cast<GS_PopUpRevive>(ScreenGroup::Instance()->FindScreen(GS_PopUpRevive::kPopUpKind, 2));
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->Offer().price, 100);
  EXPECT_EQ(popUp->sceneName, "popups/generic_revive");
}

TEST_F(RunScreensTest, AcceptingSpendsThePriceOnlyWhenTheRingsSufficeAndNeverForANotEnoughOffer) {
  struct Case {
    std::int32_t kind, price, balance;
    bool accepted;
    std::int32_t balanceAfter;
  };
  for (const Case& c : {Case{0, 100, 150, true, 50}, Case{1, 100, 100, true, 0}, Case{2, 300, 299, false, 299},
                        Case{3, 100, 500, false, 500}, Case{4, 100, 500, false, 500}}) {
    CurrencyManager rings;
    rings.Earn(CurrencyManager::kSoftCurrency, c.balance, 0);
    GS_PopUpRevive popUp(Offer(c.kind, c.price, 27));
    popUp.OnAccept();
    EXPECT_EQ(popUp.Closed(), c.accepted) << c.kind;
    EXPECT_EQ(rings.GetAmount(CurrencyManager::kSoftCurrency), c.balanceAfter) << c.kind;
  }
}

TEST_F(RunScreensTest, DecliningClosesAndHandsTheEndOfTheRunOnByKind) {
  // The running level's rules record what the pop-up hands on.
  struct Declines : testkit::QuietMode {
    void DeclineRevive(std::int32_t kind) override { declined.push_back(kind); }
    std::vector<std::int32_t> declined;
  } rules;
  testkit::QuietBoosters boosters;
  testkit::RecordingHud hud;
  testkit::BareRoles roles;
  GameLevel level(roles.With(boosters, hud, rules), nullptr, false);
  const std::vector<std::int32_t>& declined = rules.declined;
  // The close or OK button, the back key, and the desktop's main-button key (Enter), which never
  // spends rings.
  CurrencyManager rings;
  rings.Earn(CurrencyManager::kSoftCurrency, 500, 0);
  enum Way { kButton, kBackKey, kMainButtonKey };
  for (Way way : {kButton, kBackKey, kMainButtonKey}) {
    for (std::int32_t kind : {0, 1, 2, 3, 4}) {
      GS_PopUpRevive popUp(Offer(kind, 100, 0));
      if (way == kButton) popUp.OnDecline();
      if (way == kBackKey) {
        EventRecord back;
        back.type = GS_PopUp::kBackEvent;
        EXPECT_TRUE(popUp.HandleEvent(back));
      }
      if (way == kMainButtonKey) {
        EXPECT_TRUE(popUp.PressMainButton());
      }
      EXPECT_TRUE(popUp.Closed()) << way << " " << kind;
      EXPECT_FALSE(popUp.PressMainButton()) << "answered: the key is no longer taken";
    }
  }
  EXPECT_EQ(declined, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
  EXPECT_EQ(rings.GetAmount(CurrencyManager::kSoftCurrency), 500);
}

TEST_F(RunScreensTest, TheResultScreenWaitsForItsTapAndTheTutorialPopUpSaysTheRunIsComplete) {
  for (bool tapped : {false, true}) {
    auto result = service_.MakeResultScreen(tapped);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->id, GS_ResultScreen::kStateId);
    EXPECT_EQ(std::static_pointer_cast<GS_ResultScreen>(result)->introSkipped, tapped);
    EXPECT_NE(result->lifeFlags & ScreenBase::kQueued, 0) << "it plays its opening transition";
  }
  auto popUp = service_.MakeTutorialBasicFlowPopUp();
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->groupKind, GS_PopUpTutorialBasicFlow::kPopUpKind);
  EXPECT_EQ(std::static_pointer_cast<GS_PopUpTutorialBasicFlow>(popUp)->Message(),
            kiv::String("$STR_TUTORIAL_BASICFLOW_BODY_COMPLEATE"));
}

TEST_F(RunScreensTest, ThePauseMenuSharesTheHudsResultHolder) {
  auto result = std::make_shared<std::int32_t>(5);
  auto menu = service_.MakePauseMenu(result);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->id, GS_PauseMenu::kStateId);
  EXPECT_EQ(std::static_pointer_cast<GS_PauseMenu>(menu)->GetResult(), result);
}

TEST_F(RunScreensTest, TheGiftPopUpIsTheGiftsOwnAndOnlyPopUpsOfTheBlockingKindsHoldGiftsBack) {
  // A screen whose state id is 2 is no pop-up: it holds nothing back.
  auto screen = std::make_shared<ScreenBase>();
  screen->id = 2;
  screens_.QueueScreen(screen, 2);
  screens_.Update(0);
  EXPECT_FALSE(service_.IsPopUpOpen(2, 2));
  EXPECT_FALSE(service_.IsPopUpOpen(23, 2));

  // A real mission information pop-up listed on the pop-up layer does.
  gate_.AddPopUp(std::make_shared<GS_PopUpMissionInfo>(kiv::String("default"), false), 0, GS_PopUp::kPopUpLayer);
  EXPECT_TRUE(service_.IsPopUpOpen(GS_PopUpMissionInfo::kKind, GS_PopUp::kPopUpLayer));
  EXPECT_FALSE(service_.IsPopUpOpen(GS_PopUpMissionInfo::kKind, 0)) << "another layer";

  const auto gift = std::make_shared<CCGift>();
  const std::shared_ptr<ScreenBase> popUp = service_.MakeGiftPopUp(gift, true);
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->groupKind, GS_PopUpGift::kPopUpKind);
  const auto* made = static_cast<const GS_PopUpGift*>(popUp.get());
  EXPECT_EQ(made->gift, gift);
  EXPECT_TRUE(made->isProgressReset);
  gate_.AddPopUp(popUp, 5, GS_PopUp::kPopUpLayer);
  EXPECT_TRUE(service_.IsPopUpOpen(GS_PopUpGift::kPopUpKind, GS_PopUp::kPopUpLayer));

  // Its closed signal reaches the handler once; a screen that is no pop-up gives no connection.
  int closes = 0;
  kiv::ScopedConnection connection = service_.ConnectPopUpClosed(popUp, [&closes] { ++closes; });
  EXPECT_TRUE(connection.IsConnected());
  EXPECT_FALSE(service_.ConnectPopUpClosed(screen, [&closes] { ++closes; }).IsConnected());
  std::static_pointer_cast<GS_PopUp>(popUp)->Close();
  std::static_pointer_cast<GS_PopUp>(popUp)->Close();
  EXPECT_EQ(closes, 1);
  screens_.Layer(2).Flush();
}

}  // namespace
