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
#include "GameLevel/GameTime.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/LevelAssembly.h"
#include "GameLevel/LevelContent.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/RunScreens.h"
#include "GameLevel/RunMode.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace {

// These texts must match what the null objects log. A check for zero lines would still pass if a
// text no longer matched, so each one is also expected exactly once somewhere below.
constexpr const char* kNoBoosters = "no booster service: boosters off";
constexpr const char* kNoHud = "no HUD service: HUD off";
constexpr const char* kNoBuddies = "no buddy service: buddies off";
constexpr const char* kNoContent = "no level content service: entities off";
constexpr const char* kNoAssembly = "no level assembly service: managers off";
constexpr const char* kNoRecords = "no run records service: records off";
constexpr const char* kNoScreens = "no screen service: run screens off";
constexpr const char* kNoTime = "no game time service: game time off";
constexpr const char* kNoMode = "no run-mode service: game modes off";
constexpr const char* kNoRunner = "no runner service: runner off";

// A gameplay level of the given roles, loaded and run for a number of frames (the level updates
// the boosters every frame of its run), then asked by its entities' way: the lines saying the
// boosters are absent after the frames and after the questions.
std::pair<std::size_t, std::size_t> BoosterLinesOfARun(const ComposeOptions& roles, int frames) {
  // The capture starts before the harness exists, so lines logged while composing and loading are
  // counted too.
  testkit::LogCapture log;
  testkit::LevelHarness harness(roles);
  testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
  testkit::SceneFolder scene("level");
  testkit::LevelHarness::AddLevelDef(scene);
  EXPECT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
  harness.Frames(frames);
  // Taken before the questions below, so that a line caused by the frames can be told from one
  // caused by asking.
  const std::size_t afterFrames = log.Count(kNoBoosters);
  std::int32_t type = -1;
  EXPECT_FALSE(harness.Level().Boosters().HasActiveBooster(BoosterControl::kSpring));
  // The answer is not checked, as this call only has to reach the role.
  harness.Level().Boosters().ParseBoosterType(kiv::String("Magnet"), type);
  harness.DestroyLevel();
  // The second count is read after the level is destroyed, so it also covers whatever the teardown
  // logs.
  return {afterFrames, log.Count(kNoBoosters)};
}

TEST(ComposeGameServicesTest, ALevelRunWithoutBoostersSaysSoOnceAndOneWithThemSaysNothing) {
  // Starts from the harness's usual roles and switches off just one, so a difference in the log
  // comes from the boosters.
  ComposeOptions without = testkit::LevelHarness::kLevelRoles;
  without.withBoosters = false;
  using Lines = std::pair<std::size_t, std::size_t>;
  struct Case {
    const char* name;
    ComposeOptions roles;
    int frames;
    Lines lines;
  };
  // One frame and thirty give the same {1, 1}: the line appears during the frames, and neither
  // more frames nor the questions add another. With the boosters composed both counts stay 0.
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
  NullRunMode mode;
  NullRunner runner;
  // The starting value is arbitrary but recognisable: it has to survive the failed parses, which
  // shows that the output is left alone.
  std::int32_t type = 5;
  const float position[3] = {1, 2, 3};
  // Three rounds over the same objects: a role that logged on each call, or once per method, would
  // exceed the single line expected below.
  for (int i = 0; i < 3; ++i) {
    boosters.Update(16);
    EXPECT_FALSE(boosters.HasActiveBooster(BoosterControl::kTimeFreeze));
    EXPECT_FALSE(boosters.ParseBoosterType(kiv::String("Magnet"), type));
    EXPECT_TRUE(boosters.SpawnableBoosterIcons().empty());
    hud.SetBoosterTimer(position, 0.5f);
    hud.RefreshBoosterButtons();
    // An output preset to a value the call would not plausibly give, so that a write by the null
    // object shows up. The state, health, bonus and position outputs below are preset for the same
    // reason.
    float seconds = -1.0f;
    EXPECT_EQ(buddies.LengthenBooster(8, seconds), nullptr);
    EXPECT_EQ(seconds, -1.0f);
    // No game mode, no camera manager, no token, no boss; depth of field and the pause menu allowed.
    EXPECT_EQ(mode.MakeCameraObserver(), nullptr);
    EXPECT_EQ(mode.AddTimerFreeze(), 0);
    EXPECT_EQ(mode.CurrentBoss(), nullptr);
    EXPECT_EQ(mode.GoalsMode(), 0);
    // These two answer true, unlike the other yes-or-no questions to this role: an absent game
    // mode must not switch off what the level allows by default.
    EXPECT_TRUE(mode.MiniGameAllowsDepthOfField());
    EXPECT_TRUE(mode.GameModeSlotEnabled());
    std::int32_t state = -1;
    std::uint32_t full = 7, left = 7;
    EXPECT_FALSE(mode.MiniGameState(state));
    EXPECT_FALSE(mode.BossHealth(full, left));
    EXPECT_FALSE(mode.RunEndPending());
    mode.DeclineRevive(1);
    hud.ShowBossHealth(2, 3);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(full, 7u);
    EXPECT_FALSE(buddies.IsAbilityEffective(18));
    EXPECT_EQ(buddies.BuddyCloneType(), nullptr);
    float bonus = -1.0f;
    std::function<void()> useCharge;
    EXPECT_FALSE(buddies.MagnetRadiusAbility(bonus, useCharge));
    // An empty std::function tests as false, so this checks that no callback was handed out along
    // with the refusal.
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
    // Requests return nothing, so these calls only show that an absent runner accepts them and
    // drops them quietly.
    runner.RequestContact(std::make_unique<Parameters>(), 3);
    runner.RequestLaunch(5, Runner::Launch{});
  }
  EXPECT_EQ(type, 5) << "an absent booster side names no type";
  EXPECT_EQ(log.Count(kNoBoosters), 1u);
  EXPECT_EQ(log.Count(kNoHud), 1u);
  EXPECT_EQ(log.Count(kNoBuddies), 1u);
  // The screen and time objects are only made further down, so these zeros show that the roles
  // above do not log in their name.
  EXPECT_EQ(log.Count(kNoScreens), 0u) << "not reached yet";
  EXPECT_EQ(log.Count(kNoTime), 0u) << "not reached yet";

  // The screens and the game make nothing, open nothing and hold nothing; the game's speed stays 1
  // and accepts changes.
  NullRunScreens screens;
  NullGameTime time;
  for (int i = 0; i < 3; ++i) {
    screens.OpenRevivePopUp(ReviveOffer());
    EXPECT_EQ(screens.MakeResultScreen(true), nullptr);
    EXPECT_EQ(screens.MakePauseMenu(std::make_shared<std::int32_t>(0)), nullptr);
    EXPECT_EQ(screens.MakeRewardList({}), nullptr);
    EXPECT_FALSE(screens.IsPopUpOpen(2, 2));
    EXPECT_EQ(screens.MakeGiftPopUp(nullptr, true), nullptr);
    screens.ShowTutorialPopUp(kiv::String("jump"));
    // The request is accepted but has no effect: the scale asked for is 0.5, and the next line
    // still reads 1.
    time.SetTimeScale(100, true, 0.5f, 0.5f);
    EXPECT_EQ(time.TimeScale(), 1.0f);
    EXPECT_TRUE(time.AcceptsTimeScale());
    EXPECT_FALSE(time.IsTimeSpeedChanging());
    EXPECT_FALSE(time.TakeResetGiftFlag());
    EXPECT_FALSE(time.ResetClasses()) << "no game holds levels";
    time.PlaySound(kiv::String("ui_select"));
  }
  EXPECT_EQ(log.Count(kNoScreens), 1u);
  EXPECT_EQ(log.Count(kNoTime), 1u);
  EXPECT_EQ(log.Count(kNoMode), 1u);
  EXPECT_EQ(log.Count(kNoRunner), 1u);
  // A second object of a role says it again: each composition names what it left out.
  NullBoosterControl another;
  // The count rises from 1 to 2, so the memory of having logged belongs to the object and not to
  // its class. A static flag would keep the second object silent.
  another.ClearSkill();
  EXPECT_EQ(log.Count(kNoBoosters), 2u);
}

// The level's own roles left out: no entity, manager, filter or record, whatever is asked how often.
TEST(ComposeGameServicesTest, EachNullLevelRoleNamesItselfOnceAndAnswersAsIfAbsent) {
  testkit::LogCapture log;
  NullLevelContent content;
  NullLevelAssembly assembly;
  NullRunRecords records;
  for (int i = 0; i < 3; ++i) {
    // Declared inside the loop, so each round starts from the same values and a write in any round
    // is caught by the checks below.
    float x = 7.0f, radius = 2.0f, gravity[3] = {1, 2, 3};
    EXPECT_EQ(content.ParticleSystemType(), nullptr);
    EXPECT_FALSE(content.HasLevelDefinition());
    EXPECT_FALSE(content.MainCharacterX(x));
    EXPECT_FALSE(content.CullRadius(nullptr, radius));
    EXPECT_FALSE(content.GlobalGravity(gravity));
    EXPECT_FALSE(content.RenderBackgroundLayers());
    std::shared_ptr<kiv::video::Texture> texture;
    EXPECT_FALSE(content.PostEffectStackTexture(texture)) << "the vignette slot keeps its texture";
    EXPECT_EQ(content.ShadowCamera(nullptr), nullptr);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(radius, 2.0f);
    EXPECT_EQ(gravity[1], 2.0f);
    content.DestroyAllPools();
    // Null is also what the working assembly may return for a slot, so the level has to cope with
    // a manager that is not there.
    EXPECT_EQ(assembly.MakeManager(LevelManagerSlot::kMgrGoals), nullptr);
    EXPECT_EQ(assembly.MakePairFilter(nullptr), nullptr);
    EXPECT_EQ(records.CurrentLevelDefinition(), nullptr);
    EXPECT_EQ(records.FindSequence(kiv::String("L_90001")), nullptr);
    std::int32_t zone = 9;
    EXPECT_FALSE(records.CurrentZoneIndex(zone));
    EXPECT_EQ(zone, 9);
    // The added 5 is dropped: the statistic still reads 0 on the next line, in the later rounds as
    // well.
    records.AddStat(1, 5.0f);
    EXPECT_EQ(records.RunStatistic(1), 0.0f);
  }
  EXPECT_EQ(log.Count(kNoContent), 1u);
  EXPECT_EQ(log.Count(kNoAssembly), 1u);
  EXPECT_EQ(log.Count(kNoRecords), 1u);
}

// The roles served above the composition: the caller's reach the level and are the composed
// services' own; left out, each level gets the composition's one null object.
TEST(ComposeGameServicesTest, TheScreensAndTheGameTimeAreTheCallersOrNullObjects) {
  testkit::LogCapture log;
  // Declared before the services that point to them, so they are destroyed after them.
  testkit::RecordingScreens screens;
  testkit::RecordingTime time;
  ComposeOptions given = testkit::LevelHarness::kLevelRoles;
  given.screens = &screens;
  given.time = &time;
  const std::unique_ptr<RoleServices> composed = ComposeGameServices(given);
  // Addresses are compared, because the role must be the caller's own object and not a stand-alone
  // copy.
  EXPECT_EQ(&composed->Screens(), &screens);
  EXPECT_EQ(&composed->Time(), &time);
  // Level() returns a temporary, but its members are references, so the address taken is that of
  // the service itself.
  EXPECT_EQ(&composed->Level().screens, &screens);
  EXPECT_EQ(&composed->Level().time, &time);

  const std::unique_ptr<RoleServices> bare = ComposeGameServices(testkit::LevelHarness::kLevelRoles);
  EXPECT_EQ(&bare->Level().screens, &bare->Screens());
  EXPECT_EQ(&bare->Level().time, &bare->Time());
  // Each null object is reached twice, once through the accessor and once through the level's
  // references. One line per role in the log then proves that both ways lead to the same object.
  bare->Screens().OpenRevivePopUp(ReviveOffer());
  bare->Level().screens.HideTutorialPopUp();
  bare->Time().SetCinematic(true);
  bare->Level().time.SetOverlayPause();
  EXPECT_EQ(log.Count(kNoScreens), 1u);
  EXPECT_EQ(log.Count(kNoTime), 1u);
  // The calls on the second composition must not reach the caller's objects given to the first
  // one.
  EXPECT_TRUE(screens.offers.empty());
  EXPECT_TRUE(time.cinematic.empty());
}

TEST(ComposeGameServicesTest, TheGameComposesEveryRoleAndTheHarnessLeavesOutTheHud) {
  testkit::LogCapture log;
  {
    // Two runs of a harness level: the first asks for the run's HUD, which is not there.
    testkit::LevelHarness harness;
    harness.UseGameMode();
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    // Both runs load into the same harness, whose services outlive the levels. The second level
    // therefore meets a HUD role that has already logged its line.
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
      harness.Level().StartRun();
      harness.Frames(3);
      EXPECT_EQ(harness.Level().GetGameModeGui(), nullptr);
    }
    EXPECT_EQ(log.Count(kNoHud), 1u) << "said by the first run";
    // Asks the role directly, outside any run's own calls; the count checked after the block must
    // still be 1.
    harness.Services().Hud().RefreshBoosterButtons();
  }
  EXPECT_EQ(log.Count(kNoHud), 1u) << "the harness runs without the HUD";
  // The option not named keeps its default, so the other roles are composed, while the screens and
  // time stay null objects.
  const std::unique_ptr<RoleServices> game = ComposeGameServices({.withInbox = false});
  game->Hud().RefreshBoosterButtons();  // no run: the HUD service finds no HUD and does nothing
  game->Boosters().Update(16);
  float seconds = 0.0f;
  // A null object would answer null here as well, so this does not tell the two apart; the log
  // counts below do.
  EXPECT_EQ(game->Buddies().LengthenBooster(8, seconds), nullptr);
  float x = -1.0f;
  EXPECT_FALSE(game->Runner().X(x)) << "no main character";
  // This does tell them apart: the null buddy role answers null when asked for the clone type.
  EXPECT_NE(game->Buddies().BuddyCloneType(), nullptr);
  EXPECT_EQ(log.Count(kNoHud), 1u);
  EXPECT_EQ(log.Count(kNoBoosters), 0u);
  EXPECT_EQ(log.Count(kNoBuddies), 0u);
  // The level's own roles are always composed: the harness's levels above ran with them.
  EXPECT_EQ(log.Count(kNoContent), 0u);
  EXPECT_EQ(log.Count(kNoAssembly), 0u);
  EXPECT_EQ(log.Count(kNoRecords), 0u);
  EXPECT_EQ(game->Mode().CurrentBoss(), nullptr);  // no level: the game modes find no boss
  EXPECT_EQ(log.Count(kNoMode), 0u);
}

TEST(ComposeGameServicesTest, ALevelComposedWithoutGameModesRunsWithoutAGameModeAndSaysSoOnce) {
  testkit::LogCapture log;
  ComposeOptions roles = testkit::LevelHarness::kLevelRoles;
  roles.withGameModes = false;
  testkit::LevelHarness harness(roles);
  testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
  testkit::SceneFolder scene("level");
  testkit::LevelHarness::AddLevelDef(scene);
  ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
  // Checked before the run starts: the observer would come from the run mode, and the null one
  // makes none.
  EXPECT_EQ(harness.Level().GetCameraObserver(), nullptr) << "no camera priority manager";
  harness.Level().StartRun();
  harness.Frames(5);
  EXPECT_FALSE(harness.Level().GetRunHolder()->IsRunning()) << "no game mode: the run never runs";
  // Loading, starting the run and five frames all reach the absent role, and it still logs a
  // single line.
  EXPECT_EQ(log.Count(kNoMode), 1u);
  // The runner is still composed, so leaving out one role must not silence or replace another.
  EXPECT_EQ(log.Count(kNoRunner), 0u);
}

TEST(ComposeGameServicesTest, ALevelRunWithoutTheBuddiesOrTheRunnerSaysEachOnce) {
  // Two roles are left out together, and each has to log its own line independently of the other.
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
  // The harness reaches the role through the level's reference, so the three questions go to one
  // null object and give one line.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(harness.Level().Runner().X(x));
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(log.Count(kNoRunner), 1u);
  harness.DestroyLevel();
}

}  // namespace
