// The inbox start through the online coordinator: polling begins at the first successful profile
// merge heard after the online client became ready, and the coordinator polls only once the player
// has completed the tutorial chapter "SaveTeamProfileBuddyUse".
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Inbox/InboxMgr.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/OnlineClock.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Profile/ProfileManager.h"

namespace {

constexpr std::int64_t kStartMs = 1'767'225'600'000;

class InboxStartTest : public ::testing::Test {
 protected:
  InboxStartTest() {
    OnlineClock::SetSource([this] { return now_; });
    InstallInboxMaker();
    online_ = std::make_unique<OnlineManager>();
  }
  ~InboxStartTest() override {
    online_.reset();
    OnlineManager::SetInboxMaker(nullptr);
    OnlineClock::SetSource(nullptr);
  }
  InboxMgr& Inbox() { return *static_cast<InboxMgr*>(online_->GetInbox()); }
  void Merge(bool success) { online_->standardProfile.NotifyProfileSynced(success, Json::Value(Json::objectValue)); }
  void CompleteChapter() {
    profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String("saveteamprofilebuddyuse"), true);
  }

  std::int64_t now_ = kStartMs;
  ProfileManager profiles_;
  OnlineJobMgr jobs_;
  std::unique_ptr<OnlineManager> online_;
};

TEST_F(InboxStartTest, TheCoordinatorMakesAnInboxWithPollingOff) {
  ASSERT_NE(online_->GetInbox(), nullptr);
  EXPECT_FALSE(Inbox().started);
  EXPECT_FALSE(Inbox().initialised);
  EXPECT_FALSE(Inbox().inbox.fetchNow);
  EXPECT_EQ(Inbox().inbox.periodMs, 0);
  // Without a maker there is no inbox, and the update has nothing to do.
  OnlineManager::SetInboxMaker(nullptr);
  OnlineManager bare;
  EXPECT_EQ(bare.GetInbox(), nullptr);
  bare.OnOnlineReady();
  bare.Update();
  EXPECT_EQ(bare.standardProfile.Size(), 0u);
}

TEST_F(InboxStartTest, AFailedMergeLeavesPollingOffAndALaterSuccessStartsItOnce) {
  // Merges before the online client is ready are not heard.
  Merge(true);
  EXPECT_FALSE(Inbox().started);
  online_->OnOnlineReady();
  online_->OnOnlineReady();
  EXPECT_EQ(online_->standardProfile.Size(), 1u);

  Merge(false);
  EXPECT_FALSE(Inbox().started);
  EXPECT_FALSE(Inbox().inbox.fetchNow);
  EXPECT_EQ(Inbox().inbox.periodMs, 0);

  Inbox().inbox.hasReceived = true;
  Merge(true);
  EXPECT_TRUE(Inbox().initialised);
  EXPECT_TRUE(Inbox().started);
  EXPECT_TRUE(Inbox().inbox.fetchNow);
  EXPECT_FALSE(Inbox().inbox.hasReceived);
  EXPECT_EQ(Inbox().inbox.periodMs, 600000);

  // A second success keeps whatever the poller has made of its values since.
  Inbox().inbox.fetchNow = false;
  Inbox().inbox.periodMs = 1234;
  Inbox().inbox.hasReceived = true;
  Merge(true);
  EXPECT_FALSE(Inbox().inbox.fetchNow);
  EXPECT_EQ(Inbox().inbox.periodMs, 1234);
  EXPECT_TRUE(Inbox().inbox.hasReceived);
}

TEST_F(InboxStartTest, NoPollBeforeTheChapterIsCompletedThenOneAtOnceAndThenByThePeriod) {
  online_->OnOnlineReady();
  // Going online queues the standard profile's initialisation; the inbox's fetches come on top.
  const std::size_t profileQueues = jobs_.QueueCount();
  Merge(true);
  for (int frame = 0; frame < 5; ++frame) {
    now_ += 700000;
    online_->Update();
  }
  EXPECT_EQ(jobs_.QueueCount(), profileQueues);
  EXPECT_TRUE(Inbox().inbox.fetchNow);

  CompleteChapter();
  online_->Update();
  // One poll: a fetch of each of the two transports.
  EXPECT_EQ(jobs_.QueueCount(), profileQueues + 2);
  EXPECT_FALSE(Inbox().inbox.fetchNow);
  EXPECT_EQ(Inbox().inbox.lastFetchMs, now_);

  const std::int64_t polledAt = now_;
  struct Step {
    std::int64_t at;
    std::size_t queues;
  };
  for (const Step& step : {Step{polledAt, 2}, Step{polledAt + 600000, 2}, Step{polledAt + 600001, 4}}) {
    now_ = step.at;
    online_->Update();
    EXPECT_EQ(jobs_.QueueCount(), profileQueues + step.queues) << step.at - polledAt;
  }
}

TEST_F(InboxStartTest, AnInboxThatNeverStartedIsNeverUpdated) {
  CompleteChapter();
  online_->OnOnlineReady();
  const std::size_t profileQueues = jobs_.QueueCount();
  Merge(false);
  online_->Update();
  EXPECT_EQ(jobs_.QueueCount(), profileQueues);
}

// The messages of ended fetches reach OnMessagesReceived in the next update, once.
TEST(InboxMgrBaseTest, FetchedMessagesAreHandedOnOnceAndTheListEmptied) {
  class Counting : public InboxMgrBase {
   public:
    void OnMessagesReceived(std::vector<std::shared_ptr<MessageBase>>& received) override {
      handed.push_back(received.size());
    }
    std::vector<std::size_t> handed;
  };
  OnlineClock::SetSource([] { return kStartMs; });
  Counting manager;
  manager.inbox.periodMs = InboxMgrBase::kPeriodMs;
  manager.inbox.lastFetchMs = kStartMs;
  manager.inbox.OnRetrieved(true, 0);
  EXPECT_FALSE(manager.inbox.hasReceived);
  manager.inbox.received.push_back(std::make_shared<InboxMessage>());
  manager.inbox.received.push_back(std::make_shared<InboxMessage>());
  manager.inbox.OnRetrieved(false, 606);
  EXPECT_TRUE(manager.inbox.hasReceived);
  manager.Update();
  manager.Update();
  EXPECT_EQ(manager.handed, std::vector<std::size_t>{2});
  EXPECT_TRUE(manager.inbox.received.empty());
  EXPECT_FALSE(manager.inbox.hasReceived);
  OnlineClock::SetSource(nullptr);
}

}  // namespace
