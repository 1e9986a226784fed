// Award tiers and event award records in the record tree: their keys, defaults and lenient reads.
#include <gtest/gtest.h>

#include <memory>

#include "Profile/TournamentAwards.h"
#include "mirel/RecordDB.h"

namespace {

// Saves a tier into a flat record, loads it back, then damages the same record to see how Load
// treats what is left. Award type 18 is the value a gift reads as when it has no usable record.
TEST(TournamentAwardsTest, ATierKeepsItsGiftsAndMissingGiftsAreNoAward) {
  TournamentAwards tier;
  tier.rankMin = 4;
  tier.rankMax = 10;
  tier.percentile = 25;
  tier.awardingMethod = 1;
  tier.gifts = {TournamentGift{0, 1000}, TournamentGift{17, 1}};
  RecordDB record;
  tier.Save(record);
  EXPECT_EQ(record.Find(kiv::String("giftsSize")).AsInt32(), 2);
  EXPECT_EQ(record.Find(kiv::String("tournamentGift_1/awardType")).AsInt32(), 17);
  TournamentAwards loaded;
  loaded.Load(record);
  EXPECT_EQ(loaded.rankMin, 4);
  EXPECT_EQ(loaded.rankMax, 10);
  EXPECT_EQ(loaded.percentile, 25);
  EXPECT_EQ(loaded.awardingMethod, 1);
  ASSERT_EQ(loaded.gifts.size(), 2u);
  EXPECT_EQ(loaded.gifts[0].value, 1000);
  EXPECT_EQ(loaded.gifts[1].type, 17);

  // The gift list takes the stored size; a gift without its record is no award.
  record.Remove(kiv::String("tournamentGift_0"));
  // The nested gift is removed and a plain number takes its key, so index 1 exists but is not a
  // tree, while index 0 is gone altogether. Both kinds of damage must give the same result.
  record.Remove(kiv::String("tournamentGift_1"));
  record.Set(kiv::String("tournamentGift_1"), RecordDB::Record::Int32(3));
  // `loaded` still holds two gifts from the first load, so a size of 2 afterwards also shows that
  // Load replaces the list and does not append.
  loaded.Load(record);
  ASSERT_EQ(loaded.gifts.size(), 2u);
  EXPECT_EQ(loaded.gifts[0].type, 18);
  EXPECT_EQ(loaded.gifts[1].type, 18);
  EXPECT_EQ(loaded.gifts[1].value, 0);
  // A negative size is none.
  record.Set(kiv::String("giftsSize"), RecordDB::Record::Int32(-1));
  loaded.Load(record);
  EXPECT_TRUE(loaded.gifts.empty());
}

TEST(TournamentAwardsTest, AnEventAwardReadsOnlyKeysOfItsTypes) {
  EventAward award;
  EXPECT_EQ(award.awardType, 18);
  award.value = -3;
  award.consumable = true;
  award.isValid = true;
  award.awardType = 2;
  award.awardReason = 9;
  award.category = kiv::String("c");
  award.note = kiv::String("n");
  RecordDB record;
  award.Save(record);
  const EventAward loaded(record);
  EXPECT_EQ(loaded.value, -3);
  EXPECT_TRUE(loaded.consumable);
  EXPECT_TRUE(loaded.isValid);
  EXPECT_EQ(loaded.awardType, 2);
  EXPECT_EQ(loaded.awardReason, 9);
  EXPECT_EQ(loaded.category.View(), "c");
  EXPECT_EQ(loaded.note.View(), "n");
  // Keys of other types read as 0, false and empty.
  RecordDB odd;
  // An Int64 is not narrowed, even though 5 would fit an int32: the read checks the stored type,
  // not the value.
  odd.Set(kiv::String("value"), RecordDB::Record::Int64(5));
  odd.Set(kiv::String("isValid"), RecordDB::Record::Int32(1));
  odd.Set(kiv::String("note"), RecordDB::Record::Int32(1));
  const EventAward lenient(odd);
  EXPECT_EQ(lenient.value, 0);
  EXPECT_FALSE(lenient.isValid);
  EXPECT_TRUE(lenient.note.View().empty());
  // "awardType" is absent here and reads as 0, which differs from the 18 of a default-constructed
  // award. Code that needs "no award" cannot get it from an incomplete record.
  EXPECT_EQ(lenient.awardType, 0);
}

}  // namespace
