// The buddies' shield as the characters ask it (CharactersHooks::tryShield, installed with the
// buddies' level hooks): an active "DealDamageInsteadOfBeingDamaged" ability with its effect on
// defeats the enemy it is asked about and remembers it; without one, or with its effect off, the
// character is not shielded.
#include <gtest/gtest.h>

#include <memory>

#include "../../Characters/tests/CharacterLevel.h"
#include "Buddies/BuddiesLevelHooks.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/BossEnemyEntity.h"

namespace characters_test {
namespace {

class BuddiesShieldTest : public CharacterLevel {
 protected:
  BuddiesShieldTest() {
    InstallBuddiesShield();
    abilityTemplate_.name = kiv::String("BuddyAbility");
    enemyTemplate_.name = kiv::String("Enemy");
  }

  EntityTemplate abilityTemplate_;
  EntityTemplate enemyTemplate_;
  BuddiesManager buddies_;
};

TEST_F(BuddiesShieldTest, AnActiveShieldWithItsEffectOnDefeatsTheEnemyInsteadOfTheHit) {
  ASSERT_TRUE(Load());
  struct Case {
    const char* what;
    std::int32_t type;
    bool effectOn;
    bool shielded;
  };
  const Case cases[] = {
      {"the shield with its effect on", BuddyAbility::kDealDamageInsteadOfBeingDamaged, true, true},
      {"the shield with its effect off", BuddyAbility::kDealDamageInsteadOfBeingDamaged, false, false},
      {"another ability", BuddyAbility::kIncreaseMagnetRadius, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuddyAbility ability(abilityTemplate_);
    ability.abilityType = c.type;
    ability.hasEffect = true;
    ability.effectActive = c.effectOn;
    buddies_.AddActiveAbility(&ability);
    BaseEnemyEntity enemy(enemyTemplate_);
    const CharactersHooks& hooks = CharactersHooks::Instance();
    ASSERT_TRUE(hooks.tryShield);
    EXPECT_EQ(hooks.tryShield(Runner(), &enemy), c.shielded);
    EXPECT_EQ(enemy.pendingDefeat, c.shielded ? 1 : 0);
    EXPECT_EQ(ability.shieldTarget, c.shielded ? &enemy : nullptr);
    buddies_.RemoveActiveAbility(&ability);
  }
  // Nothing to take: no entity named by the contact; a boss is never taken.
  BuddyAbility shield(abilityTemplate_);
  shield.abilityType = BuddyAbility::kDealDamageInsteadOfBeingDamaged;
  shield.effectActive = true;
  buddies_.AddActiveAbility(&shield);
  EXPECT_FALSE(CharactersHooks::Instance().tryShield(Runner(), nullptr));
  BossEnemyEntity boss(enemyTemplate_);
  EXPECT_FALSE(CharactersHooks::Instance().tryShield(Runner(), &boss));
  EXPECT_EQ(boss.pendingDefeat, 0);
  EXPECT_EQ(shield.shieldTarget, nullptr);
  buddies_.RemoveActiveAbility(&shield);
}

}  // namespace
}  // namespace characters_test
