// The tutorial manager as the screens' hooks: a skip with progress saving records the chapter in
// the player's profile once; a skip without it and a start record nothing; the hooks fall back to the
// absent ones when the manager goes. A goal row showing a timed goal raises the manager's flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GUI/Missions/MissionGoalRow.h"
#include "GameLevel/LevelDefinition.h"
#include "GameStates/TutorialHooks.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/FakeVideo.h"
#include "testkit/GuiFixture.h"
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

TEST(MgrTutorial, ACharacterChapterStartsForCharactersOneToEightUnlessCompleted) {
  ProfileManager profiles;
  profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String("Character_Type_Save_Gorran"), true);
  MgrTutorial tutorial;
  testkit::LogCapture log;
  for (const std::int32_t character : {0, 1, 2, 8, 9, -1}) TutorialHooks::Get().StartCharacterChapter(character);
  const std::vector<std::string> expected = {"'Character_Type_Save_Brusk' cannot start",
                                             "'Character_Type_Save_Torvek' cannot start"};
  for (const std::string& line : expected) EXPECT_EQ(log.Count(line), 1u) << line;
  EXPECT_EQ(log.Count("cannot start"), 2u) << "not the hero, not Gorran's completed chapter, not beyond 8";
}

TEST(MgrTutorial, AGoalRowShowingADistanceIn60SecondsRaisesTheTimedGoalFlag) {
  testkit::FakeVideo video;
  testkit::GuiObjects gui;
  MgrTutorial tutorial;
  EXPECT_FALSE(tutorial.timedGoal);
  auto objective = std::make_shared<ScrollContainer>();
  objective->SetName(kiv::String("mc_objective"));
  for (const char* name : {"Goal", "value", "meter", "goal for", "goal time", "goal seconds", "goal using"}) {
    auto label = std::make_shared<LabelWidget>();
    label->SetName(kiv::String(name));
    objective->AddChild(label);
  }
  auto item = std::make_shared<StackContainer>();
  item->SetName(kiv::String("ref_item"));
  item->AddChild(objective);
  auto row = std::make_shared<StackContainer>();
  row->AddChild(item);
  MissionGoalRow goals;
  goals.Bind(row, 1);
  StarGoal collect;
  collect.type = 0;
  collect.n = 50;
  goals.SetGoal(collect);
  EXPECT_FALSE(tutorial.timedGoal) << "no time limit";
  StarGoal distance;
  distance.type = 3;
  distance.n = 500;
  distance.timeS = 60;
  distance.noTime = false;
  goals.SetGoal(distance);
  EXPECT_TRUE(tutorial.timedGoal);
}

}  // namespace
