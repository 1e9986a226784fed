// The buddies manager outside a run: the roster's states and prices with the shop catalogue, the
// ability value table of the design database, the team slots by name, the profile records and
// what a buddy card changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyEntity.h"
#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "testkit/ShopFixture.h"
#include "Rewards/RewardsManager.h"
#include "GameModes/PopUpGate.h"
#include "Screens/ScreenManager.h"
#include "mirel/RecordDB.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace {

pugi::xml_document Database(const char* text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text));
  return document;
}

class BuddiesManagerTest : public testing::Test {
 protected:
  BuddiesManagerTest() {
    trackedConnection_ = tracking_.Hub().sigCardObtained.Connect([this](const InventoryItem& item) {
      const auto* card = kiv::Cast<const ItemBuddyCard>(&item);
      tracked_.push_back({item.itemType, card ? card->buddyType : -1, item.amount, item.reason});
    });
    buddyTemplate_.name = kiv::String("Buddy");
  }
  // A fresh manager made the way the game's start makes it (after the shop and the inventory).
  BuddiesManager& Manager(const char* database = "<vexildb/>") {
    manager_ = std::make_unique<BuddiesManager>();
    manager_->Init(Database(database));
    return *manager_;
  }
  static std::string BuddyId(std::int32_t type) {
    return std::string(BuddyProductSpecificator(type).GetProductId().View());
  }
  BuddyEntity* Buddy(const char* name, std::int32_t type = 3) {
    auto buddy = std::make_unique<BuddyEntity>(buddyTemplate_);
    buddy->SetName(kiv::String(name));
    buddy->buddyType = type;
    buddies_.push_back(std::move(buddy));
    return buddies_.back().get();
  }

  testkit::LevelHarness harness_;
  testkit::ShopFixture shop_;
  InventoryMgr inventory_;
  AppTrackingManager tracking_;
  struct Tracked {
    std::int32_t kind, id, count, origin;
  };
  std::vector<Tracked> tracked_;
  kiv::ScopedConnection trackedConnection_;
  EntityTemplate buddyTemplate_;
  std::unique_ptr<BuddiesManager> manager_;
  std::vector<std::unique_ptr<BuddyEntity>> buddies_;
};

TEST_F(BuddiesManagerTest, AFreshProfileHasTheInitialStatesAndThePricesTheShopGives) {
  shop_.Load({{"BuddyItem", BuddyId(3), "250.9"}, {"BuddyItem", BuddyId(4), "1"}, {"BoosterItem", "Booster_0", "5"}});
  shop_.Product(BuddyId(4).c_str())->prices.clear();  // a product without a price
  BuddiesManager& buddies = Manager();

  const BuddyState expected[11] = {BuddyState::kOwned,  BuddyState::kStarter,  BuddyState::kStarter,
                                   BuddyState::kLocked, BuddyState::kUnpriced, BuddyState::kLocked,
                                   BuddyState::kLocked, BuddyState::kLocked,   BuddyState::kLocked,
                                   BuddyState::kLocked, BuddyState::kLocked};
  for (std::int32_t type = 0; type < BuddyType::kCount; ++type) {
    const BuddyRecord* record = buddies.GetRecord(type);
    ASSERT_NE(record, nullptr) << type;
    EXPECT_EQ(record->state, expected[type]) << type;
    // The price is truncated from the product's price; unpriced buddies keep the largest.
    EXPECT_EQ(record->price, type == 3 ? 250 : BuddyRecord::kNoPrice) << type;
  }
  EXPECT_EQ(buddies.GetRecord(11), nullptr);
  EXPECT_EQ(buddies.GetOwnedBuddies(), std::vector<std::int32_t>{0});
  // States 2, 3 and 4 are neither owned nor locked.
  EXPECT_TRUE(buddies.IsBuddyUnlocked(0));
  EXPECT_TRUE(buddies.IsBuddyLocked(3));
  EXPECT_FALSE(buddies.IsBuddyUnlocked(1) || buddies.IsBuddyLocked(1));
  EXPECT_FALSE(buddies.IsBuddyUnlocked(4) || buddies.IsBuddyLocked(4));
  EXPECT_TRUE(buddies.GetActiveBuddies().empty());

  // The shop prices the unpriced buddy later: state 3; a product without prices or of no buddy
  // changes nothing.
  shop_.Load({{"BuddyItem", BuddyId(5), "1"}, {"BoosterItem", "Booster_1", "3"}, {"BuddyItem", BuddyId(4), "99"}});
  shop_.Product(BuddyId(5).c_str())->prices.clear();
  shop_.Product(BuddyId(4).c_str())->prices.clear();
  EXPECT_EQ(buddies.GetRecord(4)->state, BuddyState::kUnpriced);
  for (const std::string& id : {BuddyId(5), std::string("Booster_1")}) {
    StoreProductEntry* product = shop_.Product(id.c_str());
    shop_.store.Listeners().ForEach([product](StoreListener* l) { l->OnProductAvailabilityChanged(*product); });
  }
  EXPECT_EQ(buddies.GetRecord(5)->state, BuddyState::kLocked);
  shop_.Reprice(BuddyId(4).c_str(), 99);
  EXPECT_EQ(buddies.GetRecord(4)->state, BuddyState::kPriced);
  EXPECT_EQ(buddies.GetRecord(5)->state, BuddyState::kLocked);
  // A reloaded catalogue recomputes the prices and leaves the states.
  shop_.Load({{"BuddyItem", BuddyId(4), "120"}});
  EXPECT_EQ(buddies.GetRecord(4)->price, 120);
  EXPECT_EQ(buddies.GetRecord(4)->state, BuddyState::kPriced);
  EXPECT_EQ(buddies.GetRecord(3)->price, 250);
}

TEST_F(BuddiesManagerTest, TheAbilityTableKeepsTheFirstRowOfATypeAndReadsAMissingValueAsZero) {
  testkit::LogCapture log;
  BuddiesManager& buddies = Manager(R"(<vexildb>
      <MainCharacters/>
      <BuddyAbility>
        <Row BuddyName="kib_PIBBLE" AbilityType="increasemagnetradius"><L value="25"/><L/><L value="40.5"/></Row>
        <Row BuddyName="Kib_pocko" AbilityType="IncreaseMagnetRadius"><L value="90"/></Row>
        <Other BuddyName="Kib_nobody" AbilityType="Flying"><L value="7"/></Other>
      </BuddyAbility>
      <BuddyAbility><Row BuddyName="Kib_pocko" AbilityType="LastDash"><L value="1"/></Row></BuddyAbility>
    </vexildb>)");

  const BuddyAbilityLevels* radius = buddies.GetAbilityLevels(BuddyAbility::kIncreaseMagnetRadius);
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(radius->buddyType, 3);
  const std::map<std::int32_t, float> levels = {{0, 25.0f}, {1, 0.0f}, {2, 40.5f}};
  EXPECT_EQ(radius->levels, levels);
  // Unparsed names are logged and the row is kept under the fallbacks.
  EXPECT_EQ(log.Count("Can't parse BuddyType from string - 'Kib_nobody'"), 1u);
  EXPECT_EQ(log.Count("Can't parse BuddyAbilityType from string - 'Flying'"), 1u);
  const BuddyAbilityLevels* none = buddies.GetAbilityLevels(BuddyAbility::kNone);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->buddyType, BuddyType::kNone);
  // Only the first "BuddyAbility" element of the root is the table.
  EXPECT_EQ(buddies.GetAbilityLevels(BuddyAbility::kLastDash), nullptr);
}

TEST_F(BuddiesManagerTest, TeamSlotsMatchNamesIgnoringCaseButTheTeamQueryComparesExactly) {
  BuddiesManager& buddies = Manager();
  RecordDB profile;
  profile.Set(kiv::String("buddiesManager_chosenBuddy1Name"), RecordDB::Record::String("kib_pibble"));
  profile.Set(kiv::String("buddiesManager_chosenBuddy2Name"), RecordDB::Record::String("Kib_pocko"));
  buddies.Load(profile);

  // Assigned by name, holding nothing yet.
  ASSERT_EQ(buddies.GetActiveBuddies().size(), 2u);
  EXPECT_FALSE(buddies.Slot(0).IsHolding());
  EXPECT_FALSE(buddies.IsBuddyInTeam(3));  // "kib_pibble" is not "Kib_pibble"
  EXPECT_TRUE(buddies.IsBuddyInTeam(10));
  EXPECT_FALSE(buddies.IsBuddyInTeam(0));

  // A late registration fills its slot: the interned names match in any case.
  BuddyEntity* pibble = Buddy("Kib_Pibble", 3);
  buddies.RegisterBuddy(pibble);
  EXPECT_EQ(buddies.Slot(0).GetBuddy(), pibble);
  EXPECT_FALSE(buddies.Slot(1).IsHolding());
  EXPECT_EQ(pibble->GetAttachTarget(), &buddies.Slot(0));

  // Unregistering the held buddy keeps the slot assigned by name; registering again holds it again.
  buddies.UnregisterBuddy(pibble);
  EXPECT_TRUE(buddies.Slot(0).IsAssigned());
  EXPECT_EQ(buddies.Slot(0).GetBuddy(), nullptr);
  buddies.RegisterBuddy(pibble);
  EXPECT_EQ(buddies.Slot(0).GetBuddy(), pibble);

  // Placing by name needs a registered buddy of that name.
  buddies.PlaceBuddyInSlot(1, kiv::String("Kib_whirlet"));
  EXPECT_FALSE(buddies.Slot(1).IsHolding());
  BuddyEntity* whirlet = Buddy("Kib_whirlet", 9);
  buddies.RegisterBuddy(whirlet);
  buddies.PlaceBuddyInSlot(1, kiv::String("KIB_WHIRLET"));
  EXPECT_EQ(buddies.Slot(1).GetBuddy(), whirlet);
  EXPECT_TRUE(buddies.IsBuddyInTeam(9));

  // Resetting a buddy clears the slot that holds it.
  buddies.ResetBuddy(9);
  EXPECT_FALSE(buddies.Slot(1).IsAssigned());
  buddies.ResetAll();
  EXPECT_TRUE(buddies.GetActiveBuddies().empty());
}

TEST_F(BuddiesManagerTest, AStoredPricedBuddyLoadsOwnedWithOneRewardedCard) {
  BuddiesManager& buddies = Manager();
  buddies.UnlockBuddy(6);
  RecordDB profile;
  buddies.Save(profile);
  const RecordDB::Record& params = profile.Find(kiv::String("buddiesManager_buddiesParams"));
  ASSERT_EQ(params.type, RecordDB::kTree);
  EXPECT_EQ(params.tree->Find(kiv::String("buddiesPoolSize")).AsInt32(), 11);
  EXPECT_EQ(BuddiesManager::CountOwnedInProfile(profile), 2);

  // Stored states: 3 for buddy 5, a subtree without a state for buddy 7, a state of the wrong type
  // for buddy 8; the flags as a bool and as a number.
  auto tree = [](std::shared_ptr<RecordDB> db) { return RecordDB::Record::Tree(std::move(db)); };
  auto stateOf = [](RecordDB::Record state) {
    auto buddy = std::make_shared<RecordDB>();
    buddy->Set(kiv::String("buddyState"), state);
    return buddy;
  };
  params.tree->Set(BuddyType::Identifier(5), tree(stateOf(RecordDB::Record::Int32(3))));
  params.tree->Set(BuddyType::Identifier(7), tree(std::make_shared<RecordDB>()));
  params.tree->Set(BuddyType::Identifier(8), tree(stateOf(RecordDB::Record::Float(0.0f))));
  params.tree->Remove(BuddyType::Identifier(9));
  profile.Set(kiv::String("buddiesManager_hasSomeNewBuddyToEquip"), RecordDB::Record::Bool(true));
  profile.Set(kiv::String("buddiesManager_tutorialActive"), RecordDB::Record::Int32(1));

  // The rewards manager shows what was granted: the card, as one reward list.
  struct ListScreens : testkit::RecordingScreens {
    std::shared_ptr<ScreenBase> MakeRewardList(const std::vector<RewardData>& list) override {
      RecordingScreens::MakeRewardList(list);
      return std::make_shared<EmptyScreen>();
    }
  } screens;
  RewardsManager rewards(screens);
  PopUpGate gate;
  const std::vector<std::vector<RewardData>>& shown = screens.rewardLists;
  BuddiesManager& loaded = Manager();
  loaded.UnlockBuddy(9);
  loaded.tutorialActive = true;
  loaded.Load(profile);
  EXPECT_TRUE(loaded.IsBuddyUnlocked(6));
  EXPECT_TRUE(loaded.IsBuddyUnlocked(5));  // 3 → locked, then its card owns it
  EXPECT_EQ(inventory_.GetItemCount(ItemBuddyCard(5)), 1);
  ASSERT_EQ(tracked_.size(), 1u);
  EXPECT_EQ(tracked_[0].kind, InventoryItem::kBuddyCard);
  EXPECT_EQ(tracked_[0].id, 5);
  EXPECT_EQ(tracked_[0].origin, InventoryItem::kReasonReward);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].size(), 1u);
  EXPECT_EQ(shown[0][0].type, RewardData::kBuddyCardKind);
  EXPECT_EQ(shown[0][0].param, BuddyType::Identifier(5));
  EXPECT_EQ(shown[0][0].amount, 1);
  EXPECT_EQ(loaded.GetRecord(7)->state, BuddyState::kUnpriced);
  EXPECT_EQ(loaded.GetRecord(8)->state, BuddyState::kUnpriced);
  EXPECT_TRUE(loaded.IsBuddyUnlocked(9));  // no subtree: kept
  EXPECT_TRUE(loaded.hasSomeNewBuddyToEquip);
  EXPECT_FALSE(loaded.tutorialActive);  // not a bool record
  // Stored as 0: buddies 0 and 6 (5 is stored as 3); a stored 0 of another type does not count.
  EXPECT_EQ(BuddiesManager::CountOwnedInProfile(profile), 2);
  params.tree->Set(BuddyType::Identifier(6), tree(stateOf(RecordDB::Record::Int64(0))));
  EXPECT_EQ(BuddiesManager::CountOwnedInProfile(profile), 1);
}

TEST_F(BuddiesManagerTest, ACardOfAnOwnedBuddyIsNotTrackedAndChangesNothing) {
  BuddiesManager& buddies = Manager();
  struct Case {
    std::int32_t type;
    std::int32_t origin;
    bool tracked;
  } cases[] = {{0, InventoryItem::kReasonReward, false}, {4, 2, false}, {7, InventoryItem::kReasonReward, true}};
  for (const Case& c : cases) {
    tracked_.clear();
    ItemBuddyCard card(c.type);
    card.reason = c.origin;
    inventory_.AddItem(card);
    EXPECT_TRUE(buddies.IsBuddyUnlocked(c.type)) << c.type;
    EXPECT_EQ(tracked_.size(), c.tracked ? 1u : 0u) << c.type;
  }
  // Other item kinds are not the buddies'.
  inventory_.AddItem(ItemCharacterCard(3));
  EXPECT_TRUE(buddies.IsBuddyLocked(3));
  // A rewarded card of a buddy's name; a name of no buddy is logged and adds nothing.
  testkit::LogCapture log;
  tracked_.clear();
  RewardData::Grant({RewardData{RewardData::kBuddyCardKind, 10, kiv::String("kib_POCKO"), 8, 2},
                     RewardData{RewardData::kBuddyCardKind, 10, kiv::String("Kib_nobody"), 8, 1}});
  EXPECT_TRUE(buddies.IsBuddyUnlocked(10));
  EXPECT_EQ(inventory_.GetItemCount(ItemBuddyCard(10)), 2);
  EXPECT_EQ(tracked_.size(), 1u);
  EXPECT_EQ(log.Count("Attempt to reward Player with non-existing buddy: Kib_nobody."), 1u);
}

}  // namespace
