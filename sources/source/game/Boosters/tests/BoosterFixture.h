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
#include "testkit/BoosterPrototypes.h"
#include "testkit/RoleFakes.h"

namespace boosters_test {

// The design document of the boosters' rows.
inline constexpr const char* kDesign = testkit::kBoosterDesign;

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
    return testkit::BoosterPrototype(table_, type, power);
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
