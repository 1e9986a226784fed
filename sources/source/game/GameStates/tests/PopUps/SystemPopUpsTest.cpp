// The fixed system pop-ups: the exit question, the connectivity error, the customer-care restore,
// the waiting box and the tutorial's tap hint.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpCustomerCareRestore.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "GameStates/PopUps/GS_PopUpWaiting.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "GameStates/PopUps/TapHintPopUp.h"
#include "GameStates/StartupScreens.h"
#include "Profile/AppTrackingManager.h"
#include "ios/PlatformQueries.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TextsWriter.h"

namespace {

// Records every call in one list, so a test can check the order of calls as well as their number.
class FakeServices final : public PopUpServices {
 public:
  void PrepareForExit() override { calls.push_back("exit"); }
  // Returns true only when no question was open, and leaves the flag raised in either case. That
  // result is what lets the exit question refuse a second opening.
  bool RaiseExitQuestion() override {
    calls.push_back("raise");
    const bool was = questionOpen;
    questionOpen = true;
    return !was;
  }
  void ClearExitQuestion() override {
    calls.push_back("clear");
    questionOpen = false;
  }
  bool questionOpen = false;
  // Returns true for the first release and false afterwards, until a test sets the hold again. The
  // call is recorded both times.
  bool ReleaseHintHold() override {
    calls.push_back("release");
    const bool was = hold;
    hold = false;
    return was;
  }
  void HideTutorialPopUp() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
  bool hold = true;
};

class SystemPopUpsTest : public ::testing::Test {
 protected:
  SystemPopUpsTest() {
    const testkit::PopUpLayoutStyle style;
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(style)));
    EXPECT_TRUE(h_.LoadGuiFile("cloud_save", testkit::CloudSaveFile(style)));
    EXPECT_TRUE(h_.LoadGuiFile("tutorial_popup", testkit::TutorialPopUpFile(style)));
    PopUpServices::Install(&services_);
  }
  // The installed pointer refers to a member, so it is withdrawn before the members are destroyed.
  ~SystemPopUpsTest() override { PopUpServices::Install(nullptr); }

  void Show(const std::shared_ptr<GS_PopUp>& popUp, std::int32_t priority) {
    gate_.AddPopUp(popUp, priority, GS_PopUp::kPopUpLayer);
    // The frames let the slide-in finish, so that clicks by path meet the widgets in their final
    // place.
    h_.Frames(24);  // slid in
  }
  std::vector<ScreenPtr> Shown() { return h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack(); }
  std::string LabelText(const char* path) {
    const auto* label = kiv::Cast<LabelWidget>(h_.Find(path).get());
    // A dash marks a path that leads to no label, which keeps it apart from a label whose text is
    // empty.
    return label ? std::string(label->GetText().View()) : "-";
  }

  testkit::ScreenHarness h_;
  PopUpGate gate_;
  FakeServices services_;
  std::string table_;
};

TEST_F(SystemPopUpsTest, BackDeclinesTheExitQuestionAndLetsItBeAskedAgain) {
  const std::shared_ptr<GS_PopUpExitGame> first = GS_PopUpExitGame::Open();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Kind(), 0);
  // The refused attempt still asks the services to raise the flag, which explains the second
  // "raise" in the expected calls although only one pop-up is listed.
  EXPECT_EQ(GS_PopUpExitGame::Open(), nullptr) << "one question at a time";
  h_.Frames(24);
  EXPECT_EQ(h_.PopUps().size(), 1u);
  EXPECT_EQ(h_.PopUps()[0].priority, GS_PopUpExitGame::kPriority);
  EXPECT_TRUE(h_.Back());
  // The second key press is consumed but not answered again: the list below has a single "clear".
  EXPECT_TRUE(h_.Back()) << "the pop-up still takes the key in its last frame";
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"raise", "raise", "clear"}));
  h_.Frames(2);
  // This opening succeeds because declining lowered the flag. Had it stayed up, the result would
  // be null, as in the second attempt above.
  const std::shared_ptr<GS_PopUpExitGame> second = GS_PopUpExitGame::Open();
  ASSERT_TRUE(second);
  h_.Frames(24);
  EXPECT_TRUE(h_.Click("btn_accept"));
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"raise", "raise", "clear", "raise", "exit"}));
  EXPECT_TRUE(services_.questionOpen) << "accepting leaves the flag raised";
}

TEST_F(SystemPopUpsTest, LeavingTheGameTellsTrackingOfThePauseBeforeTheExitIsPrepared) {
  AppTrackingManager tracking;
  // The pause signal writes into the same list as the fake services. That makes the order between
  // two otherwise separate objects visible: "pause" must stand before "exit".
  kiv::ScopedConnection paused = tracking.Hub().sigPause.Connect([this] { services_.calls.push_back("pause"); });
  ASSERT_TRUE(GS_PopUpExitGame::Open());
  h_.Frames(24);
  EXPECT_TRUE(h_.Click("btn_accept"));
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"raise", "pause", "exit"}));
  EXPECT_FALSE(tracking.Active());
  // A declined question pauses nothing.
  h_.Frames(2);
  services_.calls.clear();
  // Accepting left the flag raised, so it is lowered by hand. Otherwise the next opening would be
  // refused.
  services_.questionOpen = false;
  ASSERT_TRUE(GS_PopUpExitGame::Open());
  h_.Frames(24);
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"raise", "clear"}));
}

TEST_F(SystemPopUpsTest, TheConnectivityErrorClosesTheWaitingOnlinePopUpsAndLeavesTheOthers) {
  std::vector<std::shared_ptr<GS_PopUpMessage>> waiting;
  // The first four kinds are the ones the error closes. Kind 2 comes last as the counterexample,
  // so index 4 means the survivor in all the checks below.
  for (const std::int32_t kind : {11, 14, 17, 18, 2}) {
    waiting.push_back(std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), nullptr, kind));
    gate_.AddPopUp(waiting.back(), 10, GS_PopUp::kPopUpLayer);
  }
  h_.Frame();
  auto error = std::make_shared<GS_PopUpNoConnectivity>(kiv::String("$STR_NO"), kiv::String());
  EXPECT_EQ(error->ButtonLabel(), kiv::String("$STR_CAPITAL_OK"));
  EXPECT_EQ(error->Caption(), kiv::String(GS_PopUpNoConnectivity::kCaption));
  Show(error, GS_PopUpNoConnectivity::kPriority);
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{error});
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(waiting[i]->Presence(), GS_PopUp::kClosing) << waiting[i]->Kind();
    // The close is requested but not yet carried out: the pop-ups are hidden, and a hidden one is
    // dropped only after coming up again.
    EXPECT_TRUE(waiting[i]->lifeFlags & ScreenBase::kCloseRequested);
  }
  EXPECT_NE(waiting[4]->Presence(), GS_PopUp::kClosing);
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(h_.Emitters("sfx_ui_select"), 2) << "its own select sound and the button's";
  h_.Frames(30);
  // With the error gone the survivor is on top, and the four closing ones are still listed beneath
  // it, which makes five.
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{waiting[4]});
  // The closed ones wait in the list until they come up again, and then go.
  EXPECT_EQ(h_.PopUps().size(), 5u);
  // Answering the survivor clears the way for the four others. The frames that follow give each of
  // them its turn to come up and leave.
  waiting[4]->OnAccept();
  h_.Frames(12);
  EXPECT_TRUE(h_.PopUps().empty());
  EXPECT_TRUE(Shown().empty());
  // Closed is true only for a pop-up that was answered. The four taken down by the error have the
  // closing presence without it, so code that waits for an answer can tell the cases apart.
  for (const auto& popUp : waiting) EXPECT_FALSE(popUp->Closed() && popUp != waiting[4]) << "closed, not answered";
}

TEST_F(SystemPopUpsTest, AMandatoryRestoreRefusesBackAndAnOptionalOneCancels) {
  testkit::LogCapture log;
  SaveSummary offered;
  offered.stars = 12;
  offered.characters = 3;
  offered.buddies = 4;
  // The answer is shared between the test and the pop-up and starts at -1, meaning none yet.
  // Accepting writes 1 and cancelling writes 2.
  auto mandatoryAnswer = std::make_shared<std::int32_t>(-1);
  auto mandatory = std::make_shared<GS_PopUpCustomerCareRestore>(mandatoryAnswer, false, offered);
  Show(mandatory, GS_PopUpCustomerCareRestore::kPriority);
  EXPECT_TRUE(h_.Back());
  EXPECT_TRUE(log.Contains("You cannot go back at this stage."));
  EXPECT_FALSE(mandatory->Closed());
  EXPECT_FALSE(h_.Find("btn_optional")->IsVisible());
  // The offered summary with its 12 stars was passed in here too, so the "0" shows that the
  // mandatory form does not use it.
  EXPECT_EQ(LabelText("lbl_stars"), "0") << "a mandatory restore shows the running profile (none here)";
  EXPECT_TRUE(h_.Click("btn_mandatory/btn_accept"));
  EXPECT_EQ(*mandatoryAnswer, 1);
  // Lets the accepted pop-up leave before the optional one opens with the same priority.
  h_.Frames(2);

  auto optionalAnswer = std::make_shared<std::int32_t>(-1);
  auto optional = std::make_shared<GS_PopUpCustomerCareRestore>(optionalAnswer, true, offered);
  Show(optional, GS_PopUpCustomerCareRestore::kPriority);
  EXPECT_EQ(LabelText("lbl_stars"), "12");
  EXPECT_EQ(LabelText("lbl_team"), "3");
  EXPECT_EQ(LabelText("lbl_buddy"), "4");
  EXPECT_FALSE(h_.Find("btn_mandatory")->IsVisible());
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(*optionalAnswer, 2);
  // The count is cumulative over both restores in this test, so 2 is the total and not the number
  // for the optional one.
  EXPECT_EQ(h_.Emitters("ui_select"), 2);
}

TEST_F(SystemPopUpsTest, TheWaitingBoxTakesTheCancelTextAndEmitsClosedBeforeDismissed) {
  // The text table has to be loaded before the box is created. The description leaves the button
  // text empty, and the label is already "Cancel" when it is read, before the box has been shown.
  table_ = testkit::TextsWriter().Add("STR_UI_CANCEL", "Cancel").Bytes();
  h_.Texts().Table().LoadFile(
      std::make_shared<kiv::MemoryStream>(table_.data(), static_cast<std::uint32_t>(table_.size())));
  auto waiting = std::make_shared<GS_PopUpWaiting>(PopUpWaitingDesc(kiv::String("Waiting"), kiv::String()),
                                                   GS_PopUpWaiting::kTimeSyncKind);
  EXPECT_EQ(waiting->ButtonText(), kiv::String("Cancel"));
  std::vector<std::string> order;
  kiv::ScopedConnection closed =
      waiting->closedSignal.Connect([&](const std::shared_ptr<GS_PopUp>&) { order.push_back("closed"); });
  kiv::ScopedConnection dismissed = waiting->dismissedSignal.Connect([&](const std::shared_ptr<GS_PopUp>& p) {
    EXPECT_EQ(p, waiting);
    order.push_back("dismissed");
  });
  Show(waiting, GS_PopUpWaiting::kTimeSyncPriority);
  const auto* button = kiv::Cast<ButtonWidget>(h_.Find("btn_dismiss").get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetText(), kiv::String("Cancel"));
  EXPECT_EQ(LabelText("caption"), "Waiting");
  EXPECT_TRUE(h_.Click("btn_dismiss"));
  // Pressing back after the click must not emit anything more. The order list would show a
  // repeated signal as a third entry.
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(order, (std::vector<std::string>{"closed", "dismissed"}));
}

TEST_F(SystemPopUpsTest, AHintTapResumesTheRunOnce) {
  for (const std::uint8_t booster : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(booster);
    services_.calls.clear();
    services_.hold = true;
    TapHintDesc desc{kiv::String(booster ? TapHintPopUp::kBoosterHintScene : TapHintPopUp::kHintScene),
                     kiv::String("Tap!"), 1, booster};
    auto hint = std::make_shared<TapHintPopUp>(desc, TapHintPopUp::kKind);
    ASSERT_TRUE(hint->LoadScene(desc.scene));
    hint->BuildUi();
    ASSERT_TRUE(hint->TapHintWidget());
    EXPECT_FALSE(hint->TapHintWidget()->IsVisible()) << "the tutorial shows it when it asks for the tap";
    // Two taps are sent on purpose. The first release returns true and the tutorial is hidden. The
    // second returns false, and the plain hint then skips the hiding, while the booster hint hides
    // on every tap.
    hint->OnTap();
    hint->OnTap();
    if (booster)
      EXPECT_EQ(services_.calls, (std::vector<std::string>{"release", "hide", "release", "hide"}));
    else
      EXPECT_EQ(services_.calls, (std::vector<std::string>{"release", "hide", "release"}));
    // Releasing must drop both the scene and the tap widget, so that the pop-up no longer refers
    // to them.
    hint->ReleaseWidgets();
    EXPECT_FALSE(hint->Scene());
    EXPECT_FALSE(hint->TapHintWidget());
  }
}

TEST_F(SystemPopUpsTest, TheFreeSpaceScreenWaitsForItsNotEnoughSpaceMessage) {
  // Exactly the minimum is still too little: the comparison is strict, so the message opens at
  // this value, and one byte more is enough.
  std::uint64_t free = GS_Splash::kMinFreeSpace;
  ios::SetFreeDiskSpaceProvider([&free] { return free; });
  auto splash = std::make_shared<GS_Splash>();
  h_.Screens().QueueScreen(splash, 0);
  h_.Frame();
  const std::vector<testkit::ScreenHarness::PopUp> listed = h_.PopUps();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].priority, GS_Splash::kPopUpPriority);
  EXPECT_EQ(listed[0].screen, splash->PopUp());
  EXPECT_FALSE(splash->CloseRequested());
  h_.Frames(24);
  // Space is raised before the message is dismissed, so the screen finds enough room once the
  // pop-up is gone and asks to close.
  free += 1;
  EXPECT_TRUE(h_.Back());
  EXPECT_TRUE(splash->CloseRequested());
  // The provider refers to a local variable and is installed globally, so it is removed before
  // that variable goes out of scope.
  ios::SetFreeDiskSpaceProvider(nullptr);

  // With room enough it leaves at once and opens nothing.
  auto roomy = std::make_shared<GS_Splash>();
  ios::SetFreeDiskSpaceProvider([] { return GS_Splash::kMinFreeSpace + 1; });
  h_.Screens().QueueScreen(roomy, 0);
  h_.Frame();
  EXPECT_TRUE(roomy->CloseRequested());
  EXPECT_EQ(roomy->PopUp(), nullptr);
  ios::SetFreeDiskSpaceProvider(nullptr);
}

}  // namespace
