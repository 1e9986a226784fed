// The profile's completed tutorial chapters: added once, removed keeping the order of the rest,
// names compared ignoring ASCII case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Profile/PlayerProfile.h"

namespace {

std::vector<std::string> Chapters(const PlayerProfile& profile) {
  std::vector<std::string> names;
  for (const kiv::String& name : profile.completedTutorialChapters) names.emplace_back(name.CStr());
  return names;
}

TEST(PlayerProfileTutorial, ChaptersAreAddedOnceAndRemovedInPlace) {
  PlayerProfile profile;
  EXPECT_TRUE(profile.completedTutorialChapters.empty());
  struct Step {
    const char* name;
    bool completed;
    std::vector<std::string> after;
  };
  const Step steps[] = {
      {"Basic_Controls_Save", true, {"Basic_Controls_Save"}},
      {"SaveTeamProfileBuddyUse", true, {"Basic_Controls_Save", "SaveTeamProfileBuddyUse"}},
      {"basic_controls_save", true, {"Basic_Controls_Save", "SaveTeamProfileBuddyUse"}},
      {"Time_Mode_Save", true, {"Basic_Controls_Save", "SaveTeamProfileBuddyUse", "Time_Mode_Save"}},
      {"BASIC_CONTROLS_SAVE", false, {"SaveTeamProfileBuddyUse", "Time_Mode_Save"}},
      {"Mission Type", false, {"SaveTeamProfileBuddyUse", "Time_Mode_Save"}},
  };
  for (const Step& step : steps) {
    profile.SetTutorialChapterCompleted(kiv::String(step.name), step.completed);
    EXPECT_EQ(Chapters(profile), step.after) << step.name << " " << step.completed;
  }
}

}  // namespace
