#pragma once
// A booster manager with the prototypes of the seven booster types as the level's booster
// definitions would register them for Vexil (a Speed character at level 1), over a consumables
// table read from a design document, with the profile's inventory and tracking, a mission table and
// the manager's services recorded: the HUD's button refreshes and timer, the buddies asked to
// lengthen a booster (none does unless a test says so), the sounds played.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Boosters/BoosterMgr.h"
#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/CharactersManager.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "testkit/RoleFakes.h"

namespace boosters_test {

// Magnet, invincibility, enemy conversion and the invincibility magnet are manual; the enemy
// conversion is a skill; each row's level 1 value is Vexil's.
inline constexpr const char* kDesign =
    "<vexildb><MainCharacters>"
    "<Character Name='Vexil' Team='Hero' Type='Speed'/><Character Name='Brusk' Team='Brennacks' Type='Power'/>"
    "</MainCharacters><Boosters>"
    "<Booster Name='Magnet' Activation='Manual' RemoveAfterDie='Yes' LevelParameterType='Duration'>"
    "<Level Multiplier='5'/></Booster>"
    "<Booster Name='Spring' LevelParameterType='Power'><Level Multiplier='3'/></Booster>"
    "<Booster Name='Invincible' Activation='Manual' LevelParameterType='Duration'><Level Multiplier='4'/></Booster>"
    "<Booster Name='TimeFreeze' LevelParameterType='Duration'><Level Multiplier='10'/></Booster>"
    "<Booster Name='ConvertCollectiblesRings' LevelParameterType='Duration'><Level Multiplier='3'/></Booster>"
    "<Booster Name='ConvertEnemies' Activation='Manual' Skill='true' RingsToActivate='100' "
    "LevelParameterType='Duration'><Level Multiplier='3'/></Booster>"
    "<Booster Name='InvincibilityMagnet' Activation='Manual' RemoveAfterDie='Yes' LevelParameterType='Duration'>"
    "<Level Multiplier='5'/></Booster>"
    "</Boosters></vexildb>";

class BoosterFixture : public testing::Test {
 protected:
  BoosterFixture() {
    EXPECT_TRUE(design_.load_string(kDesign));
    roster_.LoadCharacters(design_);
    table_.Parse(design_);
    boosters_.playSound = [this](const kiv::String& name) { sounds_.emplace_back(name.CStr()); };
    for (std::int32_t type = 0; type <= 6; ++type) boosters_.RegisterParams(Prototype(type));
  }

  // The prototype a definition of the type registers: its row, Vexil's value, a sound of its own.
  std::shared_ptr<BoosterParams> Prototype(std::int32_t type, float power = -1.0f) {
    std::shared_ptr<BoosterParams> made;
    switch (type) {
      case 0:
        made = std::make_shared<BoosterMagnetParams>();
        break;
      case 1:
        made = std::make_shared<BoosterSpringParams>();
        break;
      case 2:
        made = std::make_shared<BoosterInvincibleParams>();
        break;
      case 3: {
        auto freeze = std::make_shared<BoosterTimeFreezeParams>();
        freeze->freeDuration = 7.0f;
        made = freeze;
        break;
      }
      case 4:
        made = std::make_shared<BoosterConvertCollectiblesParams>();
        break;
      case 5:
        made = std::make_shared<BoosterConvertEnemiesParams>();
        break;
      default:
        made = std::make_shared<BoosterInvincibilityMagnetParams>();
        break;
    }
    made->info = table_.GetBoosterInfo(type);
    const float value = made->info->valueByCharacter.at(0);
    if (made->info->levelParameterType == kLevelValueDuration) {
      made->duration = value;
      made->timed = true;
    } else {
      made->power = power >= 0.0f ? power : value;
    }
    made->soundEvent = kiv::String(("boost_" + std::to_string(type)).c_str());
    return made;
  }

  // Units of the type for the run (false: from the inventory).
  void Equip(std::int32_t type, std::vector<bool> units) {
    for (bool free : units) boosters_.AddEquippedBooster(type, free);
  }
  // The boosters of the type, oldest first.
  std::vector<Booster*> Running(std::int32_t type) const {
    std::vector<Booster*> list;
    const auto found = boosters_.Active().find(type);
    if (found != boosters_.Active().end())
      for (const auto& booster : found->second) list.push_back(booster.get());
    return list;
  }
  std::int32_t Units(std::int32_t type) {
    const auto found = boosters_.Equipped().find(type);
    return found == boosters_.Equipped().end() ? 0 : found->second.count;
  }

  pugi::xml_document design_;
  InventoryMgr inventory_;
  AppTrackingManager tracking_;
  MissionManager missions_;
  CharactersManager roster_;
  ConsumablesDB table_;
  testkit::RecordingHud hud_;
  testkit::RecordingBuddies buddies_;
  BoosterMgr boosters_{hud_, buddies_};

  std::vector<std::string> sounds_;
  int& refreshes_ = hud_.refreshes;
  bool& timerVisible_ = hud_.timerVisible;
  float& timerProgress_ = hud_.timerProgress;
};

}  // namespace boosters_test
