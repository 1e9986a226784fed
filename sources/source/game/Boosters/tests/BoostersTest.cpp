// The boosters' side of the level's BoosterControl as the collectibles, the characters and the level
// reach it: the type names, the consumables' manual flag, spawn list and chunk icons, started
// boosters and picked-up units.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Boosters/BoosterControlService.h"
#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "testkit/RoleFakes.h"

namespace {

// Holds the service alone. The table and the manager are left to the tests, so that one of them
// can first ask the service while neither exists.
class BoostersTest : public testing::Test {
 protected:
  BoosterControlService service_;
};

TEST_F(BoostersTest, TypeNamesIgnoreLetterCaseAndAnyOtherTextIsUnknown) {
  const std::pair<const char*, std::int32_t> known[] = {{"Magnet", 0},
                                                        {"Spring", 1},
                                                        {"Invincible", 2},
                                                        {"TimeFreeze", 3},
                                                        {"ConvertCollectiblesRings", 4},
                                                        {"ConvertEnemies", 5},
                                                        {"invincibilitymagnet", 6},
                                                        {"magnet", 0},
                                                        {"MAGNET", 0},
                                                        {"TIMEFREEZE", 3}};
  for (const auto& [text, expected] : known) {
    // Starts at -1, which is no expected value, so a parse that returned true without writing the
    // type would be noticed.
    std::int32_t type = -1;
    EXPECT_TRUE(service_.ParseBoosterType(kiv::String(text), type)) << text;
    EXPECT_EQ(type, expected) << text;
  }
  // An empty text, a name with a letter too many and a name with a space inside: the match is on
  // the whole text. A failed parse still writes the type, replacing the -1 with kUnknown.
  for (const char* text : {"", "Magnets", "Time Freeze"}) {
    std::int32_t type = -1;
    EXPECT_FALSE(BoosterDef::ParseBoosterType(kiv::String(text), type)) << text;
    EXPECT_EQ(type, BoosterDef::kUnknown);
  }
}

TEST_F(BoostersTest, TheServiceAnswersFromTheConsumablesAndTheBoosterManager) {
  // Calls go through the interface, the way the rest of the level makes them.
  BoosterControl& control = service_;
  // Without the instances the service answers nothing and changes nothing.
  EXPECT_FALSE(control.IsManualBooster(3));
  EXPECT_TRUE(control.SpawnableBoosterIcons().empty());
  EXPECT_FALSE(control.HasActiveBooster(3));
  control.ActivateBooster(3, 5, 0.0f);

  // The service is never handed this table; constructing it is enough for the service to find it.
  ConsumablesDB consumables;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(
      "<vexildb><Boosters>"
      "<Booster Name='TimeFreeze' Spawn='Yes' IconChunk='Sprites/icons/freeze' LevelParameterType='None'/>"
      "<Booster Name='Magnet' Activation='Manual' IconChunk='Sprites/icons/magnet' LevelParameterType='None'/>"
      "<Booster Name='Spring' Activation='manual' Spawn='YES' IconChunk='Sprites/icons/spring' "
      "LevelParameterType='None'/>"
      "</Boosters></vexildb>"));
  consumables.Parse(document);
  EXPECT_TRUE(control.IsManualBooster(0));
  EXPECT_FALSE(control.IsManualBooster(3));
  // A type without a row counts as not manual.
  EXPECT_FALSE(control.IsManualBooster(7));
  const std::vector<BoosterControl::Icon> icons = control.SpawnableBoosterIcons();
  // The magnet's row has no Spawn and is left out. The icons keep the order of the rows and are
  // not sorted by type, so TimeFreeze (3) comes before Spring (1).
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].first, 3);
  EXPECT_EQ(icons[0].second, kiv::String("Sprites/icons/freeze"));
  EXPECT_EQ(icons[1].first, 1);

  // Started boosters and picked-up units reach the manager; a type without a prototype starts
  // nothing and takes no unit.
  testkit::RecordingHud hud;
  testkit::RecordingBuddies buddies;
  BoosterMgr boosters(hud, buddies);
  // The only prototype registered. Type 0 has a row but no prototype, so the refused unit below
  // shows that a row alone is not enough.
  auto prototype = std::make_shared<BoosterTimeFreezeParams>();
  prototype->info = consumables.GetBoosterInfo(3);
  boosters.RegisterParams(prototype);
  control.ActivateBooster(3, 5, 0.0f);
  EXPECT_TRUE(control.HasActiveBooster(3));
  control.ActivateBooster(6, 5, 0.0f);
  EXPECT_FALSE(control.HasActiveBooster(6));
  control.AddEquippedBooster(3, true);
  // A second unit of the same type raises the count of the one entry to 2.
  control.AddEquippedBooster(3, true);
  control.AddEquippedBooster(0, true);
  // Asserted before the entry is read, since a map's index operator would create a missing entry.
  ASSERT_EQ(boosters.Equipped().count(3), 1u);
  EXPECT_EQ(boosters.Equipped()[3].count, 2);
  EXPECT_EQ(boosters.Equipped().count(0), 0u);
}

}  // namespace
