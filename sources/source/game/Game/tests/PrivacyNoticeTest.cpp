// The privacy notice: queued once per run until accepted; afterwards the consent check, unless the
// compliance restrictions forbid it.
#include <gtest/gtest.h>

#include <memory>

#include "Characters/GameEventHub.h"
#include "Game/Game.h"
#include "Game/PrivacyNoticeHolder.h"
#include "testkit/GameStage.h"
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Profile/ProfileManager.h"

namespace {

struct CountingConsent : ConsentManager {
  void CheckConsent() override {
    ++checks;
    ConsentManager::CheckConsent();
  }
  int checks = 0;
};

class PrivacyNoticeTest : public testkit::GameStage {
 protected:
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
  GameEventHub::Entry entry;
  ASSERT_TRUE(GameEventHub::Instance()->TakeNext(entry));
  EXPECT_FALSE(GameEventHub::Instance()->TakeNext(entry)) << "queued twice";
  EXPECT_EQ(entry.priority, PrivacyNoticeHolder::kPopUpPriority);
  EXPECT_EQ(entry.kind, PrivacyNoticeHolder::kPopUpHubKind);
  auto popUp = std::static_pointer_cast<GS_PopUpPrivacy>(entry.handler);
  EXPECT_EQ(popUp->Kind(), GS_PopUpPrivacy::kPopUpKind);
  EXPECT_EQ(popUp->sceneName, "popups/coppa");
  EXPECT_EQ(consent_.checks, 0);

  popUp->OnAccept();
  EXPECT_TRUE(profiles_.GetProfile()->privacyAccepted);
  EXPECT_EQ(consent_.checks, 1);
  EXPECT_TRUE(popUp->Closed());
  holder_.ShowIfNeeded();
  EXPECT_EQ(consent_.checks, 2);
  EXPECT_FALSE(GameEventHub::Instance()->TakeNext(entry));
}

TEST_F(PrivacyNoticeTest, ForbiddenConsentIsNeverChecked) {
  legal_.SetRestrictions({LegalManager::kForbidConsent});
  GS_PopUpPrivacy popUp;
  popUp.OnAccept();
  EXPECT_TRUE(profiles_.GetProfile()->privacyAccepted);
  holder_.ShowIfNeeded();
  EXPECT_EQ(consent_.checks, 0);
  legal_.SetRestrictions({});
  holder_.ShowIfNeeded();
  EXPECT_EQ(consent_.checks, 1);
}

}  // namespace
