// The inventory: which items merge, how counts and removals treat the reason and the item's own
// type, the used items a removal fills, the records "ItemsCurrent" and "ItemsUsed", the listeners
// and the profile's dirty mark; and the run record the inventory owns.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileManager.h"
#include "mirel/RecordDB.h"
#include "testkit/GameStage.h"

namespace {

struct Entry {
  std::int32_t amount;
  bool used;
  std::int32_t reason;
  // Lets whole vectors be compared, which checks order and length along with the three fields.
  bool operator==(const Entry&) const = default;
};

// Copies the values out, because the map holds pointers and comparing those would tell nothing
// about the content. A type without a list and a type with an empty one both give an empty vector.
std::vector<Entry> EntriesOf(const InventoryMgr::ItemMap& map, std::int32_t itemType) {
  std::vector<Entry> entries;
  const auto found = map.find(itemType);
  if (found == map.end()) return entries;
  for (const auto& item : found->second) entries.push_back({item->amount, item->used, item->reason});
  return entries;
}

class Recorder final : public InventoryListener {
 public:
  // Notes the amount of the added item and not the total after a merge, which is how the test
  // tells the two apart.
  void OnInventoryItemAdded(const InventoryItem& item) override { added.push_back(item.amount); }
  std::vector<std::int32_t> added;
};

TEST(Inventory, StackableItemsMergeAndCardsAndBoostersKeepOneEntryPerAddition) {
  InventoryMgr inventory;
  Recorder recorder;
  inventory.ItemListeners().Add(&recorder);
  inventory.AddItem(ItemBonusEggFragment(1, InventoryItem::kReasonReward));
  inventory.AddItem(ItemBonusEggFragment(1, InventoryItem::kReasonGift));  // the reason does not matter
  inventory.AddItem(ItemBooster(2, 3));
  inventory.AddItem(ItemBooster(2, 2, InventoryItem::kReasonReward));
  inventory.AddItem(ItemBooster(5, 1));
  inventory.AddItem(ItemCharacterCard(4));
  // The merged entry keeps the reason of the first addition.
  EXPECT_EQ(EntriesOf(inventory.CurrentItems(), InventoryItem::kEggFragment),
            (std::vector<Entry>{{2, false, InventoryItem::kReasonReward}}));
  // Two entries for type 2, although they share a type, and one for type 5.
  EXPECT_EQ(EntriesOf(inventory.CurrentItems(), InventoryItem::kBooster).size(), 3u);
  // Counting ignores the reason and tells boosters and cards apart by their own type.
  EXPECT_EQ(inventory.GetItemCount(ItemBooster(2, 1, 7)), 5);
  EXPECT_EQ(inventory.GetItemCount(ItemBooster(5)), 1);
  EXPECT_EQ(inventory.GetItemCount(ItemBooster(6)), 0);
  EXPECT_EQ(inventory.GetItemCount(ItemCharacterCard(4)), 1);
  // The same number as the character card, but another kind of item, so nothing is counted.
  EXPECT_EQ(inventory.GetItemCount(ItemBuddyCard(4)), 0);
  EXPECT_EQ(inventory.GetItemCount(ItemBonusEggFragment()), 2);
  // Every addition is told, also one that merged.
  EXPECT_EQ(recorder.added, (std::vector<std::int32_t>{1, 1, 3, 2, 1, 1}));
  // The recorder is declared after the inventory and dies first, so it is taken off before that.
  inventory.ItemListeners().Remove(&recorder);
}

// An entry moves to the used items only when more is asked than it holds. Taking 4 from 3 and 2
// uses up the 3, which moves with its amount intact, and takes 1 from the 2. Taking exactly 3 from
// 3 leaves an entry of 0 in place. Taking 9 from 1 and 2 moves both, and the missing 6 are
// dropped.
TEST(Inventory, RemovalTakesFromTheFrontAndMovesExhaustedEntriesToTheUsedItems) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> amounts;
    std::int32_t removed;
    std::vector<Entry> current;
    std::vector<Entry> used;
  } cases[] = {
      {"4 from 3 and 2", {3, 2}, 4, {{1, false, 0}}, {{3, true, 0}}},
      {"3 from 3", {3}, 3, {{0, false, 0}}, {}},
      {"more than there is", {1, 2}, 9, {}, {{1, true, 0}, {2, true, 0}}},
      {"nothing", {2}, 0, {{2, false, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InventoryMgr inventory;
    // Added first, so it stands at the front of the shared booster list and removals must step
    // over it.
    inventory.AddItem(ItemBooster(6, 5));  // another booster type is not touched
    for (std::int32_t amount : c.amounts) inventory.AddItem(ItemBooster(1, amount));
    // The amount and reason of the item passed in play no part; the second argument says how many
    // to take.
    inventory.RemoveItem(ItemBooster(1, 1, 7), c.removed);
    std::vector<Entry> current = EntriesOf(inventory.CurrentItems(), InventoryItem::kBooster);
    // front and erase on an empty vector are undefined, so the test stops here if the list is
    // empty.
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.front(), (Entry{5, false, 0}));
    // Drops the untouched booster so that the rest can be compared with the table.
    current.erase(current.begin());
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(EntriesOf(inventory.UsedItems(), InventoryItem::kBooster), c.used);
    EXPECT_EQ(inventory.GetItemCount(ItemBooster(6)), 5);
  }
  // A type without a list removes nothing.
  InventoryMgr inventory;
  inventory.RemoveItem(ItemBuddyCard(1), 3);
  EXPECT_TRUE(inventory.CurrentItems().empty());
  EXPECT_TRUE(inventory.UsedItems().empty());
}

TEST(Inventory, TheRecordsKeepOrderAmountsReasonsAndFlags) {
  InventoryMgr saved;
  saved.AddItem(ItemBooster(3, 2, InventoryItem::kReasonBought));
  saved.AddItem(ItemBooster(1, 4, InventoryItem::kReasonGift));
  saved.AddItem(ItemCharacterCard(2, 1, InventoryItem::kReasonReward));
  saved.AddItem(ItemBuddyCard(7, 2));
  saved.AddItem(ItemBonusEggFragment(3, InventoryItem::kReasonReward));
  // Asks 3 of an entry of 2, so the entry goes to the used items with amount 2.
  saved.RemoveItem(ItemBooster(3), 3);    // used up; what it could not give is dropped
  // Asks exactly what is there, so the entry stays among the current items with amount 0. Both
  // outcomes have to survive the save.
  saved.RemoveItem(ItemBuddyCard(7), 2);  // an emptied entry stays
  RecordDB tree;
  saved.SaveToRecord(tree);

  InventoryMgr loaded;
  loaded.AddItem(ItemCharacterCard(9));  // a load starts from nothing
  loaded.LoadFromRecord(tree);
  // Runs over all types, so an item that a load put under the wrong type would show as well.
  for (std::int32_t type = 0; type < InventoryItem::kTypeCount; ++type) {
    EXPECT_EQ(EntriesOf(loaded.CurrentItems(), type), EntriesOf(saved.CurrentItems(), type)) << type;
    EXPECT_EQ(EntriesOf(loaded.UsedItems(), type), EntriesOf(saved.UsedItems(), type)) << type;
  }
  // The loop above does not see an item's own type, so these counts check that it was restored.
  EXPECT_EQ(loaded.GetItemCount(ItemBooster(1)), 4);
  EXPECT_EQ(loaded.GetItemCount(ItemCharacterCard(2)), 1);
  EXPECT_EQ(loaded.GetItemCount(ItemCharacterCard(9)), 0);
  // Loaded cards and boosters stay apart; loaded fragments still merge.
  loaded.AddItem(ItemBooster(3, 1));
  // One booster was left after the removals, and the new one gets an entry of its own.
  EXPECT_EQ(EntriesOf(loaded.CurrentItems(), InventoryItem::kBooster).size(), 2u);
  loaded.AddItem(ItemBonusEggFragment(1));
  // 3 loaded and 1 added, in one merged count.
  EXPECT_EQ(loaded.GetItemCount(ItemBonusEggFragment()), 4);

  // The group holds the size and one tree per item, named as the profile names them.
  const RecordDB::Record& current = tree.Find(kiv::String("ItemsCurrent"));
  ASSERT_EQ(current.type, RecordDB::kTree);
  const RecordDB::Record& boosters = current.tree->Find(kiv::String("Booster"));
  ASSERT_EQ(boosters.type, RecordDB::kTree);
  // Booster 3 was used up, so the list has a single entry and Item_0 is booster 1.
  EXPECT_EQ(boosters.tree->Find(kiv::String("Size")).AsInt32(), 1);
  EXPECT_EQ(boosters.tree->Find(kiv::String("Item_0")).tree->Find(kiv::String("ItemBoosterType")).AsInt32(), 1);
}

TEST(Inventory, MissingOrDamagedRecordsLoadNothingOfThem) {
  InventoryMgr saved;
  saved.AddItem(ItemBooster(1, 4));
  saved.AddItem(ItemCharacterCard(2));
  RecordDB tree;
  saved.SaveToRecord(tree);
  // References into the saved tree, so the edits below damage the very records that are loaded
  // afterwards.
  RecordDB::Record& current = tree.Find(kiv::String("ItemsCurrent"));
  ASSERT_EQ(current.type, RecordDB::kTree);
  RecordDB& boosters = *current.tree->Find(kiv::String("Booster")).tree;
  boosters.Remove(kiv::String("Size"));
  boosters.Set(kiv::String("Size"), RecordDB::Record::String("1"));  // not an int32: no boosters
  RecordDB& cards = *current.tree->Find(kiv::String("CharacterCard")).tree;
  cards.Remove(kiv::String("Size"));
  cards.Set(kiv::String("Size"), RecordDB::Record::Int32(1000000));  // beyond the items: reads what is there
  RecordDB& card = *cards.Find(kiv::String("Item_0")).tree;
  card.Remove(kiv::String("Amount"));
  card.Set(kiv::String("Amount"), RecordDB::Record::Float(2.0f));  // another kind reads as 0

  InventoryMgr loaded;
  loaded.LoadFromRecord(tree);
  EXPECT_EQ(loaded.GetItemCount(ItemBooster(1)), 0);
  // The size of a million does not invent entries, and the damaged amount costs the card its count
  // but not its place in the list.
  ASSERT_EQ(EntriesOf(loaded.CurrentItems(), InventoryItem::kCharacterCard).size(), 1u);
  EXPECT_EQ(EntriesOf(loaded.CurrentItems(), InventoryItem::kCharacterCard)[0].amount, 0);

  RecordDB empty;
  // Loading from a tree without the groups still clears what the inventory held before.
  loaded.LoadFromRecord(empty);
  EXPECT_TRUE(loaded.CurrentItems().empty());
  EXPECT_TRUE(loaded.UsedItems().empty());
}

class InventoryProfileTest : public testkit::GameStage {};

TEST_F(InventoryProfileTest, ChangesMarkTheProfileAndTheProfileSavesTheInventory) {
  ProfileManager profiles;
  profiles.Load(nullptr);
  InventoryMgr inventory;
  // From here on the profile writes the inventory when it saves and empties it on a reset.
  profiles.GetProfile()->AddSavedPart(&inventory);
  // This save clears the dirty mark; without it the checks below could not tell what set it.
  profiles.Save();
  ASSERT_FALSE(profiles.IsProfileDirty());
  inventory.AddItem(ItemBooster(1, 2));
  EXPECT_TRUE(profiles.IsProfileDirty());
  profiles.Save();
  inventory.RemoveItem(ItemBooster(1), 1);
  EXPECT_TRUE(profiles.IsProfileDirty());
  // Saved again so that the next check sees only the effect of the removal that finds nothing.
  profiles.Save();
  inventory.RemoveItem(ItemBooster(4), 1);  // nothing to take: nothing changed
  EXPECT_FALSE(profiles.IsProfileDirty());
  // Find gives a record of type kNone for a missing key, so any other type means that the group
  // was written.
  EXPECT_NE(profiles.ProfileRecords().Find(kiv::String("ItemsCurrent")).type, RecordDB::kNone);
  EXPECT_NE(profiles.ProfileRecords().Find(kiv::String("ItemsUsed")).type, RecordDB::kNone);
  // A new game empties it.
  profiles.GetProfile()->Reset();
  EXPECT_TRUE(inventory.CurrentItems().empty());
}

// The missions' star sets as the run record sees them.
class Stars final : public RunMissionStars {
 public:
  std::uint8_t CurrentStars() const override { return stored; }
  void StoreCurrentStars(std::uint8_t stars) override {
    stored = stars;
    // Counts the calls, because storing an unchanged set would not show in the value.
    ++stores;
  }
  std::uint8_t stored = 0;
  int stores = 0;
};

TEST(RunRecord, AResetEmptiesTheRewardsAndTakesTheStoredStars) {
  Stars stars;
  // Set before the reset, which has to read it from here.
  stars.stored = 5;
  InventoryMgr inventory;
  LevelRunInfo& run = inventory.GetRunInfo();
  run.SetMissionStars(&stars);
  run.ringsHeld.amount = 30;
  // Banked rings add up, 25 and 25 giving 50, and adding 0 leaves them alone.
  run.AddBankedRings(25);
  run.AddBankedRings(25);
  EXPECT_EQ(run.ringsBanked.amount, 50);
  run.AddBankedRings(0);
  EXPECT_EQ(run.ringsBanked.amount, 50);
  run.AddBonusLevelRings(7);
  EXPECT_EQ(run.bonusLevelRings.amount, 7);
  run.hardCurrency.amount = 2;
  run.AddReward(RewardData{RewardData::kBoosterKind, RewardData::kNoCharacter, kiv::String(), 3, 1});

  run.Reset();
  // The amounts go to 0, while each reward has its own kind after the reset, as the checks below
  // list.
  for (const RewardData* reward : {&run.ringsHeld, &run.ringsBanked, &run.hardCurrency, &run.bonusLevelRings})
    EXPECT_EQ(reward->amount, 0);
  EXPECT_EQ(run.ringsHeld.type, RewardData::kSoftCurrencyKind);
  EXPECT_EQ(run.ringsBanked.type, RewardData::kSoftCurrencyKind);
  EXPECT_EQ(run.hardCurrency.type, RewardData::kHardCurrencyKind);
  EXPECT_EQ(run.bonusLevelRings.type, RewardData::kBonusLevelRingsKind);
  EXPECT_EQ(run.ringsHeld.character, RewardData::kNoCharacter);
  EXPECT_EQ(run.ringsHeld.booster, RewardData::kNoBooster);
  EXPECT_TRUE(run.collectedItems.empty());
  // Both fields take the stored set, and the commit compares one with the other to see whether
  // anything changed.
  EXPECT_EQ(run.startStars, 5);
  EXPECT_EQ(run.startStarsCopy, 5);

  // Committing right after a reset changes nothing; a changed set is stored.
  run.CommitMissionStars();
  EXPECT_EQ(stars.stores, 0);
  // Differs from the copy, which still holds 5, so the next commit stores 7.
  run.startStars = 7;
  run.CommitMissionStars();
  EXPECT_EQ(stars.stored, 7);
  // The commit does not move the copy along; it keeps the set from the reset.
  EXPECT_EQ(run.startStarsCopy, 5);
  run.SetMissionStars(nullptr);
}

}  // namespace
