// What the inbox manager makes of fetched server messages: conversion by type and sender, the
// notices' index, gifts pending once, restores handed to the cloud auto-save unstored, the store
// kept in step, and the dates of the server's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Inbox/GameMessageKinds.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/InboxServerMessages.h"
#include "Online/Tasks/OnlineClock.h"
#include "Profile/ProfileManager.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

namespace {

// The fixture puts this name, and no other, on the list of trusted senders.
constexpr const char* kSystem = "ldap:brevane-system";
constexpr const char* kPlayer = "anonymous:player-7";
// The 123 ms are there to show that dates are cut to whole seconds: a message without its own date
// gets 1767225600.
constexpr std::int64_t kNowMs = 1'767'225'600'123;

// The default sender is an untrusted player, since notices are accepted from anyone. The transport
// number is also the index into the inbox's known ids: 2 here, 3 for gifts and restores.
std::shared_ptr<MessageBase> Notice(const char* id, const char* from = kPlayer) {
  auto m = std::make_shared<InboxMessage>();
  m->id = id;
  m->from = from;
  m->body = "hello";
  m->transport = 2;
  return m;
}

// Rewards use the same transport as notices, on which players can post too, so the sender has to
// be looked at before the credits count.
std::shared_ptr<MessageBase> Reward(const char* id, std::int32_t credits, const char* from = kSystem) {
  auto m = std::make_shared<InboxMessageReward>();
  m->id = id;
  m->from = from;
  m->subKind = 1;
  m->credits = credits;
  m->title = "Win";
  m->body = "credits";
  m->transport = 2;
  return m;
}

std::shared_ptr<MessageBase> Gift(const char* id, const char* giftType, const char* body, const char* from = kSystem) {
  auto m = std::make_shared<GiftMessage>();
  m->id = id;
  m->from = from;
  m->giftType = giftType;
  m->body = body;
  m->created = "Tue, 15 Dec 2026 10:00:00 GMT";
  m->transport = 3;
  return m;
}

// The token is put only into the raw record, which is what the cloud auto-save gets in the end. No
// creation text is set, so the converted message has the date -1.
std::shared_ptr<MessageBase> Restore(const char* id, const char* type, const char* from = kSystem) {
  auto m = std::make_shared<SaveRestoreMessage>();
  m->id = id;
  m->from = from;
  m->restoreType = type;
  m->record["id"] = id;
  m->record["type"] = type;
  m->record["token"] = "secret-token-123";
  m->record["from"] = from;
  m->transport = 3;
  return m;
}

// The value is a text, "100", and must still become the quantity 100.
constexpr const char* kSoftGift = R"({"gifts":[{"name":"soft","value":"100"}],"message":"For you"})";

class InboxManagerTest : public testkit::TempDirTest {
 protected:
  // The members below are already built when this body runs, so the clock, the disk space and the
  // trusted senders apply only to what happens after construction.
  InboxManagerTest() {
    OnlineClock::SetSource([] { return kNowMs; });
    previousSpace_ = ios::SetFreeDiskSpaceProvider([] { return std::uint64_t{1} << 30; });
    // The configuration is shared by the whole process. A full copy is kept so that the destructor
    // can undo any change, including a test that clears the trusted senders.
    savedConfig_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().onlineTrustedMessageSenders = {kSystem};
    store_.SetDirectory(kiv::String(dir_.Str() + "/docs/"));
    store_.SetKeyText("1 2 3 4");
    store_.Init();
  }
  ~InboxManagerTest() override {
    kiv::PlatformConfig::Instance() = savedConfig_;
    ios::SetFreeDiskSpaceProvider(previousSpace_);
    OnlineClock::SetSource(nullptr);
  }
  // Stands in for a finished fetch. The inbox handles its batch first, and the manager then gets
  // the list as the inbox left it, so the known ids and the conversion are both exercised.
  void Receive(std::vector<std::shared_ptr<MessageBase>> messages) {
    manager_.inbox.received = messages;
    manager_.inbox.OnRetrieved(true, 0);
    manager_.OnMessagesReceived(manager_.inbox.received);
  }
  std::vector<std::string> Stored() const {
    std::vector<GameMessagePtr> all;
    store_.GetAll(all);
    std::vector<std::string> ids;
    for (const GameMessagePtr& m : all) ids.emplace_back(m->id.View());
    return ids;
  }
  LocalSettings& Settings() { return *profiles_.GetLocalSettings(); }

  ios::FreeDiskSpaceProvider previousSpace_;
  kiv::PlatformConfig savedConfig_;
  ProfileManager profiles_;
  InboxMessages store_;
  CloudAutoSave autoSave_;
  // The manager is given neither the profile, the store nor the auto-save. It finds the live
  // instances by itself, so they have to exist before it is used.
  InboxMgr manager_;
};

TEST_F(InboxManagerTest, EachServerMessageBecomesItsGameMessage) {
  const GameMessagePtr notice = manager_.CreateMessage(*Notice("n"));
  ASSERT_NE(notice, nullptr);
  EXPECT_STREQ(notice->GetTypeName(), "GameInboxMessage");
  EXPECT_EQ(notice->date, static_cast<std::int32_t>(kNowMs / 1000));
  // A notice has no title of its own and shows its sender, while a reward keeps the title it came
  // with.
  EXPECT_EQ(notice->GetTitle(), kPlayer);
  EXPECT_EQ(notice->GetBody(), "hello");

  const GameMessagePtr reward = manager_.CreateMessage(*Reward("r", 250));
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(kiv::Cast<VantorelReward>(reward.get())->credits, 250);
  EXPECT_EQ(reward->GetTitle(), "Win");
  EXPECT_EQ(reward->date, static_cast<std::int32_t>(kNowMs / 1000));

  struct GiftCase {
    const char* giftType;
    std::int32_t source;  // 0: no message
  };
  // The gift type must match exactly: "Customer_Care" with capitals gives no message, just like an
  // unknown or empty type.
  for (const GiftCase& c :
       std::vector<GiftCase>{{"customer_care", 1}, {"hacker_redeem", 2}, {"Customer_Care", 0}, {"crm", 0}, {"", 0}}) {
    const GameMessagePtr gift = manager_.CreateMessage(*Gift("g", c.giftType, kSoftGift));
    if (c.source == 0) {
      EXPECT_EQ(gift, nullptr) << c.giftType;
      continue;
    }
    ASSERT_NE(gift, nullptr) << c.giftType;
    const auto* converted = kiv::Cast<CCGift>(gift.get());
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->source, c.source);
    // Gifts take their date from the server's creation text, unlike notices and rewards, which get
    // the time of the client's clock.
    EXPECT_EQ(converted->date, 1'797'328'800) << "Tue, 15 Dec 2026 10:00:00 GMT";
    ASSERT_EQ(converted->entries.size(), 1u);
    EXPECT_EQ(converted->entries[0].quantity, 100);
  }

  for (const char* type : {"OptionalRestoreSave", "MandatoryRestoreSave"}) {
    const GameMessagePtr restore = manager_.CreateMessage(*Restore("s", type));
    ASSERT_NE(restore, nullptr);
    const auto* converted = kiv::Cast<SaveRestore>(restore.get());
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->optional, std::string(type) == "OptionalRestoreSave");
    EXPECT_EQ(converted->saveBody["token"].asString(), "secret-token-123");
    EXPECT_EQ(converted->date, -1) << "no creation text";
  }
}

// A player can send anyone anything on "inbox": what changes the profile needs a trusted sender.
TEST_F(InboxManagerTest, GiftsRestoresAndRewardsFromUntrustedSendersAreDroppedAndForgotten) {
  testkit::LogCapture log;
  // An empty sender counts as untrusted as well, which is what "r2" is for.
  Receive({Gift("g", "customer_care", kSoftGift, kPlayer), Restore("s", "MandatoryRestoreSave", kPlayer),
           Reward("r", 1000000, kPlayer), Reward("r2", 5, ""), Notice("n", kPlayer)});
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
  EXPECT_EQ(autoSave_.GetResolver(), nullptr);
  EXPECT_EQ(Stored(), std::vector<std::string>{"n"});
  EXPECT_EQ(manager_.index.size(), 1u);
  EXPECT_EQ(manager_.inbox.known[3].size(), 0u);
  // Three ids arrived on this transport: "r", "r2" and "n". The two refused rewards are taken out
  // again.
  EXPECT_EQ(manager_.inbox.known[2].size(), 1u) << "only the notice stays known";
  EXPECT_TRUE(log.Contains(kPlayer));
  // The log may name the sender that was refused, but no line may hold the token from the
  // restore's record.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;

  // With no trusted sender configured nothing of the kind is taken, even from the system's name.
  kiv::PlatformConfig::Instance().onlineTrustedMessageSenders.clear();
  Receive({Gift("g2", "customer_care", kSoftGift)});
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
}

TEST_F(InboxManagerTest, RestoresReachTheCloudAutoSaveAndAreNeverStored) {
  Receive({Restore("s1", "OptionalRestoreSave")});
  ASSERT_NE(autoSave_.GetResolver(), nullptr);
  EXPECT_TRUE(autoSave_.GetResolver()->Optional());
  EXPECT_EQ(autoSave_.GetResolver()->Message()["token"].asString(), "secret-token-123");
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(manager_.inbox.known[3].count("s1"), 0u) << "forgotten once handed on";

  // Only building it is needed: nothing connects it to the manager, yet the second restore reaches
  // this instance.
  CloudAutoSave fresh;  // the later instance is the one the inbox reaches
  Receive({Restore("s2", "MandatoryRestoreSave")});
  ASSERT_NE(fresh.GetResolver(), nullptr);
  EXPECT_FALSE(fresh.GetResolver()->Optional());
  EXPECT_TRUE(Stored().empty());
}

TEST_F(InboxManagerTest, GiftsArePendingOnceAndStoredOnlyWithEntries) {
  // The same gift twice in one batch: converted and stored twice, pending once.
  Receive({Gift("g1", "customer_care", kSoftGift), Gift("g1", "customer_care", kSoftGift),
           Gift("empty", "customer_care", R"({"message":"nothing"})"), Gift("other", "tournament", kSoftGift)});
  // The two are "g1" and "empty". The second "g1" does not count again, "empty" is pending
  // although it has no entries and is not stored, and the tournament gift is not converted at all.
  EXPECT_EQ(Settings().PendingGiftCount(), 2u);
  EXPECT_EQ(Settings().FirstPendingGift()->id, "g1");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"g1", "g1"}));
  EXPECT_TRUE(manager_.index.empty()) << "gifts are not indexed";

  // Stored and pending gifts come back pending after a restart; notices are indexed.
  Receive({Notice("n1")});
  InboxMessages reloaded;
  // The same directory and key text as the fixture's store, so that this one reads the file the
  // first one saved.
  reloaded.SetDirectory(kiv::String(dir_.Str() + "/docs/"));
  reloaded.SetKeyText("1 2 3 4");
  reloaded.Init();
  reloaded.Load();
  // Built after the fixture's own instances, so LoadFromStore works on these new ones, as after a
  // restart.
  ProfileManager restarted;
  InboxMgr again;
  again.LoadFromStore();
  // "g1" is stored twice but becomes pending once. "empty" was never stored, so it does not come
  // back.
  EXPECT_EQ(restarted.GetLocalSettings()->PendingGiftCount(), 1u);
  EXPECT_EQ(again.index.size(), 1u);
  // The notice was stored as "n1" and is found as "N1": the index ignores letter case.
  EXPECT_EQ(again.index.count("N1"), 1u);
}

TEST_F(InboxManagerTest, ANoticeDeliveredTwiceIsStoredOnce) {
  Receive({Notice("Hello-1"), Reward("r1", 3)});
  // Ids are compared without regard to letter case, for rewards as well as notices: "hello-1" and
  // "R1" are already stored as "Hello-1" and "r1". Only "hello-2" is new.
  Receive({Notice("hello-1"), Reward("R1", 3), Notice("hello-2")});
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Hello-1", "hello-2", "r1"}));
}

TEST_F(InboxManagerTest, StoreMaintenanceKeepsTheIndexAndThePendingQueueInStep) {
  auto crm = std::make_shared<CCGift>();
  crm->id = "crm_gift_1_2";
  crm->entries = {{1, 10, "soft"}};
  manager_.AddMessage(crm);
  auto notice = std::make_shared<GameInboxMessage>();
  notice->id = "n";
  manager_.AddMessage(notice);
  EXPECT_EQ(Settings().PendingGiftCount(), 1u);
  EXPECT_EQ(manager_.index.count("n"), 1u);
  // Messages are listed by category and not by time of arrival, so the notice comes before the
  // gift that was added first.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"n", "crm_gift_1_2"}));

  // Removal ignores letter case too, and takes a notice out of both the store and the index.
  manager_.RemoveMessage("CRM_GIFT_1_2");
  manager_.RemoveMessage("N");
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(manager_.index.empty());

  manager_.AddMessage(notice);
  manager_.ClearAll();
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(manager_.index.empty());
  // A second store reads the file from disk, which shows that ClearAll also saved and did not only
  // empty the memory.
  InboxMessages reloaded;
  reloaded.SetDirectory(kiv::String(dir_.Str() + "/docs/"));
  reloaded.SetKeyText("1 2 3 4");
  reloaded.Init();
  reloaded.Load();
  std::vector<GameMessagePtr> all;
  reloaded.GetAll(all);
  EXPECT_TRUE(all.empty()) << "the cleared store was saved";
}

TEST(ParseHttpDateTest, TheServersGmtTextGivesUtcSecondsInAnyLocalZone) {
  const char* zone = std::getenv("TZ");
  // The text is copied because setenv may change or free what getenv returned. Afterwards zone is
  // only compared with null.
  const std::string saved = zone ? zone : "";
  // A conversion that used the local zone would be off by hours in New York and by five and a half
  // hours in Kolkata. The July date also catches a summer time shift.
  for (const char* local : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    ::setenv("TZ", local, 1);
    ::tzset();
    EXPECT_EQ(ParseHttpDate("Tue, 15 Dec 2026 10:00:00 GMT"), 1'797'328'800) << local;
    EXPECT_EQ(ParseHttpDate("Wed, 01 Jul 2026 23:59:59 GMT"), 1'782'950'399) << local << " (summer time)";
    EXPECT_EQ(ParseHttpDate(""), -1) << local;
  }
  // An unset TZ is not the same as an empty one, so a variable that was missing before is removed
  // again and not set to an empty text.
  if (zone) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
