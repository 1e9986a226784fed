/*
 * Builds a tournament definition with distinctive values in its fields and compares two
 * definitions field by field, so a test can send one through a conversion and check what comes
 * back. The builder and the comparison work as a pair: a field added to the definition needs a
 * value in the first and a check in the second, or its loss goes unnoticed. Differing values are
 * reported and the comparison goes on, while differing list sizes end the function that finds
 * them.
 */
#pragma once
// Tournament event definitions for tests: a full one, and field-by-field comparison.
#include <gtest/gtest.h>

#include "Profile/TournamentEventDef.h"

namespace tournament_test {

// The dates are the caller's and are stored as given, with no check that start comes before end.
inline TournamentEventDef FullDefinition(std::int64_t start, std::int64_t end) {
  TournamentEventDef def;
  def.isValid = true;
  def.id = kiv::String("cup-7");
  def.name = kiv::String("Spring Cup");
  def.version = kiv::String("3");
  // JSON held as plain text, so its inner quotes have to survive whatever carries the definition.
  def.eventDef = kiv::String("{\"laps\":3}");
  def.carFilter = kiv::String("fast");
  def.freeCarFilter = kiv::String("free");
  // The three tags differ in form: language with region, language alone, and language with script
  // after an underscore. The last text is also outside ASCII.
  def.texts[kiv::Locale::Parse("pt-BR")] = kiv::String("Copa");
  def.texts[kiv::Locale::Parse("en")] = kiv::String("Cup");
  def.texts[kiv::Locale::Parse("zh_Hant")] = kiv::String("盃");
  def.gameModeType = 4;
  def.energyAmount = 25;
  // Negative, so a path that drops the sign shows up.
  def.vipPassLevel = -2;
  def.startDate = start;
  def.endDate = end;
  def.tournamentInfo.leaderboardName = kiv::String("cup7");
  def.tournamentInfo.leaderboardType = kiv::String("weekly");
  def.tournamentInfo.delivery = kiv::String("inbox");
  def.tournamentInfo.leaderboardGroupSize = 50;
  def.tournamentInfo.isLeaderboardAscending = true;
  TournamentAwards tier;
  tier.rankMin = 1;
  tier.rankMax = 3;
  tier.percentile = 10;
  tier.awardingMethod = 2;
  tier.gifts = {TournamentGift{0, 500}, TournamentGift{1, 5}};
  // The second tier is left at its defaults, which checks that an unfilled entry keeps its place
  // in the list; the milestone awards below do the same.
  def.tournamentInfo.awards = {tier, TournamentAwards{}};
  EventAward award;
  award.value = 100;
  award.consumable = true;
  award.isValid = true;
  award.awardType = 1;
  award.awardReason = 7;
  award.category = kiv::String("milestone");
  award.note = kiv::String("half way");
  def.milestoneAwards = {award, EventAward{}};
  return def;
}

inline void ExpectSameAwards(const std::vector<TournamentAwards>& a, const std::vector<TournamentAwards>& b) {
  // The sizes must match before the loop indexes both lists by one counter. ASSERT_EQ returns from
  // this function alone, so the caller carries on with its remaining checks.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].rankMin, b[i].rankMin);
    EXPECT_EQ(a[i].rankMax, b[i].rankMax);
    EXPECT_EQ(a[i].percentile, b[i].percentile);
    EXPECT_EQ(a[i].awardingMethod, b[i].awardingMethod);
    ASSERT_EQ(a[i].gifts.size(), b[i].gifts.size());
    for (std::size_t g = 0; g < a[i].gifts.size(); ++g) {
      EXPECT_EQ(a[i].gifts[g].type, b[i].gifts[g].type);
      EXPECT_EQ(a[i].gifts[g].value, b[i].gifts[g].value);
    }
  }
}

inline void ExpectSameDefinition(const TournamentEventDef& a, const TournamentEventDef& b) {
  EXPECT_EQ(a.isValid, b.isValid);
  EXPECT_EQ(a.id.View(), b.id.View());
  EXPECT_EQ(a.name.View(), b.name.View());
  EXPECT_EQ(a.version.View(), b.version.View());
  EXPECT_EQ(a.eventDef.View(), b.eventDef.View());
  EXPECT_EQ(a.carFilter.View(), b.carFilter.View());
  EXPECT_EQ(a.freeCarFilter.View(), b.freeCarFilter.View());
  ASSERT_EQ(a.texts.size(), b.texts.size());
  // Entries are paired by position, so keys are compared as well as texts. The size check above
  // keeps ib within its range, as the loop tests ia alone.
  for (auto ia = a.texts.begin(), ib = b.texts.begin(); ia != a.texts.end(); ++ia, ++ib) {
    EXPECT_TRUE(ia->first == ib->first);
    EXPECT_EQ(ia->second.View(), ib->second.View());
  }
  EXPECT_EQ(a.gameModeType, b.gameModeType);
  EXPECT_EQ(a.energyAmount, b.energyAmount);
  EXPECT_EQ(a.vipPassLevel, b.vipPassLevel);
  EXPECT_EQ(a.startDate, b.startDate);
  EXPECT_EQ(a.endDate, b.endDate);
  EXPECT_EQ(a.tournamentInfo.leaderboardName.View(), b.tournamentInfo.leaderboardName.View());
  EXPECT_EQ(a.tournamentInfo.leaderboardType.View(), b.tournamentInfo.leaderboardType.View());
  EXPECT_EQ(a.tournamentInfo.delivery.View(), b.tournamentInfo.delivery.View());
  EXPECT_EQ(a.tournamentInfo.leaderboardGroupSize, b.tournamentInfo.leaderboardGroupSize);
  EXPECT_EQ(a.tournamentInfo.isLeaderboardAscending, b.tournamentInfo.isLeaderboardAscending);
  ExpectSameAwards(a.tournamentInfo.awards, b.tournamentInfo.awards);
  // A differing count stops here, before b is indexed by a's size.
  ASSERT_EQ(a.milestoneAwards.size(), b.milestoneAwards.size());
  for (std::size_t i = 0; i < a.milestoneAwards.size(); ++i) {
    const EventAward &x = a.milestoneAwards[i], &y = b.milestoneAwards[i];
    EXPECT_EQ(x.value, y.value);
    EXPECT_EQ(x.consumable, y.consumable);
    EXPECT_EQ(x.isValid, y.isValid);
    EXPECT_EQ(x.awardType, y.awardType);
    EXPECT_EQ(x.awardReason, y.awardReason);
    EXPECT_EQ(x.category.View(), y.category.View());
    EXPECT_EQ(x.note.View(), y.note.View());
  }
}

}  // namespace tournament_test
