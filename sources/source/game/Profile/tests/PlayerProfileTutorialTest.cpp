// The profile's completed tutorial chapters: added once, removed keeping the order of the rest,
// names compared ignoring ASCII case; the quick look-up and the change stamp follow the list
// through every change, a load and a reset among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Profile/PlayerProfile.h"
#include "mirel/RecordDB.h"

namespace {

std::vector<std::string> Chapters(const PlayerProfile& profile) {
  std::vector<std::string> names;
  for (const kiv::String& name : profile.CompletedTutorialChapters()) names.emplace_back(name.CStr());
  return names;
}

TEST(PlayerProfileTutorial, ChaptersAreAddedOnceAndRemovedInPlace) {
  PlayerProfile profile;
  EXPECT_TRUE(profile.CompletedTutorialChapters().empty());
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
    for (const char* name : {"Basic_Controls_Save", "SaveTeamProfileBuddyUse", "Time_Mode_Save", "Mission Type"}) {
      bool listed = false;
      for (const std::string& entry : step.after) listed = listed || kiv::String(entry) == kiv::String(name);
      EXPECT_EQ(profile.IsTutorialChapterCompleted(kiv::String(name)), listed) << step.name << " " << name;
    }
  }
  profile.ChangeListeners().Remove(&listener);
}

// Whatever replaces the list (a load, a reset), the look-up answers for the new one and the stamp
// moves, so what a reader derived is known to be old; a name listed twice stays completed until
// its last entry goes.
TEST(PlayerProfileTutorial, TheLookUpAndTheStampFollowLoadsResetsAndDuplicates) {
  PlayerProfile saved;
  saved.SetTutorialChapterCompleted(kiv::String("Basic_Controls_Save"), true);
  saved.SetTutorialChapterCompleted(kiv::String("Time_Mode_Save"), true);
  RecordDB records;
  saved.Save(records);

  PlayerProfile profile;
  profile.SetTutorialChapterCompleted(kiv::String("SaveTeamProfilePlay"), true);
  std::uint64_t stamp = profile.TutorialChaptersVersion();
  ASSERT_TRUE(profile.Load(records));
  EXPECT_NE(profile.TutorialChaptersVersion(), stamp);
  EXPECT_EQ(Chapters(profile), (std::vector<std::string>{"Basic_Controls_Save", "Time_Mode_Save"}));
  EXPECT_TRUE(profile.IsTutorialChapterCompleted(kiv::String("time_mode_save")));
  EXPECT_FALSE(profile.IsTutorialChapterCompleted(kiv::String("SaveTeamProfilePlay")));

  stamp = profile.TutorialChaptersVersion();
  profile.Reset();
  EXPECT_NE(profile.TutorialChaptersVersion(), stamp);
  EXPECT_TRUE(profile.CompletedTutorialChapters().empty());
  EXPECT_FALSE(profile.IsTutorialChapterCompleted(kiv::String("Basic_Controls_Save")));

  profile.SetCompletedTutorialChapters(
      {kiv::String("Time_Mode_Save"), kiv::String("Basic_Controls_Save"), kiv::String("TIME_MODE_SAVE")});
  profile.SetTutorialChapterCompleted(kiv::String("Time_Mode_Save"), false);
  EXPECT_TRUE(profile.IsTutorialChapterCompleted(kiv::String("Time_Mode_Save"))) << "one entry is left";
  profile.SetTutorialChapterCompleted(kiv::String("Time_Mode_Save"), false);
  EXPECT_FALSE(profile.IsTutorialChapterCompleted(kiv::String("Time_Mode_Save")));
  EXPECT_EQ(Chapters(profile), std::vector<std::string>{"Basic_Controls_Save"});
  // Stamps are not shared between profiles.
  EXPECT_NE(PlayerProfile().TutorialChaptersVersion(), profile.TutorialChaptersVersion());
}

}  // namespace
