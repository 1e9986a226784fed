#pragma once
// MissionManager: the missions and the level data. For now the least of it that the level reads:
// the current mission's level definition (level type, loops count, chunk sequence and bonus-level
// sequence), the table of sequences by level name, the story missions' level definitions read from
// the level data, whether every mission is completed and the zone kind of the current mission's
// location. One instance, reachable process-wide while it exists.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "GameLevel/LevelDefinition.h"
#include "core/KivString.h"

namespace pugi {
class xml_document;
}

class MissionManager {
 public:
  // Becomes the process-wide instance.
  MissionManager();
  // Clears the process-wide pointer when it is this one.
  ~MissionManager();
  MissionManager(const MissionManager&) = delete;
  MissionManager& operator=(const MissionManager&) = delete;

  static MissionManager* Instance();

  // The current mission's level definition; null when the current level has none.
  const LevelDefinition* GetCurrentLevelDefinition() const { return current_ ? &*current_ : nullptr; }
  void SetCurrentLevelDefinition(const LevelDefinition& definition) { current_ = definition; }
  void ClearCurrentLevelDefinition() { current_.reset(); }
  // The sequence of the level data's table under a level name (letter case ignored), or null.
  std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String& name) const;
  void SetSequence(const kiv::String& name, ChunkSequence sequence);
  // Reads the level data document: the sequences of "LevelData/LevelSequence" (the first of a
  // name wins) and the story missions of "LevelData/StoryMode" as level definitions by index (a
  // later one of an index replaces the earlier; a mission with a location code or a kind that is
  // not known is dropped with an error line). A mission with a boss of its index ("Bosses", with
  // the attack patterns of "BossesAttacks") gets it, with its "_BR" sequence as the boss-run list.
  // Locations and star goals are not read yet.
  void LoadLevelData(const pugi::xml_document& document);
  // The level definition of a story mission, or null.
  const LevelDefinition* GetMissionDefinition(std::int32_t index) const;
  // The story missions by index.
  const std::map<std::int32_t, LevelDefinition>& Missions() const { return missions_; }
  // Every mission has all three stars.
  bool AreAllMissionsCompleted() const { return allCompleted_; }
  void SetAllMissionsCompleted(bool completed) { allCompleted_ = completed; }
  // The zone kind (0 to 3) of the current mission's location; false while the mission table has no
  // current mission.
  bool GetCurrentZone(std::int32_t& zone) const {
    if (!zone_) return false;
    zone = *zone_;
    return true;
  }
  void SetCurrentZone(std::int32_t zone) { zone_ = zone; }
  // The stars earned per mission (0 to 3, by mission index) and their total over all missions.
  void SetMissionStars(std::int32_t index, std::int32_t stars) { stars_[index] = stars; }
  std::uint32_t GetTotalStars() const {
    std::uint32_t total = 0;
    for (const auto& entry : stars_) total += static_cast<std::uint32_t>(entry.second > 0 ? entry.second : 0);
    return total;
  }
  void ClearCurrentZone() { zone_.reset(); }
  // The stars of every mission by index, as a stored profile keeps them; a loaded profile replaces
  // them all.
  const std::map<std::int32_t, std::int32_t>& MissionStars() const { return stars_; }
  void ClearMissionStars() { stars_.clear(); }

 private:
  std::map<std::int32_t, std::int32_t> stars_;
  std::optional<LevelDefinition> current_;
  std::map<kiv::String, std::shared_ptr<const ChunkSequence>> sequences_;
  std::map<std::int32_t, LevelDefinition> missions_;
  bool allCompleted_ = false;
  std::optional<std::int32_t> zone_;
};
