// Buddy abilities: the type names, the seeded chance roll, the ability that fires once, the values
// that come from the buddies manager's table, the description filled by the checked formatter, the
// effect's use count, and the answers the magnets and jump panels get through the level's buddies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "BuddiesLevel.h"
#include "Buddies/BuddyService.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "Profile/MgrStatistics.h"
#include "core/GameRandom.h"
#include "testkit/LogCapture.h"

namespace {

using buddies_test::BuddiesLevel;
using level_test::Record;

// Abilities made without a record, with a buddies manager whose table the test writes.
class BuddyAbilityTest : public testing::Test {
 protected:
  BuddyAbilityTest() { abilityTemplate_.name = kiv::String("BuddyAbility"); }
  void Table(const char* rows) {
    const std::string text = std::string("<vexildb><BuddyAbility>") + rows + "</BuddyAbility></vexildb>";
    pugi::xml_document database;
    ASSERT_TRUE(database.load_string(text.c_str()));
    buddies_ = std::make_unique<BuddiesManager>();
    buddies_->Init(database);
  }
  std::unique_ptr<BuddyAbility> Ability(std::int32_t type) {
    auto ability = std::make_unique<BuddyAbility>(abilityTemplate_);
    ability->abilityType = type;
    ability->valueKind = BuddyAbility::ValueKindOf(type);
    return ability;
  }

  testkit::LevelHarness harness_;
  EntityTemplate abilityTemplate_;
  std::unique_ptr<BuddiesManager> buddies_;
};

TEST_F(BuddyAbilityTest, TypeNamesParseIgnoringCaseAndKeepTheirValueKinds) {
  struct Case {
    const char* text;
    std::int32_t type;
    std::int32_t kind;
  } cases[] = {{"BoostTotalScore", 0, 2},
               {"killpassedonscreenenemies", 2, 1},
               {"SPAWNBOOSTERS", 4, 0},
               {"IncreaseMagnetRadius", 11, 2},
               {"LastDash", 18, 0},
               {"ContinueWhenDefeated", 20, 1},
               {"ContinueWhenDefeated ", 22, 0},
               {"", 22, 0}};
  for (const Case& c : cases) {
    std::int32_t type = 5;
    EXPECT_EQ(BuddyAbility::ParseAbilityType(c.text, type), c.type != 22) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(BuddyAbility::ValueKindOf(type), c.kind) << c.text;
  }
}

TEST_F(BuddyAbilityTest, ChanceZeroFiresOnlyWhenTheDrawIsZeroAndChanceOneAlways) {
  auto ability = Ability(BuddyAbility::kKeepUsedItems);  // reads "Chance" from its record
  ability->chance = 0.0f;
  kiv::GameRandom::Instance().Seed(99, 842502087, 3579807591, 273326509);
  kiv::GameRandom mirror = kiv::GameRandom::Instance();
  int zeros = 0;
  int mismatches = 0;
  for (int i = 0; i < 400000; ++i) {
    const bool zero = (static_cast<std::uint64_t>(mirror.Next()) & 0xFFFFu) == 0;
    zeros += zero ? 1 : 0;
    mismatches += ability->TryTrigger() != zero ? 1 : 0;
  }
  EXPECT_GT(zeros, 0);
  EXPECT_EQ(mismatches, 0);

  ability->chance = 1.0f;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(ability->TryTrigger());
  // A type without a roll fires without drawing.
  auto rings = Ability(BuddyAbility::kBoostCollectedRings);
  kiv::GameRandom before = kiv::GameRandom::Instance();
  EXPECT_TRUE(rings->TryTrigger());
  EXPECT_EQ(before.Next(), kiv::GameRandom::Instance().Next());
}

TEST_F(BuddyAbilityTest, TheLastDashFiresOutsideTheBossLevelOnly) {
  auto dash = Ability(BuddyAbility::kLastDash);
  EXPECT_TRUE(dash->TryTrigger());  // no mini-games manager
  MiniGamesManager miniGames;
  EXPECT_TRUE(dash->TryTrigger());  // no mini-game active
  EntityTemplate configTemplate;
  configTemplate.name = kiv::String("MiniGameConfig");
  MiniGameConfigEntity config(configTemplate);
  miniGames.SetActive(std::make_unique<MiniGameFlyBonusLevel>(config));
  EXPECT_TRUE(dash->TryTrigger());
  miniGames.SetActive(std::make_unique<MiniGameBossLevel>(config));
  EXPECT_FALSE(dash->TryTrigger());
  miniGames.SetActive(nullptr);
  // The last dash starts no particle effect of its own.
  EXPECT_EQ(dash->GetEffectUseCount(), 0);
}

TEST_F(BuddyAbilityTest, BoostCollectedRingsCarriesItsFractionIntoTheRingsHeldAndLosesItWithThem) {
  Table(R"(<R BuddyName="Kib_pibble" AbilityType="BoostCollectedRings"><L value="50"/></R>)");
  auto rings = Ability(BuddyAbility::kBoostCollectedRings);
  ASSERT_FLOAT_EQ(rings->GetGainPercent(), 0.5f);
  MgrStatistics stats{true};  // a run counts
  const auto saved = MgrStatistics::RingsFilter();
  MgrStatistics::RingsFilter() = [&rings](float held, float amount) { return rings->CarryRings(held, amount); };
  struct Step {
    bool lose;     // the rings are lost: the entry set to 0, then 0 added
    float amount;  // otherwise collected
    float held;
    float carry;
  } steps[] = {
      {false, 1, 1, 0.5f}, {false, 1, 3, 0.0f}, {false, 3, 7, 0.5f},
      {true, 0, 0, 0.0f},  {false, 1, 1, 0.5f}, {false, 0, 1, 0.5f},  // nothing collected changes nothing
  };
  for (const Step& step : steps) {
    if (step.lose) stats.ResetStat(MgrStatistics::kRingsHeld);
    stats.AddStat(MgrStatistics::kRingsHeld, step.amount);
    EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsHeld), step.held);
    EXPECT_FLOAT_EQ(rings->GetRingCarry(), step.carry);
  }
  // Other statistics pass untouched (the rings collected count every ring added: 1 + 2 + 4 + 1).
  EXPECT_FLOAT_EQ(stats.GetStat(2), 8.0f);
  stats.AddStat(2, 3.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(2), 11.0f);
  MgrStatistics::RingsFilter() = saved;
}

TEST_F(BuddyAbilityTest, BoostersOfTheRingsAndTheScoreChangeWhatTheStatisticsCount) {
  Table(R"(<R BuddyName="Kib_pibble" AbilityType="BoostCollectedRings"><L value="50"/></R>)"
        R"(<R BuddyName="Kib_pocko" AbilityType="BoostTotalScore"><L value="15"/></R>)");
  auto rings = Ability(BuddyAbility::kBoostCollectedRings);
  auto score = Ability(BuddyAbility::kBoostTotalScore);
  ASSERT_FLOAT_EQ(score->GetGainPercent(), 0.15f);
  MgrStatistics stats{true};  // a run counts
  const auto savedRings = MgrStatistics::RingsFilter();
  const auto savedScore = MgrStatistics::ScoreFilter();
  MgrStatistics::RingsFilter() = [&rings](float held, float amount) { return rings->CarryRings(held, amount); };
  // Three pick-ups of one ring add 1, 2 and 1 rings (carries 0.5, 0 and 0.5).
  std::vector<float> added;
  for (int i = 0; i < 3; ++i) {
    const float before = stats.GetStat(MgrStatistics::kRingsHeld);
    stats.AddStat(MgrStatistics::kRingsHeld, 1.0f);
    added.push_back(stats.GetStat(MgrStatistics::kRingsHeld) - before);
  }
  EXPECT_EQ(added, (std::vector<float>{1.0f, 2.0f, 1.0f}));

  // A pick-up worth 20 rings gives a base score of 200 and, with 15 % more, a score of 230.
  MgrStatistics::RingsFilter() = nullptr;
  MgrStatistics::ScoreFilter() = [&score](std::uint32_t base) { return score->BoostScore(base); };
  stats.Clear();
  stats.AddStat(MgrStatistics::kRingsHeld, 20.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kBaseScore), 200.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kScore), 230.0f);
  MgrStatistics::RingsFilter() = savedRings;
  MgrStatistics::ScoreFilter() = savedScore;
}

TEST_F(BuddyAbilityTest, ContinueWhenDefeatedFiresOncePerAbilityObject) {
  Table(R"(<R BuddyName="Kib_pocko" AbilityType="ContinueWhenDefeated"><L value="100"/></R>)");
  auto first = Ability(BuddyAbility::kContinueWhenDefeated);
  EXPECT_TRUE(first->TryTrigger());
  EXPECT_FALSE(first->TryTrigger());
  EXPECT_FALSE(first->IsEnabled());
  // A new level makes new abilities, enabled again.
  auto next = Ability(BuddyAbility::kContinueWhenDefeated);
  EXPECT_TRUE(next->TryTrigger());
}

TEST_F(BuddyAbilityTest, TheValueKindReadsLevelZeroOfTheTableInsteadOfTheRecord) {
  Table(R"(<R BuddyName="Kib_pibble" AbilityType="ProduceMagnetEffectFromJumpPanel"><L value="25"/><L value="90"/></R>
           <R BuddyName="Kib_pibble" AbilityType="IncreaseMagnetRadius"><L value="40"/></R>
           <R BuddyName="Kib_pibble" AbilityType="ItemsLastLongerForFlyChars"><L value="7.5"/></R>)");
  struct Case {
    std::int32_t type;
    std::function<float(const BuddyAbility&)> get;
    float expected;
  } cases[] = {
      {BuddyAbility::kProduceMagnetEffectFromJumpPanel, &BuddyAbility::GetChance, 0.25f},  // kind 1: ÷ 100
      {BuddyAbility::kIncreaseMagnetRadius, &BuddyAbility::GetGainPercent, 0.4f},          // kind 2: ÷ 100
      {BuddyAbility::kItemsLastLongerForFlyChars, &BuddyAbility::GetDuration, 7.5f},       // kind 0: as is
      {BuddyAbility::kProduceMagnetEffectFromCannon, &BuddyAbility::GetChance, 0.0f},      // no row: 0
      {BuddyAbility::kKeepUsedItems, &BuddyAbility::GetChance, 0.5f},                      // the record's
      {BuddyAbility::kKillPassedOnScreenEnemies, &BuddyAbility::GetRadius, 3.0f},          // the record's
  };
  for (const Case& c : cases) {
    auto ability = Ability(c.type);
    ability->chance = 0.5f;
    ability->gain = 0.5f;
    ability->duration = 99.0f;
    ability->radius = 3.0f;
    EXPECT_FLOAT_EQ(c.get(*ability), c.expected) << c.type;
  }
}

TEST_F(BuddyAbilityTest, TheDescriptionIsFilledByTheCheckedFormatter) {
  Table(R"(<R BuddyName="Kib_pibble" AbilityType="ProduceMagnetEffectFromJumpPanel"><L value="25"/></R>
           <R BuddyName="Kib_pibble" AbilityType="ItemsLastLongerForSpeedChars"><L value="12"/></R>)");
  testkit::LogCapture log;
  struct Case {
    std::int32_t type;
    const char* text;
    const char* shown;
  } cases[] = {
      {BuddyAbility::kItemsLastLongerForSpeedChars, "Boosters last longer", "Boosters last longer"},
      {BuddyAbility::kItemsLastLongerForSpeedChars, "+%.0f s", "+12 s"},
      {BuddyAbility::kProduceMagnetEffectFromJumpPanel, "%.0f%% magnet", "25% magnet"},
      {BuddyAbility::kItemsLastLongerForSpeedChars, "%s seconds", "%s seconds"},
      {BuddyAbility::kItemsLastLongerForSpeedChars, "%n%n%n", "%n%n%n"},
      {BuddyAbility::kItemsLastLongerForSpeedChars, "%d%s%p", "%d%s%p"},
      {BuddyAbility::kNone, "%.1f", "0.0"},
  };
  for (const Case& c : cases) {
    auto ability = Ability(c.type);
    ability->descriptionKey = kiv::String(c.text);
    ability->RefreshTexts();  // no text table: the key is the text
    EXPECT_STREQ(ability->GetDescription().CStr(), c.shown) << c.text;
  }
}

TEST_F(BuddyAbilityTest, WithoutATeamNoBoosterIsLengthened) {
  RegisterBuddies();
  Table(R"(<R BuddyName="Kib_pibble" AbilityType="ItemsLastLongerForFlyChars"><L value="4.5"/></R>)");
  BuddyService service;
  float seconds = -1.0f;
  // No team: nothing lengthens the booster.
  EXPECT_EQ(service.LengthenBooster(BuddyAbility::kItemsLastLongerForFlyChars, seconds), nullptr);
  EXPECT_EQ(seconds, -1.0f);
}

class BuddyAbilityLevelTest : public BuddiesLevel {
 protected:
  void TableRows(const char* rows) {
    const std::string text = std::string("<vexildb><BuddyAbility>") + rows + "</BuddyAbility></vexildb>";
    pugi::xml_document database;
    ASSERT_TRUE(database.load_string(text.c_str()));
    buddies_->Init(database);
  }
};

TEST_F(BuddyAbilityLevelTest, ATeamAbilityLengthensABoosterByItsTableDuration) {
  TableRows(R"(<R BuddyName="Kib_pibble" AbilityType="ItemsLastLongerForFlyChars"><L value="4.5"/></R>)");
  level_.Add(Record("ParticleSystem", "castFx"));
  level_.Add(Record("ParticleSystemSlot", "castSlot").Text("Type", "Object").Path("ParticleSystem", "castFx"));
  AddBuddy(
      "Kib_pibble",
      Ability("Kib_pibble", "ItemsLastLongerForFlyChars").Float("Duration", 99).Path("ParticleSystemSlot", "castSlot"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  ASSERT_TRUE(LoadLevel());
  BuddyService service;
  float seconds = 0.0f;
  EXPECT_EQ(service.LengthenBooster(BuddyAbility::kItemsLastLongerForSpeedChars, seconds), nullptr);
  BuddyAbility* ability = service.LengthenBooster(BuddyAbility::kItemsLastLongerForFlyChars, seconds);
  ASSERT_EQ(ability, Buddy("Kib_pibble")->GetAbility());
  EXPECT_FLOAT_EQ(seconds, 4.5f);  // kind 0: the table's level 0, not the record's 99
  EXPECT_EQ(ability->GetEffectUseCount(), 1);
  service.ReleaseBuddyAbility(ability);
  EXPECT_EQ(ability->GetEffectUseCount(), 0);
}

TEST_F(BuddyAbilityLevelTest, TwoFiringsKeepTheEffectShownUntilTwoReleases) {
  level_.Add(Record("ParticleSystem", "castFx"));
  level_.Add(Record("ParticleSystemSlot", "castSlot").Text("Type", "Object").Path("ParticleSystem", "castFx"));
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostCollectedRings").Path("ParticleSystemSlot", "castSlot"));
  ASSERT_TRUE(LoadLevel());
  BuddyAbility* ability = Buddy("Kib_pibble")->GetAbility();
  ASSERT_NE(ability, nullptr);
  ParticleSystemEntity* effect = ability->GetParticleSystem();
  ASSERT_NE(effect, nullptr);

  EXPECT_TRUE(ability->TryTrigger());
  EXPECT_TRUE(ability->TryTrigger());
  EXPECT_EQ(ability->GetEffectUseCount(), 2);
  effect->Activate();  // the cast shows it
  ability->ReleaseEffect();
  EXPECT_EQ(ability->GetEffectUseCount(), 1);
  EXPECT_TRUE(effect->activated);
  ability->ReleaseEffect();
  EXPECT_EQ(ability->GetEffectUseCount(), 0);
  EXPECT_FALSE(effect->activated);
  ability->ReleaseEffect();  // nothing below zero
  EXPECT_EQ(ability->GetEffectUseCount(), 0);
}

TEST_F(BuddyAbilityLevelTest, ALaunchsEndReleasesOneUseOfTheMagnetAbilitysEffect) {
  TableRows(R"(<R BuddyName="Kib_pibble" AbilityType="ProduceMagnetEffectFromJumpPanel"><L value="100"/></R>)");
  level_.Add(Record("ParticleSystem", "castFx"));
  level_.Add(Record("ParticleSystemSlot", "castSlot").Text("Type", "Object").Path("ParticleSystem", "castFx"));
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "ProduceMagnetEffectFromJumpPanel")
                             .Float("Chance", 100.0f)
                             .Path("ParticleSystemSlot", "castSlot"));
  ASSERT_TRUE(LoadLevel());
  BuddyAbility* ability = Buddy("Kib_pibble")->GetAbility();
  ASSERT_NE(ability, nullptr);
  BuddyControl& buddies = harness_.Level().Buddies();
  ASSERT_TRUE(ability->TryTrigger());
  ASSERT_TRUE(ability->TryTrigger());
  buddies.ShowMagnetEffect(ability, true);
  EXPECT_EQ(ability->GetEffectUseCount(), 2) << "showing takes no use";
  buddies.ShowMagnetEffect(ability, false);
  EXPECT_EQ(ability->GetEffectUseCount(), 1);
  buddies.ShowMagnetEffect(nullptr, false);  // no ability: nothing
  EXPECT_EQ(ability->GetEffectUseCount(), 1);
}

TEST_F(BuddyAbilityLevelTest, AnActiveAbilityThatDoesNotFireAnswersTheMagnetsAndPanelsWithoutItsValue) {
  TableRows(R"(<R BuddyName="Kib_pibble" AbilityType="ProduceMagnetEffectFromJumpPanel"><L value="0"/></R>
               <R BuddyName="Kib_pocko" AbilityType="IncreaseMagnetRadius"><L value="50"/></R>)");
  level_.Add(Record("Magnet", "buddyMagnet").Float("Radius", 4.0f));
  AddBuddy(
      "Kib_pibble",
      Ability("Kib_pibble", "ProduceMagnetEffectFromJumpPanel").Float("Chance", 100.0f).Path("Magnet", "buddyMagnet"));
  AddBuddy("Kib_pocko", Ability("Kib_pocko", "IncreaseMagnetRadius").Float("GainPercent", 5.0f));
  AddBuddy("Kib_whirlet", Ability("Kib_whirlet", "ProduceMagnetEffectFromJumpPanelAndCannon"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  buddies_->Slot(1).AssignName(kiv::String("Kib_pocko"));
  ASSERT_TRUE(LoadLevel());
  EXPECT_FALSE(buddies_->HasActiveBuddyAbility(BuddyAbility::kProduceMagnetEffectFromJumpPanelAndCannon));

  // The panel's ability is there but its table chance of 0 fails (the record's 100 is not used):
  // it answers found, not firing, with its magnet; one draw was taken.
  kiv::GameRandom::Instance().Seed(5, 842502087, 3579807591, 273326509);
  kiv::GameRandom mirror = kiv::GameRandom::Instance();
  ASSERT_NE(static_cast<std::uint64_t>(mirror.Next()) & 0xFFFFu, 0u);
  GameEntity* found = nullptr;
  bool fires = true;
  Entity* magnet = nullptr;
  ASSERT_TRUE(
      harness_.Level().Buddies().ActiveAbility(BuddyAbility::kProduceMagnetEffectFromJumpPanel, found, fires, magnet));
  EXPECT_EQ(found, Buddy("Kib_pibble")->GetAbility());
  EXPECT_FALSE(fires);
  EXPECT_EQ(magnet, harness_.Find<Entity>("buddyMagnet"));
  EXPECT_EQ(mirror.Next(), kiv::GameRandom::Instance().Next());

  // The radius ability has no roll: its table gain of 50 % (not the record's 5 %).
  float bonus = 0.0f;
  std::function<void()> useCharge;
  ASSERT_TRUE(harness_.Level().Buddies().MagnetRadiusAbility(bonus, useCharge));
  EXPECT_FLOAT_EQ(bonus, 0.5f);
  ASSERT_TRUE(useCharge);
  useCharge();  // releases a use of its effect; it has none, nothing happens
  EXPECT_EQ(Buddy("Kib_pocko")->GetAbility()->GetEffectUseCount(), 0);
}

}  // namespace
