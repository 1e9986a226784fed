// The menu world's world map: the controller it holds, its location switches and the level select
// as the map reaches it (only while the level select is the top screen of the base layer).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/GameState.h"
#include "MenuLevel/MenuMapController.h"
#include "testkit/ScreenHarness.h"

namespace {

TEST(MenuWorldMap, TheWorldHoldsAnUnbuiltMapAndSwitchesLocationsWithinTheFour) {
  MenuWorld world(nullptr);
  ASSERT_NE(world.map, nullptr);
  EXPECT_EQ(world.map->GetState(), MenuMapController::State::Undefined);
  EXPECT_FALSE(world.map->IsActive());
  world.PreviousLocation();
  EXPECT_EQ(world.shownLocation, 0);
  world.NextLocation(0);
  world.NextLocation(0);
  EXPECT_EQ(world.shownLocation, 2);
  world.PreviousLocation();
  EXPECT_EQ(world.shownLocation, 1);
  world.shownLocation = MenuWorld::kLastLocation;
  world.NextLocation(1);
  EXPECT_EQ(world.shownLocation, MenuWorld::kLastLocation);
}

TEST(MenuWorldMap, TheMapWritesIntoTheLevelSelectOnlyWhileItIsOnTop) {
  testkit::ScreenHarness h;
  MenuWorld world(nullptr);
  MenuMapScreen& screen = *world.mapScreen;
  auto levelSelect = std::make_shared<GS_LevelSelect>();
  h.Screens().QueueScreen(levelSelect, 0);
  h.Frame();
  ASSERT_TRUE(screen.IsOnTop());
  screen.QueueStarLockSequence(4);
  screen.QueueStarLockSequence(7);
  screen.QueueStarLockSequence(4);
  EXPECT_EQ(levelSelect->starLockQueue, (std::vector<std::int32_t>{4, 7}));
  screen.SetStarLockMarkers({StarLockMarker{4, 6, 10, 20, {1, 2, 3, 4}}});
  ASSERT_EQ(levelSelect->starLockMarkers.size(), 1u);
  EXPECT_EQ(levelSelect->starLockMarkers[0].starsNeeded, 6);
  screen.SetGuiVisible(false);
  EXPECT_FALSE(levelSelect->guiVisible);
  EXPECT_FALSE(screen.IsGuiVisible());
  screen.PlayStarLockSequences();
  // Mission 4's lock played; mission 7 has no record and stays pending.
  EXPECT_EQ(levelSelect->starLockQueue, std::vector<std::int32_t>{7});
  EXPECT_TRUE(levelSelect->starLockMarkers.empty());

  // Another screen over it on the base layer: nothing reaches it.
  h.Screens().QueueScreen(std::make_shared<GameState>(13, "menu", 7), 0);
  h.Frame();
  EXPECT_FALSE(screen.IsOnTop());
  screen.QueueStarLockSequence(9);
  screen.SetGuiVisible(true);
  EXPECT_EQ(levelSelect->starLockQueue, std::vector<std::int32_t>{7});
  EXPECT_FALSE(levelSelect->guiVisible);
}

}  // namespace
