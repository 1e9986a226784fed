// Pause and return: what a pause tells and drops, and the not-enough-space message on return at the
// edge of 10 MiB.
#include <gtest/gtest.h>

#include <cstdint>

#include "Characters/GameEventHub.h"
#include "Game/Game.h"
#include "GameFixture.h"
#include "GameStates/StartupScreens.h"
#include "Screens/ScreenManager.h"
#include "ios/GameBridge.h"

namespace {

class GamePauseTest : public GameStage {};

TEST_F(GamePauseTest, OnlyAReturnFromAPauseLooksAtTheFreeSpace) {
  struct Case {
    std::uint64_t free;
    bool pause;
    std::size_t messages;
  };
  for (const Case& c : {Case{10485760, true, 1}, Case{10485761, true, 0}, Case{0, false, 0}}) {
    freeSpace_ = c.free;
    Game game;
    if (c.pause) game.Pause();
    game.OnBecomeActive();
    EXPECT_EQ(GameEventHub::Instance()->Pending(), c.messages) << c.free;
    EXPECT_FALSE(game.paused);
  }
}

// A screen that counts its activations.
struct CountingScreen : GameState {
  CountingScreen() : GameState(77) {}
  void OnActivate(std::int32_t) override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  int activations = 0, deactivations = 0;
};

TEST_F(GamePauseTest, ThePauseDeactivatesTheTopScreenAndTheReturnActivatesItAgain) {
  Game game;
  game.Start();
  auto screen = std::make_shared<CountingScreen>();
  game.GetScreenManager()->Layer(0).Flush();
  game.GetScreenManager()->QueueScreen(screen, 0);
  game.GetScreenManager()->Update(0);
  ASSERT_EQ(screen->activations, 1);
  game.Pause();
  game.Pause();
  EXPECT_EQ(screen->deactivations, 1);
  game.Suspend();
  EXPECT_FALSE(GameBridge::IsIdleTimerDisabled());
  game.applicationMode = 4;
  game.Resume();
  game.OnBecomeActive();
  EXPECT_EQ(screen->activations, 2);
  EXPECT_TRUE(GameBridge::IsIdleTimerDisabled());
  EXPECT_FALSE(GameBridge::IsRotationAllowed());  // gameplay keeps the rotation locked
  game.Shutdown();
}

}  // namespace
