// The mission manager's reading of the level data: sequences by level name, story missions as
// level definitions by index, with the entries the reader drops.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "Entities/MenuMap/MenuMapConfig.h"
#include "GameLevel/MissionBossDef.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LogCapture.h"

namespace {

// A text that does not parse fails the test through EXPECT but still hands back the document, so
// the checks after it run on whatever was read. The document is returned by value and belongs to
// the caller.
pugi::xml_document Parse(const char* text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text));
  return document;
}

// Each name is followed by a comma, the last one too, so a single chunk b reads "b,". A null
// sequence gives "(none)" while one without chunks gives an empty text, which keeps a missing
// sequence apart from an empty one.
std::string Joined(const ChunkSequence* sequence) {
  std::string out;
  if (!sequence) return "(none)";
  for (const kiv::String& name : *sequence) out += std::string(name.CStr()) + ",";
  return out;
}

TEST(MissionManagerLevelData, StoryMissionsTakeTheirSequencesAndKindsWhateverTheSectionOrder) {
  MissionManager missions;
  testkit::LogCapture log;
  // The story mode before the sequences: sequences are read first all the same.
  const pugi::xml_document document = Parse(R"(<LevelData>
    <StoryMode>
      <Level index="1" name="demo" location="mvl" type="looped" loops_count="2" bonus_level_sequence="bonus"/>
      <Level index="2" name="race" location="mvl" type="Race"/>
      <Level index="3" name="lost" location="zzz" type="Finite"/>
      <Level index="4" name="nothing" location="DNW" type="Boss" timefreeze_cooldown_initial="7"/>
      <Level index="1" name="Demo" location="pyx" type="Infinite" loops_count="5"/>
    </StoryMode>
    <LevelSequence>
      <Sequence level_name="demo"><v v="chunkStart"/><v v="StartLoop{0}"/><v v="chunkGap"/></Sequence>
      <Sequence level_name="DEMO"><v v="ignored"/></Sequence>
      <Sequence level_name="bonus"><v v="chunkFly"/></Sequence>
    </LevelSequence>
  </LevelData>)");
  // Of the five levels two entries remain: index 2 falls to its type, index 3 to its location, and
  // the second level of index 1 takes the place of the first. The log capture has to exist before
  // this call, as the refusals are logged during it.
  missions.LoadLevelData(document);

  EXPECT_EQ(missions.Missions().size(), 2u);
  const LevelDefinition* demo = missions.GetMissionDefinition(1);
  ASSERT_NE(demo, nullptr);
  // The later level of index 1 replaced the earlier one; its name finds the same sequence.
  EXPECT_EQ(demo->levelType, LevelDefinition::kInfinite);
  EXPECT_EQ(demo->loopsCount, 5);
  // Level "Demo" finds the sequence "demo" because names match in any letter case. For the same
  // reason "DEMO" counts as a repeat, and with sequences the first one stays, the opposite of
  // levels, where the last of an index wins.
  EXPECT_EQ(Joined(demo->sequence.get()), "chunkStart,StartLoop{0},chunkGap,");
  // The later level replaces the earlier one whole rather than merging with it: only the first
  // level of index 1 named a bonus sequence, so nothing of it is left here.
  EXPECT_EQ(demo->bonusSequence, nullptr);
  const LevelDefinition* boss = missions.GetMissionDefinition(4);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->levelType, LevelDefinition::kBoss);
  // No sequence is called "nothing", yet the mission is kept. Code that takes a mission must
  // therefore expect a null sequence.
  EXPECT_EQ(boss->sequence, nullptr);
  EXPECT_FLOAT_EQ(boss->timeFreezeCooldownInitial, 7.0f);
  EXPECT_EQ(missions.GetMissionDefinition(2), nullptr);
  EXPECT_EQ(missions.GetMissionDefinition(3), nullptr);
  EXPECT_EQ(Joined(missions.FindSequence(kiv::String("bonus")).get()), "chunkFly,");
  EXPECT_EQ(log.Count("[mission::MissionTypeDef] Name of value is wrong or unhandled. Value - 'Race'."), 1u);
  EXPECT_EQ(log.Count("[mission::LocationIdDef] Name of value is wrong or unhandled. Value - 'zzz'."), 1u);
}

TEST(MissionManagerLevelData, ABonusSequenceThatExistsIsAttachedAndAReloadStartsOver) {
  MissionManager missions;
  // The parsed document is a temporary that is gone after this statement, so the checks below also
  // show that the missions and sequences do not depend on it. The level asks for "b1" and gets the
  // sequence written as "B1".
  missions.LoadLevelData(Parse(R"(<LevelData><LevelSequence>
      <Sequence level_name="L1"><v v="a"/></Sequence><Sequence level_name="B1"><v v="b"/></Sequence>
    </LevelSequence><StoryMode><Level index="7" name="L1" location="vqt" type="Finite" bonus_level_sequence="b1"/>
    </StoryMode></LevelData>)"));
  const LevelDefinition* level = missions.GetMissionDefinition(7);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Joined(level->bonusSequence.get()), "b,");
  // Loading data with no sections still clears the earlier missions and sequences. The level
  // pointer taken above is not used past this point, because the entry it came from has been
  // removed.
  missions.LoadLevelData(Parse("<LevelData/>"));
  EXPECT_TRUE(missions.Missions().empty());
  EXPECT_EQ(missions.FindSequence(kiv::String("L1")), nullptr);
}

}  // namespace

namespace {

// A boss mission gets the boss of its index with copies of its named patterns' attacks (a pattern
// named twice keeps its first, an unknown name keeps no attacks) and its level's "_BR" sequence.
TEST(MissionManagerLevelData, ABossMissionGetsItsBossWithItsPatternsAndItsBossRunSequence) {
  MissionManager missions;
  missions.LoadLevelData(Parse(R"(<LevelData>
    <Bosses>
      <Boss levelId="4" health="5" ringsPerHit="4" rings10PerHit="1" ringsPerHitDeviation="0.5" rammingPeriod="12">
        <AttackPattern name="Volley" weight="3"/><AttackPattern name="missing" weight="0.5"/>
      </Boss>
      <Boss levelId="4" health="99"/>
      <Boss levelId="1" health="2"/>
    </Bosses>
    <BossesAttacks>
      <AttackPattern name="volley"><Attack name="bomb" height="10" timeWait="0.5"/><Attack name="wall" height="0" timeWait="1"/></AttackPattern>
      <AttackPattern name="VOLLEY"><Attack name="ignored"/></AttackPattern>
    </BossesAttacks>
    <LevelSequence>
      <Sequence level_name="arena"><v v="a"/></Sequence>
      <Sequence level_name="arena_BR"><v v="warm"/><v v="fight"/></Sequence>
    </LevelSequence>
    <StoryMode>
      <Level index="4" name="arena" location="mvl" type="Boss"/>
      <Level index="5" name="arena" location="mvl" type="Finite"/>
    </StoryMode>
  </LevelData>)"));
  const LevelDefinition* mission = missions.GetMissionDefinition(4);
  ASSERT_NE(mission, nullptr);
  ASSERT_NE(mission->boss, nullptr);
  const MissionBossDef& boss = *mission->boss;
  // Two bosses carry level id 4 and the first is kept, so the health is 5 and not 99.
  EXPECT_EQ(boss.health, 5u);
  EXPECT_EQ(boss.ringsPerHit, 4u);
  EXPECT_EQ(boss.rings10PerHit, 1u);
  EXPECT_FLOAT_EQ(boss.ringsPerHitDeviation, 0.5f);
  EXPECT_FLOAT_EQ(boss.rammingPeriod, 12.0f);
  // The unknown pattern "missing" still takes its place in the list, so positions follow the
  // boss's own entries. The size is asserted first because the lines below index into it.
  ASSERT_EQ(boss.attackPatterns.size(), 2u);
  // The weight comes from the boss's own entry and the attacks from the shared pattern of that
  // name, found although one is written "Volley" and the other "volley".
  EXPECT_FLOAT_EQ(boss.attackPatterns[0]->weight, 3.0f);
  ASSERT_EQ(boss.attackPatterns[0]->attacks.size(), 2u);
  EXPECT_STREQ(boss.attackPatterns[0]->attacks[0]->name.CStr(), "bomb");
  EXPECT_FLOAT_EQ(boss.attackPatterns[0]->attacks[0]->height, 10.0f);
  EXPECT_FLOAT_EQ(boss.attackPatterns[0]->attacks[1]->timeWait, 1.0f);
  EXPECT_TRUE(boss.attackPatterns[1]->attacks.empty());
  EXPECT_EQ(Joined(boss.bossRunSequence.get()), "warm,fight,");
  // Mission 5 has the same level name as mission 4, so a lookup by name would have given it the
  // boss too. Only the index decides.
  EXPECT_EQ(missions.GetMissionDefinition(5)->boss, nullptr) << "no boss of that index";
}

}  // namespace

namespace {

// Location codes: exactly three letters, letter case ignored; anything else is refused with the
// error line and leaves the id alone.
TEST(MissionManagerLevelData, LocationCodesReadThreeLettersInAnyCase) {
  struct Case {
    const char* text;
    bool accepted;
    std::int32_t id;
  };
  // The whole text must match, not just its start: "pyxx" begins with a valid code and is still
  // refused. A refused case expects -1, the value the id holds before the call, which is none of
  // the accepted ids 0 to 3.
  const Case cases[] = {{"mvl", true, 0},  {"DnW", true, 1},    {"PYX", true, 2}, {"vqt", true, 3},
                        {"py", false, -1}, {"pyxx", false, -1}, {"", false, -1},  {"abc", false, -1}};
  for (const Case& c : cases) {
    // A new capture for each case keeps the lines of earlier cases out of the count.
    testkit::LogCapture log;
    std::int32_t id = -1;
    EXPECT_EQ(MenuMapConfig::LocationIdFromName(c.text, id), c.accepted) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
    const std::string line =
        std::string("[mission::LocationIdDef] Name of value is wrong or unhandled. Value - '") + c.text + "'.";
    EXPECT_EQ(log.Count(line), c.accepted ? 0u : 1u) << c.text;
  }
  // A null text is refused like an unknown code and the id keeps its 7.
  std::int32_t id = 7;
  EXPECT_FALSE(MenuMapConfig::LocationIdFromName(nullptr, id));
  EXPECT_EQ(id, 7);
}

// Locations: a refused code drops its entry, a later one of an id replaces the earlier; missions
// share their location's definition.
TEST(MissionManagerLevelData, LocationsKeepTheLastOfAnIdAndMissionsShareThem) {
  MissionManager missions;
  testkit::LogCapture log;
  testkit::LevelDataWriter writer;
  writer.Level({{"index", "2"}, {"name", "b"}, {"location", "PYX"}, {"type", "Finite"}})
      .Location({{"id", "mvl"}, {"starsToUnlock", "4"}, {"localization", "STR_A"}, {"name", "first"}})
      .Location({{"id", "pyx"}, {"starsToUnlock", "6"}})
      .Location({{"id", "pyxx"}, {"starsToUnlock", "99"}})
      .Location({{"id", "MVL"}, {"starsToUnlock", "9"}, {"name", "second"}});
  missions.LoadLevelData(Parse(writer.Text().c_str()));
  ASSERT_EQ(missions.Locations().size(), 2u);
  // "mvl" and "MVL" are the same id 0, so the second entry's 9 stars replace the first one's 4.
  EXPECT_EQ(missions.GetStarsToUnlock(0), 9u);
  EXPECT_STREQ(missions.Locations().at(0)->name.CStr(), "second");
  EXPECT_EQ(missions.GetStarsToUnlock(2), 6u);
  EXPECT_EQ(missions.GetStarsToUnlock(3), 0u) << "an undefined location needs nothing";
  // This compares pointers: the mission holds the very definition in the location table, not an
  // equal copy. The level was written before the locations and with "PYX" against "pyx", and
  // neither matters.
  EXPECT_EQ(missions.GetMissionDefinition(2)->location, missions.Locations().at(2));
  EXPECT_EQ(log.Count("Value - 'pyxx'."), 1u);
}

// The star goals: numbered from 0, each kind and runner read from its texts; a fourth is dropped
// with its line; time 0 is untimed.
TEST(MissionManagerLevelData, StarGoalsReadTheirKindRunnerAndTime) {
  MissionManager missions;
  testkit::LogCapture log;
  testkit::LevelDataWriter writer;
  writer.Level({{"index", "3"}, {"name", "c"}, {"location", "mvl"}, {"type", "Finite"}, {"mission_hint", "power"}},
               {{{"type", "Collect"}, {"n", "50"}, {"hero_team", "fly"}, {"time", "0"}},
                {{"type", "perfectrun"}, {"hero_team", "Brusk"}, {"time", "45"}},
                {{"type", "Race"}, {"hero_team", "Dark"}},
                {{"type", "Distance"}, {"n", "900"}}});
  missions.LoadLevelData(Parse(writer.Text().c_str()));
  const LevelDefinition* mission = missions.GetMissionDefinition(3);
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->missionHint, 2);
  ASSERT_EQ(mission->starGoalCount, 3u);
  struct Expected {
    std::int32_t type, n, character, team, characterType, timeS;
    bool noTime;
  };
  // The single hero_team text fills one of three fields: "fly" sets the character type to 1,
  // "Brusk" the character to 1, "Dark" the team to 2. The fields it does not choose hold 10 for
  // the character, 4 for the team and 4 for the character type. The third goal gives no time at
  // all and is untimed just like the first with its 0.
  const Expected expected[] = {{0, 50, 10, 4, 1, 0, true}, {1, 0, 1, 4, 4, 45, false}, {10, 0, 10, 2, 4, 0, true}};
  for (std::int32_t i = 0; i < 3; ++i) {
    const StarGoal& goal = mission->starGoals[i];
    const Expected& e = expected[i];
    EXPECT_EQ(goal.levelIndex, 3) << i;
    EXPECT_EQ(goal.starId, i) << i;
    EXPECT_EQ(goal.type, e.type) << i;
    EXPECT_EQ(goal.n, e.n) << i;
    EXPECT_EQ(goal.characterId, e.character) << i;
    EXPECT_EQ(goal.team, e.team) << i;
    EXPECT_EQ(goal.characterType, e.characterType) << i;
    EXPECT_EQ(goal.timeS, e.timeS) << i;
    EXPECT_EQ(goal.noTime, e.noTime) << i;
  }
  // The dropped goal is named by its number from 0, so the fourth goal appears as 3.
  EXPECT_EQ(log.Count("star goal 3 dropped"), 1u);
}

// A level named L12 with a boss gets the L12 sequence and the boss its L12_BR run; without a boss
// only the level's own sequence is attached. The first boss of a level id stays.
TEST(MissionManagerLevelData, TheBossRunSequenceNeedsABoss) {
  for (const bool withBoss : {true, false}) {
    MissionManager missions;
    testkit::LevelDataWriter writer;
    writer.Level({{"index", "12"}, {"name", "L12"}, {"location", "dnw"}, {"type", withBoss ? "Boss" : "Finite"}})
        .Sequence("L12", {"run"})
        .Sequence("L12_BR", {"boss", "fight"});
    // Without these entries the data still holds "L12_BR", which shows that such a sequence alone
    // neither creates a boss nor takes the place of the level's own.
    if (withBoss) writer.Boss({{"levelId", "12"}, {"health", "3"}}).Boss({{"levelId", "12"}, {"health", "8"}});
    missions.LoadLevelData(Parse(writer.Text().c_str()));
    const LevelDefinition* mission = missions.GetMissionDefinition(12);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(Joined(mission->sequence.get()), "run,");
    if (withBoss) {
      ASSERT_NE(mission->boss, nullptr);
      EXPECT_EQ(mission->boss->health, 3u);
      EXPECT_EQ(Joined(mission->boss->bossRunSequence.get()), "boss,fight,");
    } else {
      EXPECT_EQ(mission->boss, nullptr);
      EXPECT_TRUE(missions.Bosses().empty());
    }
  }
}

}  // namespace
