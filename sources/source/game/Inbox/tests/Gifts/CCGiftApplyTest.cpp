// Applying gifts against the least profile: the soft currency, the inventory's boosters, the
// roster's characters and buddies, the tracking signals, the pending queue, the inbox and the save.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyEntity.h"
#include "Characters/CharactersManager.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileManager.h"
#include "mirel/EntityTemplate.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "vtwebtools/Json.h"

namespace {

// Applies gifts to a small in-memory profile and checks what each one changes. Gifts enter through
// the fixture's helpers, which leave them both in the inbox store and in the pending queue.
// ApplyAll deals with a profile reset and answers true when it made one; otherwise it answers
// false and Apply gives the entries. Tracking signals and save resets are written as text into one
// shared list, so a test compares their order as well as their content. A finished gift is
// expected to leave both the store and the queue.
constexpr const char* kRoster =
    "<vexildb><MainCharacters>"
    "<Character Name='Vexil' Team='Hero' Type='Speed'/>"
    "<Character Name='Brusk' Team='Brennacks' Type='Power'/>"
    "<Character Name='Gorran' Team='Dark' Type='Fly'/>"
    "<Character Name='Lissik' Team='Hero' Type='Fly'/>"
    "<Character Name='Pennit' Team='Brennacks' Type='Speed'/>"
    "<Character Name='Cressa' Team='Brennacks' Type='Speed'/>"
    "</MainCharacters></vexildb>";

// The game: a save reset is an event.
class SaveResetGame : public testkit::RecordingTime {
 public:
  // Keeps only a reference, so the list must outlive the game object; the fixture declares events_
  // before game_ for this.
  explicit SaveResetGame(std::vector<std::string>& events) : events_(events) {}
  void RequestSaveReset() override { events_.push_back("save reset"); }

 private:
  std::vector<std::string>& events_;
};

class CCGiftApplyTest : public testkit::GameStage {
 protected:
  // Loads the roster and an empty buddy table, registers two buddies by hand and then connects a
  // recorder to each gift signal. Character ids in the tests follow the roster's order: Vexil is
  // 0, Brusk 1, Pennit 4.
  CCGiftApplyTest() {
    pugi::xml_document roster;
    EXPECT_TRUE(roster.load_string(kRoster));
    characters_.LoadCharacters(roster);
    pugi::xml_document buddies;
    EXPECT_TRUE(buddies.load_string("<vexildb/>"));
    buddies_.Init(buddies);
    buddyTemplate_.name = kiv::String("Buddy");
    // The fixture owns the entities while the manager is given raw pointers. The template is
    // declared before them, so it is destroyed after them.
    ufo_ = std::make_unique<BuddyEntity>(buddyTemplate_);
    ufo_->SetName(kiv::String("Kib_rc_ufo"));
    // This 6 is the number that IsBuddyUnlocked and the buddy signal use. It has nothing to do
    // with entry kind 6, the profile reset.
    ufo_->buddyType = 6;
    buddies_.RegisterBuddy(ufo_.get());
    noBuddy_ = std::make_unique<BuddyEntity>(buddyTemplate_);
    noBuddy_->SetName(kiv::String("Kib_nobody"));  // registered, but its type is "no buddy"
    buddies_.RegisterBuddy(noBuddy_.get());

    store_.Init();
    // Each event reads as signal, source, number, quantity. For currency the number is the entry
    // kind, so ten soft from a CRM gift gives "currency crm 1 10" and a currency reset shows 5.
    connections_.push_back(
        tracking_.Hub().sigGiftCurrency.Connect([this](const kiv::String& source, std::int32_t kind, std::int32_t n) {
          events_.push_back("currency " + std::string(source.View()) + " " + std::to_string(kind) + " " +
                            std::to_string(n));
        }));
    // Here the number is the booster type, not the entry kind: three Magnets from a redeemed gift
    // give "booster hacker_redeem 0 3".
    connections_.push_back(tracking_.Hub().sigGiftCurrencyItem.Connect([this](const kiv::String& source,
                                                                              std::int32_t type, std::int32_t n) {
      events_.push_back("booster " + std::string(source.View()) + " " + std::to_string(type) + " " + std::to_string(n));
    }));
    connections_.push_back(tracking_.Hub().sigGiftCharacter.Connect([this](const kiv::String& source, std::int32_t id,
                                                                           std::int32_t n) {
      events_.push_back("character " + std::string(source.View()) + " " + std::to_string(id) + " " + std::to_string(n));
    }));
    connections_.push_back(tracking_.Hub().sigGiftBuddy.Connect([this](const kiv::String& source, std::int32_t type,
                                                                       std::int32_t n) {
      events_.push_back("buddy " + std::string(source.View()) + " " + std::to_string(type) + " " + std::to_string(n));
    }));
    connections_.push_back(tracking_.Hub().sigGiftReset.Connect(
        [this](const kiv::String& source) { events_.push_back("reset " + std::string(source.View())); }));
  }
  // Members are destroyed in reverse order, so the entities go before buddies_. Unregistering
  // first keeps the manager from holding pointers to freed buddies.
  ~CCGiftApplyTest() override {
    buddies_.UnregisterBuddy(noBuddy_.get());
    buddies_.UnregisterBuddy(ufo_.get());
  }

  // A gift queued as pending, as the inbox does it.
  std::shared_ptr<CCGift> Pending(const char* id, std::int32_t source, std::vector<GiftEntry> entries) {
    // The entries skip all parsing, so they must already be in the form Apply expects: kind,
    // quantity, then the name without a prefix, such as {2, 3, "Magnet"}. The kinds used are 1
    // soft currency, 2 booster, 3 character, 4 buddy, 5 currency reset and 6 profile reset.
    auto gift = std::make_shared<CCGift>();
    gift->id = kiv::String(id);
    gift->source = source;
    gift->entries = std::move(entries);
    inbox_.AddMessage(gift);
    return gift;
  }
  // Goes through the customer-care parser, so the test also covers how names and text quantities
  // become entries.
  std::shared_ptr<CCGift> PendingBody(const char* id, const char* body) {
    std::shared_ptr<CCGift> gift = CCGift::CreateFromCustomerCare(kiv::String(id), 0, CCGift::kCustomerCare, body);
    inbox_.AddMessage(gift);
    return gift;
  }
  std::shared_ptr<CCGift> PendingCrm(const char* action) {
    Json::Value value;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(value, action), 0);
    CCGiftSave::OnCrmGift(value);  // the pointcut manager's hand-over
    // The hand-over returns nothing and the identifier is generated, so the gift is fetched from
    // the front of the queue. That is the new gift only when nothing else was pending before the
    // call.
    const std::shared_ptr<CCGift> gift = Settings().FirstPendingGift();
    EXPECT_NE(gift, nullptr);
    return gift;
  }
  LocalSettings& Settings() { return *profiles_.GetLocalSettings(); }
  // Whether the inbox store holds a message of the identifier.
  bool Stored(const char* id) const {
    std::vector<GameMessagePtr> all;
    store_.GetAll(all);
    for (const GameMessagePtr& message : all) {
      if (message->id == kiv::String(id)) return true;
    }
    return false;
  }
  std::int64_t Rings() const { return currencies_.GetAmount(CurrencyManager::kSoftCurrency); }
  std::int32_t Boosters(std::int32_t type) const { return inventory_.GetItemCount(ItemBooster(type)); }

  ProfileManager profiles_;
  InboxMessages store_;
  InboxMgr inbox_;
  CurrencyManager currencies_;
  InventoryMgr inventory_;
  AppTrackingManager tracking_;
  CharactersManager characters_;
  BuddiesManager buddies_;
  EntityTemplate buddyTemplate_;
  std::unique_ptr<BuddyEntity> ufo_;
  std::unique_ptr<BuddyEntity> noBuddy_;
  std::vector<std::string> events_;
  // Must stay after events_, which it refers to.
  SaveResetGame game_{events_};
  // Declared last and so destroyed first, while tracking_ and the events_ list that the slots
  // write to still exist.
  std::vector<kiv::ScopedConnection> connections_;
};

TEST_F(CCGiftApplyTest, NegativeSoftCurrencyFromATextGoesBelowZero) {
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 20, 0);
  const std::shared_ptr<CCGift> gift = PendingBody("cc_soft", R"({"gifts":[{"name":"soft","value":"-50"}]})");
  // Read after queuing, so the difference counts only the saves made by applying.
  const std::int32_t saves = profiles_.savesDone;

  EXPECT_FALSE(gift->ApplyAll(game_));
  gift->Apply();
  // 20 - 50 = -30: the balance is not held at zero.
  EXPECT_EQ(Rings(), -30);
  EXPECT_EQ(events_, (std::vector<std::string>{"currency customer_care 1 -50"}));
  EXPECT_FALSE(Stored("cc_soft"));
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
  EXPECT_EQ(profiles_.savesDone, saves + 1);
}

TEST_F(CCGiftApplyTest, CurrencyResetsComeFirstWhateverTheirPlace) {
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 999, 0);
  // The reset is listed last but sets the balance to 500 before the soft entry adds 10, giving
  // 510. In the listed order the result would be 500. The other two entries keep their order,
  // booster before currency.
  const std::shared_ptr<CCGift> gift =
      Pending("g", CCGift::kRedeem,
              {{2, 3, kiv::String("Magnet")}, {1, 10, kiv::String("soft")}, {5, 500, kiv::String("Gift_Reset_Rings")}});
  gift->Apply();
  EXPECT_EQ(Rings(), 510);
  EXPECT_EQ(Boosters(0), 3);
  EXPECT_EQ(events_, (std::vector<std::string>{"currency hacker_redeem 5 500", "booster hacker_redeem 0 3",
                                               "currency hacker_redeem 1 10"}));
  EXPECT_FALSE(Stored("g"));
}

TEST_F(CCGiftApplyTest, BoosterNamesFromCrmApplyButTheSameNameFromCustomerCareIsUnknown) {
  testkit::LogCapture log;
  // The CRM parser cuts "Booster_" off, which leaves "Magnet", booster type 0.
  const std::shared_ptr<CCGift> crm = PendingCrm(R"({"item":"Booster_Magnet","quantity":2})");
  crm->Apply();
  EXPECT_EQ(Boosters(0), 2);
  EXPECT_FALSE(log.Contains("An unknown booster type"));

  // The customer-care name keeps its prefix: logged, the rest of the gift still applied and the
  // gift removed.
  const std::shared_ptr<CCGift> cc =
      PendingBody("cc_b", R"({"gifts":[{"name":"Booster_Magnet","value":"5"},{"name":"soft","value":"7"}]})");
  // Drops the CRM gift's booster event, so the list below holds only what the second gift fires.
  events_.clear();
  cc->Apply();
  EXPECT_EQ(log.Count("An unknown booster type"), 1u);
  // Still the 2 from the CRM gift; the 5 under the unknown name added nothing.
  EXPECT_EQ(Boosters(0), 2);
  EXPECT_EQ(Rings(), 7);
  EXPECT_EQ(events_, (std::vector<std::string>{"currency customer_care 1 7"}));
  EXPECT_FALSE(Stored("cc_b"));
}

TEST_F(CCGiftApplyTest, EntriesWithoutAnEffectLogTheCaseStatementError) {
  testkit::LogCapture log;
  // Kind 0 matches no effect, yet the gift still leaves the store and the queue, so it cannot come
  // up again.
  const std::shared_ptr<CCGift> gift = PendingCrm("{}");  // one entry {0, 0, empty}
  ASSERT_EQ(gift->entries.size(), 1u);
  gift->Apply();
  EXPECT_EQ(log.Count("Something went wrong - did you forget to add case statement?"), 1u);
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(Stored(gift->id.CStr()));
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
}

TEST_F(CCGiftApplyTest, CharactersAreGivenAndTakenAway) {
  ASSERT_FALSE(characters_.IsCharacterOwned(1));
  // The entry's name is "brusk" in the body's small letters, and it still finds the roster's
  // "Brusk".
  PendingBody("c1", R"({"gifts":[{"name":"unlock_brusk","value":"1"}]})")->Apply();
  EXPECT_TRUE(characters_.IsCharacterOwned(1));
  EXPECT_TRUE(characters_.IsAvailable(4));  // owning Brusk offers Pennit

  // Brusk is selected first so that taking him away must also change the current character, which
  // falls back to id 0, Vexil.
  ASSERT_TRUE(characters_.SelectCharacter(1));
  // Quantity 0 takes a character away and 1 gives it.
  Pending("c2", CCGift::kCrm, {{3, 0, kiv::String("Brusk")}, {3, 1, kiv::String("Nobody")}})->Apply();
  EXPECT_FALSE(characters_.IsCharacterOwned(1));
  EXPECT_EQ(characters_.GetCurrentCharacterId(), 0);
  // The unknown character is skipped without a signal.
  EXPECT_EQ(events_, (std::vector<std::string>{"character customer_care 1 1", "character crm 1 0"}));
  EXPECT_FALSE(Stored("c1"));
  EXPECT_FALSE(Stored("c2"));
}

TEST_F(CCGiftApplyTest, BuddiesAreGivenAndTakenAwayByRegisteredName) {
  ASSERT_FALSE(buddies_.IsBuddyUnlocked(6));
  PendingBody("b1", R"({"gifts":[{"name":"Unlock_Kib_rc_ufo","value":"1"}]})")->Apply();
  EXPECT_TRUE(buddies_.IsBuddyUnlocked(6));
  // The CRM parser cuts "Buddy_" off, so both gifts reach the same registered name; quantity 0
  // locks the buddy again.
  PendingCrm(R"({"item":"Buddy_Kib_rc_ufo","quantity":0})")->Apply();
  EXPECT_FALSE(buddies_.IsBuddyUnlocked(6));
  EXPECT_EQ(events_, (std::vector<std::string>{"buddy customer_care 6 1", "buddy crm 6 0"}));

  // Unknown names and the "no buddy" type change nothing and fire nothing.
  events_.clear();
  Pending("b2", CCGift::kCrm, {{4, 1, kiv::String("Kib_pim")}, {4, 1, kiv::String("Kib_nobody")}})->Apply();
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(Stored("b2"));
}

TEST_F(CCGiftApplyTest, ProfileResetFirstLeavesTheOtherEntriesForLater) {
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 40, 0);
  // The reset stands in the middle to show that ApplyAll finds it anywhere, removes just that
  // entry and keeps the order of the rest.
  const std::shared_ptr<CCGift> gift =
      Pending("r", CCGift::kCrm,
              {{1, 5, kiv::String("soft")}, {6, 0, kiv::String("Gift_Reset_Profile")}, {2, 1, kiv::String("Magnet")}});
  EXPECT_TRUE(gift->ApplyAll(game_));
  // An assertion that stops the test, because the next lines index both entries.
  ASSERT_EQ(gift->entries.size(), 2u);
  EXPECT_EQ(gift->entries[0].kind, 1);
  EXPECT_EQ(gift->entries[1].kind, 2);
  // The save reset is requested before its signal fires.
  EXPECT_EQ(events_, (std::vector<std::string>{"save reset", "reset crm"}));
  // Nothing else was applied, and the gift is still pending and in the inbox.
  EXPECT_EQ(Rings(), 40);
  EXPECT_EQ(Boosters(0), 0);
  EXPECT_EQ(Settings().PendingGiftCount(), 1u);
  EXPECT_TRUE(Stored("r"));

  // The next round has no reset left: ApplyAll answers false and Apply gives the rest.
  events_.clear();
  EXPECT_FALSE(gift->ApplyAll(game_));
  gift->Apply();
  EXPECT_EQ(Rings(), 45);
  EXPECT_EQ(Boosters(0), 1);
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
}

TEST_F(CCGiftApplyTest, AGiftOfOnlyAResetOrOfNothingLeavesThroughApplyAll) {
  // Read before queuing, so the +2 at the end means one save for each gift that leaves and none
  // for queuing.
  const std::int32_t saves = profiles_.savesDone;
  // Quantity 1 resets just as 0 does in the test above.
  const std::shared_ptr<CCGift> reset =
      Pending("only", CCGift::kCustomerCare, {{6, 1, kiv::String("Gift_Reset_Profile")}});
  const std::shared_ptr<CCGift> empty = Pending("empty", CCGift::kCustomerCare, {});
  // True although nothing remains: the answer tells that a reset was made, not that entries are
  // left. A gift emptied by its reset is removed at once, without Apply.
  EXPECT_TRUE(reset->ApplyAll(game_));
  EXPECT_TRUE(reset->entries.empty());
  EXPECT_EQ(events_, (std::vector<std::string>{"save reset", "reset customer_care"}));
  EXPECT_FALSE(Stored("only"));
  EXPECT_TRUE(Stored("empty"));
  EXPECT_EQ(Settings().FirstPendingGift(), empty);

  events_.clear();
  // False here does not mean that the gift still waits: one with no entries is removed and saved
  // by ApplyAll itself.
  EXPECT_FALSE(empty->ApplyAll(game_));
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(Stored("empty"));
  EXPECT_EQ(Settings().PendingGiftCount(), 0u);
  EXPECT_EQ(profiles_.savesDone, saves + 2);
}

TEST_F(CCGiftApplyTest, PendingQueueKeepsOneGiftPerIdentifier) {
  const std::shared_ptr<CCGift> a = Pending("Gift_A", CCGift::kCrm, {});
  auto again = std::make_shared<CCGift>();
  again->id = kiv::String("gift_a");
  EXPECT_FALSE(Settings().AddPendingGift(again->id, again));  // the same identifier in other letters
  // A null gift is refused even under an unused identifier.
  EXPECT_FALSE(Settings().AddPendingGift(kiv::String("none"), nullptr));
  const std::shared_ptr<CCGift> b = Pending("Gift_B", CCGift::kCrm, {});
  EXPECT_EQ(Settings().PendingGiftCount(), 2u);
  // Gifts come out in the order they were added, each removed as it is taken; an empty queue gives
  // null.
  EXPECT_EQ(Settings().TakePendingGift(), a);
  EXPECT_EQ(Settings().TakePendingGift(), b);
  EXPECT_EQ(Settings().TakePendingGift(), nullptr);
}

}  // namespace
