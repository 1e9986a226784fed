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
#include "testkit/LogCapture.h"

namespace {

class GameScriptTimeTest : public testkit::GameStage {
 protected:
  GameScriptTimeTest() : game_([this] { return now_; }), level_(game_.Services().Level(), nullptr, true) {
    game_.lastFrameTime = now_;
    ScriptApi::RegisterCoreFunctions(vm_);
    ScriptApi::RegisterGameFunctions(vm_);
  }
  // One frame of `micros` real time; the game time it gave.
  std::int64_t Frame(std::int64_t micros) {
    now_ += micros;
    game_.Update();
    return game_.frameClock.gameUs;
  }
  bool Changing() {
    EXPECT_EQ(vm_.DoString(kiv::String("changing = IsTimeSpeedChanging()")), 0);
    lua_getglobal(vm_.state, "changing");
    const bool value = lua_toboolean(vm_.state, -1) != 0;
    lua_pop(vm_.state, 1);
    return value;
  }
  void Script(const char* text) { ASSERT_EQ(vm_.DoString(kiv::String(text)), 0) << text; }

  std::int64_t now_ = 50'000'000;
  Game game_;
  // The scripts reach the game through the level that runs them.
  GameLevel level_;
  LuaVM vm_;
};

TEST_F(GameScriptTimeTest, SlowMotionSetsTheScaleAndOnlyTheStopRunsTheRampBack) {
  EXPECT_FALSE(Changing()) << "a ramp that never ran is not changing the speed";
  Script("_StartSlowMotion(25, 400)");
  EXPECT_FLOAT_EQ(game_.timeScaleRamp.base, 0.25f);
  EXPECT_FLOAT_EQ(game_.timeScaleRamp.target, 0.25f);
  EXPECT_FALSE(game_.timeScaleRamp.active);
  EXPECT_EQ(Frame(20'000), 20'000) << "no ramp runs: the speed stays";

  game_.timeScaleRamp.current = 0.25f;
  Script("_StopSlowMotion(200)");
  EXPECT_TRUE(game_.timeScaleRamp.active);
  EXPECT_EQ(game_.timeScaleRamp.hold, -1);
  EXPECT_FLOAT_EQ(game_.timeScaleRamp.current, 1.0f);
  EXPECT_TRUE(Changing());
  // Ramp-in, hold and ramp-out add up to 399 ms.
  for (int i = 0; i < 19; ++i) Frame(20'000);
  EXPECT_TRUE(Changing());
  Frame(20'000);
  EXPECT_FALSE(Changing());
}

// Two ramps of two billion milliseconds: their sum does not fit 32 bits, and the ramp still runs.
TEST_F(GameScriptTimeTest, ALongStopRampKeepsChangingTheSpeedUntilItsEnd) {
  Script("StopSlowMotion(2000000000)");
  EXPECT_TRUE(Changing());
  EXPECT_EQ(Frame(20'000), 20'000) << "from 1 back to 1: the speed stays";
  EXPECT_TRUE(Changing());
  EXPECT_TRUE(game_.timeScaleRamp.active);
}

TEST_F(GameScriptTimeTest, TimeOverrideMovesTheTweenOnlyWhileTheGameAcceptsIt) {
  Script("TimeOverride(0.5, 0)");
  EXPECT_EQ(Frame(20'000), 10'000);
  EXPECT_FALSE(Changing());
  Script("TimeOverride(1, 100)");
  EXPECT_TRUE(Changing());
  EXPECT_EQ(game_.timeScaleTween.duration, 100);
  Script("TimeOverride(0.25, -5)");  // a negative duration is none: at once
  EXPECT_FLOAT_EQ(game_.timeScaleTween.current, 0.25f);
  game_.timeScaleAllowed = false;
  Script("TimeOverride(1, 0)");
  EXPECT_FLOAT_EQ(game_.timeScaleTween.current, 0.25f);
}

// A scale or duration that is not a finite number is ignored with a line naming the script: the
// speed set before stays, and the game's time goes on (a NaN scale read as 0 would stop it for good).
TEST_F(GameScriptTimeTest, TimeOverrideIgnoresNumbersThatAreNotFinite) {
  testkit::LogCapture log;
  Script("TimeOverride(0.5, 0)");
  for (const char* call : {"TimeOverride(0/0, 0)", "TimeOverride(1/0, 0)", "TimeOverride(0.25, 1/0)",
                           "TimeOverride(-1/0, -1/0)", "TimeOverride(1e300, 100)"}) {
    log.Clear();
    ASSERT_EQ(vm_.DoString(kiv::String(call), "speed_script"), 0) << call;
    EXPECT_EQ(game_.CurrentTimeScale(), 0.5f) << call;
    EXPECT_FALSE(Changing()) << call;
    EXPECT_EQ(log.Count("speed_script"), 1u) << call << ": one line naming the script";
  }
  EXPECT_EQ(Frame(20'000), 10'000) << "the game's time runs at the speed set before";
  Script("TimeOverride(1, 0)");
  EXPECT_EQ(game_.CurrentTimeScale(), 1.0f) << "a finite call after them still applies";
}

TEST_F(GameScriptTimeTest, CinematicsSwitchTheApplicationMode) {
  game_.SetAppModeFlag(AppModeFlag::kGameplay, true);
  ASSERT_EQ(game_.applicationMode, kiv::Application::kAppModeGameplay);
  Script("CinematicStart()");
  EXPECT_EQ(game_.applicationMode, kiv::Application::kAppModeCinematic);
  Script("CinematicEnd()");
  EXPECT_EQ(game_.applicationMode, kiv::Application::kAppModeGameplay);
}

}  // namespace
