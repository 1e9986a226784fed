#pragma once
// A level with a main character, made from writer-made records as the loading steps make it: the
// template library's list "lMainCharacters" with the definition of Vexil (a capsule body from
// "capsule.xml" and two abilities), the level's record "MainCharacterDef" and its settings entity
// with "LowerBoundary". The run's profile side (statistics, currencies, roster) and the online
// configuration are fresh for each test.
#include <memory>
#include <string>

#include "testkit/LevelRecords.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LevelHarness.h"
#include "testkit/MountedDir.h"

namespace characters_test {

// An upward quad from (0, -2) to (20, 2) at height 0: the floor of a chunk, in its own space.
inline std::string FloorMesh() {
  testkit::CollisionMeshSpec mesh;
  mesh.vertices = {{0, -2, 0}, {20, -2, 0}, {20, 2, 0}, {0, 2, 0}};
  mesh.materials = {{"coll_ground", 1}};
  mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  return testkit::WriteCollisionMesh(mesh);
}

using level_test::Record;

// The player's rings become exactly that many.
inline void SetRings(CurrencyManager& currencies, std::int64_t rings) {
  const std::int64_t change = rings - currencies.GetAmount(CurrencyManager::kSoftCurrency);
  if (change >= 0)
    currencies.Earn(CurrencyManager::kSoftCurrency, static_cast<std::int32_t>(change), 0);
  else
    currencies.Spend(CurrencyManager::kSoftCurrency, static_cast<std::int32_t>(-change), 0, true);
}

class CharacterLevel : public testkit::MountedDirTest {
 protected:
  CharacterLevel() { File("capsule.xml", "<def><shape type=\"capsule\" radius=\"0.5\" height=\"2\"/></def>"); }
  ~CharacterLevel() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
  }

  // The definition's record (Vexil) and the level's record of the character.
  static Record Definition() {
    return Record("MainCharacterDef", "Vexil")
        .Text("ShapeDef", "capsule.xml")
        .Float("Mass", 3.0f)
        .Float("GroundNearDistance", 0.25f)
        .Paths("DefaultAbility", {"run"})
        .Paths("ForcedAbilities", {"die"});
  }
  static Record Placement() { return Record("MainCharacterDef", "MainCharacterDef").At(2, 0, 1); }

  // Loads the level; with withRecord false the level lacks its "MainCharacterDef".
  bool Load(bool withRecord = true, float lowerBoundary = -5.0f) {
    level_.AddToLibrary("lMainCharacters", Definition());
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "die"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", lowerBoundary));
    if (withRecord) level_.Add(Placement());
    return level_.Load(harness_);
  }
  MgrCharacterMain& Manager() { return *MgrCharacterMain::Instance(); }
  Character& Runner() { return *MgrCharacterMain::Instance()->character; }

  CollisionDefCache definitions_;
  MgrStatistics stats_{true};  // a run counts
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  level_test::RecordLevel level_;
  testkit::LevelHarness harness_;
};

}  // namespace characters_test
