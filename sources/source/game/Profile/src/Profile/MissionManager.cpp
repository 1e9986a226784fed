/*
 * Turns the level data document into shared definitions of locations, bosses, chunk sequences and
 * missions, and keeps one state per mission with the stars earned in it. A finished run enters
 * through OnLevelFinished, which builds a star set and hands it to SetMissionStars; that merges
 * it, recomputes the unlocks and notifies the profile's listeners. Whether a mission is unlocked
 * is derived from the stars and the definitions, so the save records hold the stars but not the
 * unlocks. LoadLevelData has to run before LoadFromRecord, because saved stars are put only into
 * states that already exist.
 */
#include "Profile/MissionManager.h"

#include <pugixml.hpp>

#include <array>
#include <bit>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "Entities/MenuMap/MenuMapConfig.h"
#include "Profile/LocalSettings.h"
#include "Profile/MgrStatistics.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileRecordIO.h"
#include "core/Log.h"
#include "mirel/RecordDB.h"

namespace pr = profile_records;

namespace {
MissionManager* g_instance = nullptr;

// The position in this table is stored as levelType, so reordering the names changes the meaning
// of the stored number.
constexpr std::array<const char*, 5> kMissionKinds = {"Finite", "Looped", "Infinite", "Boss", "Tutorial"};
// The position becomes StarGoal::type. kPerfectRunGoal (1) and kPerfectBossGoal (2) below are
// positions in this table and have to move with it.
constexpr std::array<const char*, 9> kGoalTypes = {"Collect",     "PerfectRun", "PerfectBoss",         "Distance",
                                                   "FinishLine",  "Defeat",     "BonusLevelTriggered", "CollectAll",
                                                   "BossDefeated"};
// Stored as the mission hint when the attribute names no entry of kCharacterTypeNames.
constexpr std::int32_t kNoCharacterType = 3;
constexpr std::int32_t kPerfectRunGoal = 1;
constexpr std::int32_t kPerfectBossGoal = 2;
constexpr std::int32_t kGoalCompleted = 1;
constexpr std::int32_t kGoalAchievedBefore = 2;
constexpr std::int32_t kStatLevelEnd = 18;
// The location ids: a next location exists below the last.
constexpr std::int32_t kLastLocation = 3;

// The first child of the name and every following sibling element, whatever its name.
template <class Visit>
void ForEachEntry(const pugi::xml_node& section, const char* name, Visit&& visit) {
  // Only the start is found by name, so a section is expected to hold one kind of entry. Nodes
  // that are not elements, such as XML comments, are passed over.
  for (pugi::xml_node entry = section.child(name); entry; entry = entry.next_sibling()) {
    if (entry.type() == pugi::node_element) visit(entry);
  }
}

// A missing attribute yields an empty text in pugixml, which strtoul reads as 0, so absent and "0"
// look the same to the callers.
std::uint32_t Unsigned(const pugi::xml_node& node, const char* name) {
  return static_cast<std::uint32_t>(std::strtoul(node.attribute(name).value(), nullptr, 10));
}

std::int32_t Signed(const pugi::xml_node& node, const char* name) {
  return static_cast<std::int32_t>(std::strtol(node.attribute(name).value(), nullptr, 10));
}

float Float(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_float(); }

kiv::String Text(const pugi::xml_node& node, const char* name) { return kiv::String(node.attribute(name).value()); }

// Bits above the third are masked off before counting: 0b1101 becomes 0b101 and counts as 2.
std::int32_t StarCount(std::uint64_t stars) { return std::popcount(stars & MissionManager::kAllStars); }

// The level index and star id come from the caller, since the position of the element decides the
// star. An unknown goal type keeps the goal but marks it kNoGoal.
StarGoal ReadStarGoal(const pugi::xml_node& node, std::int32_t levelIndex, std::int32_t starId) {
  StarGoal goal;
  goal.levelIndex = levelIndex;
  goal.starId = starId;
  const std::int32_t type = kiv::IndexOfNoCase(kGoalTypes, node.attribute("type").value());
  goal.type = type < 0 ? StarGoal::kNoGoal : type;
  goal.n = static_cast<std::int32_t>(Unsigned(node, "n"));
  // The runner the goal asks for: a character, a team or a character type, whichever the text names.
  const char* runner = node.attribute("hero_team").value();
  // The three lookups are independent: each one that fails leaves its field at the default, and a
  // text found in two tables would set both fields.
  if (const std::int32_t id = kiv::IndexOfNoCase(kCharacterNames, runner); id >= 0) goal.characterId = id;
  if (const std::int32_t team = kiv::IndexOfNoCase(kRunnerTeamNames, runner); team >= 0) goal.team = team;
  if (const std::int32_t kind = kiv::IndexOfNoCase(kCharacterTypeNames, runner); kind >= 0) goal.characterType = kind;
  goal.timeS = static_cast<std::int32_t>(Unsigned(node, "time"));
  // A time of 0, which is also what a missing attribute gives, means the goal has no time limit.
  goal.noTime = goal.timeS == 0;
  return goal;
}

// An int32 child of a saved mission entry; a missing or mistyped one is logged and skips the entry.
bool EntryInt32(const RecordDB& tree, const char* key, std::int32_t& value) {
  const RecordDB::Record& record = tree.Find(kiv::String(key));
  if (record.type == RecordDB::kInt32) {
    value = record.AsInt32();
    return true;
  }
  if (record.type == RecordDB::kNone) {
    KIV_LOG(kiv::kLogWarning, "Can't load record with '%s' tag. Value will be skipped", key);
  } else {
    KIV_LOG(kiv::kLogWarning,
            "Loaded record with '%s' tag has different type then expected (%s). Value will be skipped", key, "S32");
  }
  return false;
}

}  // namespace

// A later instance takes the pointer over from an earlier one, which is why the destructor
// compares before clearing it.
MissionManager::MissionManager() { g_instance = this; }

MissionManager::~MissionManager() {
  // The profile is told to drop this part before the object goes away. The profile manager may
  // already be gone, hence the test.
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->RemoveSavedPart(this);
  if (g_instance == this) g_instance = nullptr;
}

MissionManager* MissionManager::Instance() { return g_instance; }

std::shared_ptr<const ChunkSequence> MissionManager::FindSequence(const kiv::String& name) const {
  auto found = sequences_.find(name);
  return found == sequences_.end() ? nullptr : found->second;
}

void MissionManager::SetSequence(const kiv::String& name, ChunkSequence sequence) {
  // A new object is stored instead of changing the old one, so a definition that already holds the
  // former sequence keeps reading the former list.
  sequences_[name] = std::make_shared<const ChunkSequence>(std::move(sequence));
}

std::shared_ptr<const AttackPatternDef> MissionManager::FindAttackPattern(const kiv::String& name) const {
  auto found = attackPatterns_.find(name);
  return found == attackPatterns_.end() ? nullptr : found->second;
}

// The sections are read in dependency order: bosses look up attack patterns, and missions look up
// locations, bosses and sequences. Moving a section behind its users would leave their references
// null or bare.
void MissionManager::LoadLevelData(const pugi::xml_document& document) {
  const pugi::xml_node data = document.child("LevelData");

  locations_.clear();
  ForEachEntry(data.child("Locations"), "Location", [this](const pugi::xml_node& entry) {
    std::int32_t id = 0;
    // An id that is not a known location code skips this entry only; the walk goes on with the
    // next.
    if (!MenuMapConfig::LocationIdFromName(entry.attribute("id").value(), id)) return;
    auto location = std::make_shared<LocationDef>();
    location->id = id;
    location->starsToUnlock = Unsigned(entry, "starsToUnlock");
    location->localization = Text(entry, "localization");
    location->name = Text(entry, "name");
    // Of two entries with the same id the later one wins here, unlike patterns, bosses and
    // sequences, where the first is kept.
    locations_[id] = std::move(location);
  });

  // The attack patterns by name (the first of a name, letter case ignored).
  attackPatterns_.clear();
  ForEachEntry(data.child("BossesAttacks"), "AttackPattern", [this](const pugi::xml_node& entry) {
    const kiv::String name = Text(entry, "name");
    if (attackPatterns_.count(name)) return;
    auto pattern = std::make_shared<AttackPatternDef>();
    pattern->name = name;
    ForEachEntry(entry, "Attack", [&pattern](const pugi::xml_node& node) {
      auto attack = std::make_shared<BossAttack>();
      attack->name = Text(node, "name");
      attack->height = Float(node, "height");
      attack->timeWait = Float(node, "timeWait");
      pattern->attacks.push_back(std::move(attack));
    });
    attackPatterns_[name] = std::move(pattern);
  });

  // The bosses by level id (the first of an id), each pattern reference holding a copy of its
  // pattern's attacks. They stay writable here until their missions attach the boss-run sequence.
  std::map<std::int32_t, std::shared_ptr<MissionBossDef>> bosses;
  ForEachEntry(data.child("Bosses"), "Boss", [this, &bosses](const pugi::xml_node& entry) {
    const auto levelId = static_cast<std::int32_t>(Unsigned(entry, "levelId"));
    if (bosses.count(levelId)) return;
    auto boss = std::make_shared<MissionBossDef>();
    boss->levelId = levelId;
    boss->health = Unsigned(entry, "health");
    boss->ringsPerHit = Unsigned(entry, "ringsPerHit");
    boss->rings10PerHit = Unsigned(entry, "rings10PerHit");
    boss->ringsPerHitDeviation = Float(entry, "ringsPerHitDeviation");
    boss->hcchance = Float(entry, "hcchance");
    boss->rammingPeriod = Float(entry, "rammingPeriod");
    ForEachEntry(entry, "AttackPattern", [this, &boss](const pugi::xml_node& node) {
      auto reference = std::make_shared<BossAttackPatternRef>();
      reference->name = Text(node, "name");
      reference->weight = Float(node, "weight");
      // An unknown pattern name is not an error: the reference is still added with its name and
      // weight, but gets no attacks from here.
      if (const auto pattern = FindAttackPattern(reference->name)) reference->attacks = pattern->attacks;
      boss->attackPatterns.push_back(std::move(reference));
    });
    bosses[levelId] = std::move(boss);
  });

  sequences_.clear();
  ForEachEntry(data.child("LevelSequence"), "Sequence", [this](const pugi::xml_node& entry) {
    const kiv::String name = Text(entry, "level_name");
    // Tested before the entry is read, so a repeated level name costs nothing and cannot replace
    // the first list through SetSequence.
    if (sequences_.count(name)) return;
    ChunkSequence names;
    ForEachEntry(entry, "v", [&names](const pugi::xml_node& v) { names.push_back(Text(v, "v")); });
    SetSequence(name, std::move(names));
  });

  definitions_.clear();
  ForEachEntry(data.child("StoryMode"), "Level", [this, &bosses](const pugi::xml_node& entry) {
    auto definition = std::make_shared<LevelDefinition>();
    definition->index = static_cast<std::int32_t>(Unsigned(entry, "index"));
    definition->name = Text(entry, "name");
    std::int32_t locationId = 0;
    // Leaving the lambda here drops the whole mission, because it enters definitions_ only at the
    // end.
    if (!MenuMapConfig::LocationIdFromName(entry.attribute("location").value(), locationId)) return;
    if (const auto location = locations_.find(locationId); location != locations_.end()) {
      definition->location = location->second;
    } else {
      // A known code without its Location element: the mission keeps the id with no requirement.
      auto bare = std::make_shared<LocationDef>();
      bare->id = locationId;
      definition->location = std::move(bare);
    }
    // Read as signed because a value below 1, for example 0 or -1, means that the mission has no
    // predecessor.
    definition->unlockAfterLevel = Signed(entry, "unlock_after_level");
    definition->starsToUnlock = Unsigned(entry, "stars_to_unlock");
    const char* kind = entry.attribute("type").value();
    const std::int32_t type = kiv::IndexOfNoCase(kMissionKinds, kind);
    // An unknown mission kind drops the mission, whereas an unknown goal type or hint is only
    // replaced by a neutral value.
    if (type < 0) {
      KIV_LOG(kiv::kLogError, "[mission::MissionTypeDef] Name of value is wrong or unhandled. Value - '%s'.", kind);
      return;
    }
    definition->levelType = type;
    definition->loopsCount = Signed(entry, "loops_count");
    definition->rewardPack = Text(entry, "reward_pack");
    definition->storyPack = Text(entry, "story_pack");
    definition->bonusSequenceName = Text(entry, "bonus_level_sequence");
    if (!definition->bonusSequenceName.IsNull())
      definition->bonusSequence = FindSequence(definition->bonusSequenceName);
    definition->timeFreezeCooldownInitial = static_cast<float>(Unsigned(entry, "timefreeze_cooldown_initial"));
    definition->timeFreezeCooldownAnother = static_cast<float>(Unsigned(entry, "timefreeze_cooldown_another"));
    definition->timeFreezeCooldownIncrease =
        static_cast<float>(Unsigned(entry, "timefreeze_cooldown_increase_coefficient"));
    const std::int32_t hint = kiv::IndexOfNoCase(kCharacterTypeNames, entry.attribute("mission_hint").value());
    definition->missionHint = hint < 0 ? kNoCharacterType : hint;

    // The star goals, numbered from 0; a mission has three stars, so a further goal is dropped.
    std::int32_t starId = 0;
    // The counter also rises for dropped goals, so each warning carries its own number: a fourth
    // goal is reported as 3 and a fifth as 4, while starGoalCount stays 3.
    ForEachEntry(entry.child("StarGoals"), "StarGoal", [&](const pugi::xml_node& node) {
      if (starId > 2) {
        KIV_LOG(kiv::kLogWarning, "[MissionManager] mission %d: star goal %d dropped, a mission has three stars",
                definition->index, starId);
      } else {
        definition->starGoals[starId] = ReadStarGoal(node, definition->index, starId);
        definition->starGoalCount = static_cast<std::uint32_t>(starId + 1);
      }
      ++starId;
    });

    // The boss of the mission, with the level's "_BR" sequence as its boss-run chunk list.
    if (const auto boss = bosses.find(definition->index); boss != bosses.end()) {
      definition->boss = boss->second;
    }
    // The level's own chunk list is found by its name; it stays null when the table has none.
    definition->sequence = FindSequence(definition->name);
    if (definition->boss) {
      // A null name is replaced by an empty text, since building a std::string from a null pointer
      // is undefined. A level named "L1" looks for "L1_BR".
      const std::string bossRun = std::string(definition->name.IsNull() ? "" : definition->name.CStr()) + "_BR";
      if (auto run = FindSequence(kiv::String(bossRun.c_str()))) {
        // The write goes through the local map because that pointer is still writable. The
        // mission's boss pointer refers to the same object and so sees the sequence too.
        bosses[definition->index]->bossRunSequence = std::move(run);
      }
    }
    // Keyed by index, so a later Level element with the same index replaces the earlier one.
    definitions_[definition->index] = std::move(definition);
  });
  bosses_.clear();
  // From here on the bosses are reachable only through pointers to const. Bosses whose level has
  // no mission are kept as well.
  for (auto& [id, boss] : bosses) bosses_[id] = boss;

  // One empty state per mission.
  states_.clear();
  // The last successful mission points at a definition of the former level data, so it cannot
  // outlive the reload.
  lastSuccessful_.reset();
  highestIndex_ = 0;
  for (const auto& [index, definition] : definitions_) {
    auto state = std::make_shared<MissionState>();
    state->definition = definition;
    states_[index] = std::move(state);
    if (index > highestIndex_) highestIndex_ = index;
  }
  // All stars are 0 at this point, so only missions with neither a predecessor nor a star
  // requirement come out unlocked.
  RecomputeUnlocks();
}

const LevelDefinition* MissionManager::GetMissionDefinition(std::int32_t index) const {
  auto found = definitions_.find(index);
  return found == definitions_.end() ? nullptr : found->second.get();
}

const MissionState* MissionManager::GetMissionState(std::int32_t index) const {
  auto found = states_.find(index);
  return found == states_.end() ? nullptr : found->second.get();
}

void MissionManager::SetCurrentMission(std::int32_t index) {
  if (index == 0) {
    missionZero_ = true;
  } else {
    missionZero_ = false;
    // Listeners hear only of a change of the stored index. Setting mission zero, or returning from
    // it to the same index, does not notify them.
    if (currentIndex_ != index) {
      currentIndex_ = index;
      NotifyChanged();
    }
  }
  // The definition chosen for another mission is not the one played next: the next level's load
  // takes the new mission's.
  if (current_ && current_->index != GetCurrentMission()) current_.reset();
}

bool MissionManager::GetCurrentZone(std::int32_t& zone) const {
  // A zone set for the level outranks the mission's own location. When the result is false the
  // output parameter is left as it was.
  if (zone_) {
    zone = *zone_;
    return true;
  }
  const LevelDefinition* definition = GetMissionDefinition(GetCurrentMission());
  if (!definition || !definition->location) return false;
  zone = definition->location->id;
  return true;
}

// The level data, the zone, the chosen level definition and the forced completion answer survive a
// reset. Listeners are not notified.
void MissionManager::ResetProgress() {
  currentIndex_ = 1;
  animateLocationUnlock_ = false;
  missionZero_ = false;
  lastSuccessful_.reset();
  for (auto& [index, state] : states_) {
    state->stars = 0;
    // The new-game answer is set directly, without the unlock rule; LoadFromRecord replaces it by
    // recomputing at its end.
    state->unlocked = index == 1;
    state->recentlyUnlockedByMission = false;
    state->recentlyUnlockedByStars = false;
  }
}

std::int32_t MissionManager::GetTotalStars() const {
  std::int32_t total = 0;
  for (const auto& entry : states_) total += StarCount(entry.second->stars);
  return total;
}

bool MissionManager::UnlockRule(std::int32_t index, std::uint32_t total, std::map<std::int32_t, bool>& known) const {
  // The predecessor chain is walked with a visited set until a mission without a predecessor or
  // one whose answer is known: a chain that runs in a circle or names a mission the level data does
  // not define unlocks nothing on it.
  if (const auto found = known.find(index); found != known.end()) return found->second;
  std::vector<const MissionState*> path;
  std::set<std::int32_t> visited;
  // Empty when the walk ended at a mission without a predecessor; holds a value when it ended at a
  // mission already answered. The walk back needs to tell these apart.
  std::optional<bool> tailUnlocked;
  std::uint64_t tailStars = 0;
  for (std::int32_t at = index;;) {
    // Only missions that have a state are ever put into known, so the state looked up here is not
    // null.
    if (const auto found = known.find(at); found != known.end()) {
      tailUnlocked = found->second;
      tailStars = GetMissionState(at)->stars;
      break;
    }
    const MissionState* state = GetMissionState(at);
    const bool undefined = state == nullptr;
    if (undefined || !visited.insert(at).second) {
      if (undefined) {
        KIV_LOG(kiv::kLogError, "[MissionManager] mission %d stays locked: mission %d is not defined", index, at);
      } else {
        KIV_LOG(kiv::kLogError, "[MissionManager] mission %d stays locked: its predecessors run in a circle", index);
      }
      // The missions on the failed path are answered too, so others that lead into the same chain
      // get their answer from known without another error line.
      for (const MissionState* on : path) known[on->definition->index] = false;
      return false;
    }
    path.push_back(state);
    // The path includes this first mission of the chain, which the walk back judges by its star
    // requirement alone.
    if (state->definition->unlockAfterLevel < 1) break;
    at = state->definition->unlockAfterLevel;
  }
  // Back along the chain: each mission's requirement is within the total, and its predecessor is
  // unlocked and has a star.
  bool unlocked = false;
  // The path runs from the asked mission to its earliest predecessor, so it is read in reverse.
  // Say 3 follows 2 and 2 follows 1, with no star requirements, and only mission 1 has stars: 1 is
  // unlocked, 2 is unlocked, and 3 stays locked because 2 has no star.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const LevelDefinition& definition = *(*it)->definition;
    bool predecessor = true;
    if (it == path.rbegin()) {
      if (tailUnlocked) predecessor = *tailUnlocked && tailStars != 0;
    } else {
      const MissionState& next = **(it - 1);
      predecessor = unlocked && next.stars != 0;
    }
    unlocked = predecessor && (definition.starsToUnlock == 0 || definition.starsToUnlock <= total);
    known[definition.index] = unlocked;
  }
  return unlocked;
}

bool MissionManager::IsMissionUnlocked(std::int32_t index) const {
  // A fresh map per call, because the answers hold only for the star total and star sets they were
  // computed from.
  std::map<std::int32_t, bool> known;
  return UnlockRule(index, static_cast<std::uint32_t>(GetTotalStars()), known);
}

std::int32_t MissionManager::GetFirstMissionOfLocation(std::int32_t location) const {
  // The map is ordered by index, so the first match is the lowest mission of the location.
  for (const auto& [index, definition] : definitions_) {
    if (definition->location && definition->location->id == location) return index;
  }
  return -1;
}

std::uint32_t MissionManager::GetStarsToUnlock(std::int32_t location) const {
  const auto found = locations_.find(location);
  return found == locations_.end() ? 0u : found->second->starsToUnlock;
}

std::uint32_t MissionManager::GetStarsStillNeeded(std::int32_t location) const {
  const std::uint32_t needed = GetStarsToUnlock(location);
  const auto total = static_cast<std::uint32_t>(GetTotalStars());
  // The comparison comes first because the subtraction is unsigned: with 10 needed and a total of
  // 7 the result is 3, but a total of 12 would wrap to a huge number.
  return total >= needed ? 0u : needed - total;
}

bool MissionManager::IsLocationAvailable(std::int32_t location) const {
  if (!locations_.count(location)) return false;
  const std::int32_t first = GetFirstMissionOfLocation(location);
  if (first < 0) return false;
  // Both conditions are needed: the first mission follows its own chain and requirement, and the
  // location has a separate star requirement.
  return IsMissionUnlocked(first) && GetStarsStillNeeded(location) == 0;
}

bool MissionManager::AreAllMissionsCompleted() const {
  if (allCompletedOverride_) return *allCompletedOverride_;
  for (const auto& entry : states_) {
    if (StarCount(entry.second->stars) != 3) return false;
  }
  return true;
}

bool MissionManager::GetRecentUnlock(std::int32_t index, MissionRecentUnlock kind) const {
  const MissionState* state = GetMissionState(index);
  if (!state) return false;
  switch (kind) {
    case MissionRecentUnlock::ByMission:
      return state->recentlyUnlockedByMission;
    case MissionRecentUnlock::ByStars:
      return state->recentlyUnlockedByStars;
    case MissionRecentUnlock::Either:
      return state->recentlyUnlockedByMission || state->recentlyUnlockedByStars;
  }
  // Reached only by a value cast from outside the three enumerators.
  KIV_LOG(kiv::kLogError, "Unhandled MissionRecentUnlock type");
  return false;
}

void MissionManager::ResetUnlockNotifications() {
  lastSuccessful_.reset();
  for (auto& entry : states_) {
    entry.second->recentlyUnlockedByMission = false;
    entry.second->recentlyUnlockedByStars = false;
  }
}

void MissionManager::ClearLocationUnlockAnimation() {
  animateLocationUnlock_ = false;
  NotifyChanged();
  // Saved at once, so that the cleared flag reaches the stored profile and the map does not play
  // the same unlock again after a load.
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
}

void MissionManager::RecomputeUnlocks() {
  // The caller must have updated the stars and lastSuccessful_ already; both feed the notes and
  // the unlocks computed below.
  const auto total = static_cast<std::uint32_t>(GetTotalStars());
  const MissionState* last = lastSuccessful_.get();
  // The answers of the missions met on the way, so each chain is walked once.
  std::map<std::int32_t, bool> known;
  for (auto& [index, state] : states_) {
    state->recentlyUnlockedByMission = false;
    state->recentlyUnlockedByStars = false;
    // The notes go only to missions without stars that were locked until now. This reads the
    // previous value of unlocked, so the assignment at the end of the loop body must stay behind
    // it.
    if (last && state->stars == 0 && !state->unlocked) {
      const LevelDefinition& definition = *state->definition;
      const std::int32_t lastIndex = last->definition->index;
      // The total with the last run's stars taken off. With a total of 12 and a last run of 2
      // stars this is 10, so requirements of 11 and 12 count as newly reached, and 10 does not.
      const auto before = total - static_cast<std::uint32_t>(StarCount(last->stars));
      const MissionState* lastState = GetMissionState(lastIndex);
      state->recentlyUnlockedByMission = lastState && lastState->stars != 0 &&
                                         definition.unlockAfterLevel <= lastIndex && definition.starsToUnlock <= total;
      state->recentlyUnlockedByStars =
          definition.starsToUnlock != 0 && definition.starsToUnlock <= total && definition.starsToUnlock > before;
    }
    // Every mission is judged with the same total and the same known map, so the order in which
    // the missions are visited does not change the answers.
    state->unlocked = UnlockRule(index, total, known);
  }
}

void MissionManager::SetMissionStars(std::int32_t index, std::uint64_t stars) {
  const auto found = states_.find(index);
  if (found == states_.end()) {
    KIV_LOG(kiv::kLogWarning, "[MissionManager] stars for mission %d refused: the level data has no such mission",
            index);
    return;
  }
  MissionState& state = *found->second;
  stars &= kAllStars;
  // Returning here also keeps the last successful mission and the recent-unlock notes as they are,
  // and neither notifies nor recomputes.
  if ((state.stars & kAllStars) == stars) return;
  // A mission without a location is treated like one in the last location: there is no next
  // location to watch.
  const std::int32_t location = state.definition->location ? state.definition->location->id : kLastLocation;
  std::optional<bool> nextWasLocked;
  // Asked before the stars change, since the later comparison needs the state from before the run.
  if (location < kLastLocation) nextWasLocked = !IsLocationAvailable(location + 1);
  lastSuccessful_.reset();
  if (stars != 0) {
    // A separate state object holds the run's own stars, not the merged set. With 0b001 stored and
    // 0b110 earned, this keeps 0b110 while the mission ends at 0b111.
    lastSuccessful_ = std::make_shared<MissionState>();
    lastSuccessful_->definition = state.definition;
    lastSuccessful_->stars = stars;
  }
  // Merging by OR means a weaker run cannot take a star away: 0b011 with a run of 0b001 stays
  // 0b011.
  state.stars |= stars;
  RecomputeUnlocks();
  // The flag is raised only on the change from locked to available, and stays raised until the map
  // clears it or the progress is reset or loaded.
  if (nextWasLocked.value_or(false) && IsLocationAvailable(location + 1)) animateLocationUnlock_ = true;
  NotifyChanged();
}

// For example, a PerfectRun goal for star 0 in state 1 and a goal for star 2 in state 2 give the
// set 0b101. Only the first adds to the statistics: 1 to the perfect runs and 1 to the completed
// goals.
void MissionManager::OnLevelFinished(const std::vector<FinishedGoal>& goals) {
  std::uint64_t stars = 0;
  std::int32_t mission = 0;
  MgrStatistics* statistics = MgrStatistics::Instance();
  for (const FinishedGoal& goal : goals) {
    if (goal.state != kGoalCompleted && goal.state != kGoalAchievedBefore) continue;
    // The range test also protects the shift below, which is undefined for a negative count.
    if (goal.starId < 0 || goal.starId > 2) {
      KIV_LOG(kiv::kLogWarning, "[MissionManager] a finished goal with star %d is not counted", goal.starId);
      continue;
    }
    // The last counted goal decides the mission that receives the whole set, so all goals passed
    // in must belong to one level.
    mission = goal.levelIndex;
    stars |= std::uint64_t{1} << goal.starId;
    if (goal.state != kGoalCompleted || !statistics) continue;
    if (goal.type == kPerfectRunGoal) statistics->AddStat(kStatPerfectRuns, 1.0f);
    if (goal.type == kPerfectBossGoal) statistics->AddStat(kStatPerfectBosses, 1.0f);
    statistics->AddStat(kStatGoalsCompleted, 1.0f);
  }
  // An empty set means no goal was counted, so no statistic was touched and there is nothing to
  // save.
  if (stars == 0) return;
  SetMissionStars(mission, stars);
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
}

std::uint64_t MissionManager::GetStarsWithCurrentRun(std::int32_t index,
                                                     const std::vector<FinishedGoal>& runningGoals) const {
  const MissionState* state = GetMissionState(index);
  std::uint64_t stars = state ? state->stars : 0;
  const MgrStatistics* statistics = MgrStatistics::Instance();
  // Once the level's end is recorded the running goals are ignored and the stored set alone is
  // returned.
  if (statistics && statistics->GetStat(kStatLevelEnd) != 0.0f) return stars;
  for (const FinishedGoal& goal : runningGoals) {
    if (goal.state == kGoalCompleted && goal.starId >= 0 && goal.starId <= 2) stars |= std::uint64_t{1} << goal.starId;
  }
  return stars;
}

// Without a profile manager the change still takes effect; there is just nobody to tell.
void MissionManager::NotifyChanged() const {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->NotifyListeners();
}

void MissionManager::SaveToRecord(RecordDB& records) {
  auto tree = std::make_shared<RecordDB>();
  tree->Set(kiv::String("CurrentMissionIndex"), RecordDB::Record::Int32(currentIndex_));
  tree->Set(kiv::String("AnimateLocationUnlock"), RecordDB::Record::Bool(animateLocationUnlock_));
  tree->Set(kiv::String("MissionsAmount"), RecordDB::Record::Int32(static_cast<std::int32_t>(states_.size())));
  // Entries are numbered without gaps, independent of the mission index: missions 1, 2 and 5
  // become Mission_0, Mission_1 and Mission_2, and each carries its real index inside.
  std::int32_t k = 0;
  for (const auto& [index, state] : states_) {
    auto entry = std::make_shared<RecordDB>();
    entry->Set(kiv::String("MissionIndex"), RecordDB::Record::Int32(index));
    entry->Set(kiv::String("MissionProgress"), RecordDB::Record::Int32(static_cast<std::int32_t>(state->stars)));
    tree->Set(kiv::String::Format("%s%d", "Mission_", k++), RecordDB::Record::Tree(entry));
  }
  tree->Set(kiv::String("HasLastSuccessfulMission"), RecordDB::Record::Bool(lastSuccessful_ != nullptr));
  if (lastSuccessful_) {
    tree->Set(kiv::String("LastSuccessfulMissionIndex"), RecordDB::Record::Int32(lastSuccessful_->definition->index));
    tree->Set(kiv::String("LastSuccessfulMissionProgress"),
              RecordDB::Record::Int32(static_cast<std::int32_t>(lastSuccessful_->stars)));
  }
  pr::Put(records, kSaveKey, RecordDB::Record::Tree(tree));
}

void MissionManager::LoadFromRecord(RecordDB& records) {
  // Starting from new-game values means that a missing record, or any part of it that is skipped,
  // falls back to a defined default.
  ResetProgress();
  if (const RecordDB* tree = pr::Tree(records, kSaveKey)) {
    const RecordDB::Record& current = tree->Find(kiv::String("CurrentMissionIndex"));
    if (current.type == RecordDB::kInt32) {
      currentIndex_ = current.AsInt32();
    } else if (current.type == RecordDB::kNone) {
      KIV_LOG(kiv::kLogWarning, "Can't load record with '%s' tag. Using default value", "CurrentMissionIndex");
    } else {
      KIV_LOG(kiv::kLogWarning,
              "Loaded record with '%s' tag has different type then expected (%s). Using default value",
              "CurrentMissionIndex", "S32");
    }
    const RecordDB::Record& animate = tree->Find(kiv::String("AnimateLocationUnlock"));
    if (animate.type == RecordDB::kBool) {
      animateLocationUnlock_ = animate.AsBool();
    } else if (animate.type == RecordDB::kNone) {
      KIV_LOG(kiv::kLogWarning, "Can't load record with '%s' tag. Using default value", "AnimateLocationUnlock");
    }
    const RecordDB::Record& amount = tree->Find(kiv::String("MissionsAmount"));
    if (amount.type == RecordDB::kInt32) {
      // Entries that are not there are skipped silently: the count only bounds the walk.
      const std::int32_t count = amount.AsInt32();
      for (std::int32_t k = 0; k < count; ++k) {
        const RecordDB* entry = pr::Tree(*tree, kiv::String::Format("%s%d", "Mission_", k).CStr());
        if (!entry) {
          // Ends the walk at the first missing entry once k has reached the number of records, so
          // a damaged, very large count cannot keep the loop running.
          if (k >= static_cast<std::int32_t>(tree->GetRecords().size())) break;
          continue;
        }
        std::int32_t index = 0;
        std::int32_t progress = 0;
        if (!EntryInt32(*entry, "MissionIndex", index) || !EntryInt32(*entry, "MissionProgress", progress)) continue;
        const auto state = states_.find(index);
        // Stars of a mission that the level data no longer defines are dropped, and the next save
        // will not contain them.
        if (state == states_.end()) continue;
        // The mask keeps the rule that bits above the third are 0, whatever was stored: 9 (0b1001)
        // is read as 1.
        state->second->stars = static_cast<std::uint64_t>(static_cast<std::uint32_t>(progress)) & kAllStars;
      }
    }
    if (pr::IsTrue(*tree, "HasLastSuccessfulMission")) {
      std::int32_t index = 0;
      std::int32_t progress = 0;
      if (EntryInt32(*tree, "LastSuccessfulMissionIndex", index) &&
          EntryInt32(*tree, "LastSuccessfulMissionProgress", progress)) {
        // When the saved mission is not defined, there is simply no last successful mission.
        if (const auto definition = definitions_.find(index); definition != definitions_.end()) {
          lastSuccessful_ = std::make_shared<MissionState>();
          lastSuccessful_->definition = definition->second;
          lastSuccessful_->stars = static_cast<std::uint64_t>(static_cast<std::uint32_t>(progress)) & kAllStars;
        }
      }
    }
  }
  // Runs even when no record was found. The unlocks follow from the loaded stars, and the
  // recent-unlock notes are rebuilt from the saved last successful mission.
  RecomputeUnlocks();
}

std::int32_t MissionManager::CountSavedStars(const RecordDB& records) {
  const RecordDB* tree = pr::Tree(records, kSaveKey);
  if (!tree) return 0;
  // Every stored entry counts, whatever mission it names: the summary compares saves, not missions.
  std::int32_t total = 0;
  for (const auto& [key, record] : tree->GetRecords()) {
    // The underscore in the prefix matters: it leaves out the "MissionsAmount" record, whose key
    // begins almost the same way.
    if (record.type != RecordDB::kTree || !record.tree || !key.View().starts_with("Mission_")) continue;
    const RecordDB::Record& progress = record.tree->Find(kiv::String("MissionProgress"));
    // StarCount masks the value, so stray higher bits in a damaged entry cannot raise the sum
    // above 3 per entry.
    if (progress.type == RecordDB::kInt32) total += StarCount(static_cast<std::uint32_t>(progress.AsInt32()));
  }
  return total;
}

std::uint8_t MissionManager::CurrentStars() const {
  // While the mission-zero flag is set this looks up mission 0, not the stored index.
  const MissionState* state = GetMissionState(GetCurrentMission());
  return state ? static_cast<std::uint8_t>(state->stars & 7) : 0;
}
