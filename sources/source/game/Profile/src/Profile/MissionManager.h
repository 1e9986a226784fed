#pragma once
// MissionManager: the story missions. It holds what the level data document brings (locations,
// boss attack patterns, bosses, chunk sequences and one level definition per story mission), the
// stars earned per mission (a 3-bit set, bit n for star n), the unlock rules of missions and
// locations, the recent-unlock notes the world map animates, and the missions' save records
// ("MissionsData"). It also keeps the current mission's level definition and zone for the level.
// One instance, reachable process-wide while it exists. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelManagerBase.h"
#include "GameLevel/MissionBossDef.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileParts.h"
#include "core/KivString.h"

namespace pugi {
class xml_document;
}

// The stars and the unlock state of one story mission.
struct MissionState {
  std::shared_ptr<const LevelDefinition> definition;
  // Bit n set: star n earned (stars 0 to 2); higher bits are always 0.
  std::uint64_t stars = 0;
  bool unlocked = false;
  bool recentlyUnlockedByMission = false;
  bool recentlyUnlockedByStars = false;
};

enum class MissionRecentUnlock : std::int32_t { ByMission = 0, ByStars = 1, Either = 2 };

class MissionManager : public LevelManagerBase, public DataDB, public RecordSerializable, public RunMissionStars {
  DECLARE_TYPE_IDENTITY(MissionManager, "MissionManager", LevelManagerBase, DataDB, RecordSerializable)
 public:
  static constexpr const char* kSaveKey = "MissionsData";
  static constexpr std::uint64_t kAllStars = 7;
  // The run statistics that a finished run's completed goals add to.
  static constexpr std::int32_t kStatPerfectRuns = 21;
  static constexpr std::int32_t kStatPerfectBosses = 22;
  static constexpr std::int32_t kStatGoalsCompleted = 23;

  // Becomes the process-wide instance.
  MissionManager();
  // Clears the process-wide pointer when it is this one.
  ~MissionManager() override;
  MissionManager(const MissionManager&) = delete;
  MissionManager& operator=(const MissionManager&) = delete;

  static MissionManager* Instance();

  // The current mission's level definition; null when the current level has none. Making another
  // mission current drops it, so that the next level's load takes that mission's.
  const LevelDefinition* GetCurrentLevelDefinition() const { return current_ ? &*current_ : nullptr; }
  void SetCurrentLevelDefinition(const LevelDefinition& definition) { current_ = definition; }
  void ClearCurrentLevelDefinition() { current_.reset(); }
  // The sequence of the level data's table under a level name (letter case ignored), or null.
  std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String& name) const;
  void SetSequence(const kiv::String& name, ChunkSequence sequence);

  // Reads the level data document ("LevelData": locations, attack patterns, bosses, sequences and
  // the story missions, in that order whatever their order in the file), then makes one empty
  // state per mission and recomputes the unlocks. Refused location codes and mission kinds drop
  // their entry with an error line; a star goal past the third is dropped with a warning.
  void LoadLevelData(const pugi::xml_document& document);
  // The level definition of a story mission, or null.
  const LevelDefinition* GetMissionDefinition(std::int32_t index) const;
  // The story missions by index.
  const std::map<std::int32_t, std::shared_ptr<const LevelDefinition>>& Missions() const { return definitions_; }
  const std::map<std::int32_t, std::shared_ptr<const LocationDef>>& Locations() const { return locations_; }
  const std::map<std::int32_t, std::shared_ptr<const MissionBossDef>>& Bosses() const { return bosses_; }
  // The attack pattern of a name (letter case ignored), or null.
  std::shared_ptr<const AttackPatternDef> FindAttackPattern(const kiv::String& name) const;
  // The largest mission index of the level data.
  std::int32_t GetHighestMissionIndex() const { return highestIndex_; }

  // The state of a mission, or null when the level data defines no such mission.
  const MissionState* GetMissionState(std::int32_t index) const;
  const std::map<std::int32_t, std::shared_ptr<MissionState>>& MissionStates() const { return states_; }

  // The mission the next run plays: 0 while the mission-zero flag is set, else the stored index.
  // Writing 0 sets the flag and keeps the index; any other index clears the flag and is stored.
  std::int32_t GetCurrentMission() const { return missionZero_ ? 0 : currentIndex_; }
  void SetCurrentMission(std::int32_t index);
  // The zone (location id, 0 to 3) of the current mission: the one set for the level, else the
  // location of the current mission's definition; false when there is neither.
  bool GetCurrentZone(std::int32_t& zone) const;
  void SetCurrentZone(std::int32_t zone) { zone_ = zone; }
  void ClearCurrentZone() { zone_.reset(); }

  // New-game values: mission 1 current, no stars, only mission 1 unlocked, no notes.
  void ResetProgress();
  // The stars of every mission, counted.
  std::int32_t GetTotalStars() const;
  // The unlock rule: the predecessor (when its index is 1 or more) is unlocked and has a star, and
  // the mission's star requirement (when not 0) is within the total. A mission the level data
  // does not define, or whose predecessor chain names an undefined mission or runs in a circle,
  // stays locked (with one error line).
  bool IsMissionUnlocked(std::int32_t index) const;
  // A location is available when its first mission is unlocked and the total reaches its
  // requirement; an undefined location or one without a mission is not.
  bool IsLocationAvailable(std::int32_t location) const;
  // The lowest mission index of the location; -1 when none.
  std::int32_t GetFirstMissionOfLocation(std::int32_t location) const;
  // The location's star requirement (0 for an undefined location) and what the total still lacks.
  std::uint32_t GetStarsToUnlock(std::int32_t location) const;
  std::uint32_t GetStarsStillNeeded(std::int32_t location) const;
  // Every mission has all three stars (true when there are no missions). A level may force the
  // answer for itself (the level builder's view); ClearAllMissionsCompleted drops that.
  bool AreAllMissionsCompleted() const;
  void SetAllMissionsCompleted(bool completed) { allCompletedOverride_ = completed; }
  void ClearAllMissionsCompleted() { allCompletedOverride_.reset(); }
  // The recent-unlock note of a mission (false for an undefined mission).
  bool GetRecentUnlock(std::int32_t index, MissionRecentUnlock kind) const;
  // Forgets the last successful mission and clears every recent-unlock note.
  void ResetUnlockNotifications();
  // The world map played the location unlock: the flag clears and the progress is saved.
  void ClearLocationUnlockAnimation();
  bool GetAnimateLocationUnlock() const { return animateLocationUnlock_; }
  // The last run that earned stars: its mission and that run's star set; null when none.
  const MissionState* GetLastSuccessfulMission() const { return lastSuccessful_.get(); }

  // Merges a run's star set into the mission's (stars are never lost), notes the last successful
  // mission, recomputes the unlocks and notes a location the run made available. A set equal to
  // the stored one changes nothing; an undefined mission is refused with a warning.
  void SetMissionStars(std::int32_t index, std::uint64_t stars);
  // The run record's view: the current mission's star set, and merging a set into it.
  std::uint8_t CurrentStars() const override;
  void StoreCurrentStars(std::uint8_t stars) override { SetMissionStars(GetCurrentMission(), stars); }
  // A goal of the finished run: its mission, its star id, its kind and its state (1 completed in
  // this run, 2 achieved before; others do not count).
  struct FinishedGoal {
    std::int32_t levelIndex = 0;
    std::int32_t starId = 0;
    std::int32_t type = StarGoal::kNoGoal;
    std::int32_t state = 0;
  };
  // Stores a finished run's stars: each counted goal's star joins the run's set; a goal completed
  // in this run adds 1 to statistic 23 (and to 21 for PerfectRun, 22 for PerfectBoss). A set that
  // is not empty is merged and the progress saved.
  void OnLevelFinished(const std::vector<FinishedGoal>& goals);
  // The stored stars plus the goals completed so far in the running level (while statistic 18, the
  // level's end, is 0): each given goal in state 1 adds its star.
  std::uint64_t GetStarsWithCurrentRun(std::int32_t index, const std::vector<FinishedGoal>& runningGoals) const;

  // The profile's records: "MissionsData" with the current mission, the location flag, the
  // missions' star sets and the last successful mission.
  void SaveToRecord(RecordDB& records) override;
  void LoadFromRecord(RecordDB& records) override;
  // The total stars of a stored profile's "MissionsData" (0 when missing or damaged).
  static std::int32_t CountSavedStars(const RecordDB& records);

 private:
  void RecomputeUnlocks();
  // The unlock rule; false (with an error line) for a cycle or an undefined mission on the way.
  // Answers found on the way are kept in known and used by later calls with the same map.
  bool UnlockRule(std::int32_t index, std::uint32_t total, std::map<std::int32_t, bool>& known) const;
  void NotifyChanged() const;

  std::int32_t currentIndex_ = 1;
  std::map<std::int32_t, std::shared_ptr<MissionState>> states_;
  std::shared_ptr<MissionState> lastSuccessful_;
  bool animateLocationUnlock_ = false;
  std::map<std::int32_t, std::shared_ptr<const LevelDefinition>> definitions_;
  std::map<std::int32_t, std::shared_ptr<const LocationDef>> locations_;
  std::map<kiv::String, std::shared_ptr<const AttackPatternDef>> attackPatterns_;
  std::map<std::int32_t, std::shared_ptr<const MissionBossDef>> bosses_;
  std::map<kiv::String, std::shared_ptr<const ChunkSequence>> sequences_;
  std::int32_t highestIndex_ = 0;
  bool missionZero_ = false;

  std::optional<LevelDefinition> current_;
  std::optional<bool> allCompletedOverride_;
  std::optional<std::int32_t> zone_;
};
