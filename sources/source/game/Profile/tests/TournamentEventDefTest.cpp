// Tournament event definitions in the profile's record tree: defaults of an empty record, typed
// keys, 64-bit times stored as 32 bits, texts by locale, sparse lists and counts from outside.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "testkit/TournamentDefFixture.h"
#include "mirel/RecordDB.h"

namespace {

using tournament_test::ExpectSameDefinition;
using tournament_test::FullDefinition;

// Builds the nested record of one text, as the "text_N" keys hold it. A null `loc` leaves the
// "loc" key out, which is different from storing an empty string; the sparse list case relies on
// that.
std::shared_ptr<RecordDB> TextEntry(const char* loc, const char* text) {
  auto entry = std::make_shared<RecordDB>();
  if (loc) entry->Set(kiv::String("loc"), RecordDB::Record::String(loc));
  entry->Set(kiv::String("text"), RecordDB::Record::String(text));
  return entry;
}

TEST(TournamentEventDefTest, AFullDefinitionRoundTripsAndKeepsItsKeyLayout) {
  // Both times are below 2147483647, the largest int32, so storing them in 32 bits loses nothing
  // and the loaded definition can equal the saved one.
  const TournamentEventDef def = FullDefinition(1767225600, 1767830400);
  RecordDB record;
  def.Save(record);
  TournamentEventDef loaded;
  loaded.Load(record);
  ExpectSameDefinition(loaded, def);
  // Texts in locale order; milestone awards and award tiers under their own "awardsSize".
  EXPECT_EQ(record.Find(kiv::String("textsSize")).AsInt32(), 3);
  EXPECT_EQ(record.Find(kiv::String("text_0/loc")).text, "en");
  EXPECT_EQ(record.Find(kiv::String("text_1/loc")).text, "pt_br");
  EXPECT_EQ(record.Find(kiv::String("text_2/loc")).text, "zh_hant");
  EXPECT_EQ(record.Find(kiv::String("awardsSize")).AsInt32(), 2);
  EXPECT_EQ(record.Find(kiv::String("tournamentInfo/awardsSize")).AsInt32(), 2);
  EXPECT_EQ(record.Find(kiv::String("tournamentInfo/tournamentAward_0/giftsSize")).AsInt32(), 2);
  EXPECT_EQ(record.Find(kiv::String("tournamentInfo/tournamentAward_0/tournamentGift_1/giftValue")).AsInt32(), 5);
  EXPECT_EQ(record.Find(kiv::String("milestoneAward_0/category")).text, "milestone");
  EXPECT_EQ(record.Find(kiv::String("milestoneAward_1/awardType")).AsInt32(), 18);

  // Nothing to list: the counts are 0 and no entry is written.
  RecordDB empty;
  // A default definition still writes its two counts and the nested "tournamentInfo" tree, so a
  // saved record can be told from one that never had these keys.
  TournamentEventDef{}.Save(empty);
  EXPECT_EQ(empty.Find(kiv::String("textsSize")).AsInt32(), 0);
  EXPECT_EQ(empty.Find(kiv::String("awardsSize")).AsInt32(), 0);
  EXPECT_FALSE(empty.Exists(kiv::String("text_0")));
  EXPECT_FALSE(empty.Exists(kiv::String("milestoneAward_0")));
  EXPECT_EQ(empty.Find(kiv::String("tournamentInfo")).type, RecordDB::kTree);
}

// Starts from a filled definition, so equality at the end shows that Load overwrites the plain
// fields, for example the times 5 and 6, instead of leaving them when a key is absent. Texts are
// cleared beforehand because Load adds to those held. The leaderboard part is also put back to its
// defaults, so this test does not tell whether an empty record would reset it.
TEST(TournamentEventDefTest, AnEmptyRecordLoadsTheDefaults) {
  TournamentEventDef def = FullDefinition(5, 6);
  def.texts.clear();
  def.tournamentInfo = TournamentLeaderboardConfig{};
  RecordDB empty;
  def.Load(empty);
  ExpectSameDefinition(def, TournamentEventDef{});
}

// Each case writes raw records with `fill`, bypassing Save, and inspects the loaded definition
// with `check`. A new quirk of the reader needs just another entry in the table.
TEST(TournamentEventDefTest, RecordsOfOtherTypesAndOddListsReadLeniently) {
  struct Case {
    const char* what;
    std::function<void(RecordDB&)> fill;
    std::function<void(const TournamentEventDef&)> check;
  };
  const std::vector<Case> cases = {
      {"isValid as an int32 1", [](RecordDB& r) { r.Set(kiv::String("isValid"), RecordDB::Record::Int32(1)); },
       [](const TournamentEventDef& d) { EXPECT_FALSE(d.isValid); }},
      {"isValid as a bool", [](RecordDB& r) { r.Set(kiv::String("isValid"), RecordDB::Record::Bool(true)); },
       [](const TournamentEventDef& d) { EXPECT_TRUE(d.isValid); }},
      {"texts and numbers of other types",
       [](RecordDB& r) {
         r.Set(kiv::String("id"), RecordDB::Record::Int32(7));
         r.Set(kiv::String("gameModeType"), RecordDB::Record::Int64(9));
         // This time would fit an int32, yet it reads as 0 because the record's type is Int64. The
         // loader accepts the type that Save writes and does not convert from a wider one.
         r.Set(kiv::String("startDate"), RecordDB::Record::Int64(1767225600));
         // A string where a tree is expected must leave the leaderboard part at its defaults, not
         // fail the whole load.
         r.Set(kiv::String("tournamentInfo"), RecordDB::Record::String("x"));
       },
       [](const TournamentEventDef& d) {
         EXPECT_TRUE(d.id.View().empty());
         EXPECT_EQ(d.gameModeType, 0);
         EXPECT_EQ(d.startDate, 0);
         EXPECT_TRUE(d.tournamentInfo.leaderboardName.View().empty());
         EXPECT_TRUE(d.tournamentInfo.awards.empty());
       }},
      {"two texts of one locale: the lower index stays",
       [](RecordDB& r) {
         r.Set(kiv::String("textsSize"), RecordDB::Record::Int32(2));
         // "pt-BR" and "pt_br" parse to the same locale, so both entries compete for one map key.
         // The entry met first, at index 0, keeps it.
         r.Set(kiv::String("text_0"), RecordDB::Record::Tree(TextEntry("pt-BR", "first")));
         r.Set(kiv::String("text_1"), RecordDB::Record::Tree(TextEntry("pt_br", "second")));
       },
       [](const TournamentEventDef& d) {
         ASSERT_EQ(d.texts.size(), 1u);
         EXPECT_EQ(d.texts.begin()->second.View(), "first");
       }},
      {"a sparse text list",
       [](RecordDB& r) {
         r.Set(kiv::String("textsSize"), RecordDB::Record::Int32(3));
         r.Set(kiv::String("text_0"), RecordDB::Record::Tree(TextEntry("en", "a")));
         // An entry that is not a tree is skipped without ending the loop: index 2 must still be
         // read. That last entry has no locale, so it lands under the key that parsing an empty
         // tag gives.
         r.Set(kiv::String("text_1"), RecordDB::Record::String("not nested"));
         r.Set(kiv::String("text_2"), RecordDB::Record::Tree(TextEntry(nullptr, "no locale")));
       },
       [](const TournamentEventDef& d) {
         ASSERT_EQ(d.texts.size(), 2u);
         EXPECT_EQ(d.texts.at(kiv::Locale::Parse("en")).View(), "a");
         EXPECT_EQ(d.texts.at(kiv::Locale::Parse("")).View(), "no locale");
       }},
      {"counts that are negative or far above the entries",
       [](RecordDB& r) {
         r.Set(kiv::String("textsSize"), RecordDB::Record::Int32(-4));
         r.Set(kiv::String("text_0"), RecordDB::Record::Tree(TextEntry("en", "a")));
         // The count claims 2147483647 awards while one entry exists, at index 1. The loader must
         // not size its list from the count, and must not stop at the gap at index 0. The one
         // award found ends up at position 0 of the vector, so vector positions need not match the
         // indexes in the keys.
         r.Set(kiv::String("awardsSize"), RecordDB::Record::Int32(0x7fffffff));
         r.Set(kiv::String("milestoneAward_1"), RecordDB::Record::Tree(std::make_shared<RecordDB>()));
         auto info = std::make_shared<RecordDB>();
         info->Set(kiv::String("awardsSize"), RecordDB::Record::Int32(0x7fffffff));
         auto tier = std::make_shared<RecordDB>();
         // The tier's record holds a single entry, "giftsSize" itself, so a list bounded by the
         // number of entries can have one gift at most.
         tier->Set(kiv::String("giftsSize"), RecordDB::Record::Int32(0x7fffffff));
         info->Set(kiv::String("tournamentAward_0"), RecordDB::Record::Tree(tier));
         r.Set(kiv::String("tournamentInfo"), RecordDB::Record::Tree(info));
       },
       [](const TournamentEventDef& d) {
         EXPECT_TRUE(d.texts.empty());
         // ASSERT_EQ returns from this lambda on a mismatch, which keeps the indexing below it
         // from running on an empty vector.
         ASSERT_EQ(d.milestoneAwards.size(), 1u);
         EXPECT_EQ(d.milestoneAwards[0].awardType, 0);  // read from an empty record
         ASSERT_EQ(d.tournamentInfo.awards.size(), 1u);
         // No more gifts than the tier's record holds entries, each a gift of no award.
         EXPECT_LE(d.tournamentInfo.awards[0].gifts.size(), 1u);
         for (const TournamentGift& gift : d.tournamentInfo.awards[0].gifts) EXPECT_EQ(gift.type, 18);
       }},
  };
  // Every case gets a new record and a new definition, because Load keeps the texts already held
  // and one case would otherwise leak into the next. The trace puts the case's name into any
  // failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDB record;
    c.fill(record);
    TournamentEventDef def;
    def.Load(record);
    c.check(def);
  }
}

TEST(TournamentEventDefTest, TimesAreStoredAsTheirLow32Bits) {
  struct Case {
    std::int64_t written;
    std::int64_t read;
  };
  // The value is cut to its low 32 bits and read back with its sign. 3000000000 is above the int32
  // maximum and returns as 3000000000 - 4294967296 = -1294967296; 0x123456789 loses its top digit;
  // -0x80000001 has the low bits 0x7fffffff and so turns positive.
  for (const Case& c : {Case{1767225600, 1767225600}, Case{-5, -5}, Case{0x7fffffff, 0x7fffffff},
                        Case{3000000000LL, 3000000000LL - 0x100000000LL}, Case{0x123456789LL, 0x23456789},
                        Case{-0x80000001LL, 0x7fffffff}}) {
    SCOPED_TRACE(c.written);
    TournamentEventDef def;
    def.startDate = c.written;
    def.endDate = c.written;
    RecordDB record;
    def.Save(record);
    EXPECT_EQ(record.Find(kiv::String("startDate")).type, RecordDB::kInt32);
    TournamentEventDef loaded;
    loaded.Load(record);
    EXPECT_EQ(loaded.startDate, c.read);
    EXPECT_EQ(loaded.endDate, c.read);
  }
}

// The two kinds of list behave differently when loading into a definition already in use. A held
// text wins over a stored one of the same locale, whereas the three awards present before vanish,
// since the record has no "awardsSize" and its count reads as none. Callers that want only the
// stored texts have to clear the map first.
TEST(TournamentEventDefTest, LoadingAddsTextsToThoseHeldAndReplacesTheAwards) {
  TournamentEventDef def;
  def.texts[kiv::Locale::Parse("en")] = kiv::String("kept");
  def.milestoneAwards.resize(3);
  RecordDB record;
  record.Set(kiv::String("textsSize"), RecordDB::Record::Int32(2));
  record.Set(kiv::String("text_0"), RecordDB::Record::Tree(TextEntry("en", "ignored")));
  record.Set(kiv::String("text_1"), RecordDB::Record::Tree(TextEntry("fr", "ajouté")));
  def.Load(record);
  ASSERT_EQ(def.texts.size(), 2u);
  EXPECT_EQ(def.texts.at(kiv::Locale::Parse("en")).View(), "kept");
  EXPECT_EQ(def.texts.at(kiv::Locale::Parse("fr")).View(), "ajouté");
  EXPECT_TRUE(def.milestoneAwards.empty());
}

}  // namespace
