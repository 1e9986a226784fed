// Character definitions read from writer-made records: the ability list's roles and order, skipped
// references, the parameters read only under a condition, and the definitions' list by roster name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/LevelRecords.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharactersManager.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/MaterialEntity.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/TraiDef.h"
#include "testkit/LevelHarness.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

// Runs writer-made records through a level load and checks the fields of the CharacterDef that
// comes out. A test describes one definition and hands it to Load, which surrounds it with the
// records it may refer to and looks the result up by the name "Vexil", so the definition under
// test must carry that name. Abilities flattens the loaded ability list into pairs that can be
// compared whole. Harness, records and booster side are members, so each test starts with its own
// set.
class CharacterDefTest : public ::testing::Test {
 protected:
  // The booster side answers 3 for the trail template standing in for a booster definition.
  class Boosters : public testkit::QuietBoosters {
   public:
    // Leaves type untouched when it answers false, so a rejected entity cannot pass a booster
    // number on to the definition.
    bool SkillBoosterType(DataEntity& entity, std::int32_t& type) const override {
      if (!kiv::IsKindOf<TraiDef>(&entity)) return false;
      type = 3;
      return true;
    }
  };

  // The body runs after all members are constructed, so boosters_ is complete here although it is
  // declared last, and it is in place before any Load.
  CharacterDefTest() { harness_.UseBoosters(boosters_); }
  // Returns null when the level fails to load or holds no CharacterDef named "Vexil", which is why
  // callers assert on the result before reading it. Records a test added to level_ beforehand are
  // loaded in the same pass.
  CharacterDef* Load(Record definition) {
    // The tests rely on "nowhere" staying absent from the records added here: it is their path
    // that resolves to nothing.
    for (const char* name : {"run", "jump", "fly", "stumble", "die"}) level_.Add(Record("AbilityDef", name));
    level_.Add(Record("ParticleSystem", "sparks"));
    level_.Add(Record("ParticleSystemSlot", "slotEmpty").Text("Type", "Empty"));
    level_.Add(Record("ParticleSystemSlot", "slotSparks").Text("Type", "Object").Path("ParticleSystem", "sparks"));
    level_.Add(Record("material", "skin"));
    // The record class is spelled "TrailDef", while the C++ type it is found as is TraiDef.
    level_.Add(Record("TrailDef", "trail"));
    level_.Add(std::move(definition));
    if (!level_.Load(harness_)) return nullptr;
    return harness_.Find<CharacterDef>("Vexil");
  }
  // Keeps the list's order, so a comparison checks order as well as roles. Names are copied into
  // std::string to compare by content.
  std::vector<std::pair<std::string, std::int32_t>> Abilities(const CharacterDef& definition) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const auto& [ability, role] : definition.abilities) out.emplace_back(ability->GetName().CStr(), role);
    return out;
  }

  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
  Boosters boosters_;
};

TEST_F(CharacterDefTest, AbilitiesComeDefaultThenSuperThenForcedWhateverTheRecordOrder) {
  using List = std::vector<std::pair<std::string, std::int32_t>>;
  // The record gives the forced abilities first; a reference to a particle system, an empty path
  // and a path naming nothing are skipped, the references after them still count.
  CharacterDef* definition = Load(Record("MainCharacterDef", "Vexil")
                                      .Paths("ForcedAbilities", {"stumble", "sparks", "die"})
                                      .Paths("SuperAbility", {"", "fly"})
                                      .Paths("DefaultAbility", {"run", "nowhere", "jump"}));
  ASSERT_NE(definition, nullptr);
  // Roles are 0 for default, 1 for super and 2 for forced. Of the eight references in the record,
  // "nowhere", the empty path and "sparks" drop out, leaving five.
  EXPECT_EQ(Abilities(*definition), (List{{"run", 0}, {"jump", 0}, {"fly", 1}, {"stumble", 2}, {"die", 2}}));
  EXPECT_EQ(definition->skill, CharacterDef::kNoSkill);  // no "Skill"
}

TEST_F(CharacterDefTest, ABareRecordKeepsEveryDefault) {
  CharacterDef* definition = Load(Record("MainCharacterDef", "Vexil"));
  ASSERT_NE(definition, nullptr);
  EXPECT_TRUE(definition->abilities.empty());
  EXPECT_TRUE(definition->model.IsEmpty());
  EXPECT_EQ(definition->mass, 0.0f);
  EXPECT_EQ(definition->shadowMaterial, nullptr);
  EXPECT_EQ(definition->damagedEffect, nullptr);
  EXPECT_EQ(definition->skillTrail, nullptr);
  // The literal pins the number behind kNoSkill, so renumbering the constant fails here even
  // though the check by name in the test above would still pass.
  EXPECT_EQ(definition->skill, 8);
  EXPECT_FALSE(definition->isTail);
}

// Each value that must be skipped is given a non-default content in the record, so reading it by
// mistake would show up as a changed field.
TEST_F(CharacterDefTest, ValuesAreReadAndConditionalOnesOnlyUnderTheirCondition) {
  CharacterDef* definition = Load(Record("MainCharacterDef", "Vexil")
                                      .Text("Model", "vexil.kob")
                                      .Text("AnimStateSet", "vexil")
                                      .Text("ShapeDef", "capsule")
                                      .Float("Mass", 2.5f)
                                      .Float("GroundNearDistance", 0.75f)
                                      .Float("AirAccelerationFactor", 0.4f)
                                      .Text("FXDummy", "fx_root")
                                      .Int("ShadowsCastGroup", 3)  // no shadow material: not read
                                      .Bool("IsTail", false)
                                      .Text("TailModel", "tail.kob")  // no tail: not read
                                      .Path("PSSlotKeepRings", "slotEmpty")
                                      .Floats("PSOffsetKeepRings", {1, 2, 3})  // Empty slot: not read
                                      .Bool("UseFXDummyKeepRings", true)
                                      .Path("PSSlotDamaged", "slotSparks")
                                      .Floats("PSOffsetDamaged", {0, 0, 1.5f})
                                      .Bool("UseFXDummyDamaged", true)
                                      .Path("Materials", "skin")
                                      .Path("TrailSkill", "trail"));
  ASSERT_NE(definition, nullptr);
  EXPECT_STREQ(definition->model.CStr(), "vexil.kob");
  EXPECT_STREQ(definition->stateSet.CStr(), "vexil");
  EXPECT_STREQ(definition->shapeDef.CStr(), "capsule");
  EXPECT_STREQ(definition->fxDummy.CStr(), "fx_root");
  EXPECT_EQ(definition->mass, 2.5f);
  EXPECT_EQ(definition->groundNearDistance, 0.75f);
  EXPECT_EQ(definition->airAccelerationFactor, 0.4f);
  EXPECT_EQ(definition->shadowCastGroup, 0);
  EXPECT_TRUE(definition->tailModel.IsEmpty());
  // A slot of type "Empty" gives no effect, and its offset {1, 2, 3} and dummy flag are dropped
  // with it, leaving 0 and false.
  EXPECT_EQ(definition->keepRingsEffect, nullptr);
  EXPECT_EQ(definition->keepRingsOffset[0], 0.0f);
  EXPECT_FALSE(definition->keepRingsUseDummy);
  // The definition holds the particle system the slot points to, not the slot itself.
  EXPECT_EQ(definition->damagedEffect, harness_.Find<ParticleSystemEntity>("sparks"));
  EXPECT_EQ(definition->damagedOffset[2], 1.5f);
  EXPECT_TRUE(definition->damagedUseDummy);
  ASSERT_EQ(definition->materials.size(), 1u);
  EXPECT_EQ(definition->materials[0].second, harness_.Find<MaterialEntity>("skin"));
  EXPECT_EQ(definition->skillTrail, harness_.Find<TraiDef>("trail"));
}

// The counterpart of the skipped values above: the same "tail.kob" and group 3 now arrive, because
// IsTail is true and MaterialShadow names an existing material.
TEST_F(CharacterDefTest, ATailAndAShadowMaterialBringTheirValues) {
  CharacterDef* definition = Load(Record("MainCharacterDef", "Vexil")
                                      .Bool("IsTail", true)
                                      .Text("TailModel", "tail.kob")
                                      .Text("TailDummy", "tail_root")
                                      .Text("TailStateSet", "tail")
                                      .Path("MaterialShadow", "skin")
                                      .Int("ShadowsCastGroup", 3));
  ASSERT_NE(definition, nullptr);
  EXPECT_STREQ(definition->tailModel.CStr(), "tail.kob");
  EXPECT_STREQ(definition->tailDummy.CStr(), "tail_root");
  EXPECT_STREQ(definition->tailStateSet.CStr(), "tail");
  EXPECT_EQ(definition->shadowMaterial, harness_.Find<MaterialEntity>("skin"));
  EXPECT_EQ(definition->shadowCastGroup, 3);
}

// "skin" resolves to a material, which the booster side rejects, and "nowhere" resolves to
// nothing; both end at 8, the value for no skill. Only "trail" is a TraiDef and gets 3. The two
// extra definitions are added before Load because that call loads the whole level.
TEST_F(CharacterDefTest, TheSkillIsTheBoosterTypeTheBoosterSideGivesItsEntity) {
  level_.Add(Record("MainCharacterDef", "Brusk").Path("Skill", "skin"));  // not a booster definition
  level_.Add(Record("MainCharacterDef", "Gorran").Path("Skill", "nowhere"));
  CharacterDef* definition = Load(Record("MainCharacterDef", "Vexil").Path("Skill", "trail"));
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->skill, 3);
  EXPECT_EQ(harness_.Find<CharacterDef>("Brusk")->skill, 8);
  EXPECT_EQ(harness_.Find<CharacterDef>("Gorran")->skill, 8);
}

// An id is turned into a roster name, and that name is searched in "lMainCharacters". The id is
// not a position in the list: "Torvek" is added second but is found under id 8.
TEST(CharacterDefinitions, TheDefinitionOfAnIdIsItsRosterNameInTheLibraryList) {
  testkit::LevelHarness harness;
  level_test::RecordLevel level;
  level.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil").Float("Mass", 1));
  level.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Torvek").Float("Mass", 9));
  level.AddToLibrary("lMainCharacters", Record("AbilityDef", "Brusk"));
  ASSERT_TRUE(level.Load(harness));
  ASSERT_NE(CharactersManager::GetCharacterDef(0), nullptr);
  // The two masses differ so that the check tells which definition came back, not merely that one
  // did.
  EXPECT_EQ(CharactersManager::GetCharacterDef(0)->mass, 1.0f);
  ASSERT_NE(CharactersManager::GetCharacterDef(8), nullptr);
  EXPECT_EQ(CharactersManager::GetCharacterDef(8)->mass, 9.0f);
  EXPECT_EQ(CharactersManager::GetCharacterDef(1), nullptr);  // another class under that name
  EXPECT_EQ(CharactersManager::GetCharacterDef(2), nullptr);  // none
  EXPECT_EQ(CharactersManager::GetCharacterDef(10), nullptr);
  // The name does not depend on a definition: no record here is called "Cressa", yet id 7 still
  // yields it.
  EXPECT_STREQ(CharactersManager::GetCharacterName(7).CStr(), "Cressa");
}

}  // namespace
