#pragma once
// AchievementsDB: the achievement definitions of the game, read from the design database's
// "Achievements" element at start-up: for each one its name (a kind name, "_" and a level), kind
// and level, the counter target that completes it, its soft-currency reward, its icon and its
// tracking id. The reward amounts come from the reward packs named "ACHIEVEMENT_PACK_" and the
// achievement's name, linked again after every "reward_packs" update of the online configuration.
// It builds the text keys and texts the profile's completion notice and the achievements screen
// show. The progress itself is the profile's. One instance, reachable process-wide while it
// exists; main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "Profile/Achievement.h"
#include "Profile/ProfileParts.h"
#include "core/KivString.h"

// The kind of a name (ASCII case ignored); 12 with an error line for any other name.
std::int32_t AchievementDef(const kiv::String& name);
// The name of a kind 0 to 10; the empty text for any other value.
const char* AchievementDefName(std::int32_t kind);

class AchievementsDB : public DataDB {
  DECLARE_TYPE_IDENTITY(AchievementsDB, "AchievementsDB", DataDB)
 public:
  static constexpr const char* kRewardPackPrefix = "ACHIEVEMENT_PACK_";

  // Becomes the process-wide instance.
  AchievementsDB();
  // Empties the list and clears the process-wide pointer when it is this one.
  ~AchievementsDB() override;
  AchievementsDB(const AchievementsDB&) = delete;
  AchievementsDB& operator=(const AchievementsDB&) = delete;
  static AchievementsDB* Instance();

  // Replaces the list with the child elements of the root's "Achievements" element, in order
  // ("Name", "Counter", "Reward", "Icon", "TrackingID"; a missing or non-numeric number reads as
  // 0), then links the rewards. Without the element the list is empty.
  void LoadXml(const pugi::xml_node& root);
  // The kind (the part before the last "_") and the level (the number after it) of a name; a name
  // without "_" is its own kind name and its own level.
  static void ParseName(const kiv::String& name, std::int32_t& kind, std::int32_t& level);
  // Each achievement whose pack ("ACHIEVEMENT_PACK_" and its name) holds exactly one logic that
  // rolls soft currency takes that amount as its reward; any other pack, or none, leaves it.
  void LinkRewards();
  // The text key "STR_ACHIEVEMENT_<kind>_TITLE" or "STR_ACHIEVEMENT_<kind>_BODY_<level>"; with
  // localise the text of the key, whose first "%d" (either case) becomes the counter target in the
  // locale's grouping, inside the colour markup of "STR_ACHIEVEMENTS_COLOR" with colour (a colour
  // text without a "%d" of its own is left out). "%d" is replaced as text: no other "%" sequence is
  // read.
  static kiv::String FormatDescription(const Achievement& achievement, bool title, bool localise, bool colour);
  // The icon for 3 stars; the icon and "_<n>stars" for any other count.
  static kiv::String FormatStarIcon(const Achievement& achievement, std::int32_t stars);
  // The 33 names the profile keeps records of: each kind 0 to 10 with the levels 0, 1 and 2.
  static std::vector<kiv::String> ListAllNames();

  const std::vector<std::shared_ptr<Achievement>>& Achievements() const { return achievements_; }

 private:
  std::vector<std::shared_ptr<Achievement>> achievements_;
};
