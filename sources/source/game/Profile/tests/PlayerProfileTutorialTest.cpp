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
  // A change is worth saving: the listeners are told of it, and only of it.
  struct Counting : ProfileChangeListener {
    void OnProfileDataChanged() override { ++told; }
    int told = 0;
  } listener;
  profile.ChangeListeners().Add(&listener);
  for (const Step& step : steps) {
    const std::vector<std::string> before = Chapters(profile);
    const int told = listener.told;
    profile.SetTutorialChapterCompleted(kiv::String(step.name), step.completed);
    EXPECT_EQ(Chapters(profile), step.after) << step.name << " " << step.completed;
    EXPECT_EQ(listener.told - told, before == step.after ? 0 : 1) << step.name << " " << step.completed;
  }
  profile.ChangeListeners().Remove(&listener);
}

}  // namespace
