// What the game gives the script functions: the game speed the slow-motion and time-override
// scripts drive (through the script functions themselves, in a level the game composed), and the
// cinematic flag.
#include <gtest/gtest.h>

#include <lua.h>

#include <cstdint>

#include "Game/Game.h"
#include "GameComposition/ComposeGameServices.h"
#include "GameLevel/GameLevel.h"
#include "ScriptApi/ScriptApi.h"
#include "Script/LuaVM.h"
#include "testkit/GameStage.h"

namespace {

class GameScriptHooksTest : public testkit::GameStage {
 protected:
  GameScriptHooksTest() : game([this] { return now; }), level(game.Services().Level(), nullptr, true) {
    game.lastFrameTime = now;
    ScriptApi::RegisterCoreFunctions(vm);
    ScriptApi::RegisterGameFunctions(vm);
  }
  // One frame of `micros` real time; the game time it gave.
  std::int64_t Frame(std::int64_t micros) {
    now += micros;
    game.Update();
    return game.frame_clock.game_us;
  }
  bool Changing() {
    EXPECT_EQ(vm.DoString(kiv::String("changing = IsTimeSpeedChanging()")), 0);
    lua_getglobal(vm.state, "changing");
    const bool value = lua_toboolean(vm.state, -1) != 0;
    lua_pop(vm.state, 1);
    return value;
  }
  void Script(const char* text) { ASSERT_EQ(vm.DoString(kiv::String(text)), 0) << text; }

  std::int64_t now = 50'000'000;
  Game game;
  // The scripts reach the game through the level that runs them.
  GameLevel level;
  LuaVM vm;
};

TEST_F(GameScriptHooksTest, SlowMotionSetsTheScaleAndOnlyTheStopRunsTheRampBack) {
  EXPECT_FALSE(Changing()) << "a ramp that never ran is not changing the speed";
  Script("_StartSlowMotion(25, 400)");
  EXPECT_FLOAT_EQ(game.timeScaleRamp.base, 0.25f);
  EXPECT_FLOAT_EQ(game.timeScaleRamp.target, 0.25f);
  EXPECT_FALSE(game.timeScaleRamp.active);
  EXPECT_EQ(Frame(20'000), 20'000) << "no ramp runs: the speed stays";

  game.timeScaleRamp.current = 0.25f;
  Script("_StopSlowMotion(200)");
  EXPECT_TRUE(game.timeScaleRamp.active);
  EXPECT_EQ(game.timeScaleRamp.hold, -1);
  EXPECT_FLOAT_EQ(game.timeScaleRamp.current, 1.0f);
  EXPECT_TRUE(Changing());
  // Ramp-in, hold and ramp-out add up to 399 ms.
  for (int i = 0; i < 19; ++i) Frame(20'000);
  EXPECT_TRUE(Changing());
  Frame(20'000);
  EXPECT_FALSE(Changing());
}

// Two ramps of two billion milliseconds: their sum does not fit 32 bits, and the ramp still runs.
TEST_F(GameScriptHooksTest, ALongStopRampKeepsChangingTheSpeedUntilItsEnd) {
  Script("StopSlowMotion(2000000000)");
  EXPECT_TRUE(Changing());
  EXPECT_EQ(Frame(20'000), 20'000) << "from 1 back to 1: the speed stays";
  EXPECT_TRUE(Changing());
  EXPECT_TRUE(game.timeScaleRamp.active);
}

TEST_F(GameScriptHooksTest, TimeOverrideMovesTheTweenOnlyWhileTheGameAcceptsIt) {
  Script("TimeOverride(0.5, 0)");
  EXPECT_EQ(Frame(20'000), 10'000);
  EXPECT_FALSE(Changing());
  Script("TimeOverride(1, 100)");
  EXPECT_TRUE(Changing());
  EXPECT_EQ(game.timeScaleTween.duration, 100);
  Script("TimeOverride(0.25, -5)");  // a negative duration is none: at once
  EXPECT_FLOAT_EQ(game.timeScaleTween.current, 0.25f);
  game.timeScaleAllowed = false;
  Script("TimeOverride(1, 0)");
  EXPECT_FLOAT_EQ(game.timeScaleTween.current, 0.25f);
}

// A scale or duration that is not a finite number reads as the default (0): the game's speed stays a
// number, and the change is at once.
TEST_F(GameScriptHooksTest, TimeOverrideReadsNumbersThatAreNotFiniteAsZero) {
  Script("TimeOverride(0/0, 0)");
  EXPECT_EQ(game.CurrentTimeScale(), 0.0f);
  Script("TimeOverride(0.5, 1/0)");
  EXPECT_FALSE(Changing()) << "no duration";
  EXPECT_EQ(game.CurrentTimeScale(), 0.5f);
  Script("TimeOverride(1/0, -1/0)");
  EXPECT_EQ(game.CurrentTimeScale(), 0.0f);
  EXPECT_EQ(Frame(20'000), 0);
}

TEST_F(GameScriptHooksTest, CinematicsSwitchTheApplicationMode) {
  game.SetAppModeFlag(AppModeFlag::kGameplay, true);
  ASSERT_EQ(game.applicationMode, kiv::Application::kAppModeGameplay);
  Script("CinematicStart()");
  EXPECT_EQ(game.applicationMode, kiv::Application::kAppModeCinematic);
  Script("CinematicEnd()");
  EXPECT_EQ(game.applicationMode, kiv::Application::kAppModeGameplay);
}

}  // namespace
