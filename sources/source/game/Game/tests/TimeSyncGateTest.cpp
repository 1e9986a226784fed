// The time-sync gate: one waiting pop-up over the screens that need the server's time, closed once
// the time is there, and a way back to the lobby; and the client identifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Game/GameIdentity.h"
#include "Game/TimeSyncGate.h"
#include "GameStates/PopUps/GS_PopUpWaiting.h"
#include "Online/TimerManager.h"
#include "ScreenFixture.h"

namespace {

class TimeSyncGateTest : public GameScreensStage {
 protected:
  TimerManager timer_;
  TimeSyncGate gate_;
};

TEST_F(TimeSyncGateTest, StackedGatedScreensShareOneWaitingPopUpThatClosesTheFrameAfterTheTimeArrives) {
  EXPECT_EQ(TimeSyncGate::Instance(), &gate_);
  Push({3, 17});
  gate_.Update();
  const std::shared_ptr<GS_PopUpWaiting> popUp = gate_.WaitingPopUp();
  ASSERT_TRUE(popUp);
  EXPECT_EQ(popUp->Kind(), GS_PopUpWaiting::kTimeSyncKind);
  EXPECT_EQ(popUp->Caption(), kiv::String("STR_WAITING_FOR_TIME_SYNC"));  // no text table: the key stands
  EXPECT_EQ(popUp->ButtonText(), kiv::String("STR_UI_CANCEL"));
  Push({18});
  gate_.Update();
  gate_.Update();
  EXPECT_EQ(ScreenGroup::Instance()->FindScreen(GS_PopUpWaiting::kTimeSyncKind, TimeSyncGate::kPopUpLayer), popUp);
  std::vector<PopUpLayerProbe::Entry> queued = TakePopUps();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].screen, popUp);
  EXPECT_EQ(queued[0].priority, TimeSyncGate::kPopUpPriority);

  timer_.clockReference = 1;  // any reference: synchronised
  EXPECT_FALSE(popUp->Closed());
  gate_.Update();
  EXPECT_TRUE(popUp->Closed());
  EXPECT_FALSE(gate_.WaitingPopUp());
  screens_.Update(16);
  EXPECT_EQ(StackIds(), (std::vector<std::int32_t>{3, 17, 18}));
  gate_.Update();
  EXPECT_TRUE(TakePopUps().empty());
}

TEST_F(TimeSyncGateTest, OnlyAGatedScreenOnTopThatIsNotClosingIsWaitedFor) {
  gate_.Update();  // empty layer: the empty screen (id 0) is never gated
  EXPECT_FALSE(gate_.WaitingPopUp());
  Push({17, 16});
  gate_.Update();
  EXPECT_FALSE(gate_.WaitingPopUp());
  screens_.Layer(0).Stack().back()->lifeFlags |= ScreenBase::kCloseRequested;
  Push({18});
  screens_.Layer(0).Stack().back()->lifeFlags |= ScreenBase::kCloseRequested;
  gate_.Update();
  EXPECT_FALSE(gate_.WaitingPopUp());
  EXPECT_TRUE(TakePopUps().empty());
}

TEST_F(TimeSyncGateTest, CancelReturnsToTheLobbyWithoutReopening) {
  Push({1, 3, 16, 17});
  gate_.Update();
  ASSERT_TRUE(gate_.WaitingPopUp());
  std::shared_ptr<GS_PopUpWaiting> popUp = gate_.WaitingPopUp();
  popUp->Dismiss();
  EXPECT_EQ(Closing(), (std::vector<std::int32_t>{16, 17}));
  EXPECT_FALSE(gate_.WaitingPopUp());
  EXPECT_TRUE(popUp->Closed());
  gate_.Update();  // the gated screen is on its way out
  EXPECT_FALSE(gate_.WaitingPopUp());
  screens_.Update(16);
  EXPECT_EQ(StackIds(), (std::vector<std::int32_t>{1, 3}));
}

TEST_F(TimeSyncGateTest, CancelWithoutALobbyOrAfterTheTimeArrivedClosesNothing) {
  Push({17});
  gate_.Update();
  gate_.WaitingPopUp()->Dismiss();
  EXPECT_TRUE(Closing().empty());
  EXPECT_FALSE(gate_.WaitingPopUp());

  Push({3, 18});
  gate_.Update();
  ASSERT_TRUE(gate_.WaitingPopUp());
  timer_.clockReference = 1;  // any reference: synchronised
  gate_.WaitingPopUp()->Dismiss();
  EXPECT_TRUE(Closing().empty());
}

TEST(ClientIdTest, FiveFieldsJoinedByFourColons) {
  const std::string id = BuildClientId();
  EXPECT_EQ(std::count(id.begin(), id.end(), ':'), 4);
  EXPECT_EQ(id, kNumericProductCode + ":" + kNumericGameCode + ":" + GetGameVersion() + ":ios:appstore");
}

}  // namespace
