// The composition's roles: a role left out is a null object that says so once in the log however
// often a level run reaches it; a composed role says nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "GameComposition/ComposeGameServices.h"
#include "Entities/Base/Parameters.h"
#include "Entities/Runner.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/LevelHooks.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace {

constexpr const char* kNoBoosters = "no booster service: boosters off";
constexpr const char* kNoHud = "no HUD service: HUD off";
constexpr const char* kNoBuddies = "no buddy service: buddies off";
constexpr const char* kNoRunner = "no runner service: runner off";

// A gameplay level of the given roles, loaded and run for a number of frames (the level updates
// the boosters every frame of its run), then asked by its entities' way: the lines saying the
// boosters are absent after the frames and after the questions.
std::pair<std::size_t, std::size_t> BoosterLinesOfARun(const ComposeOptions& roles, int frames) {
  testkit::LogCapture log;
  testkit::LevelHarness harness(roles);
  testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
  testkit::SceneFolder scene("level");
  testkit::LevelHarness::AddLevelDef(scene);
  EXPECT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
  harness.Frames(frames);
  const std::size_t afterFrames = log.Count(kNoBoosters);
  std::int32_t type = -1;
  EXPECT_FALSE(harness.Level().Boosters().HasActiveBooster(BoosterControl::kSpring));
  harness.Level().Boosters().ParseBoosterType(kiv::String("Magnet"), type);
  harness.DestroyLevel();
  return {afterFrames, log.Count(kNoBoosters)};
}

TEST(ComposeGameServicesTest, ALevelRunWithoutBoostersSaysSoOnceAndOneWithThemSaysNothing) {
  ComposeOptions without = testkit::LevelHarness::kLevelRoles;
  without.withBoosters = false;
  using Lines = std::pair<std::size_t, std::size_t>;
  struct Case {
    const char* name;
    ComposeOptions roles;
    int frames;
    Lines lines;
  };
  for (const Case& c :
       {Case{"left out, one frame", without, 1, {1, 1}}, Case{"left out, many frames", without, 30, {1, 1}},
        Case{"composed", testkit::LevelHarness::kLevelRoles, 30, {0, 0}}}) {
    EXPECT_EQ(BoosterLinesOfARun(c.roles, c.frames), c.lines) << c.name;
  }
}

TEST(ComposeGameServicesTest, EachNullRoleNamesItselfOnceAndAnswersAsIfAbsent) {
  testkit::LogCapture log;
  NullBoosterControl boosters;
  NullHudControl hud;
  NullBuddyControl buddies;
  NullRunner runner;
  std::int32_t type = 5;
  const float position[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    boosters.Update(16);
    EXPECT_FALSE(boosters.HasActiveBooster(BoosterControl::kTimeFreeze));
    EXPECT_FALSE(boosters.ParseBoosterType(kiv::String("Magnet"), type));
    EXPECT_TRUE(boosters.SpawnableBoosterIcons().empty());
    hud.SetBoosterTimer(position, 0.5f);
    hud.RefreshBoosterButtons();
    float seconds = -1.0f;
    EXPECT_EQ(buddies.LengthenBooster(8, seconds), nullptr);
    EXPECT_EQ(seconds, -1.0f);
    EXPECT_FALSE(buddies.IsAbilityEffective(18));
    EXPECT_EQ(buddies.BuddyCloneType(), nullptr);
    float bonus = -1.0f;
    std::function<void()> useCharge;
    EXPECT_FALSE(buddies.MagnetRadiusAbility(bonus, useCharge));
    EXPECT_FALSE(useCharge);
    EXPECT_FALSE(buddies.EndRunningLastDash());
    buddies.UpdateBuddies(16);
    float x = -1.0f;
    EXPECT_FALSE(runner.X(x));
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(runner.MainCharacter(), nullptr);
    EXPECT_EQ(runner.CurrentState(), Runner::State::kNone);
    bool running = true;
    EXPECT_FALSE(runner.ForwardSpeed(x, running));
    runner.RequestContact(std::make_unique<Parameters>(), 3);
    runner.RequestLaunch(5, Runner::Launch{});
  }
  EXPECT_EQ(type, 5) << "an absent booster side names no type";
  EXPECT_EQ(log.Count(kNoBoosters), 1u);
  EXPECT_EQ(log.Count(kNoHud), 1u);
  EXPECT_EQ(log.Count(kNoBuddies), 1u);
  EXPECT_EQ(log.Count(kNoRunner), 1u);
  // A second object of a role says it again: each composition names what it left out.
  NullBoosterControl another;
  another.ClearSkill();
  EXPECT_EQ(log.Count(kNoBoosters), 2u);
}

TEST(ComposeGameServicesTest, TheGameComposesEveryRoleAndTheHarnessLeavesOutTheHud) {
  testkit::LogCapture log;
  {
    // Two runs of a harness level: the first asks for the run's HUD, which is not there.
    testkit::LevelHarness harness;
    LevelHooks::Instance().makeGameMode = [](GameLevel&) -> std::unique_ptr<LevelGameMode> {
      return std::make_unique<testkit::PlainGameMode>();
    };
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
      harness.Level().StartRun();
      harness.Frames(3);
      EXPECT_EQ(harness.Level().GetGameModeGui(), nullptr);
    }
    EXPECT_EQ(log.Count(kNoHud), 1u) << "said by the first run";
    harness.Services().Hud().RefreshBoosterButtons();
  }
  EXPECT_EQ(log.Count(kNoHud), 1u) << "the harness runs without the HUD";
  const std::unique_ptr<RoleServices> game = ComposeGameServices({.withInbox = false});
  game->Hud().RefreshBoosterButtons();  // no run: the HUD service finds no HUD and does nothing
  game->Boosters().Update(16);
  float seconds = 0.0f;
  EXPECT_EQ(game->Buddies().LengthenBooster(8, seconds), nullptr);
  float x = -1.0f;
  EXPECT_FALSE(game->Runner().X(x)) << "no main character";
  EXPECT_NE(game->Buddies().BuddyCloneType(), nullptr);
  EXPECT_EQ(log.Count(kNoHud), 1u);
  EXPECT_EQ(log.Count(kNoBoosters), 0u);
  EXPECT_EQ(log.Count(kNoBuddies), 0u);
  EXPECT_EQ(log.Count(kNoRunner), 0u);
}

TEST(ComposeGameServicesTest, ALevelRunWithoutTheBuddiesOrTheRunnerSaysEachOnce) {
  ComposeOptions without = testkit::LevelHarness::kLevelRoles;
  without.withBuddies = false;
  without.withRunner = false;
  testkit::LogCapture log;
  testkit::LevelHarness harness(without);
  testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
  testkit::SceneFolder scene("level");
  testkit::LevelHarness::AddLevelDef(scene);
  ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
  harness.Frames(10);  // the level prepares and updates its buddies
  EXPECT_EQ(log.Count(kNoBuddies), 1u);
  float x = -1.0f;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(harness.Level().Runner().X(x));
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(log.Count(kNoRunner), 1u);
  harness.DestroyLevel();
}

}  // namespace
