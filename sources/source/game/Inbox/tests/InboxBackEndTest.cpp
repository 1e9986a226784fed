// The inbox against the loopback back end's messaging service, driven frame by frame on the test's
// clock: the start, the period, both transports deleted on delivery, what each record becomes,
// trusted and untrusted senders, and a failed fetch.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testkit/CloudStorageBackEnd.h"
#include "testkit/MessagingBackEnd.h"
#include "testkit/OnlineClientFixture.h"
#include "Events/EventDispatcher.h"
#include "Inbox/GameMessageKinds.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Profile/ProfileManager.h"
#include "testkit/SecretsCheck.h"

namespace {

using online_game_test::OnlineClientTest;
using online_test::MessagingBackEnd;

// This sender is not in the trusted list that SetUp installs, so whatever it posts counts as
// coming from a player.
constexpr const char* kPlayer = "anonymous:someone-else";

// Keeps the success flag of each event flag at position 8, in order of arrival. A test can then
// check with one comparison both how many events came and how each fetch ended.
class InboxEvents : public EventListener {
 public:
  bool HandleEvent(EventRecord& event) override {
    if (event.type == EventFlags::kEventType && event.position == 8) outcomes.push_back(event.success);
    return false;
  }
  std::vector<bool> outcomes;
};

class InboxBackEndTest : public OnlineClientTest {
 protected:
  void SetUp() override {
    OnlineClientTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function. Without this check the rest
    // would run on a client that was never set up.
    if (HasFatalFailure()) return;
    // Messaging and cloud storage are both served by the one loopback server, so its request list
    // holds the traffic of both. Retrievals() therefore filters by path.
    backend_.SetAddress("message", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    messaging_ = std::make_unique<MessagingBackEnd>(backend_);
    // Going online initialises the standard profile on the cloud storage.
    backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    storage_ = std::make_unique<online_test::CloudStorageBackEnd>(backend_);
    // The list decides which senders may give gifts, rewards and restores. Only the back end's
    // system sender is on it.
    kiv::PlatformConfig::Instance().onlineTrustedMessageSenders = {MessagingBackEnd::kSystemSender};
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    // Reports a fixed 1 GiB (1 << 30 bytes) of free space, so the outcome does not depend on the
    // disk of the machine that runs the test.
    previousSpace_ = ios::SetFreeDiskSpaceProvider([] { return std::uint64_t{1} << 30; });
    EventDispatcher::SetMain(&dispatcher_);
    dispatcher_.AddListener(events_.get(), events_, 0);
    store_ = std::make_unique<InboxMessages>();
    // The directory and the key are given before Init. The directory is the same "documents"
    // folder as in the platform configuration, and the last test step on secrets reads the file
    // "messages" from it.
    store_->SetDirectory(kiv::String((dir_.Path() / "documents").string() + "/"));
    store_->SetKeyText("5 6 7 8");
    store_->Init();
    // Must come before the OnlineManager is built, since Manager() casts whatever GetInbox returns
    // to InboxMgr without a check.
    InstallInboxMaker();
    online_ = std::make_unique<OnlineManager>();
    std::string name;
    // The server knows the player by this name with the "anonymous:" prefix. Tests post to me_, so
    // a wrong name would put the messages in a box that the client does not read.
    ASSERT_EQ(nyra_->GetCredentialInfo(20, NyraContext::kCredentialUsername, name), 0);
    me_ = "anonymous:" + name;
    secrets_.Watch(backend_);
  }
  void TearDown() override {
    // The online manager goes first, while the dispatcher and the disk space provider it may use
    // are still installed. The global hooks are taken back after it, so the next test does not
    // start with pointers into this fixture.
    online_.reset();
    OnlineManager::SetInboxMaker(nullptr);
    EventDispatcher::SetMain(nullptr);
    ios::SetFreeDiskSpaceProvider(previousSpace_);
    OnlineClientTest::TearDown();
  }

  InboxMgr& Manager() { return *static_cast<InboxMgr*>(online_->GetInbox()); }
  // Completing this chapter is a condition for fetching at all. A test that expects messages must
  // call it before StartInbox().
  void CompleteChapter() {
    profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String("SaveTeamProfileBuddyUse"), true);
  }
  // The online client is ready and the standard profile was published.
  void StartInbox() {
    // Both steps are needed: being online without a published profile starts no fetch.
    online_->OnOnlineReady();
    online_->standardProfile.NotifyProfileSynced(true, Json::Value(Json::objectValue));
  }
  // One frame of the coordinator, then frames of the job manager until its queues are done, then
  // one more coordinator frame to hand over what arrived.
  bool Fetch() {
    online_->Update();
    // Also true when nothing was queued, so a true result does not prove that a fetch took place.
    // Tests that care count the requests with Retrievals().
    const bool done = RunUntil([this] { return jobs_.QueueCount() == 0; });
    online_->Update();
    return done;
  }
  // The list covers all requests since the server started, so the counts add up over a test: 2
  // after the first fetch, 4 after the second.
  std::vector<testkit::HttpRecord> Retrievals() {
    std::vector<testkit::HttpRecord> found;
    for (const testkit::HttpRecord& record : backend_.server.Requests()) {
      // rfind with position 0 can match only at the start of the path, so this is a prefix test.
      if (record.method == "GET" && record.path.rfind("/messages/", 0) == 0) found.push_back(record);
    }
    return found;
  }
  std::vector<std::string> Stored() const {
    std::vector<GameMessagePtr> all;
    store_->GetAll(all);
    std::vector<std::string> ids;
    for (const GameMessagePtr& m : all) ids.emplace_back(m->id.View());
    return ids;
  }
  // The record carries no id or sender. Both are given when it is posted.
  static Json::Value Record(const char* type) {
    Json::Value record(Json::objectValue);
    record["type"] = type;
    record["body"] = "hi";
    record["created"] = "Tue, 15 Dec 2026 10:00:00 GMT";
    return record;
  }
  static Json::Value GiftRecord(const char* giftType, const char* body) {
    Json::Value record = Record("gift");
    record["gift_type"] = giftType;
    // Replaces the "hi" of the base record. The gift's contents travel as JSON text inside the
    // body string, not as nested JSON.
    record["body"] = body;
    return record;
  }
  LocalSettings& Settings() { return *profiles_.GetLocalSettings(); }

  ios::FreeDiskSpaceProvider previousSpace_;
  EventDispatcher dispatcher_;
  std::shared_ptr<InboxEvents> events_ = std::make_shared<InboxEvents>();
  EventFlags flags_;
  ProfileManager profiles_;
  CloudAutoSave autoSave_;
  std::unique_ptr<InboxMessages> store_;
  std::unique_ptr<MessagingBackEnd> messaging_;
  std::unique_ptr<online_test::CloudStorageBackEnd> storage_;
  std::unique_ptr<OnlineManager> online_;
  testkit::SecretsCheck secrets_;
  std::string me_;
};

TEST_F(InboxBackEndTest, FetchesStartOnceThenFollowThePeriodOnBothTransportsWithDeletion) {
  CompleteChapter();
  online_->OnOnlineReady();
  ASSERT_TRUE(RunUntil([this] { return online_->standardProfile.IsInitialized(); }));
  online_->Update();
  EXPECT_EQ(jobs_.QueueCount(), 0u) << "nothing before the first publication";
  StartInbox();
  // The second start is deliberate: a repeated publication must not add a second pair of fetches,
  // so exactly two requests are expected below.
  StartInbox();
  ASSERT_TRUE(Fetch());
  std::vector<testkit::HttpRecord> gets = Retrievals();
  ASSERT_EQ(gets.size(), 2u);
  // The two fetches run side by side: either may reach the server first.
  std::set<std::string> paths = {gets[0].path, gets[1].path};
  EXPECT_EQ(paths, (std::set<std::string>{"/messages/inbox/me", "/messages/secured/me"}));
  for (const testkit::HttpRecord& get : gets) {
    EXPECT_EQ(testkit::OnlineBackEnd::FormValue(get.query, "delete"), "1") << get.path;
  }
  // Two transports were fetched, yet one event is posted for the pair.
  EXPECT_EQ(events_->outcomes, std::vector<bool>{true}) << "one event per arming";

  // The period must be exceeded, not just reached: at 600000 ms nothing is fetched, and one
  // millisecond later both transports are asked again, which takes the count from 2 to 4.
  clock_.Advance(600000);
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(Retrievals().size(), 2u) << "the period has not passed yet";
  clock_.Advance(1);
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(Retrievals().size(), 4u);
}

TEST_F(InboxBackEndTest, WithoutTheBuddyUseChapterNothingIsEverFetched) {
  StartInbox();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Fetch());
    // Each step is longer than the 600000 ms period, so a period still running cannot be the
    // reason that nothing is fetched.
    clock_.Advance(700000);
  }
  EXPECT_TRUE(Retrievals().empty());
}

TEST_F(InboxBackEndTest, WhatTheSystemSenderPostsBecomesNoticesRewardsGiftsAndRestores) {
  CompleteChapter();
  // Each JSON value is paired with the entry of expected at the same position. A number in quotes
  // is read as a number, 3.9 is cut to 3, a negative amount is kept, and true gives 0. The
  // tournament award reader treats texts and booleans the other way round.
  const char* const credits[] = {"\"250\"", "3.9", "true", "-4", "7"};
  const std::int32_t expected[] = {250, 3, 0, -4, 7};
  for (int i = 0; i < 5; ++i) {
    Json::Value reward = Record("MultiplayerReward");
    Json::Value value;
    vtwebtools::JsonReader::Parse(value, credits[i]);
    reward["credits"] = value;
    messaging_->PostAsSystem("inbox", me_, reward, "reward-" + std::to_string(i));
  }
  messaging_->PostAsSystem("inbox", me_, Record("note"), "notice-1");
  // The type is matched with its exact letter case. In lower case it is no reward but an ordinary
  // notice, which is why notice-2 is expected in the first category.
  messaging_->PostAsSystem("inbox", me_, Record("multiplayerreward"), "notice-2");
  messaging_->PostAsSystem("secured", me_, GiftRecord("customer_care", R"({"gifts":[{"name":"soft","value":"50"}]})"),
                           "cc");
  messaging_->PostAsSystem("secured", me_, GiftRecord("hacker_redeem", R"({"gifts":[{"name":"Magnet","value":"2"}]})"),
                           "redeem");
  messaging_->PostAsSystem("secured", me_, GiftRecord("tournament", R"({"gifts":[]})"), "other-gift");
  messaging_->PostAsSystem("secured", me_, Record("unknown"), "other-type");
  Json::Value restore = Record("OptionalRestoreSave");
  restore["token"] = "care-token-000111";
  restore["key"] = "k";
  messaging_->PostAsSystem("secured", me_, restore, "restore");
  StartInbox();
  ASSERT_TRUE(Fetch());

  // Both boxes are empty even though "other-gift" and "other-type" become nothing: the server
  // deletes on delivery, whatever the client makes of a message.
  EXPECT_TRUE(messaging_->Box("inbox", me_).empty());
  EXPECT_TRUE(messaging_->Box("secured", me_).empty());
  const std::vector<GameMessagePtr>* notices = store_->Category(1);
  const std::vector<GameMessagePtr>* gifts = store_->Category(2);
  ASSERT_EQ(notices->size(), 2u);
  EXPECT_EQ((*notices)[0]->id, "notice-1");
  EXPECT_EQ((*notices)[1]->id, "notice-2");
  std::vector<std::int32_t> rewardCredits;
  for (const GameMessagePtr& m : *gifts) {
    // Rewards and gifts share category 2. The cast gives null for the gifts, which leaves only the
    // rewards, in the order they were posted.
    if (const auto* r = kiv::Cast<VantorelReward>(m.get())) rewardCredits.push_back(r->credits);
  }
  EXPECT_EQ(rewardCredits, std::vector<std::int32_t>(std::begin(expected), std::end(expected)));
  // The two are "cc" and "redeem". The tournament gift is not converted, and the rewards are not
  // pending gifts.
  EXPECT_EQ(Settings().PendingGiftCount(), 2u);
  EXPECT_EQ(Settings().FirstPendingGift()->source, CCGift::kCustomerCare);
  ASSERT_NE(autoSave_.GetResolver(), nullptr);
  EXPECT_TRUE(autoSave_.GetResolver()->Optional());
  for (const std::string& id : Stored()) EXPECT_NE(id, "restore");

  // The same notice and gift again: the notice is not stored twice, the gift not pending twice.
  messaging_->PostAsSystem("inbox", me_, Record("note"), "notice-1");
  messaging_->PostAsSystem("secured", me_, GiftRecord("customer_care", R"({"gifts":[{"name":"soft","value":"50"}]})"),
                           "cc");
  // One millisecond past the period, so that the second fetch really starts and the repeated
  // messages arrive.
  clock_.Advance(600001);
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(store_->Category(1)->size(), 2u);
  EXPECT_EQ(Settings().PendingGiftCount(), 2u);

  // Neither the log nor the inbox's file holds the care token (the check fails the test otherwise).
  std::ifstream file(dir_.Path() / "documents" / "messages", std::ios::binary);
  secrets_.Collect(std::string(std::istreambuf_iterator<char>(file), {}));
  secrets_.Plant("care-token-000111");
  EXPECT_TRUE(secrets_.Leaks().empty());
}

TEST_F(InboxBackEndTest, TheSameGiftRestoreAndRewardFromAPlayerGiveNothing) {
  CompleteChapter();
  Json::Value reward = Record("MultiplayerReward");
  reward["credits"] = 1000000;
  // The records have the same form as those from the system sender in the test above, so the
  // sender is what makes the difference.
  messaging_->PostAs(kPlayer, "inbox", me_, reward, "reward");
  messaging_->PostAs(kPlayer, "secured", me_, GiftRecord("customer_care", R"({"gifts":[{"name":"soft","value":"9"}]})"),
                     "gift");
  messaging_->PostAs(kPlayer, "secured", me_, Record("MandatoryRestoreSave"), "restore");
  StartInbox();
  ASSERT_TRUE(Fetch());
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
  EXPECT_EQ(autoSave_.GetResolver(), nullptr);
  EXPECT_TRUE(Manager().index.empty());
}

TEST_F(InboxBackEndTest, AFailedFetchPostsTheInboxEventOnceWithFalseAndWaitsForThePeriod) {
  CompleteChapter();
  backend_.FailUnder("/messages/", testkit::OnlineBackEnd::Fault(500));
  StartInbox();
  // Fetch() is not used here because the retries wait on the online clock, which has to be moved
  // while the jobs run.
  online_->Update();
  // The retries of the task base run on the online clock.
  ASSERT_TRUE(RunUntil([this] {
    clock_.Advance(1000);
    return jobs_.QueueCount() == 0;
  }));
  // From here the clock stands where the test puts it: the retries may have taken any time.
  std::int64_t now = Manager().inbox.lastFetchMs + 1000;
  // The source reads now by reference, so changing the variable moves the clock. It must be
  // replaced before now goes out of scope, which the last line of the test does.
  OnlineClock::SetSource([&now] { return now; });
  online_->Update();
  EXPECT_EQ(events_->outcomes, std::vector<bool>{false});
  EXPECT_TRUE(Stored().empty());
  EXPECT_GT(Retrievals().size(), 2u) << "each transport was tried again";
  // The next fetch comes a full period after the last one began.
  now = Manager().inbox.lastFetchMs + 600000;
  online_->Update();
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  ++now;
  online_->Update();
  EXPECT_EQ(jobs_.QueueCount(), 2u);
  OnlineClock::SetSource([this] { return clock_.Now(); });
}

}  // namespace
