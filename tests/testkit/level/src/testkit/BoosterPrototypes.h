#pragma once
// The seven booster types as a level's booster definitions register them for Vexil (a Speed
// character at level 1): the consumables rows of a small design document (kBoosterDesign) and the
// prototype a definition of each type makes from its row, for tests of the boosters and of the
// screens that start them.
#include <memory>
#include <string>

#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "core/KivString.h"

namespace testkit {

// Magnet, invincibility, enemy conversion and the invincibility magnet are manual; the enemy
// conversion is a skill; each row's level 1 value is Vexil's.
inline constexpr const char* kBoosterDesign =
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

// The prototype a definition of the type registers: its row of the table, Vexil's value (a power
// of -1: the row's), a sound of its own ("boost_<type>").
inline std::shared_ptr<BoosterParams> BoosterPrototype(const ConsumablesDB& table, std::int32_t type,
                                                       float power = -1.0f) {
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
  made->info = table.GetBoosterInfo(type);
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

}  // namespace testkit
