// The buddies' shield as the characters ask it (the level's BuddyControl::TryShield, served by the
// buddies): a team buddy's "DealDamageInsteadOfBeingDamaged" ability whose chance roll
// fires defeats the enemy it is asked about and remembers it; a roll that fails, another ability, no
// entity or a boss leave the character unshielded.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "BuddiesLevel.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "GameLevel/BuddyControl.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "core/GameRandom.h"

namespace {

class BuddiesShieldTest : public buddies_test::BuddiesLevel {
 protected:
  BuddiesShieldTest() { enemyTemplate_.name = kiv::String("Enemy"); }
  // The shield buddy in the first slot, its chance the table's value (in percent), and a buddy with
  // another ability in the second.
  bool Team(const char* shieldChance) {
    const std::string rows =
        std::string(R"(<R BuddyName="Kib_pibble" AbilityType="DealDamageInsteadOfBeingDamaged"><L value=")") +
        shieldChance + R"("/></R>)";
    pugi::xml_document database;
    if (!database.load_string(("<vexildb><BuddyAbility>" + rows + "</BuddyAbility></vexildb>").c_str())) return false;
    buddies_->Init(database);
    AddBuddy("Kib_pibble", Ability("Kib_pibble", "DealDamageInsteadOfBeingDamaged"));
    AddBuddy("Kib_pocko", Ability("Kib_pocko", "IncreaseMagnetRadius"));
    buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
    buddies_->Slot(1).AssignName(kiv::String("Kib_pocko"));
    return LoadLevel();
  }
  bool Shield(GameEntity* entity) { return harness_.Level().Buddies().TryShield(Runner(), entity); }

  EntityTemplate enemyTemplate_;
};

TEST_F(BuddiesShieldTest, AShieldThatFiresDefeatsTheEnemyAndRemembersItButNeverTakesABoss) {
  ASSERT_TRUE(Team("100"));
  BuddyAbility* shield = Buddy("Kib_pibble")->GetAbility();
  ASSERT_NE(shield, nullptr);
  BaseEnemyEntity enemy(enemyTemplate_);
  EXPECT_TRUE(Shield(&enemy));
  EXPECT_EQ(enemy.pendingDefeat, 1);
  EXPECT_EQ(shield->shieldTarget, &enemy);

  // Nothing to take: no entity named by the contact; a boss is never taken.
  EXPECT_FALSE(Shield(nullptr));
  BossEnemyEntity boss(enemyTemplate_);
  EXPECT_FALSE(Shield(&boss));
  EXPECT_EQ(boss.pendingDefeat, 0);
  EXPECT_EQ(shield->shieldTarget, &enemy);
}

TEST_F(BuddiesShieldTest, AShieldWhoseRollFailsLeavesTheHit) {
  ASSERT_TRUE(Team("0"));
  kiv::GameRandom::Instance().Seed(99, 842502087, 3579807591, 273326509);
  BaseEnemyEntity enemy(enemyTemplate_);
  EXPECT_FALSE(Shield(&enemy));
  EXPECT_EQ(enemy.pendingDefeat, 0);
  EXPECT_EQ(Buddy("Kib_pibble")->GetAbility()->shieldTarget, nullptr);
}

TEST_F(BuddiesShieldTest, WithoutTheShieldInTheTeamNothingIsTaken) {
  AddBuddy("Kib_pocko", Ability("Kib_pocko", "IncreaseMagnetRadius"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pocko"));
  ASSERT_TRUE(LoadLevel());
  BaseEnemyEntity enemy(enemyTemplate_);
  EXPECT_FALSE(Shield(&enemy));
  EXPECT_EQ(enemy.pendingDefeat, 0);
}

}  // namespace
