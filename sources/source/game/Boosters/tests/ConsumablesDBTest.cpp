// The consumables table read from the design database (rows, duplicates, spawnable types, the
// per-level values that follow the characters' levels, the stored-types record) and the level's
// booster definitions building their prototypes.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/CharactersManager.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Profile/PlayerProfile.h"
#include "testkit/ShopFixture.h"
#include "mirel/RecordDB.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace {

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value; after
// a bad text the test goes on with whatever was parsed. The document cannot be copied, only moved
// out to the caller.
pugi::xml_document Document(const std::string& text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text.c_str()));
  return document;
}

// Copies the bytes out, so the result does not depend on the record, which the tests later remove
// and replace. A record of the wrong type is reported as a failure but does not stop the test.
std::vector<std::uint8_t> StoredBytes(RecordDB& records) {
  const RecordDB::Record& stored = records.Find(ConsumablesDB::kBoostersTypesStored);
  EXPECT_EQ(stored.type, RecordDB::kBinary);
  return std::vector<std::uint8_t>(stored.bytes.data, stored.bytes.data + stored.bytes.size);
}

TEST(ConsumablesDBTest, RowsReadTheirAttributesAndTheFirstRowOfATypeWins) {
  testkit::LogCapture log;
  ConsumablesDB table;
  // The document is a temporary that is gone once Parse returns, so the strings checked below have
  // to be the table's own.
  table.Parse(Document(
      "<vexildb><Boosters>"
      "<Booster Name='spring' Activation='MANUAL' RemoveAfterDie='yes' Spawn='Yes' Skill='1' RingsToActivate='40' "
      "IconButton='Sprites/ui/spring' IconChunk='Sprites/chunk/spring' NameLocalization='STR_SPRING' "
      "DescriptionLocalization='STR_SPRING_DESC' LevelParameterType='power'/>"
      "<Booster Name='Spring' Activation='Auto' Spawn='YES' LevelParameterType='None'/>"
      "<Booster Name='MAGNET' Activation='manual' Skill='no' LevelParameterType='Duration'/>"
      "<Booster Name='TimeFreeze' Activation='Yes' Skill='yes' LevelParameterType='None'/>"
      "<Booster Name='Invincible' Spawn='y'/>"
      "<Booster Name='Magnets' Spawn='Yes' LevelParameterType='None'/>"
      "</Boosters></vexildb>"));
  // The first spring row, not the second: that one is 'Auto' and has neither ring count nor icons.
  // For the flags, 'yes' and '1' both count as true, and the activation mode ignores letter case.
  const BoosterInfo& spring = *table.GetBoosterInfo(1);
  EXPECT_TRUE(spring.manualActivation);
  EXPECT_TRUE(spring.removeAfterDie);
  EXPECT_TRUE(spring.skill);
  EXPECT_EQ(spring.ringsToActivate, 40);
  EXPECT_STREQ(spring.iconButton.CStr(), "Sprites/ui/spring");
  EXPECT_STREQ(spring.iconChunk.CStr(), "Sprites/chunk/spring");
  EXPECT_STREQ(spring.nameLocalization.CStr(), "STR_SPRING");
  EXPECT_STREQ(spring.descriptionLocalization.CStr(), "STR_SPRING_DESC");
  EXPECT_EQ(spring.levelParameterType, kLevelValuePower);
  EXPECT_TRUE(table.GetBoosterInfo(0)->manualActivation);
  EXPECT_FALSE(table.GetBoosterInfo(0)->skill);
  EXPECT_FALSE(table.GetBoosterInfo(3)->manualActivation);  // "Yes" is no activation mode
  EXPECT_TRUE(table.GetBoosterInfo(3)->skill);
  const BoosterInfo& invincible = *table.GetBoosterInfo(2);  // missing attributes: 0 and empty
  // This row does have a Spawn, but 'y' is not taken for yes, while 'Yes' and 'YES' are.
  EXPECT_FALSE(invincible.manualActivation || invincible.spawn || invincible.removeAfterDie || invincible.skill);
  EXPECT_EQ(invincible.ringsToActivate, 0);
  EXPECT_TRUE(invincible.iconChunk.IsEmpty());
  EXPECT_EQ(invincible.levelParameterType, kLevelValueNone);
  // A name that is no booster gives a row of type 8, kept; the dropped duplicate's Spawn counts.
  ASSERT_NE(table.GetBoosterInfo(8), nullptr);
  // In row order: the first spring row, its dropped duplicate and the unknown 'Magnets'. A
  // duplicate thus leaves its type in the list twice.
  EXPECT_EQ(table.GetSpawnable(), (std::vector<std::int32_t>{1, 1, 8}));
  // Six rows in the text less the duplicate spring.
  EXPECT_EQ(table.Rows().size(), 5u);
  // Only the Invincible row lacks a LevelParameterType, hence one message with an empty value.
  EXPECT_EQ(log.Count("[ParameterTypeByLevelDef] Name of value is wrong or unhandled. Value - ''."), 1u);
  // The stored types do not follow the rows: type 8 has a row and is not among them, and the empty
  // table below gives the same four.
  EXPECT_EQ(table.GetStoredTypes(), (std::vector<std::int32_t>{0, 1, 2, 3}));

  ConsumablesDB empty;  // no table: no rows, the stored types all the same
  empty.Parse(Document("<vexildb/>"));
  EXPECT_TRUE(empty.Rows().empty());
  EXPECT_EQ(empty.GetStoredTypes(), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST(ConsumablesDBTest, TheLevelValueFollowsTheCharactersLevelWhileThereIsAnEntry) {
  testkit::ShopFixture shop;  // Brusk may reach level 4
  std::vector<testkit::ShopRow> upgrades;
  // One shop row for each step, from level 2 to level 4; level 1 is where a character starts and
  // needs none.
  for (int level = 2; level <= 4; ++level)
    upgrades.push_back(
        {"CharacterLevelUpItem", "Character_Brusk_LevelUpTo_" + std::to_string(level), std::to_string(10 * level)});
  shop.Load(upgrades);
  CharactersManager roster;
  roster.LoadCharacters(Document("<x><MainCharacters><C Name='Vexil'/><C Name='Brusk'/></MainCharacters></x>"));
  // Characters are numbered in the order of the design, so Vexil is 0 and Brusk is 1.
  roster.UnlockCharacter(1, false);
  roster.LevelUp(1);  // level 2 before the table reads the levels
  ConsumablesDB table;
  table.Parse(
      Document("<vexildb><Boosters><Booster Name='Magnet' LevelParameterType='Duration'>"
               "<Level Multiplier='5'/><Level Multiplier='6'/><Level Multiplier='7'/><Level/></Booster>"
               "<Booster Name='Spring' LevelParameterType='Power'/>"
               "</Boosters></vexildb>"));
  // Taken once and read after every level-up below: the table changes the row in place, so the
  // reference shows the new values.
  const BoosterInfo& magnet = *table.GetBoosterInfo(0);
  // The last entry has no attributes but still counts, as the one for level 4.
  EXPECT_EQ(magnet.multiplierByLevel.size(), 4u);
  EXPECT_EQ(magnet.multiplierByLevel.at(3), 0.0f);  // an entry without "Multiplier"
  // Entries are counted from level 1: Brusk at level 2 has the second, 6, and Vexil at level 1 the
  // first, 5.
  EXPECT_EQ(magnet.valueByCharacter.at(1), 6.0f);
  EXPECT_EQ(magnet.valueByCharacter.at(0), 5.0f);
  EXPECT_TRUE(table.GetBoosterInfo(1)->valueByCharacter.empty());  // no level entries
  // Nothing is called on the table here; the roster's level-up reaches it by itself.
  roster.LevelUp(1);
  EXPECT_EQ(magnet.valueByCharacter.at(1), 7.0f);
  roster.LevelUp(1);  // level 4 has an entry of 0
  EXPECT_EQ(magnet.valueByCharacter.at(1), 0.0f);
  // Levels outside the entries, 9 above the four and 0 below the first, leave the value as it was.
  table.OnCharacterLevelChanged(1, 9);  // no ninth entry: unchanged
  table.OnCharacterLevelChanged(1, 0);
  EXPECT_EQ(magnet.valueByCharacter.at(1), 0.0f);
  table.OnCharacterLevelChanged(1, 3);
  EXPECT_EQ(magnet.valueByCharacter.at(1), 7.0f);
  EXPECT_EQ(magnet.valueByCharacter.at(5), 5.0f);  // a character the roster lacks is at level 1
}

// The counterpart to the level 4 entry of 0 above: here the table has no fourth entry at all, so
// level 4 keeps the 7 of level 3 and does not fall to 0.
TEST(ConsumablesDBTest, TheLevelValueForgetsNothingAfterAThreeEntryTable) {
  CharactersManager roster;
  roster.LoadCharacters(Document("<x><MainCharacters><C Name='Vexil'/></MainCharacters></x>"));
  ConsumablesDB table;
  table.Parse(
      Document("<x><Boosters><B Name='Magnet' LevelParameterType='Duration'>"
               "<L Multiplier='5'/><L Multiplier='6'/><L Multiplier='7'/></B></Boosters></x>"));
  // The order matters, since the last step checks the value left behind by the one before it. The
  // table is told the levels directly, so the roster need not level up and no shop is needed.
  const std::pair<std::int32_t, float> steps[] = {{2, 6.0f}, {3, 7.0f}, {4, 7.0f}};
  for (const auto& [level, value] : steps) {
    table.OnCharacterLevelChanged(0, level);
    EXPECT_EQ(table.GetBoosterInfo(0)->valueByCharacter.at(0), value) << level;
  }
}

TEST(ConsumablesDBTest, TheStoredTypesSaveAsBytesAndLoadingReplacesTheList) {
  CharactersManager roster;
  roster.LoadCharacters(Document("<x><MainCharacters><C Name='Vexil'/></MainCharacters></x>"));
  ConsumablesDB table;
  table.Parse(
      Document("<x><Boosters><B Name='Magnet' LevelParameterType='Duration'><L Multiplier='5'/>"
               "<L Multiplier='6'/></B></Boosters></x>"));
  PlayerProfile profile;
  // The roster is added ahead of the table, whose values after a load depend on the levels the
  // roster has loaded.
  profile.AddSavedPart(&roster);
  profile.AddSavedPart(&table);
  RecordDB records;
  profile.Save(records);
  // One byte per stored type, although the table has a row for the magnet only.
  EXPECT_EQ(StoredBytes(records), (std::vector<std::uint8_t>{0, 1, 2, 3}));
  // A save, a load and a save keep the four bytes (they do not grow with every cycle).
  for (int cycle = 0; cycle < 2; ++cycle) {
    // Loads what the last save wrote. If a load appended to the list instead of replacing it, the
    // next save would hold eight bytes.
    profile.Load(records);
    profile.Save(records);
    EXPECT_EQ(StoredBytes(records), (std::vector<std::uint8_t>{0, 1, 2, 3})) << cycle;
  }
  // After a load the values follow the loaded levels.
  records.Set(kiv::String("CharPeramsStored/Vexil/CurrentLvl"), RecordDB::Record::Int32(2));
  profile.Load(records);
  // Vexil's stored level was set to 2 before the load, which selects the second entry, 6.
  EXPECT_EQ(table.GetBoosterInfo(0)->valueByCharacter.at(0), 6.0f);
  // Other bytes replace the list; a record of another type or without bytes leaves it.
  const std::uint8_t other[] = {5, 6};
  records.Remove(ConsumablesDB::kBoostersTypesStored);
  records.Set(ConsumablesDB::kBoostersTypesStored, RecordDB::Record::Binary(other, 2));
  // Read directly and not through the profile, so only this one record is involved.
  table.LoadStoredTypes(records);
  // Types 5 and 6 have no row in this table and are taken over all the same.
  EXPECT_EQ(table.GetStoredTypes(), (std::vector<std::int32_t>{5, 6}));
  records.Remove(ConsumablesDB::kBoostersTypesStored);
  records.Set(ConsumablesDB::kBoostersTypesStored, RecordDB::Record::Int32(1));
  table.LoadStoredTypes(records);
  // The unsuitable record neither clears the list nor brings the four default types back.
  EXPECT_EQ(table.GetStoredTypes(), (std::vector<std::int32_t>{5, 6}));
  table.SaveStoredTypes(records);  // a record of another type is replaced
  EXPECT_EQ(StoredBytes(records), (std::vector<std::uint8_t>{5, 6}));
}

using level_test::Record;
using level_test::RecordLevel;

// Booster definitions loaded with a level: the prototypes they register.
class BoosterDefTest : public testing::Test {
 protected:
  // Sets up eight booster definitions, of which six can give a prototype: invincibleDef has no row
  // in the table and oddDef names no known type. The level is only described here; each test loads
  // it in the way it needs.
  BoosterDefTest() {
    roster_.LoadCharacters(Document("<x><MainCharacters><C Name='Vexil'/></MainCharacters></x>"));
    table_.Parse(
        Document("<x><Boosters>"
                 "<B Name='Magnet' LevelParameterType='Duration'><L Multiplier='8'/></B>"
                 "<B Name='Spring' LevelParameterType='Power'><L Multiplier='2'/></B>"
                 "<B Name='TimeFreeze' LevelParameterType='None'/>"
                 "<B Name='ConvertEnemies' LevelParameterType='None'/>"
                 "<B Name='ConvertCollectiblesRings' LevelParameterType='None'/>"
                 "<B Name='InvincibilityMagnet' LevelParameterType='None'/>"
                 "</Boosters></x>"));
    level_.Add(Record("Magnet", "magnet").Float("Radius", 4.0f));
    level_.Add(Record("BoosterDef", "magnetDef")
                   .Text("BoosterType", "magnet")
                   .Path("Magnet", "magnet")
                   .Text("SoundEvent", "None"));
    // The Magnet path names no record, for the case of a reference that cannot be resolved.
    level_.Add(Record("BoosterDef", "bothDef").Text("BoosterType", "InvincibilityMagnet").Path("Magnet", "nothing"));
    level_.Add(Record("BoosterDef", "springDef").Text("BoosterType", "SPRING").Text("SoundEvent", "spring_go"));
    level_.Add(Record("BoosterDef", "freezeDef")
                   .Text("BoosterType", "TimeFreeze")
                   .Float("Duration", 6.5f)
                   .Text("SoundEvent", "NONE"));
    level_.Add(Record("BoosterDef", "enemiesDef").Text("BoosterType", "ConvertEnemies").Float("Mul", 2.0f));
    level_.Add(Record("BoosterDef", "ringsDef")
                   .Text("BoosterType", "ConvertCollectiblesRings")
                   .Float("PercentOfEffect", 40.0f)
                   .Path("Template", "magnet"));  // not a collectible definition
    level_.Add(Record("BoosterDef", "invincibleDef").Text("BoosterType", "Invincible"));  // no row
    level_.Add(Record("BoosterDef", "oddDef").Text("BoosterType", "Magnets"));
  }
  ~BoosterDefTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
  }
  // A type without a prototype gives null, so the tests assert the result before they read its
  // fields.
  template <class T>
  T* Registered(std::int32_t type) {
    return kiv::Cast<T>(boosters_.FindPrototype(type));
  }

  CharactersManager roster_;
  ConsumablesDB table_;
  testkit::RecordingHud hud_;
  testkit::RecordingBuddies buddies_;
  BoosterMgr boosters_{hud_, buddies_};
  RecordLevel level_;
  testkit::LevelHarness harness_;
};

TEST_F(BoosterDefTest, ARunningLevelRegistersAPrototypePerDefinitionWithItsValues) {
  testkit::LogCapture log;
  ASSERT_TRUE(level_.Load(harness_));
  auto* magnet = Registered<BoosterMagnetParams>(0);
  ASSERT_NE(magnet, nullptr);
  // The same pointer, not equal contents: the prototype refers to the table's own row, so the
  // table has to outlive it.
  EXPECT_EQ(magnet->info, table_.GetBoosterInfo(0));
  EXPECT_TRUE(magnet->timed);
  // The row's parameter type is Duration, so its multiplier of 8 for level 1 becomes the running
  // time and the booster is timed.
  EXPECT_EQ(magnet->duration, 8.0f);
  EXPECT_EQ(magnet->magnet, harness_.Find<MagnetDef>("magnet"));
  EXPECT_TRUE(magnet->soundEvent.IsEmpty());  // "None"
  auto* both = Registered<BoosterInvincibilityMagnetParams>(6);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->magnet, nullptr);  // a reference to nothing
  auto* spring = Registered<BoosterSpringParams>(1);
  ASSERT_NE(spring, nullptr);
  EXPECT_FALSE(spring->timed);
  // With the parameter type Power, the row's 2 becomes the power instead, and the booster has no
  // time limit.
  EXPECT_EQ(spring->power, 2.0f);
  EXPECT_STREQ(spring->soundEvent.CStr(), "spring_go");
  auto* freeze = Registered<BoosterTimeFreezeParams>(3);
  ASSERT_NE(freeze, nullptr);
  // This time comes from the definition's own Duration; the row has the parameter type None and
  // gives no value.
  EXPECT_EQ(freeze->freeDuration, 6.5f);
  EXPECT_TRUE(freeze->soundEvent.IsEmpty());  // "NONE"
  // The power stays at 1 when the row has no level value to put there.
  EXPECT_EQ(freeze->power, 1.0f);
  EXPECT_EQ(Registered<BoosterConvertEnemiesParams>(5)->mul, 2.0f);
  auto* rings = Registered<BoosterConvertCollectiblesParams>(4);
  ASSERT_NE(rings, nullptr);
  EXPECT_EQ(rings->percentOfEffect, 40.0f);
  // The Template names a magnet, which is the wrong kind of object. The reference stays null, but
  // the prototype is registered all the same.
  EXPECT_EQ(rings->templateDef, nullptr);
  EXPECT_EQ(boosters_.FindPrototype(2), nullptr);  // no row for it
  EXPECT_EQ(boosters_.Registered().size(), 6u);
  // The definition itself is loaded and can be found; only its prototype is missing, with one
  // message in the log.
  EXPECT_EQ(harness_.Find<BoosterDef>("oddDef")->boosterType, BoosterDef::kUnknown);
  EXPECT_EQ(log.Count("Can't create booster from def: oddDef"), 1u);
  // The prototypes go with their definitions.
  harness_.DestroyLevel();
  // Destroying the level is followed by unloading the folders, so that the definitions go too. The
  // manager must then hold no prototype whose definition is gone.
  harness_.Project().UnloadAllFolders();
  EXPECT_TRUE(boosters_.Registered().empty());
}

TEST_F(BoosterDefTest, AMagnetDefinitionInAMenuLevelRegistersNothing) {
  // The same records as in the test above, loaded with the last argument false for a level that is
  // not a running one.
  ASSERT_TRUE(harness_.Load(level_.Library().Bytes(), level_.Scene(), false));
  EXPECT_EQ(boosters_.FindPrototype(0), nullptr);
  // Both types that use a magnet are held back, the combined one as well.
  EXPECT_EQ(boosters_.FindPrototype(6), nullptr);
  EXPECT_NE(boosters_.FindPrototype(1), nullptr);  // the other types do
  // Even a forced start needs a prototype, and without one it reports false.
  EXPECT_FALSE(boosters_.ActivateBooster(0, BoosterMgr::kForced, 0.0f));
}

}  // namespace
