// The achievement definitions: names read into kinds and levels, rewards taken from their packs,
// and the texts and icons that show them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Achievements/AchievementsDB.h"
#include "GameLevel/RunScreens.h"
#include "Rewards/RewardsManager.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"
#include "text/TextTable.h"

namespace {

// EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a function
// that returns one. A parse failure prints the XML and the test goes on with what was read.
pugi::xml_document Document(const std::string& xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
  return document;
}

TEST(AchievementsDB, NamesGiveKindsAndLevelsAndUnknownKindsAreLogged) {
  // The rows cover the ways a name can split: a kind with its own underscore and in lower case, an
  // unknown kind, no underscore at all, an empty kind part, digits alone, and a level that is not
  // a number. The last flag tells whether the kind lookup must log its error.
  const struct {
    const char* name;
    std::int32_t kind;
    std::int32_t level;
    bool logged;
  } cases[] = {
      {"PERFECTIONIST_2", 8, 2, false},
      {"high_roller_10", 1, 10, false},
      {"FOO_1", 12, 1, true},
      {"SUPERSTAR", 10, 0, false},
      {"_7", 12, 7, true},
      {"42", 12, 42, true},
      {"MARATHONER_x", 0, 0, false},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps the error line of one name out of the count of the next.
    testkit::LogCapture log;
    // No row expects -1, so a value that ParseName failed to write shows up as a mismatch.
    std::int32_t kind = -1, level = -1;
    AchievementsDB::ParseName(kiv::String(c.name), kind, level);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(level, c.level) << c.name;
    EXPECT_EQ(log.Count("[AchievementDef] Name of value is wrong or unhandled. Value - '"), c.logged ? 1u : 0u)
        << c.name;
  }
  // 12 is what the lookup answers for an unknown name, and it has no name of its own.
  EXPECT_STREQ(AchievementDefName(12), "");
  EXPECT_STREQ(AchievementDefName(7), "BUDDIES_COLLECTOR");
}

TEST(AchievementsDB, TheDesignDatabaseGivesTheListAndASoftCurrencyPackReplacesTheReward) {
  NullRunScreens screens;
  // The rewards manager must exist and hold its packs before the database loads, since LoadXml
  // ends by linking through RewardsManager::Instance().
  RewardsManager rewards(screens);
  rewards.LoadXml(
      Document("<rewards><packs>"
               "<pack name=\"ACHIEVEMENT_PACK_MARATHONER_1\"><items>"
               "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"250\"/></items></pack>"
               "<pack name=\"achievement_pack_marathoner_2\"><items>"
               "<item logic=\"Value\" type=\"HardCurrency\" amount=\"5\"/></items></pack>"
               "<pack name=\"ACHIEVEMENT_PACK_SUPERSTAR_0\"><items>"
               "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"1\"/>"
               "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"2\"/></items></pack>"
               "<pack name=\"ACHIEVEMENT_PACK_SUPERSTAR_1\"><items>"
               "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"0\"/></items></pack>"
               "</packs></rewards>"));
  AchievementsDB db;
  EXPECT_EQ(AchievementsDB::Instance(), &db);
  // LoadXml looks for "Achievements" directly below the node it gets, so it is handed the root
  // element and not the document. The temporary document lives until the call has returned.
  db.LoadXml(Document("<vexildb><Achievements>"
                      "<A Name=\"MARATHONER_1\" Counter=\"12000\" Reward=\"100\" Icon=\"ach_run\" TrackingID=\"31\"/>"
                      "<A Name=\"MARATHONER_2\" Counter=\"50000\" Reward=\"200\"/>"
                      "<A Name=\"SUPERSTAR_0\" Counter=\"x\" Reward=\"300\"/>"
                      "<A Name=\"SUPERSTAR_1\" Reward=\"400\"/>"
                      "<A Name=\"UNSTOPPABLE_0\" Reward=\"500\"/>"
                      "</Achievements></vexildb>")
                 .document_element());
  // A reference to the database's own vector, so the later LinkRewards call is visible through it
  // without fetching the list again.
  const auto& list = db.Achievements();
  // ASSERT stops the test here on a wrong size, as the lines below index up to entry 4.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]->kind, 0);
  EXPECT_EQ(list[0]->level, 1);
  EXPECT_EQ(list[0]->counterTarget, 12000u);
  EXPECT_EQ(list[0]->trackingId, 31);
  EXPECT_EQ(std::string(list[0]->icon.View()), "ach_run");
  EXPECT_EQ(list[2]->counterTarget, 0u);  // not numeric
  // The Soft pack replaces "Reward"; the Hard one, a pack of two logics and no pack leave it; an
  // amount of 0 replaces it too.
  std::vector<std::uint32_t> rewardsRead;
  for (const auto& achievement : list) rewardsRead.push_back(achievement->reward);
  // In list order: 100 becomes 250, 200 and 300 stay, 400 becomes 0, and 500 stays because
  // UNSTOPPABLE_0 has no pack yet.
  EXPECT_EQ(rewardsRead, (std::vector<std::uint32_t>{250, 200, 300, 0, 500}));

  // The online configuration's packs are linked again.
  Json::Value packs(Json::arrayValue);
  // The same shape as an XML pack: a name and one item with logic, type and amount. A second item
  // would make LinkRewards pass the pack over.
  Json::Value pack;
  pack["name"] = "ACHIEVEMENT_PACK_UNSTOPPABLE_0";
  Json::Value item;
  item["logic"] = "Value";
  item["type"] = "SoftCurrency";
  item["amount"] = 750;
  pack["items"].append(item);
  packs.append(pack);
  rewards.LoadPacksJson(packs);
  // Linking alone, without another LoadXml, changes the existing record from 500 to 750.
  db.LinkRewards();
  EXPECT_EQ(list[4]->reward, 750u);

  // Without the element the list is empty.
  db.LoadXml(Document("<vexildb><Other/></vexildb>").document_element());
  // The list held five records before this call, so this also shows that loading clears the old
  // ones first.
  EXPECT_TRUE(db.Achievements().empty());
}

// Owns the localization manager that FormatDescription reaches through its Instance(). Googletest
// builds a new fixture for each test, so the texts of one test are not seen by the next.
class AchievementTextsTest : public ::testing::Test {
 protected:
  void Texts(const testkit::TextsWriter& writer) {
    // The local string keeps the bytes alive while the table reads them through the stream.
    const std::string table = writer.Bytes();
    texts_.Table().LoadFile(
        std::make_shared<kiv::MemoryStream>(table.data(), static_cast<std::uint32_t>(table.size())));
  }
  // Formats with the same quantity format as the code under test, so the expected texts follow the
  // locale's separator instead of spelling it out.
  std::string Grouped(std::int32_t value) {
    kiv::String out;
    texts_.Formats().QuantityFormat().FormatInt(out, value);
    return std::string(out.View());
  }
  kiv::LocalizationManager texts_;
};

TEST_F(AchievementTextsTest, TheNumberIsGroupedInThePlaceOfTheFirstMarkWithOrWithoutColour) {
  Texts(testkit::TextsWriter()
            .Add("STR_ACHIEVEMENT_MARATHONER_BODY_1", "Run %d metres")
            .Add("STR_ACHIEVEMENT_MARATHONER_TITLE", "Marathoner")
            .Add("STR_ACHIEVEMENT_SUPERSTAR_BODY_0", "Earn %D stars and 100% of %d")
            .Add("STR_ACHIEVEMENTS_COLOR", "<c=ffcc00>%d</c>"));
  Achievement run;
  run.name = kiv::String("MARATHONER_1");
  run.kind = 0;
  run.level = 1;
  run.counterTarget = 12000;
  // Five digits and a one-byte separator make 6. Without this check, a locale that does not group
  // would let the comparisons below pass without proving any grouping.
  ASSERT_EQ(Grouped(12000).size(), 6u) << "the locale groups the thousands";
  const std::string grouped = Grouped(12000);
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(run, false, false, false).View()),
            "STR_ACHIEVEMENT_MARATHONER_BODY_1");
  // Colour is set but has no effect, because the bare key is returned before any text is looked
  // up. A title key also carries no level.
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(run, true, false, true).View()),
            "STR_ACHIEVEMENT_MARATHONER_TITLE");
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(run, false, true, false).View()),
            "Run " + grouped + " metres");
  // The markup takes the place of "%d" and the number then replaces the mark inside the markup, so
  // the tags end up around the number.
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(run, false, true, true).View()),
            "Run <c=ffcc00>" + grouped + "</c> metres");
  // A text without "%d" is answered unchanged, colour or not.
  for (const bool colour : {false, true})
    EXPECT_EQ(std::string(AchievementsDB::FormatDescription(run, true, true, colour).View()), "Marathoner");
  // The mark in either case; the rest of the text stays as written, "%" signs included.
  Achievement star;
  // The level is left at its default, which has to be 0 for the key
  // "STR_ACHIEVEMENT_SUPERSTAR_BODY_0" to be found.
  star.kind = 10;
  star.counterTarget = 7;
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(star, false, true, false).View()),
            "Earn 7 stars and 100% of %d");
  // An unknown kind has an empty kind part.
  Achievement none;
  // The two underscores in a row are the end of the key's prefix and the start of "_TITLE", with
  // the empty kind name between them.
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(none, true, false, false).View()), "STR_ACHIEVEMENT__TITLE");
}

TEST_F(AchievementTextsTest, AColourTextWithoutAMarkIsLeftOut) {
  // Putting this markup in would lose the number, giving "Run <c=ffcc00></c> m". It is skipped,
  // and 5 goes straight into the text's own mark.
  Texts(testkit::TextsWriter()
            .Add("STR_ACHIEVEMENT_MARATHONER_BODY_0", "Run %d m")
            .Add("STR_ACHIEVEMENTS_COLOR", "<c=ffcc00></c>"));
  Achievement run;
  run.kind = 0;
  run.counterTarget = 5;
  EXPECT_EQ(std::string(AchievementsDB::FormatDescription(run, false, true, true).View()), "Run 5 m");
}

TEST(AchievementsDB, StarIconsAndTheNamesOfEveryLevel) {
  Achievement run;
  run.icon = kiv::String("ach_run");
  EXPECT_EQ(std::string(AchievementsDB::FormatStarIcon(run, 3).View()), "ach_run");
  EXPECT_EQ(std::string(AchievementsDB::FormatStarIcon(run, 1).View()), "ach_run_1stars");
  EXPECT_EQ(std::string(AchievementsDB::FormatStarIcon(run, 0).View()), "ach_run_0stars");

  const std::vector<kiv::String> names = AchievementsDB::ListAllNames();
  // 11 kinds with 3 levels each. ASSERT guards the front, index and back accesses that follow.
  ASSERT_EQ(names.size(), 33u);
  EXPECT_EQ(std::string(names.front().View()), "MARATHONER_0");
  EXPECT_EQ(std::string(names[5].View()), "HIGH_ROLLER_2");
  EXPECT_EQ(std::string(names.back().View()), "SUPERSTAR_2");
  // Each reads back as its kind and level.
  for (std::size_t i = 0; i < names.size(); ++i) {
    // ListAllNames and ParseName must stay inverse to each other, including for kinds with an
    // underscore such as "DREAM_TEAM_0", which only a split at the last underscore reads back.
    std::int32_t kind = -1, level = -1;
    AchievementsDB::ParseName(names[i], kind, level);
    EXPECT_EQ(kind, static_cast<std::int32_t>(i / 3)) << names[i].CStr();
    EXPECT_EQ(level, static_cast<std::int32_t>(i % 3)) << names[i].CStr();
  }
}

}  // namespace
