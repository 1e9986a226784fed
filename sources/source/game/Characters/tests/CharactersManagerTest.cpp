// The character roster: the design table, the partners that owning a lead offers, selecting and
// revoking, the profile records (with the conversion of a character unavailable in the game and its
// compensation card), levels and prices from the shop, and the inventory's character cards.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

#include "Characters/CharactersManager.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileManager.h"
#include "testkit/ShopFixture.h"
#include "mirel/RecordDB.h"
#include "testkit/LogCapture.h"

namespace {

// Feeds a small design table to a roster and checks its answers by character id, from Vexil at 0
// to Torvek at 8. Each test gets a fresh fixture whose roster hears of cards from the inventory
// and of prices from the shop, and tests that need products fill the shop before the table is
// loaded. Unlocking, cards and stored profiles all end in one state per character, written below
// as a number: 0 owned, 1 available, 2 hidden, 3 unavailable. Tests about stored data or separate
// cases build further rosters, so that nothing carries over.
constexpr const char* kRoster =
    "<vexildb><MainCharacters>"
    "<Character Name='Vexil' Team='Hero' Type='Speed' NameLocalization='STR_VEXIL' AbilityDesc='STR_VEXIL_SKILL'/>"
    "<Character Name='BRUSK' Team='brennacks' Type='power'/>"
    "<Character Name='gorran' Team='Dark' Type='Fly'/>"
    "<Character Name='Lissik' Team='Hero' Type='Fly'/>"
    "<Character Name='Pennit' Team='Brennacks' Type='Speed'/>"
    "<Character Name='Grumbar' Team='Dark' Type='Power'/>"
    "<Character Name='Umbrax' Team='Dark' Type='Speed'/>"
    "<Character Name='Cressa' Team='Brennacks' Type='Fly'/>"
    "<Character Name='Torvek' Team='Villains' Type='Swim'/>"
    "<Character Name='Vexil' Team='Dark' Type='Power'/>"
    "</MainCharacters></vexildb>";

// Parses the text anew at each call. The check is an EXPECT because a gtest ASSERT can't be used
// in a function that returns a value; on a parse error the test fails but the document is still
// returned.
pugi::xml_document Document(const char* text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text));
  return document;
}

// Derives the product type from the id: "Character_Lissik_LevelUpTo_2" becomes a
// CharacterLevelUpItem, "Character_Lissik" a CharacterItem. The search heeds letter case, so an
// upgrade id must spell "_LevelUpTo_" exactly.
testkit::ShopRow Character(const std::string& id, const std::string& price) {
  return {id.find("_LevelUpTo_") == std::string::npos ? "CharacterItem" : "CharacterLevelUpItem", id, price};
}

// Keeps the level calls in the order they arrive, so one comparison shows their number, order and
// values.
class Levels : public CharacterLevelListener {
 public:
  void OnCharacterLevelChanged(std::int32_t id, std::int32_t level) override { calls.emplace_back(id, level); }
  std::vector<std::pair<std::int32_t, std::int32_t>> calls;
};

// Members are destroyed in reverse order, so the roster goes before the inventory and the shop it
// listens to. Keep it last.
class CharactersManagerTest : public testing::Test {
 protected:
  // Kept out of the constructor so that a test can stock the shop, or capture the log, before the
  // table is read.
  void Load() { roster_.LoadCharacters(Document(kRoster)); }
  // Reads through the returned pointer without a check, so the id must be in the loaded table.
  std::uint8_t State(std::int32_t id) { return roster_.GetCharacterInfo(id)->state; }

  ProfileManager profiles_;
  InventoryMgr inventory_;
  testkit::ShopFixture shop_;
  AppTrackingManager tracking_;
  CharactersManager roster_;  // listens to the inventory and the shop made before it
};

TEST_F(CharactersManagerTest, TheDesignTableGivesTeamsTypesTextsAndInitialStates) {
  // Capturing starts before the load, so the final count covers the lines the load itself writes.
  testkit::LogCapture log;
  Load();
  // The table has ten records, but the second 'Vexil' adds no entry.
  ASSERT_EQ(roster_.Characters().size(), 9u);
  const CharacterInfo& vexil = *roster_.GetCharacterInfo(0);  // the first record of an id wins
  // The later Vexil record says Dark and Power; had it won, the type would be 2, as it is for
  // Brusk.
  EXPECT_EQ(vexil.team, 0);
  EXPECT_EQ(vexil.type, 0);
  EXPECT_STREQ(vexil.nameKey.CStr(), "STR_VEXIL");
  EXPECT_STREQ(vexil.descriptionKey.CStr(), "STR_VEXIL_SKILL");
  EXPECT_EQ(roster_.GetCharacterInfo(1)->team, 1);  // names, teams and types in any case
  EXPECT_EQ(roster_.GetCharacterInfo(1)->type, 2);
  EXPECT_EQ(roster_.GetCharacterInfo(2)->type, 1);
  EXPECT_EQ(roster_.GetCharacterInfo(8)->team, CharactersManager::kNoTeam);  // not a team
  // 'Swim' falls back to 0, the same number as Speed, while the unknown team gets a value of its
  // own.
  EXPECT_EQ(roster_.GetCharacterInfo(8)->type, 0);                           // not a type
  // Indexed by id: Vexil is owned, Lissik and Umbrax are available, the rest are hidden.
  const std::uint8_t initial[] = {0, 2, 2, 1, 2, 2, 1, 2, 2};
  for (std::int32_t id = 0; id < 9; ++id) {
    EXPECT_EQ(State(id), initial[id]) << id;
    EXPECT_EQ(roster_.GetCharacterLevel(id), 1);
    EXPECT_EQ(roster_.GetCharacterInfo(id)->unlockPrice, -1);  // the shop sells nothing
  }
  EXPECT_EQ(log.Count(": error: "), 0u);
}

TEST_F(CharactersManagerTest, AnUnknownNameIsLoggedAndKeptUnderNoCharacter) {
  testkit::LogCapture log;
  roster_.LoadCharacters(
      Document("<vexildb><MainCharacters><Character Name='Nobody'/><Character/>"
               "</MainCharacters></vexildb>"));
  ASSERT_NE(roster_.GetCharacterInfo(CharactersManager::kNoCharacter), nullptr);
  EXPECT_EQ(roster_.GetCharacterInfo(CharactersManager::kNoCharacter)->state, CharactersManager::kNoOffer);
  // The message shows an empty name for both records, even for 'Nobody', so the two lines are
  // alike and are counted together.
  EXPECT_EQ(log.Count("Unhandled character - ''"), 2u);
  EXPECT_FALSE(roster_.IsCharacterOwned(0));  // a missing character: not owned, level 1
  EXPECT_EQ(roster_.GetCharacterLevel(0), 1);

  CharactersManager empty;  // a document without the table leaves the roster empty
  empty.LoadCharacters(Document("<vexildb/>"));
  EXPECT_TRUE(empty.Characters().empty());
}

TEST_F(CharactersManagerTest, CharacterNamesIgnoreLetterCase) {
  // The id 10 stands for no character. The whole name has to match: a trailing space or a mere
  // beginning of a name is not enough.
  const std::pair<const char*, std::int32_t> cases[] = {{"vexil", 0}, {"VEXIL", 0},   {"Vexil", 0}, {"tOrVeK", 8},
                                                        {"", 10},     {"Vexil ", 10}, {"Vex", 10}};
  for (const auto& [name, expected] : cases) {
    // Starts at a value that no case expects, which proves that the id is written even when the
    // function returns false.
    std::int32_t id = -1;
    EXPECT_EQ(CharacterIdFromName(kiv::String(name), id), expected != 10) << name;
    EXPECT_EQ(id, expected) << name;
  }
}

// Brusk (1) leads Pennit (4) and Cressa (7); Gorran (2) leads Grumbar (5) and Torvek (8).
// Unlocking a lead turns its hidden partners from 2 to 1 and leaves the other lead's partners at
// 2.
TEST_F(CharactersManagerTest, OwningALeadOffersItsHiddenPartnersOnly) {
  struct Case {
    std::int32_t unlock;
    std::vector<std::int32_t> ownedBefore;
    std::vector<std::pair<std::int32_t, std::uint8_t>> expected;
  } cases[] = {
      {1, {}, {{1, 0}, {4, 1}, {7, 1}, {5, 2}, {8, 2}}},
      {1, {4}, {{4, 0}, {7, 1}}},  // an owned partner stays owned
      {2, {}, {{5, 1}, {8, 1}, {4, 2}, {7, 2}}},
      {3, {}, {{3, 0}, {4, 2}, {5, 2}, {6, 1}, {7, 2}, {8, 2}}},  // Lissik changes no one else
  };
  for (const Case& c : cases) {
    // A new roster for each case, since offers made by one unlock would otherwise show up in the
    // next.
    CharactersManager roster;
    roster.LoadCharacters(Document(kRoster));
    // These come before the lead's unlock: with Pennit already at 0, unlocking Brusk must raise
    // Cressa to 1 without pulling Pennit back to 1.
    for (std::int32_t id : c.ownedBefore) roster.UnlockCharacter(id, false);
    roster.UnlockCharacter(c.unlock, false);
    for (const auto& [id, state] : c.expected)
      EXPECT_EQ(roster.GetCharacterInfo(id)->state, state) << "unlocking " << c.unlock << ", character " << id;
  }
}

TEST_F(CharactersManagerTest, UnlockingSavesTheProfileAndChecksAchievementsOnlyWhenAsked) {
  Load();
  // Registers the roster with the profile, so that the save made by the unlock includes the
  // roster's records.
  profiles_.GetProfile()->AddSavedPart(&roster_);
  roster_.UnlockCharacter(3, false);
  EXPECT_EQ(profiles_.savesDone, 1);
  const RecordDB::Record& saved =
      profiles_.ProfileRecords().Find(kiv::String("CharPeramsStored/Lissik/CharacterState"));
  ASSERT_EQ(saved.type, RecordDB::kInt32);
  EXPECT_EQ(saved.AsInt32(), 0);
  // The profile was given the roster's address and the profile manager outlives the roster, so the
  // registration is undone here.
  profiles_.GetProfile()->RemoveSavedPart(&roster_);
}

TEST_F(CharactersManagerTest, SelectingAnswersFalseAndFiresNothingUnlessAnotherOwnedCharacter) {
  Load();
  // Umbrax is merely available at the start; owning him gives the last step a character that can
  // be selected.
  roster_.UnlockCharacter(6, false);
  int fired = 0;
  kiv::ScopedConnection connection = roster_.mainCharacterChanged.Connect([&fired] { ++fired; });
  // One id for each ground of refusal: not owned while hidden, not owned while available, already
  // selected, and no character at all.
  const std::pair<std::int32_t, const char*> refused[] = {
      {1, "hidden"}, {3, "available"}, {0, "current"}, {10, "none"}};
  for (const auto& [id, what] : refused) {
    EXPECT_FALSE(roster_.SelectCharacter(id)) << what;
    EXPECT_EQ(fired, 0) << what;
    EXPECT_EQ(roster_.GetCurrentCharacterId(), 0) << what;
  }
  EXPECT_TRUE(roster_.SelectCharacter(6));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(roster_.GetCurrentCharacterId(), 6);
}

TEST_F(CharactersManagerTest, RevokingTheMainCharacterSelectsVexilAndPartnersFallBackByTheirLead) {
  Load();
  // Brusk is unlocked but Gorran is not, so Pennit and Grumbar differ in whether their lead is
  // owned when they are revoked.
  for (std::int32_t id : {1, 4, 5, 3}) roster_.UnlockCharacter(id, false);
  ASSERT_TRUE(roster_.SelectCharacter(4));
  // Connected after the selection of Pennit, so the counter starts with the revocations.
  int fired = 0;
  kiv::ScopedConnection connection = roster_.mainCharacterChanged.Connect([&fired] { ++fired; });
  roster_.RevokeCharacter(4);
  EXPECT_EQ(roster_.GetCurrentCharacterId(), 0);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(State(4), CharactersManager::kAvailable);  // Brusk is owned
  roster_.RevokeCharacter(5);
  EXPECT_EQ(State(5), CharactersManager::kHidden);  // Gorran is not
  roster_.RevokeCharacter(3);
  // Lissik has no lead and returns to her initial state, available; Brusk, below, returns to
  // hidden in the same way.
  EXPECT_EQ(State(3), CharactersManager::kAvailable);
  roster_.RevokeCharacter(1);
  EXPECT_EQ(State(1), CharactersManager::kHidden);
  EXPECT_EQ(fired, 1);  // only the main character's revocation selects
}

TEST_F(CharactersManagerTest, TheProfileRecordsRoundTripAndMistypedValuesFallBack) {
  Load();
  roster_.UnlockCharacter(2, false);
  RecordDB saved;
  ASSERT_TRUE(roster_.SelectCharacter(2));
  roster_.SaveToProfile(saved);
  EXPECT_EQ(saved.Find(kiv::String("MainCharStored")).AsInt32(), 2);
  EXPECT_EQ(saved.Find(kiv::String("CharPeramsStored/CharPoolSizeStored")).AsInt32(), 9);
  // Counts from the saved records alone, without loading them into a roster.
  EXPECT_EQ(roster_.CountOwnedInRecord(saved), 2);  // Vexil and Gorran

  CharactersManager loaded;
  loaded.LoadCharacters(Document(kRoster));
  loaded.LoadFromProfile(saved);
  EXPECT_EQ(loaded.GetCurrentCharacterId(), 2);
  for (std::int32_t id = 0; id < 9; ++id) EXPECT_EQ(loaded.GetCharacterInfo(id)->state, State(id)) << id;

  for (const char* path :
       {"MainCharStored", "CharPeramsStored/Lissik/CurrentLvl", "CharPeramsStored/Lissik/CharacterState"})
    ASSERT_TRUE(saved.Remove(kiv::String(path)));
  // The same three paths now hold values of another type. None is converted: "Gorran" does not
  // select 2, 3.0 does not give level 3, and true does not become 1, available.
  saved.Set(kiv::String("MainCharStored"), RecordDB::Record::String("Gorran"));
  saved.Set(kiv::String("CharPeramsStored/Lissik/CurrentLvl"), RecordDB::Record::Float(3.0f));
  saved.Set(kiv::String("CharPeramsStored/Lissik/CharacterState"), RecordDB::Record::Bool(true));
  // Loads into the roster that already has Gorran selected, so the 0 below shows a real fallback
  // and not an untouched default.
  loaded.LoadFromProfile(saved);
  EXPECT_EQ(loaded.GetCurrentCharacterId(), 0);
  EXPECT_EQ(loaded.GetCharacterLevel(3), 1);
  EXPECT_EQ(loaded.GetCharacterInfo(3)->state, CharactersManager::kNoOffer);
}

// A stored main character outside the roster would leave every level without a runner: the
// default character runs instead, and a line says so.
TEST_F(CharactersManagerTest, AStoredMainCharacterOutsideTheRosterFallsBackToTheDefault) {
  Load();
  // The first id past the roster's 0 to 8, one far beyond, one below zero and the largest 32-bit
  // value.
  for (const std::int32_t stored : {9, 42, -1, 2147483647}) {
    RecordDB saved;
    // Saves a complete, valid set first, so the main character is the one record that is wrong.
    roster_.SaveToProfile(saved);
    saved.Set(kiv::String("MainCharStored"), RecordDB::Record::Int32(stored));
    CharactersManager loaded;
    loaded.LoadCharacters(Document(kRoster));
    testkit::LogCapture log;
    loaded.LoadFromProfile(saved);
    EXPECT_EQ(loaded.GetCurrentCharacterId(), CharactersManager::kVexil) << stored;
    EXPECT_EQ(log.Count("[CharactersManager] the stored main character " + std::to_string(stored) +
                        " is not in the roster: 'Vexil' instead"),
              1u)
        << stored;
  }
}

TEST_F(CharactersManagerTest, AStoredUnavailableCharacterIsConvertedAndCompensatedWithACard) {
  Load();
  int obtained = 0;
  kiv::ScopedConnection connection =
      tracking_.Hub().sigCardObtained.Connect([&obtained](const InventoryItem&) { ++obtained; });
  RecordDB saved;
  roster_.SaveToProfile(saved);
  saved.Set(kiv::String("CharPeramsStored/Cressa/CharacterState"), RecordDB::Record::Int32(3));
  ASSERT_EQ(saved.Find(kiv::String("CharPeramsStored/Cressa/CharacterState")).AsInt32(), 3);
  testkit::LogCapture log;

  CharactersManager loaded;  // the only roster the inventory tells from here on
  // Without this the fixture's roster would receive the compensation card too and act on it beside
  // the loaded one.
  inventory_.ItemListeners().Remove(&roster_);
  loaded.LoadCharacters(Document(kRoster));
  // Brusk is not owned: Cressa loads hidden, and the card granted for her makes her owned.
  loaded.LoadFromProfile(saved);
  EXPECT_EQ(loaded.GetCharacterInfo(7)->state, CharactersManager::kOwned);
  // The card stays in the inventory after it has unlocked her.
  EXPECT_EQ(inventory_.GetItemCount(ItemCharacterCard(7)), 1);
  EXPECT_EQ(obtained, 1);
  EXPECT_EQ(log.Count(": error: "), 0u);

  // Vexil, Brusk and Gorran cannot be unavailable: logged, then compensated all the same.
  saved.Set(kiv::String("CharPeramsStored/Brusk/CharacterState"), RecordDB::Record::Int32(3));
  loaded.LoadFromProfile(saved);
  EXPECT_EQ(log.Count("Logic error! Character 'Brusk' can't be game unavailable"), 1u);
  EXPECT_EQ(loaded.GetCharacterInfo(1)->state, CharactersManager::kOwned);
  // Brusk's own card came first, so Cressa (stored unavailable again) is offered, then owned.
  EXPECT_EQ(loaded.GetCharacterInfo(7)->state, CharactersManager::kOwned);
}

TEST_F(CharactersManagerTest, PricesComeFromTheShopAndTheMaximumLevelFromItsUpgrades) {
  // Prices arrive as text and lose their fraction: "250.9" is read as 250.
  shop_.Load({Character("Character_Lissik", "250.9"), Character("Character_Lissik_LevelUpTo_2", "100"),
              Character("Character_Lissik_LevelUpTo_3", "200"), Character("Character_Umbrax", "1")});
  // Umbrax keeps his product but loses its price before the table is loaded, so he starts without
  // an offer instead of available.
  shop_.Product("Character_Umbrax")->prices.clear();
  Load();
  // Held across the shop reload further down, where it must show the new prices: a reload has to
  // update the entry in place, as replacing it would leave this reference dangling.
  const CharacterInfo& lissik = *roster_.GetCharacterInfo(3);
  EXPECT_EQ(lissik.unlockPrice, 250);
  EXPECT_EQ(lissik.upgradePrices, (std::vector<std::int32_t>{100, 200}));
  // Level 1 plus one level for each of the two upgrade prices.
  EXPECT_EQ(roster_.GetMaxLevel(3), 3);
  EXPECT_EQ(State(6), CharactersManager::kNoOffer);  // a product without a price

  Levels levels;
  roster_.levelListeners.Add(&levels);
  roster_.LevelUp(3);
  roster_.LevelUp(3);
  roster_.LevelUp(3);  // at level 3: nothing, and no listener call
  EXPECT_EQ(roster_.GetCharacterLevel(3), 3);
  EXPECT_TRUE(roster_.IsMaxLevel(3));
  EXPECT_EQ(levels.calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 2}, {3, 3}}));
  roster_.levelListeners.Remove(&levels);

  // A reload refreshes the prices without adding levels; a priced character product moves a
  // character without an offer to unavailable.
  shop_.Load({Character("Character_Lissik", "300"),
              Character("Character_Lissik_LevelUpTo_2", "110"),
              Character("Character_Lissik_LevelUpTo_3", "220"),
              Character("Character_Lissik_LevelUpTo_4", "330"),
              Character("character_umbrax", "50"),
              {"BuddyItem", "Buddy_Umbrax", "50"},
              Character("Character_Grumbar", "1")});
  EXPECT_EQ(lissik.unlockPrice, 300);
  // The new upgrade to level 4 at 330 is left out: the list keeps the length it got when the table
  // was loaded.
  EXPECT_EQ(lissik.upgradePrices, (std::vector<std::int32_t>{110, 220}));
  shop_.Reprice("character_umbrax", 50);
  EXPECT_EQ(State(6), CharactersManager::kUnavailable);
  shop_.Product("Character_Grumbar")->prices.clear();
  shop_.Reprice("Buddy_Umbrax", 50);
  shop_.Reprice("Character_Grumbar", 1);
  // Grumbar's product has a price again, yet he stays hidden: a price does not lift a character
  // out of that state.
  EXPECT_EQ(State(5), CharactersManager::kHidden);
}

TEST_F(CharactersManagerTest, CardsUnlockOrLevelUpAndRewardCardsAreTracked) {
  // One upgrade gives Brusk a level 2 for his second card to reach; at the maximum a level up does
  // nothing.
  shop_.Load({Character("Character_Brusk_LevelUpTo_2", "1")});
  Load();
  int obtained = 0;
  kiv::ScopedConnection connection =
      tracking_.Hub().sigCardObtained.Connect([&obtained](const InventoryItem&) { ++obtained; });
  inventory_.AddItem(ItemCharacterCard(1));
  EXPECT_TRUE(roster_.IsCharacterOwned(1));
  EXPECT_EQ(obtained, 0);  // not from a reward
  ItemCharacterCard reward(1);
  reward.reason = InventoryItem::kReasonReward;
  inventory_.AddItem(reward);
  EXPECT_EQ(roster_.GetCharacterLevel(1), 2);  // owned already: a level up
  // A reward card that merely raises a level is not reported; Pennit's below is, because it comes
  // from a reward and also unlocks.
  EXPECT_EQ(obtained, 0);
  ItemCharacterCard pennit(4);
  pennit.reason = InventoryItem::kReasonReward;
  inventory_.AddItem(pennit);
  EXPECT_TRUE(roster_.IsCharacterOwned(4));
  EXPECT_EQ(obtained, 1);
  inventory_.AddItem(ItemBooster(0));  // other items are not the roster's
  EXPECT_EQ(obtained, 1);
}

TEST_F(CharactersManagerTest, TheTeamQueryListsOwnedCharactersInIdOrderAndAResetStartsOver) {
  Load();
  // Unlocked out of order on purpose, so the sorted lists below can't come from the order of
  // unlocking.
  for (std::int32_t id : {7, 2, 4, 1}) roster_.UnlockCharacter(id, false);
  // Here kNoTeam means no filter: the owned characters of all teams are listed, Vexil included.
  EXPECT_EQ(roster_.GetOwnedCharactersOfTeam(CharactersManager::kNoTeam), (std::vector<std::int32_t>{0, 1, 2, 4, 7}));
  EXPECT_EQ(roster_.GetOwnedCharactersOfTeam(1), (std::vector<std::int32_t>{1, 4, 7}));
  EXPECT_EQ(roster_.GetOwnedCharactersOfTeam(0), (std::vector<std::int32_t>{0}));
  // Moves the selection away from Vexil, so the reset has one to undo as well as the four unlocks.
  ASSERT_TRUE(roster_.SelectCharacter(7));
  roster_.ResetRoster();
  const std::uint8_t reset[] = {0, 2, 2, 1, 2, 2, 1, 2, 2};
  for (std::int32_t id = 0; id < 9; ++id) EXPECT_EQ(State(id), reset[id]) << id;
  EXPECT_EQ(roster_.GetCurrentCharacterId(), 0);
}

}  // namespace
