// The tutorial manager as the screens' hooks: a skip with progress saving records the chapter in
// the player's profile once; a skip without it and a start record nothing; the hooks fall back to the
// absent ones when the manager goes.
#include <gtest/gtest.h>

#include <vector>

#include "GameStates/TutorialHooks.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "testkit/LogCapture.h"
#include "tutorial/MgrTutorial.h"

namespace {

TEST(MgrTutorial, ASkipWithSavingRecordsTheChapterOnceAndAStartRecordsNothing) {
  ProfileManager profiles;
  PlayerProfile& profile = *profiles.GetProfile();
  {
    MgrTutorial tutorial;
    EXPECT_EQ(&TutorialHooks::Get(), &tutorial);
    TutorialHooks::Get().StartChapter(kiv::String("Basic_Controls_Save"));
    TutorialHooks::Get().SkipChapter(kiv::String("Basic_Controls_Save"), 0);
    EXPECT_TRUE(profile.completedTutorialChapters.empty());
    TutorialHooks::Get().SkipChapter(kiv::String("Basic_Controls_Save"), 1);
    TutorialHooks::Get().SkipChapter(kiv::String("Basic_Controls_Save"), 1);
    EXPECT_EQ(profile.completedTutorialChapters, std::vector<kiv::String>{kiv::String("Basic_Controls_Save")});
  }
  testkit::LogCapture log;
  TutorialHooks::Get().SkipChapter(kiv::String("Other"), 1);
  EXPECT_EQ(profile.completedTutorialChapters.size(), 1u) << "the absent hooks record nothing";
  EXPECT_EQ(log.Count("no tutorial manager: cannot skip the chapter 'Other'"), 1u);
}

}  // namespace
