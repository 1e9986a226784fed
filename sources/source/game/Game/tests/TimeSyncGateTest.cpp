// The time-sync gate: one waiting pop-up over the screens that need the server's time, closed once
// the time is there, and a way back to the lobby; and the client identifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Game/Game.h"
#include "Game/GameIdentity.h"
#include "Game/TimeSyncGate.h"
#include "GameStates/PopUps/GS_PopUpWaiting.h"
#include "testkit/ScreenHarness.h"

namespace {

// GoogleTest builds a new fixture for each test. The members are made in the order written and
// destroyed in reverse, so the gate goes first and the harness last.
class TimeSyncGateTest : public ::testing::Test {
 protected:
  testkit::ScreenHarness h_;
  Game game_;
  TimeSyncGate gate_;
};

TEST_F(TimeSyncGateTest, StackedGatedScreensShareOneWaitingPopUpThatClosesTheFrameAfterTheTimeArrives) {
  // The fixture only constructed the gate, so the gate must have made itself the instance.
  EXPECT_EQ(TimeSyncGate::Instance(), &gate_);
  h_.AddTexts({{"STR_WAITING_FOR_TIME_SYNC", "Waiting for the server's time"}, {"STR_UI_CANCEL", "Cancel"}});
  h_.Push({3, 17});
  // The gated screen 17 is on top of 3 and no time is set yet, so one update is enough to open the
  // pop-up.
  gate_.Update();
  const std::shared_ptr<GS_PopUpWaiting> popUp = gate_.WaitingPopUp();
  ASSERT_TRUE(popUp);
  EXPECT_EQ(popUp->Kind(), GS_PopUpWaiting::kTimeSyncKind);
  EXPECT_EQ(popUp->Caption(), kiv::String("Waiting for the server's time"));
  EXPECT_EQ(popUp->ButtonText(), kiv::String("Cancel"));
  h_.Push({18});
  // A second gated screen now covers the first. Updating twice shows that neither the new screen
  // nor a repeated frame opens another pop-up.
  gate_.Update();
  gate_.Update();
  EXPECT_EQ(ScreenGroup::Instance()->FindScreen(GS_PopUpWaiting::kTimeSyncKind, TimeSyncGate::kPopUpLayer), popUp);
  std::vector<testkit::ScreenHarness::PopUp> queued = h_.TakePopUps();
  // Three updates over two gated screens have queued a single pop-up.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].screen, popUp);
  EXPECT_EQ(queued[0].priority, TimeSyncGate::kPopUpPriority);

  h_.SetServerTime(1'800'000'000);
  // Setting the time closes nothing by itself; the gate notices it in its next Update.
  EXPECT_FALSE(popUp->Closed());
  gate_.Update();
  EXPECT_TRUE(popUp->Closed());
  EXPECT_FALSE(gate_.WaitingPopUp());
  h_.Screens().Update(16);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{3, 17, 18}));
  gate_.Update();
  // The first pop-up was already taken from the queue above, so an entry here would be a new one.
  EXPECT_TRUE(h_.TakePopUps().empty());
}

TEST_F(TimeSyncGateTest, OnlyAGatedScreenOnTopThatIsNotClosingIsWaitedFor) {
  gate_.Update();  // empty layer: the empty screen (id 0) is never gated
  EXPECT_FALSE(gate_.WaitingPopUp());
  // Screen 17 is gated but lies under 16, which is not, so nothing is waited for.
  h_.Push({17, 16});
  gate_.Update();
  EXPECT_FALSE(gate_.WaitingPopUp());
  h_.Screens().Layer(0).Stack().back()->lifeFlags |= ScreenBase::kCloseRequested;
  h_.Push({18});
  h_.Screens().Layer(0).Stack().back()->lifeFlags |= ScreenBase::kCloseRequested;
  // Screens 16 and 18 are both closing now, while the gated 17 below them is not. Still no pop-up
  // opens, so the gate does not look past a closing top screen to the ones under it.
  gate_.Update();
  EXPECT_FALSE(gate_.WaitingPopUp());
  EXPECT_TRUE(h_.TakePopUps().empty());
}

TEST_F(TimeSyncGateTest, CancelReturnsToTheLobbyWithoutReopening) {
  h_.Push({1, 3, 16, 17});
  gate_.Update();
  ASSERT_TRUE(gate_.WaitingPopUp());
  // This copy keeps the pop-up alive after the gate lets go of it, so that Closed() can still be
  // asked below.
  std::shared_ptr<GS_PopUpWaiting> popUp = gate_.WaitingPopUp();
  popUp->Dismiss();
  // Cancel marks what lies above screen 3: of 1, 3, 16 and 17 the last two close, and they leave
  // the stack at the next screen update.
  EXPECT_EQ(h_.Closing(0), (std::vector<std::int32_t>{16, 17}));
  EXPECT_FALSE(gate_.WaitingPopUp());
  EXPECT_TRUE(popUp->Closed());
  gate_.Update();  // the gated screen is on its way out
  EXPECT_FALSE(gate_.WaitingPopUp());
  h_.Screens().Update(16);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{1, 3}));
}

TEST_F(TimeSyncGateTest, CancelWithoutALobbyOrAfterTheTimeArrivedClosesNothing) {
  h_.Push({17});
  gate_.Update();
  gate_.WaitingPopUp()->Dismiss();
  EXPECT_TRUE(h_.Closing(0).empty());
  EXPECT_FALSE(gate_.WaitingPopUp());

  // The stack is now 17, 3, 18: there is a lobby to return to, so this half depends on the time
  // alone.
  h_.Push({3, 18});
  gate_.Update();
  ASSERT_TRUE(gate_.WaitingPopUp());
  h_.SetServerTime(1'800'000'000);
  // Dismiss comes before the gate has had an update to see the new time, so the cancel itself has
  // to check the time.
  gate_.WaitingPopUp()->Dismiss();
  EXPECT_TRUE(h_.Closing(0).empty());
}

TEST(ClientIdTest, FiveFieldsJoinedByFourColons) {
  const std::string id = BuildClientId();
  // The count also catches a field that contains a colon of its own, which would shift the fields
  // after it.
  EXPECT_EQ(std::count(id.begin(), id.end(), ':'), 4);
  EXPECT_EQ(id, kNumericProductCode + ":" + kNumericGameCode + ":" + GetGameVersion() + ":ios:appstore");
}

}  // namespace
