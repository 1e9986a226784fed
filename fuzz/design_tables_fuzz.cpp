// The readers of the game design database's tables ("vexildb"): the character roster's
// "MainCharacters", the consumables table's "Boosters", the buddies manager's "BuddyAbility" and the
// achievements' "Achievements"; the rewards database ("vexilrewards") with the achievements' rewards
// linked from its packs; the mission manager's reader of the level data document ("leveldata"); the
// tutorial's chapters from the design database's "Tutorial" element, started and run a few frames;
// and the options' help sections from its "help" node.
// The input is a
// document as the game reads it; each reader runs on it afresh and whatever the document holds, the tables keep their
// invariants and a save and load of their profile records gives back what was saved.
//
// Further tables join the list kReaders below: one function that reads the document into a fresh
// reader and checks what it built.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

#include <cstdlib>
#include <string>
#include <vector>

#include "Achievements/AchievementsDB.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyType.h"
#include "Characters/CharactersManager.h"
#include "GameLevel/RunScreens.h"
#include "GameStates/OptionsPages.h"
#include "Rewards/RewardsManager.h"
#include "Profile/MissionManager.h"
#include "fuzz_check.h"
#include "tutorial/MgrTutorial.h"
#include "tutorial/TutorialChapter.h"
#include "mirel/RecordDB.h"

namespace {

bool IsCharacter(std::int32_t id) { return id >= 0 && id < CharactersManager::kCharacterCount; }

void ReadRoster(const pugi::xml_document& document) {
  CharactersManager roster;
  roster.LoadCharacters(document);
  for (const auto& [id, info] : roster.Characters()) {
    fuzz::Check(id == info.id && (IsCharacter(id) || id == CharactersManager::kNoCharacter));
    fuzz::Check(info.team >= 0 && info.team <= CharactersManager::kNoTeam && info.team != 3);
    fuzz::Check(info.type >= 0 && info.type <= 2);
    fuzz::Check(info.level == 1 && info.state <= CharactersManager::kNoOffer);
  }
  std::int32_t previous = -1;
  for (std::int32_t id : roster.GetOwnedCharactersOfTeam(CharactersManager::kNoTeam)) {
    fuzz::Check(id > previous && roster.IsCharacterOwned(id));
    previous = id;
  }
  RecordDB saved;
  roster.SaveToProfile(saved);
  CharactersManager again;
  again.LoadCharacters(document);
  again.LoadFromProfile(saved);
  for (const auto& [id, info] : roster.Characters()) {
    if (!IsCharacter(id)) continue;
    fuzz::Check(again.GetCharacterInfo(id)->state == info.state && again.GetCharacterLevel(id) == info.level);
  }
}

void ReadBoosters(const pugi::xml_document& document) {
  ConsumablesDB table;
  table.Parse(document);
  for (const auto& [type, row] : table.Rows()) {
    fuzz::Check(type == row.type && ((type >= 0 && type <= 6) || type == 8));
    fuzz::Check(row.levelParameterType >= 0 && row.levelParameterType <= 2);
    std::int32_t index = 0;
    for (const auto& [level, multiplier] : row.multiplierByLevel) fuzz::Check(level == index++);
  }
  for (std::int32_t type : table.GetSpawnable()) fuzz::Check(table.GetBoosterInfo(type) != nullptr);
  RecordDB saved;
  table.SaveStoredTypes(saved);
  ConsumablesDB again;
  again.Parse(document);
  again.LoadStoredTypes(saved);
  fuzz::Check(again.GetStoredTypes() == table.GetStoredTypes());
}

bool IsBuddyOrNone(std::int32_t type) { return (type >= 0 && type < BuddyType::kCount) || type == BuddyType::kNone; }

void ReadBuddyAbilities(const pugi::xml_document& document) {
  BuddiesManager buddies;
  buddies.Init(document);
  std::int32_t owned = 0;
  for (std::int32_t type = 0; type < BuddyType::kCount; ++type) {
    const BuddyRecord* record = buddies.GetRecord(type);
    fuzz::Check(record && record->buddyType == type && record->price == BuddyRecord::kNoPrice);
    owned += buddies.IsBuddyUnlocked(type) ? 1 : 0;
  }
  for (std::int32_t ability = 0; ability <= BuddyAbility::kNone; ++ability) {
    const BuddyAbilityLevels* row = buddies.GetAbilityLevels(ability);
    if (!row) continue;
    fuzz::Check(row->abilityType == ability && (ability < BuddyAbility::kTypeCount || ability == BuddyAbility::kNone));
    fuzz::Check(IsBuddyOrNone(row->buddyType));
    std::int32_t index = 0;
    for (const auto& [level, value] : row->levels) fuzz::Check(level == index++);
  }
  RecordDB saved;
  buddies.Save(saved);
  fuzz::Check(BuddiesManager::CountOwnedInProfile(saved) == owned);
  BuddiesManager again;
  again.Init(document);
  again.Load(saved);
  for (std::int32_t type = 0; type < BuddyType::kCount; ++type)
    fuzz::Check(again.GetRecord(type)->state == buddies.GetRecord(type)->state);
}

// The document as the rewards database and as the design database's achievements, linked: every
// reward read or rolled has an amount of 0 or more, every achievement's kind is a kind or 12 and its
// name reads back to the same kind and level, and the texts and icons are built for any of them.
void ReadRewardsAndAchievements(const pugi::xml_document& document) {
  NullRunScreens screens;
  RewardsManager rewards(screens);
  rewards.LoadXml(document);
  std::srand(1);
  for (const auto& pack : rewards.Packs()) {
    std::vector<RewardData> rolled;
    RewardLogic::RollAll(pack->logics, rolled, true);
    for (const RewardData& reward : rolled) fuzz::Check(reward.amount > 0);
  }
  for (const auto& pool : rewards.Pools()) {
    for (const RewardPoolEntry& entry : pool->entries) fuzz::Check(entry.reward.amount >= 0);
  }
  AchievementsDB achievements;
  achievements.LoadXml(document.document_element());
  for (const auto& achievement : achievements.Achievements()) {
    fuzz::Check((achievement->kind >= 0 && achievement->kind < kAchievementKindCount) ||
                achievement->kind == kNoAchievementKind);
    std::int32_t kind = -1, level = -1;
    AchievementsDB::ParseName(achievement->name, kind, level);
    fuzz::Check(kind == achievement->kind && level == achievement->level);
    const kiv::String key = AchievementsDB::FormatDescription(*achievement, false, false, false);
    fuzz::Check(std::string(key.View()).rfind("STR_ACHIEVEMENT_", 0) == 0);
    AchievementsDB::FormatDescription(*achievement, true, true, true);
    AchievementsDB::FormatStarIcon(*achievement, 1);
  }
}

// The level data: every mission is keyed by its index, has a known kind and location, at most three
// star goals numbered in order with known kinds and runners, and the unlock rules end whatever the
// predecessors; a save and load of the missions' records gives back what was saved.
void ReadLevelData(const pugi::xml_document& document) {
  MissionManager missions;
  missions.LoadLevelData(document);
  for (const auto& [index, definition] : missions.Missions()) {
    fuzz::Check(definition->index == index && definition->levelType >= 0 && definition->levelType <= 4);
    fuzz::Check(definition->location && definition->location->id >= 0 && definition->location->id <= 3);
    fuzz::Check(definition->starGoalCount <= 3 && definition->missionHint >= 0 && definition->missionHint <= 3);
    for (std::uint32_t i = 0; i < definition->starGoalCount; ++i) {
      const StarGoal& goal = definition->starGoals[i];
      fuzz::Check(goal.starId == static_cast<std::int32_t>(i) && goal.levelIndex == index);
      fuzz::Check((goal.type >= 0 && goal.type <= 8) || goal.type == StarGoal::kNoGoal);
      fuzz::Check(goal.characterId >= 0 && goal.characterId <= 10 && goal.team >= 0 && goal.team <= 4);
      fuzz::Check(goal.noTime == (goal.timeS == 0));
    }
    if (definition->boss) fuzz::Check(definition->boss->levelId == index);
    missions.IsMissionUnlocked(index);
    // Stars on a few missions (each merge recomputes every unlock).
    if (index >= 0 && index < 8)
      missions.SetMissionStars(index, static_cast<std::uint64_t>(index) & MissionManager::kAllStars);
  }
  for (const auto& [id, location] : missions.Locations()) {
    fuzz::Check(id == location->id && id >= 0 && id <= 3);
    missions.IsLocationAvailable(id);
  }
  fuzz::Check(missions.GetTotalStars() <= 3 * static_cast<std::int32_t>(missions.MissionStates().size()));
  RecordDB saved;
  missions.SaveToRecord(saved);
  MissionManager again;
  again.LoadLevelData(document);
  again.LoadFromRecord(saved);
  for (const auto& [index, state] : missions.MissionStates())
    fuzz::Check(again.GetMissionState(index)->stars == state->stars);
  fuzz::Check(again.GetTotalStars() == missions.GetTotalStars());
}

// The tutorial's chapters: the fixed ones, one per "chapter" element of "Tutorial" in document order
// (its class by the "type", its save key "Save_" and its id, its title "$" and the text) and the
// win-game chapter; each design chapter started by name and run a few frames ends or runs alone.
void ReadTutorial(const pugi::xml_document& document) {
  std::size_t elements = 0;
  for ([[maybe_unused]] const pugi::xml_node record : document.document_element().child("Tutorial").children("chapter"))
    ++elements;
  constexpr std::size_t kFixed = 4 + 9 + 1 + 4 + 1;
  MgrTutorial tutorial(&document);
  const auto& chapters = tutorial.Chapters();
  fuzz::Check(chapters.size() == kFixed + elements + 1);
  for (std::size_t i = kFixed; i < kFixed + elements; ++i) {
    const TutorialChapter& chapter = *chapters[i];
    fuzz::Check(chapter.saveKey == kiv::String::PrependCStr("Save_", chapter.id));
    const auto* hint = kiv::Cast<ChapterGamePlayHint>(&chapter);
    const auto* gimmick = kiv::Cast<ChapterGimmickHint>(&chapter);
    fuzz::Check((hint != nullptr) != (gimmick != nullptr));
    const kiv::String& title = hint ? hint->title : gimmick->title;
    fuzz::Check(title.Length() >= 1 && title.CStr()[0] == '$');
    fuzz::Check(chapter.steps.size() == 1);
  }
  for (std::size_t i = kFixed; i < kFixed + elements && i < kFixed + 4; ++i) {
    tutorial.StartChapter(chapters[i]->saveKey);
    for (int frame = 0; frame < 3; ++frame) tutorial.Update(400);
    if (const std::shared_ptr<TutorialChapter> running = tutorial.Current()) tutorial.SkipChapter(running->saveKey, 0);
    fuzz::Check(tutorial.Current() == nullptr);
  }
}

// The options' help: one section per "section" of "help" (top-level or under the root), each
// titled "$" and its title.
void ReadHelp(const pugi::xml_document& document) {
  pugi::xml_node help = document.child("help");
  if (!help) help = document.document_element().child("help");
  std::size_t expected = 0;
  for (pugi::xml_node section = help.child("section"); section; section = section.next_sibling("section")) ++expected;
  const std::vector<HelpSection> sections = HelpTab::ReadSections(document);
  fuzz::Check(sections.size() == expected);
  for (const HelpSection& section : sections)
    fuzz::Check(section.title.Length() >= 1 && section.title.CStr()[0] == '$');
}

using Reader = void (*)(const pugi::xml_document& document);
constexpr Reader kReaders[] = {
    &ReadRoster,   &ReadBoosters, &ReadBuddyAbilities, &ReadRewardsAndAchievements, &ReadLevelData,
    &ReadTutorial, &ReadHelp};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pugi::xml_document document;
  if (!document.load_buffer(data, size)) return 0;
  for (Reader read : kReaders) read(document);
  return 0;
}
