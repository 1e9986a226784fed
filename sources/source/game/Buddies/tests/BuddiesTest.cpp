// The buddies' least forms as the magnets reach them: the radius ability's bonus (its value only
// while its effect is active), its charges used up by the magnet manager once the last collector's
// magnet time ends, and an ability destroyed while a magnet still holds it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../../Entities/tests/Collectibles/CollectiblesFakes.h"
#include "Buddies/BuddiesLevelHooks.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "testkit/LevelHarness.h"

namespace {

class BuddiesTest : public testing::Test {
 protected:
  BuddiesTest() : saved_(CollectiblesHooks::Instance()) {
    InstallBuddiesLevelHooks();
    abilityTemplate_.name = kiv::String("BuddyAbility");
    magnetTemplate_.name = kiv::String("Magnet");
  }
  ~BuddiesTest() override { CollectiblesHooks::Instance() = saved_; }
  std::unique_ptr<BuddyAbility> Ability(std::int32_t type, float value, bool active, std::int32_t charges) {
    auto ability = std::make_unique<BuddyAbility>(abilityTemplate_);
    ability->abilityType = type;
    ability->value = value;
    ability->hasEffect = true;
    ability->effectActive = active;
    ability->remainingCharges = charges;
    return ability;
  }

  CollectiblesHooks saved_;
  testkit::LevelHarness harness_;
  EntityTemplate abilityTemplate_;
  EntityTemplate magnetTemplate_;
  BuddiesManager buddies_;
};

TEST_F(BuddiesTest, TheRadiusAbilityWidensMagnetsWhileItsEffectIsActiveAndLosesAChargePerMagnetTime) {
  MagnetManager magnets;
  MagnetDef magnet(magnetTemplate_);
  magnet.radius = 10;
  collectibles_test::FakeCollector collector;

  magnets.AddCollector(&collector, &magnet);  // no radius ability among the active buddies
  EXPECT_FALSE(magnets.HasRadiusAbility());
  EXPECT_EQ(magnets.RadiusBonus(), 0.0f);
  magnets.RemoveMagnet(&magnet, true);

  auto other = Ability(5, 0.9f, true, 3);
  auto radius = Ability(BuddyAbility::kIncreaseMagnetRadius, 0.5f, true, 2);
  buddies_.AddActiveAbility(other.get());
  buddies_.AddActiveAbility(radius.get());
  magnets.AddCollector(&collector, &magnet);
  EXPECT_TRUE(magnets.HasRadiusAbility());
  EXPECT_FLOAT_EQ(magnets.RadiusBonus(), 0.5f);
  magnets.RemoveMagnet(&magnet, true);  // the magnet time ends: one charge
  EXPECT_EQ(radius->remainingCharges, 1);
  EXPECT_TRUE(radius->HasActiveEffect());

  magnets.AddCollector(&collector, &magnet);
  magnets.RemoveMagnet(&magnet, true);
  EXPECT_EQ(radius->remainingCharges, 0);
  EXPECT_FALSE(radius->HasActiveEffect());  // spent: switched off

  // Still active among the buddies but without its effect: it is the radius ability, with no bonus.
  magnets.AddCollector(&collector, &magnet);
  EXPECT_TRUE(magnets.HasRadiusAbility());
  EXPECT_EQ(magnets.RadiusBonus(), 0.0f);
  // Destroyed while the magnet manager holds it: using the charge reaches nothing.
  buddies_.RemoveActiveAbility(radius.get());
  radius.reset();
  magnets.RemoveMagnet(&magnet, true);
  EXPECT_EQ(other->remainingCharges, 3);
}

}  // namespace
