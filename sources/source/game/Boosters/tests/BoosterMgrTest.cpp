// The booster manager over its prototypes and the run's units: the queue of manual boosters, the
// newest booster of a type running its time alone, automatic restarts while units last (none in a
// Tutorial level but the spring at the run's start), spring charges, forced boosters, the buddy
// lengthening, sounds, free and inventory units, button slots, stopping and prices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoosterFixture.h"
#include "GameLevel/LevelDefinition.h"
#include "testkit/ShopFixture.h"

namespace boosters_test {
namespace {

class BoosterMgrTest : public BoosterFixture {};

TEST_F(BoosterMgrTest, AManualMagnetDuringAnotherQueuesAndOnlyTheNewestRunsItsTime) {
  Equip(0, {false, false});
  inventory_.AddItem(ItemBooster(0, 2));
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kManual, 0.0f));
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kManual, 0.0f));  // queued, its unit used at once
  EXPECT_EQ(Running(0).size(), 1u);
  EXPECT_EQ(boosters_.Pending(), (std::deque<std::int32_t>{0}));
  EXPECT_EQ(Units(0), 0);
  EXPECT_EQ(inventory_.GetItemCount(ItemBooster(0)), 0);

  boosters_.Update(1000);  // the first runs its second; then the queue starts the second magnet
  std::vector<Booster*> magnets = Running(0);
  ASSERT_EQ(magnets.size(), 2u);
  EXPECT_EQ(magnets[1]->params->source, BoosterMgr::kQueued);
  EXPECT_TRUE(boosters_.Pending().empty());
  boosters_.Update(2000);
  EXPECT_FLOAT_EQ(magnets[0]->params->elapsed, 1.0f);  // waits
  EXPECT_FLOAT_EQ(magnets[1]->params->elapsed, 2.0f);
  boosters_.Update(3001);  // the newest passes its 5 seconds and goes
  ASSERT_EQ(Running(0), std::vector<Booster*>{magnets[0]});
  EXPECT_FLOAT_EQ(magnets[0]->params->elapsed, 1.0f);
  boosters_.Update(1000);  // the older resumes
  EXPECT_FLOAT_EQ(magnets[0]->params->elapsed, 2.0f);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"boost_0", "boost_0"}));
}

TEST_F(BoosterMgrTest, AnInvincibilityMagnetHoldsTheQueueThenAllStartInOrder) {
  Equip(6, {true});
  Equip(0, {true});
  Equip(2, {true});
  ASSERT_TRUE(boosters_.ActivateBooster(6, BoosterMgr::kManual, 0.0f));
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kManual, 0.0f));
  ASSERT_TRUE(boosters_.ActivateBooster(2, BoosterMgr::kManual, 0.0f));
  EXPECT_EQ(boosters_.Pending(), (std::deque<std::int32_t>{0, 2}));
  boosters_.Update(4000);
  EXPECT_EQ(boosters_.Pending().size(), 2u);  // held while the invincibility magnet runs
  EXPECT_FALSE(boosters_.HasActiveBooster(0));
  sounds_.clear();
  boosters_.Update(1001);  // it ends, and in the same update the queue drains
  EXPECT_FALSE(boosters_.HasActiveBooster(6));
  EXPECT_TRUE(boosters_.Pending().empty());
  EXPECT_EQ(sounds_, (std::vector<std::string>{"boost_0", "boost_2"}));
  ASSERT_EQ(Running(0).size(), 1u);
  EXPECT_EQ(Running(2)[0]->params->source, BoosterMgr::kQueued);
}

TEST_F(BoosterMgrTest, AnAutomaticBoosterRestartsInTheUpdateItEndsWhileUnitsLast) {
  Equip(3, {false, false, false});
  boosters_.PrepareRun();
  boosters_.StartRun();
  EXPECT_FALSE(boosters_.HasActiveBooster(3));  // automatic types start in the first update
  int starts = 0;
  for (int update = 0; update < 40; ++update) {
    const std::size_t before = sounds_.size();
    boosters_.Update(1000);
    starts += static_cast<int>(sounds_.size() - before);
    // Each of the first three 10-second boosters hands over to the next without a gap.
    if (update > 0 && update < 30) {
      EXPECT_TRUE(boosters_.HasActiveBooster(3)) << update;
    }
  }
  EXPECT_EQ(starts, 3);
  EXPECT_FALSE(boosters_.HasActiveBooster(3));
  EXPECT_EQ(Units(3), 0);
}

TEST_F(BoosterMgrTest, InATutorialLevelOnlyTheSpringStartsAutomaticallyAtTheRunStart) {
  LevelDefinition tutorial;
  tutorial.levelType = LevelDefinition::kTutorial;
  missions_.SetCurrentLevelDefinition(tutorial);
  Equip(3, {false});
  Equip(4, {false});
  Equip(1, {false});
  boosters_.PrepareRun();
  boosters_.StartRun();
  boosters_.Update(16);
  EXPECT_TRUE(boosters_.HasActiveBooster(1));
  EXPECT_FALSE(boosters_.HasActiveBooster(3));
  EXPECT_FALSE(boosters_.HasActiveBooster(4));
  EXPECT_EQ(Units(3), 1);
}

TEST_F(BoosterMgrTest, ASpringUsesItsPowerInChargesAndItsUnitWithTheLast) {
  struct Case {
    float power;
    int usesToEnd;  // UseCharge calls after the start that end it (0: it ends at its start)
  } cases[] = {{3.0f, 3}, {1.0f, 1}, {0.5f, 0}, {3.9f, 3}};
  for (const Case& c : cases) {
    boosters_.RegisterParams(Prototype(1, c.power));
    Equip(1, {false});
    inventory_.AddItem(ItemBooster(1, 1));
    boosters_.PrepareRun();
    boosters_.StartRun();  // an automatic spring starts at the run's start
    for (int use = 0; use < c.usesToEnd; ++use) {
      ASSERT_TRUE(boosters_.HasActiveBooster(1)) << c.power << " use " << use;
      EXPECT_EQ(Units(1), 1) << c.power;  // not used while charges are left
      auto* spring = kiv::Cast<BoosterSpring>(Running(1).back());
      ASSERT_NE(spring, nullptr);
      EXPECT_EQ(kiv::Cast<BoosterSpringParams>(spring->params.get())->charges,
                static_cast<std::uint32_t>(c.usesToEnd - 1 - use));
      spring->UseCharge();
    }
    EXPECT_FALSE(boosters_.HasActiveBooster(1)) << c.power;
    EXPECT_EQ(Units(1), 0) << c.power;
    EXPECT_EQ(inventory_.GetItemCount(ItemBooster(1)), 0) << c.power;
  }
  // A forced spring (the revive's) ends without using a unit.
  Equip(1, {false});
  ASSERT_TRUE(boosters_.ActivateBooster(1, BoosterMgr::kForced, 0.0f));
  while (boosters_.HasActiveBooster(1)) kiv::Cast<BoosterSpring>(Running(1).back())->UseCharge();
  EXPECT_EQ(Units(1), 1);
}

TEST_F(BoosterMgrTest, AForcedOverrideOfZeroRunsUntimedAndTheHudShowsAnInvincibilityAsTimed) {
  ASSERT_TRUE(boosters_.ActivateBooster(2, BoosterMgr::kForced, 0.0f));
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kForced, 2.5f));
  EXPECT_FALSE(Running(2)[0]->params->timed);
  EXPECT_FLOAT_EQ(Running(0)[0]->params->duration, 2.5f);
  boosters_.Update(2000);
  // The timer shows the highest type that answers timed: the untimed invincibility, at 0.
  EXPECT_TRUE(timerVisible_);
  EXPECT_FLOAT_EQ(timerProgress_, 0.0f);
  boosters_.Update(1000);  // the magnet ends by its 2.5 seconds
  EXPECT_FALSE(boosters_.HasActiveBooster(0));
  boosters_.Update(100000);
  EXPECT_TRUE(boosters_.HasActiveBooster(2));
  EXPECT_FLOAT_EQ(Running(2)[0]->params->elapsed, 0.0f);
  boosters_.StopBoosters(1);
  boosters_.Update(16);
  EXPECT_FALSE(timerVisible_);
  // Sources outside the equipped units ignore them; a type without a prototype or outside 0..6
  // starts nothing.
  EXPECT_TRUE(boosters_.ActivateBooster(3, BoosterMgr::kGranted, 0.0f));
  EXPECT_FALSE(boosters_.ActivateBooster(3, BoosterMgr::kManual, 0.0f));  // no units
  EXPECT_FALSE(boosters_.ActivateBooster(7, BoosterMgr::kForced, 0.0f));
  EXPECT_FALSE(boosters_.ActivateBooster(-1, BoosterMgr::kForced, 0.0f));
}

TEST_F(BoosterMgrTest, AFreeTimeFreezeLastsItsDefinitionsDurationAndIsNotLengthenedByABuddy) {
  int identity = 0;
  auto* ability = reinterpret_cast<BuddyAbility*>(&identity);  // an identity only; never touched
  buddies_.lengthening = ability;
  buddies_.lengthenSeconds = 4.0f;
  const std::vector<BuddyAbility*>& released = buddies_.released;
  Equip(3, {true});
  ASSERT_TRUE(boosters_.ActivateBooster(3, BoosterMgr::kAutomatic, 0.0f));
  EXPECT_FLOAT_EQ(Running(3)[0]->params->duration, 7.0f);
  EXPECT_TRUE(buddies_.asked.empty());
  boosters_.StopBoosters(1);

  Equip(3, {false});
  ASSERT_TRUE(boosters_.ActivateBooster(3, BoosterMgr::kAutomatic, 0.0f));
  EXPECT_FLOAT_EQ(Running(3)[0]->params->duration, 14.0f);  // its level value and the buddy's 4
  EXPECT_EQ(Running(3)[0]->buddyAbility, ability);
  // "ItemsLastLongerForSpeedChars" (8): Vexil is a Speed character.
  EXPECT_EQ(buddies_.asked, std::vector<std::int32_t>{8});
  boosters_.StopBoosters(2);
  EXPECT_EQ(released, std::vector<BuddyAbility*>{ability});
  // Granted and forced boosters are not lengthened either.
  boosters_.ActivateBooster(3, BoosterMgr::kGranted, 0.0f);
  boosters_.ActivateBooster(2, BoosterMgr::kForced, 6.0f);
  EXPECT_EQ(buddies_.asked.size(), 1u);
}

TEST_F(BoosterMgrTest, TwoBoostersOfOneTypePlayTheSoundAtEachStartAndStopByMode) {
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kForced, 3.0f));
  ASSERT_TRUE(boosters_.ActivateBooster(0, BoosterMgr::kGranted, 0.0f));
  EXPECT_EQ(sounds_, (std::vector<std::string>{"boost_0", "boost_0"}));
  ASSERT_TRUE(boosters_.ActivateBooster(4, BoosterMgr::kGranted, 0.0f));
  EXPECT_TRUE(boosters_.IsManualBoosterActive());
  boosters_.StopBoosters(0);  // those marked RemoveAfterDie: the magnets
  EXPECT_FALSE(boosters_.HasActiveBooster(0));
  EXPECT_TRUE(boosters_.HasActiveBooster(4));
  EXPECT_FALSE(boosters_.IsManualBoosterActive());
  boosters_.StopBoosters(3);  // no such mode: nothing stops
  EXPECT_TRUE(boosters_.HasActiveBooster(4));
  boosters_.EndRun();
  EXPECT_TRUE(boosters_.Active().empty());
  EXPECT_TRUE(boosters_.Registered().empty());
  EXPECT_FALSE(boosters_.ActivateBooster(4, BoosterMgr::kGranted, 0.0f));  // prototypes gone

  // An empty sound event plays nothing.
  boosters_.RegisterParams(Prototype(0));
  auto silent = Prototype(2);
  silent->soundEvent = kiv::String();
  boosters_.RegisterParams(silent);
  sounds_.clear();
  boosters_.ActivateBooster(2, BoosterMgr::kGranted, 0.0f);
  EXPECT_TRUE(sounds_.empty());
}

TEST_F(BoosterMgrTest, AFreeUnitIsNotTakenFromTheInventoryAndEveryUnitIsTracked) {
  std::vector<std::int32_t> used;
  kiv::ScopedConnection connection =
      tracking_.Hub().sigBoosterPicked.Connect([&used](std::int32_t type) { used.push_back(type); });
  inventory_.AddItem(ItemBooster(2, 5));
  boosters_.GetEquippedBoosters().entries = {{2, 2}, {0, 1}};
  Equip(2, {false, true});  // the last unit added is used first
  ASSERT_TRUE(boosters_.ActivateBooster(2, BoosterMgr::kManual, 0.0f));
  EXPECT_EQ(inventory_.GetItemCount(ItemBooster(2)), 5);
  EXPECT_EQ(boosters_.GetEquippedBoosters().entries[0].count, 1);
  boosters_.StopBoosters(1);
  ASSERT_TRUE(boosters_.ActivateBooster(2, BoosterMgr::kManual, 0.0f));
  EXPECT_EQ(inventory_.GetItemCount(ItemBooster(2)), 4);
  EXPECT_EQ(boosters_.GetEquippedBoosters().entries[0].count, 0);
  EXPECT_EQ(Units(2), 0);
  EXPECT_EQ(used, (std::vector<std::int32_t>{2, 2}));
  boosters_.ConsumeBooster(5);  // not equipped: a unit from the inventory, tracked
  EXPECT_EQ(used.back(), 5);
}

TEST_F(BoosterMgrTest, ManualTypesTakeTheFreeButtonSlotsAndAThirdGetsNone) {
  Equip(0, {true});
  Equip(3, {true});  // automatic: no slot
  Equip(2, {true});
  Equip(5, {true, true});
  Equip(6, {true});
  EXPECT_EQ(boosters_.Equipped()[0].buttonSlot, 0);
  EXPECT_EQ(boosters_.Equipped()[3].buttonSlot, -1);
  EXPECT_EQ(boosters_.Equipped()[2].buttonSlot, 1);
  EXPECT_EQ(boosters_.Equipped()[5].buttonSlot, -1);
  EXPECT_EQ(boosters_.Equipped()[5].count, 2);
  EXPECT_EQ(boosters_.Equipped()[5].freeUnits, (std::vector<bool>{true, true}));
  boosters_.Equipped().erase(0);
  Equip(6, {true});  // already equipped: keeps its slot
  EXPECT_EQ(boosters_.Equipped()[6].buttonSlot, -1);
  boosters_.Equipped().erase(6);
  Equip(6, {true});
  EXPECT_EQ(boosters_.Equipped()[6].buttonSlot, 0);
  const int before = refreshes_;
  Equip(4, {false});
  EXPECT_EQ(refreshes_, before + 1);
}

TEST_F(BoosterMgrTest, PricesComeFromTheShopExceptForSkills) {
  testkit::ShopFixture shop;
  shop.Load({{"BoosterItem", "Booster_Magnet", "120.7"}, {"BoosterItem", "Booster_ConvertEnemies", "99"}});
  BoosterMgr boosters(hud_, buddies_);
  boosters.InitPrices(design_);
  EXPECT_EQ(boosters.Prices().at(0), 120);
  EXPECT_EQ(boosters.Prices().at(5), -1);  // a skill is never sold
  EXPECT_EQ(boosters.Prices().at(1), -1);  // no product
  ASSERT_EQ(boosters.Prices().size(), 7u);
  shop.Reprice("Booster_Magnet", 80);  // the manager follows the shop
  EXPECT_EQ(boosters.Prices().at(0), 80);
}

}  // namespace
}  // namespace boosters_test
