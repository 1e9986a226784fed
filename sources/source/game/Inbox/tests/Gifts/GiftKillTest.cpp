// A gift is granted exactly once across a kill: a child that applies a stored gift is killed
// (SIGKILL) at each step of the files it writes between granting the gift and removing its inbox
// message; the next start applies what is still pending and ends with the gift granted once and
// the message gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Profile/CurrencyManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "stream/AtomicFileStream.h"
#include "testkit/GameStage.h"

namespace {

constexpr std::int32_t kGiftRings = 250;

class GiftKillTest : public testkit::GameStage {
 protected:
  // One start of the game's profile and inbox, as the Game makes them.
  struct Start {
    Start() {
      profiles.Load(nullptr);
      store.Init();
      store.Load();
      inbox.LoadFromStore();
    }
    std::int64_t Rings() { return profiles.GetProfile()->Currencies().GetAmount(CurrencyManager::kSoftCurrency); }
    std::size_t StoredGifts() const {
      std::vector<GameMessagePtr> all;
      store.GetAll(all);
      return all.size();
    }
    // The lobby's next frame: the first pending gift is applied.
    void ApplyPending() {
      if (const std::shared_ptr<CCGift> gift = profiles.GetLocalSettings()->FirstPendingGift()) gift->Apply();
    }
    ProfileManager profiles;
    InboxMessages store;
    InboxMgr inbox;
  };

  // A first start that receives the gift: it is stored and pending, nothing granted.
  void Receive() {
    std::filesystem::remove_all(Documents());
    std::filesystem::create_directories(Documents());
    Start start;
    auto gift = std::make_shared<CCGift>();
    gift->id = kiv::String("cc_gift_1");
    gift->source = CCGift::kCustomerCare;
    gift->entries = {{CCGift::kSoftCurrency, kGiftRings, kiv::String("soft")}};
    start.inbox.AddMessage(gift);
    start.profiles.SaveProgress(false, kiv::String());
    ASSERT_EQ(start.StoredGifts(), 1u);
    ASSERT_EQ(start.profiles.GetLocalSettings()->PendingGiftCount(), 1u);
  }
};

TEST_F(GiftKillTest, AKillAtEachStepBetweenGrantingAndRemovingGrantsTheGiftOnce) {
  // Granting writes the profile and the local settings (five commit steps each), then the inbox
  // (five more). killAt 15: not killed.
  constexpr int kSteps = 15;
  for (int killAt = 0; killAt <= kSteps; ++killAt) {
    SCOPED_TRACE("killed at step " + std::to_string(killAt));
    Receive();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      Start start;
      if (start.profiles.GetLocalSettings()->PendingGiftCount() != 1) _exit(3);
      kiv::AtomicFileStream::SetStepObserver(
          [&steps, killAt](const kiv::String&, [[maybe_unused]] kiv::AtomicFileStream::CommitStep step) {
            if (steps++ == killAt) raise(SIGKILL);
          });
      start.ApplyPending();
      _exit(steps == kSteps ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killAt < kSteps) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }

    // The next start: whatever is still pending is applied (or only removed) in the lobby.
    {
      Start start;
      start.ApplyPending();
      EXPECT_EQ(start.Rings(), kGiftRings);
      EXPECT_EQ(start.StoredGifts(), 0u);
      EXPECT_EQ(start.profiles.GetLocalSettings()->PendingGiftCount(), 0u);
      EXPECT_TRUE(start.profiles.GetProfile()->IsGiftApplied(kiv::String("cc_gift_1")));
    }
    // And the start after it finds nothing left to grant.
    Start again;
    again.ApplyPending();
    EXPECT_EQ(again.Rings(), kGiftRings);
  }
}

TEST_F(GiftKillTest, AGiftWhoseIdIsRecordedLeavesWithoutBeingGrantedAgain) {
  Receive();
  Start start;
  start.profiles.GetProfile()->AddAppliedGift(kiv::String("cc_gift_1"));
  start.ApplyPending();
  EXPECT_EQ(start.Rings(), 0);
  EXPECT_EQ(start.StoredGifts(), 0u);
  EXPECT_EQ(start.profiles.GetLocalSettings()->PendingGiftCount(), 0u);
}

TEST_F(GiftKillTest, TheAppliedIdsSurviveASaveAndKeepOnlyTheNewest) {
  {
    ProfileManager profiles;
    profiles.Load(nullptr);
    PlayerProfile& profile = *profiles.GetProfile();
    for (std::size_t i = 0; i < PlayerProfile::kMaxAppliedGiftIds + 2; ++i)
      profile.AddAppliedGift(kiv::String(("gift_" + std::to_string(i)).c_str()));
    profile.AddAppliedGift(kiv::String("gift_5"));  // once only
    profile.AddAppliedGift(kiv::String());          // no id: nothing
    profiles.SaveProgress(false, kiv::String());
  }
  ProfileManager profiles;
  profiles.Load(nullptr);
  const PlayerProfile& profile = *profiles.GetProfile();
  ASSERT_EQ(profile.appliedGiftIds.size(), PlayerProfile::kMaxAppliedGiftIds);
  EXPECT_FALSE(profile.IsGiftApplied(kiv::String("gift_0")));
  EXPECT_FALSE(profile.IsGiftApplied(kiv::String("gift_1")));
  EXPECT_TRUE(profile.IsGiftApplied(kiv::String("gift_2")));
  EXPECT_TRUE(profile.IsGiftApplied(kiv::String("gift_257")));
  EXPECT_FALSE(profile.IsGiftApplied(kiv::String()));
}

}  // namespace
