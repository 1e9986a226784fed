// The mission manager's reading of the level data: sequences by level name, story missions as
// level definitions by index, with the entries the reader drops.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "Profile/MissionManager.h"
#include "testkit/LogCapture.h"

namespace {

pugi::xml_document Parse(const char* text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text));
  return document;
}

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
  missions.LoadLevelData(document);

  EXPECT_EQ(missions.Missions().size(), 2u);
  const LevelDefinition* demo = missions.GetMissionDefinition(1);
  ASSERT_NE(demo, nullptr);
  // The later level of index 1 replaced the earlier one; its name finds the same sequence.
  EXPECT_EQ(demo->levelType, LevelDefinition::kInfinite);
  EXPECT_EQ(demo->loopsCount, 5);
  EXPECT_EQ(Joined(demo->sequence.get()), "chunkStart,StartLoop{0},chunkGap,");
  EXPECT_EQ(demo->bonusSequence, nullptr);
  const LevelDefinition* boss = missions.GetMissionDefinition(4);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->levelType, LevelDefinition::kBoss);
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
  missions.LoadLevelData(Parse(R"(<LevelData><LevelSequence>
      <Sequence level_name="L1"><v v="a"/></Sequence><Sequence level_name="B1"><v v="b"/></Sequence>
    </LevelSequence><StoryMode><Level index="7" name="L1" location="vqt" type="Finite" bonus_level_sequence="b1"/>
    </StoryMode></LevelData>)"));
  const LevelDefinition* level = missions.GetMissionDefinition(7);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Joined(level->bonusSequence.get()), "b,");
  missions.LoadLevelData(Parse("<LevelData/>"));
  EXPECT_TRUE(missions.Missions().empty());
  EXPECT_EQ(missions.FindSequence(kiv::String("L1")), nullptr);
}

}  // namespace
