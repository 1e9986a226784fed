#pragma once
// A run level with a main character and buddies, made from writer-made records: two buddies
// ("Kib_pibble" and "Kib_pocko") with their models and abilities, the level's settings entity with
// the buddies' follow keys, and the buddies manager (made before the level, with its shop, inventory
// and tracking front) whose team slots the test assigns before loading.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "testkit/CharacterLevel.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyEntity.h"
#include "Buddies/BuddySlot.h"
#include "GameLevel/LevelFrameState.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "testkit/ShopFixture.h"
#include "testkit/ModelWriter.h"

namespace buddies_test {

using level_test::Record;

// The follow keys of the level's settings.
struct Follow {
  std::vector<float> offset = {-1.0f, 0.5f, 1.0f};
  float distanceBetween = 2.0f;
  float mirroringTime = 0.1f;  // M
  float left = 1.0f;           // L
  float up = 0.5f;             // U
  float forward = 0.5f;        // Tf
  float back = 0.4f;           // Tb
  float hover = 0.3f;          // H
};

class BuddiesLevel : public characters_test::CharacterLevel {
 protected:
  BuddiesLevel() {
    File("buddy.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    buddies_ = std::make_unique<BuddiesManager>();
    pugi::xml_document database;
    database.load_string("<vexildb/>");
    buddies_->Init(database);
  }
  ~BuddiesLevel() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
    buddies_.reset();
  }

  // A buddy, its model and its ability (with its own parameters on top of the type).
  void AddBuddy(const std::string& name, Record ability, const std::string& rarity = "Rare") {
    level_.Add(Record("deco", name + "Model").Text("Model", "buddy.kob"));
    level_.Add(std::move(ability));
    level_.Add(Record("Buddy", name)
                   .Text("Type", name)
                   .Path("Model", name + "Model")
                   .Text("Rarity", rarity)
                   .Text("FXDummyName", "fx")
                   .Int("Sort Prio", 1)
                   .Text("Name", "STR_" + name)
                   .Path("Ability", name + "Ability"));
  }
  static Record Ability(const std::string& name, const std::string& type) {
    return Record("BuddyAbility", name + "Ability").Text("AbilityType", type).Text("AbilityDesc", "STR_DESC");
  }
  // The level with the follow keys in its settings (a run level unless asked for a menu level);
  // gameplay mode for the frames.
  bool LoadLevel(const Follow& follow = Follow(), bool run = true) {
    level_.AddToLibrary("lMainCharacters", Definition());
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "die"));
    level_.Add(Record("GlobalParams", "settings")
                   .Float("LowerBoundary", -5.0f)
                   .Floats("Buddies_Offset", follow.offset)
                   .Float("Buddies_DistanceBetween", follow.distanceBetween)
                   .Float("Buddies_MCFollow_VerticalMovementMirroringTime", follow.mirroringTime)
                   .Float("Buddies_MCSpeedingUp_ShiftToLeft", follow.left)
                   .Float("Buddies_MCSpeedingUp_ShiftToTop", follow.up)
                   .Float("Buddies_MCSpeedingUp_TransitionTime_Forward", follow.forward)
                   .Float("Buddies_MCSpeedingUp_TransitionTime_Back", follow.back)
                   .Float("Buddies_MCSpeedingUp_HoverTime", follow.hover));
    level_.Add(Placement());
    if (!harness_.Load(level_.Library().Bytes(), level_.Scene(), run)) return false;
    harness_.FrameState().applicationMode = 4;
    harness_.FrameState().inLevelScreen = false;
    return true;
  }
  BuddyEntity* Buddy(const char* name) { return harness_.Find<BuddyEntity>(name); }
  // The runner moved to x and running at that forward speed.
  void RunnerAt(float x, float speed) {
    const float* p = Runner().Entity::GetPosition();
    const float position[3] = {x, p[1], p[2]};
    Runner().SetPosition(position);
    Runner().velocity[0] = speed;
  }

  testkit::ShopFixture shop_;
  InventoryMgr inventory_;
  AppTrackingManager tracking_;
  std::unique_ptr<BuddiesManager> buddies_;
};

}  // namespace buddies_test
