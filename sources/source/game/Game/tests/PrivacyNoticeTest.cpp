// The privacy notice: queued once per run until accepted; afterwards the consent check, unless the
// compliance restrictions forbid it.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Game.h"
#include "Game/PrivacyNoticeHolder.h"
#include "testkit/ScreenHarness.h"
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Profile/ProfileManager.h"

namespace {

// Counts the checks but still runs the real one, so the behaviour under test stays unchanged.
struct CountingConsent : ConsentManager {
  void CheckConsent() override {
    ++checks;
    ConsentManager::CheckConsent();
  }
  int checks = 0;
};

// The members find each other through process-wide instances, so declaration order matters: the
// harness and the game are built first and destroyed last, the holder the reverse.
class PrivacyNoticeTest : public ::testing::Test {
 protected:
  testkit::ScreenHarness h_;
  Game game_;
  ProfileManager profiles_;
  LegalManager legal_;
  CountingConsent consent_;
  PrivacyNoticeHolder holder_;
};

TEST_F(PrivacyNoticeTest, TheNoticeIsQueuedOnceUntilAccepted) {
  holder_.ShowIfNeeded();
  holder_.ShowIfNeeded();
  holder_.ShowIfNeeded();
  // Looked up before TakePopUps, which empties the layer.
  ASSERT_NE(ScreenGroup::Instance()->FindScreen(GS_PopUpPrivacy::kPopUpKind, PrivacyNoticeHolder::kPopUpLayer),
            nullptr);
  std::vector<testkit::ScreenHarness::PopUp> entries = h_.TakePopUps();
  ASSERT_EQ(entries.size(), 1u) << "opened more than once";
  EXPECT_EQ(entries[0].priority, PrivacyNoticeHolder::kPopUpPriority);
  auto popUp = std::static_pointer_cast<GS_PopUpPrivacy>(entries[0].screen);
  EXPECT_EQ(popUp->Kind(), GS_PopUpPrivacy::kPopUpKind);
  EXPECT_EQ(popUp->sceneName, "popups/coppa");
  EXPECT_EQ(consent_.checks, 0);

  // Accepting stores the answer in the profile, runs the consent check itself and closes the
  // pop-up. From then on ShowIfNeeded takes the consent branch, so the count goes from 1 to 2 and
  // nothing is queued.
  popUp->OnAccept();
  EXPECT_TRUE(profiles_.GetProfile()->privacyAccepted);
  EXPECT_EQ(consent_.checks, 1);
  EXPECT_TRUE(popUp->Closed());
  holder_.ShowIfNeeded();
  EXPECT_EQ(consent_.checks, 2);
  EXPECT_TRUE(h_.TakePopUps().empty());
}

TEST_F(PrivacyNoticeTest, AProgressResetLetsTheNoticeBeQueuedAgain) {
  holder_.ShowIfNeeded();
  ASSERT_EQ(h_.TakePopUps().size(), 1u);
  // The layer is empty by now, yet nothing is queued: the holder remembers having shown the notice
  // until AllowAgain clears that.
  holder_.ShowIfNeeded();
  EXPECT_TRUE(h_.TakePopUps().empty());
  holder_.AllowAgain();
  holder_.ShowIfNeeded();
  EXPECT_EQ(h_.TakePopUps().size(), 1u);
}

TEST_F(PrivacyNoticeTest, ForbiddenConsentIsNeverChecked) {
  // Acceptance is still recorded under this restriction; only the check is skipped. The later
  // result with an empty list replaces the restriction, so the next call checks once.
  legal_.OnComplianceResult(0, {LegalManager::kForbidConsent}, "");
  GS_PopUpPrivacy popUp;
  popUp.OnAccept();
  EXPECT_TRUE(profiles_.GetProfile()->privacyAccepted);
  holder_.ShowIfNeeded();
  EXPECT_EQ(consent_.checks, 0);
  legal_.OnComplianceResult(0, {}, "");
  holder_.ShowIfNeeded();
  EXPECT_EQ(consent_.checks, 1);
}

}  // namespace
