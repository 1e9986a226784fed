// The star-goal bars: stars completed as their targets are reached (one sound per frame), segments
// filled in order, the perfect-run and time rules failing a bar, another runner disabling it, and
// the widgets a scene lacks.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Boosters/BoosterControlService.h"
#include "Characters/CharactersManager.h"
#include "GUI/HUD/HUDGoalProgressBar.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelAssembly.h"
#include "GameLevel/LevelContent.h"
#include "GameLevel/RunRecords.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/GameModesService.h"
#include "HudTree.h"
#include "Profile/MgrStatistics.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/RoleFakes.h"

namespace {

using hud_test::Get;
using hud_test::Make;

// Two uses depend on this list: it supplies the children of both icon boxes, and the finish-line
// test walks it to check that no icon is shown. An icon missing here would be neither built nor
// checked.
const char* const kIcons[] = {"m_collect_x_rings", "m_perfect_run",    "m_defeat_boss_taking_no_damage",
                              "m_reach_distance",  "m_kill_x_enemies", "m_collect_all_rings",
                              "m_defeat_boss"};

// Called twice per bar, for the enabled and the disabled box, so every icon name occurs twice in
// the tree.
std::shared_ptr<StackContainer> Icons(const char* name) {
  auto box = Make<StackContainer>(name);
  for (const char* icon : kIcons) box->AddChild(Make<StackContainer>(icon));
  return box;
}

// Stars are numbered from 0, like the indices passed to CompleteStar. The temporary string behind
// c_str() lives until the whole return expression ends, so the name stays valid during the outer
// Make call.
std::shared_ptr<StackContainer> Star(int n) {
  return Make<StackContainer>(
      ("mc_star_" + std::to_string(n)).c_str(),
      {Make<StackContainer>("mc_star", {Make<SequenceContainer>("sc_completed"), Make<StackContainer>("mc_disabled"),
                                        Make<SequenceContainer>("sc_failed")}),
       Make<SequenceContainer>("sc_star_glow"),
       Make<StackContainer>("mc_text", {Make<LabelWidget>("txt_enabled"), Make<LabelWidget>("txt_disabled")})});
}

// Numbered from 0 like the stars; the bar pairs star n with segment n.
std::shared_ptr<StackContainer> Segment(int n) {
  return Make<StackContainer>(("hc_progress_bar_" + std::to_string(n)).c_str(),
                              {Make<StackContainer>("g_current"), Make<StackContainer>("hs_spring"),
                               Make<SequenceContainer>("sc_hide", {Make<MovieWidget>("m1")})});
}

// A bar with `stars` stars and `segments` segments.
std::shared_ptr<StackContainer> Bar(int stars = 3, int segments = 3) {
  // Children are numbered without gaps, so passing fewer stars or segments cuts the sequence off
  // at its end, which is how the binding test gets its short bars.
  auto starBox = Make<StackContainer>("mc_stars");
  for (int i = 0; i < stars; ++i) starBox->AddChild(Star(i));
  auto barBox = Make<StackContainer>("mc_progress_bars");
  for (int i = 0; i < segments; ++i) barBox->AddChild(Segment(i));
  return Make<StackContainer>(
      "progress_bar_1",
      {Icons("mc_mission_icon"), Icons("mc_mission_icon_disabled"),
       Make<StackContainer>("mc_icon_bg", {Make<StackContainer>("m_bg_active"), Make<StackContainer>("m_bg_failed"),
                                           Make<StackContainer>("m_bg_disabled")}),
       starBox, barBox});
}

// The other StarGoal fields keep their defaults, which do not disable the bar for the runner these
// tests use. Tests about runner or time limits set those fields afterwards.
StarGoal Goal(std::int32_t type, std::int32_t n) {
  StarGoal goal;
  goal.type = type;
  goal.n = n;
  return goal;
}

// The bars receive only a root and time_, yet they react to stats_ and roster_. Both therefore
// belong to the fixture and outlive the bars, and a test that builds several bars in a loop shares
// one set of statistics between them.
class HUDGoalProgressBarTest : public testkit::GuiFixture {
 protected:
  // Star states as the tests read them: 1 is pending, 2 completed, 3 failed.
  static std::vector<std::int32_t> States(const HUDGoalProgressBar& bar) {
    std::vector<std::int32_t> states;
    for (const MissionHudItem& star : bar.stars) states.push_back(star.state);
    return states;
  }
  // How full each segment is, counted from its own start and not from the start of the bar:
  // progress 120 over totals 50, 50, 100 reads 50, 50, 20.
  static std::vector<std::uint32_t> Values(const HUDGoalProgressBar& bar) {
    std::vector<std::uint32_t> values;
    for (const TimedProgressBar& segment : bar.segments) values.push_back(segment.elapsed);
    return values;
  }
  // Searches below path0 and not from the root, because an icon name exists in both icon boxes.
  // The name must exist below path0, since the result is dereferenced directly.
  static bool Shown(const WidgetContainer& root, const char* path0, const char* name) {
    return Get<WidgetContainer>(root, path0).FindDescendant(kiv::String(name))->IsVisible();
  }

  testkit::RecordingTime time_;
  // An alias for the sounds recorded by time_, declared after it because members are initialised
  // in declaration order.
  std::vector<std::string>& sounds_ = time_.sounds;
  MgrStatistics stats_{true};  // a run counts
  CharactersManager roster_;
};

TEST_F(HUDGoalProgressBarTest, TwoStarsReachedInOneFrameCompleteWithOneSoundAndFillTheSegmentsInOrder) {
  const auto root = Bar();
  HUDGoalProgressBar bar(root, time_);
  bar.SetGoals({Goal(0, 50), Goal(0, 100), Goal(0, 200)});
  ASSERT_EQ(bar.stars.size(), 3u);
  // A segment's total is the distance from the previous target to its own: 50 - 0, 100 - 50, 200 -
  // 100.
  EXPECT_EQ(bar.segments[0].total, 50u);
  EXPECT_EQ(bar.segments[1].total, 50u);
  EXPECT_EQ(bar.segments[2].total, 100u);
  EXPECT_TRUE(Shown(*root, "mc_mission_icon", "m_collect_x_rings"));
  EXPECT_FALSE(Shown(*root, "mc_mission_icon", "m_reach_distance"));
  EXPECT_EQ(std::string(bar.stars[1].labelActive->GetText().View()), "100");
  // 120 passes the targets 50 and 100 in a single step but not 200, so two stars complete in the
  // same Update and must share one sound.
  stats_.AddStat(2, 120.0f);
  bar.Update();
  EXPECT_EQ(States(bar), (std::vector<std::int32_t>{2, 2, 1}));
  EXPECT_EQ(sounds_, std::vector<std::string>{"ui_goalCollectStar"});
  EXPECT_EQ(Values(bar), (std::vector<std::uint32_t>{50, 50, 20}));
  EXPECT_FALSE(bar.stars[0].pending->IsVisible());
  EXPECT_TRUE(bar.stars[0].glow->IsVisible());
  bar.Update();  // nothing new: no second sound
  EXPECT_EQ(sounds_.size(), 1u);
  // Takes the count well past the last target of 200. The last segment has to stop at its total of
  // 100, and the one new star adds one more sound.
  stats_.AddStat(2, 500.0f);
  bar.Update();
  EXPECT_EQ(States(bar), (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(Values(bar), (std::vector<std::uint32_t>{50, 50, 100}));
  EXPECT_EQ(sounds_.size(), 2u);
}

TEST_F(HUDGoalProgressBarTest, AStarWhoseTargetIsZeroNeverCompletesThroughProgress) {
  HUDGoalProgressBar bar(Bar(1, 1), time_);
  bar.SetGoals({Goal(3, 0)});
  // Even 0, which already equals the target, must leave the star pending, so a plain "progress >=
  // target" is not enough for the rule.
  for (std::uint32_t v : {0u, 1u, 1000u}) bar.SetProgress(v);
  EXPECT_EQ(States(bar), std::vector<std::int32_t>{1});
  EXPECT_TRUE(sounds_.empty());
}

TEST_F(HUDGoalProgressBarTest, AGoalForAnotherRunnerDisablesTheBarAtOnce) {
  struct Case {
    const char* what;
    // In each case one field names someone else while the others hold values that match every
    // runner: 10 for the character, 4 for the team and 4 for the type. A disabled bar can then be
    // traced to that single field.
    std::int32_t characterId, team, characterType;
  } cases[] = {
      {"another character type (Power for a Speed runner)", 10, 4, 2},
      {"another character", 3, 4, 4},
      {"another team", 10, 2, 4},
  };
  // The runner is the roster's current character, 0, of team 0 and type 0 (a roster without its
  // table).
  ASSERT_EQ(roster_.GetCurrentCharacterId(), 0);
  ASSERT_EQ(roster_.GetCharacterInfo(0), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto root = Bar();
    HUDGoalProgressBar bar(root, time_);
    // The statistics are shared by all cases, so they are cleared before 40 is added, which is
    // above the highest target of 30.
    stats_.Clear();
    stats_.AddStat(14, 40.0f);
    bar.SetProgress(5);  // some progress before the goals come
    StarGoal goal = Goal(5, 10);
    goal.characterId = c.characterId;
    goal.team = c.team;
    goal.characterType = c.characterType;
    // Only the first goal carries the restriction, and that is enough to disable the whole bar.
    // SetGoals also has to empty the segments filled by the earlier SetProgress(5).
    bar.SetGoals({goal, Goal(5, 20), Goal(5, 30)});
    EXPECT_EQ(bar.state, HUDGoalProgressBar::kDisabled);
    bar.Update();
    EXPECT_EQ(States(bar), (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(Values(bar), (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_TRUE(Get<Widget>(*root, "m_bg_disabled").IsVisible());
    EXPECT_FALSE(Get<Widget>(*root, "m_bg_active").IsVisible());
    EXPECT_TRUE(Get<Widget>(*root, "mc_mission_icon_disabled").IsVisible());
    EXPECT_FALSE(Get<Widget>(*root, "mc_mission_icon").IsVisible());
    bar.CompleteStar(0);
    EXPECT_EQ(States(bar), (std::vector<std::int32_t>{1, 1, 1})) << "a disabled bar completes nothing";
  }
}

TEST_F(HUDGoalProgressBarTest, TheRunnersTeamAndTypeAreTheRostersOnes) {
  pugi::xml_document table;
  // Once loaded, the table decides the runner's team and type; Dark and Power both correspond to 2
  // in the cases below.
  ASSERT_TRUE(
      table.load_string("<vexildb><MainCharacters><Character Name='Vexil' Team='Dark' Type='Power'/></MainCharacters>"
                        "</vexildb>"));
  roster_.LoadCharacters(table);
  ASSERT_EQ(roster_.GetCurrentCharacterId(), CharactersManager::kVexil);
  struct Case {
    const char* what;
    // The last two cases name 0, the value a roster without its table would give. A bar that
    // ignored the table would accept them, so they must disable it.
    std::int32_t team, characterType;
    bool disabled;
  } cases[] = {
      {"its team and type (Dark, Power)", 2, 2, false},
      {"any team, its type", 4, 2, false},
      {"the team of a roster without the table (0)", 0, 4, true},
      {"the type of its id without the table (0)", 4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HUDGoalProgressBar bar(Bar(), time_);
    StarGoal goal = Goal(5, 10);
    goal.characterId = CharactersManager::kVexil;
    goal.team = c.team;
    goal.characterType = c.characterType;
    bar.SetGoals({goal, Goal(5, 20), Goal(5, 30)});
    EXPECT_EQ(bar.state == HUDGoalProgressBar::kDisabled, c.disabled);
  }
}

TEST_F(HUDGoalProgressBarTest, APerfectRunFailsOnAHitOrADeathAndKeepsTheFirstStarsProgress) {
  // Either statistic alone must break the run, so each gets its own bar and cleared statistics.
  for (std::int32_t breaking : {16, 17}) {
    SCOPED_TRACE(breaking);
    stats_.Clear();
    const auto root = Bar();
    HUDGoalProgressBar bar(root, time_);
    bar.SetGoals({Goal(1, 100), Goal(1, 200), Goal(1, 300)});
    EXPECT_FALSE(bar.stars[0].labelActive->IsVisible()) << "perfect runs show no numbers";
    // 150 completes the star at 100 and leaves those at 200 and 300 pending.
    stats_.AddStat(11, 150.0f);
    bar.Update();
    EXPECT_EQ(States(bar), (std::vector<std::int32_t>{2, 1, 1}));
    stats_.AddStat(breaking, 1.0f);
    // This brings the distance to 250, past the second target, in the same frame as the break. The
    // second star must still fail, so the break has to take effect before progress can complete
    // stars.
    stats_.AddStat(11, 100.0f);
    bar.Update();
    EXPECT_EQ(bar.state, HUDGoalProgressBar::kFailed);
    EXPECT_EQ(States(bar), (std::vector<std::int32_t>{2, 3, 3}));
    // Progress falls back from 150 to 100, the target of the star already won, so the first
    // segment stays full and the second loses its partial fill. Completed stars are kept; only
    // pending ones turn to failed.
    EXPECT_EQ(bar.progress, 100u);
    EXPECT_EQ(Values(bar), (std::vector<std::uint32_t>{100, 0, 0}));
    EXPECT_TRUE(Get<Widget>(*root, "m_bg_failed").IsVisible());
    bar.Update();
    EXPECT_EQ(bar.progress, 100u) << "a failed bar no longer follows the run";
  }
}

// The distance bars follow the metres the run statistics make of the runner's position past the
// start offset, as the main character reports them.
TEST_F(HUDGoalProgressBarTest, DistanceAndPerfectRunBarsFollowTheRunnersPosition) {
  for (const std::int32_t kind : {HUDGoalProgressBar::kDistance, HUDGoalProgressBar::kPerfectRun}) {
    SCOPED_TRACE(kind);
    stats_.Clear();
    const auto root = Bar();
    HUDGoalProgressBar bar(root, time_);
    bar.SetGoals({Goal(kind, 100), Goal(kind, 200), Goal(kind, 300)});
    stats_.ResetStat(9);
    // The start offset: a position of 80 gives 80 - 30 = 50 metres.
    stats_.AddStat(9, 30.0f);
    for (const auto& [position, metres] : {std::pair{80.0f, 50u}, std::pair{160.0f, 130u}, std::pair{250.0f, 220u}}) {
      // The reset makes each position replace the previous one. Without it 160 would be added to
      // 80, and the bar would show 210 metres instead of 130.
      stats_.ResetStat(10);
      stats_.AddStat(10, position);
      bar.Update();
      EXPECT_EQ(bar.progress, metres) << position;
    }
    // The last position gives 220 metres, past 100 and 200 but short of 300.
    EXPECT_EQ(States(bar), (std::vector<std::int32_t>{2, 2, 1}));
  }
}

TEST_F(HUDGoalProgressBarTest, AFinishLineBarShowsNoIconNoNumbersAndOnlyTheHudCompletesItsStars) {
  const auto root = Bar(1, 1);
  HUDGoalProgressBar bar(root, time_);
  bar.SetGoals({Goal(4, 1)});
  for (const char* icon : kIcons) EXPECT_FALSE(Shown(*root, "mc_mission_icon", icon)) << icon;
  EXPECT_FALSE(bar.stars[0].labelActive->IsVisible());
  // Both statistics go far beyond the target of 1, showing that progress from the run cannot
  // complete this kind of star.
  stats_.AddStat(11, 1000.0f);
  stats_.AddStat(2, 1000.0f);
  bar.Update();
  EXPECT_EQ(States(bar), std::vector<std::int32_t>{1});
  // CompleteStar is the direct way in, and it plays no sound itself; the star sound belongs to
  // completion through progress.
  bar.CompleteStar(0);
  EXPECT_EQ(States(bar), std::vector<std::int32_t>{2});
  EXPECT_TRUE(sounds_.empty());
  bar.CompleteStar(5);  // past the stars: nothing
}

// The boss bars count the health the boss lost against its full health, as the running level's
// rules report them; without a level or a boss fight they stay where they are.
TEST_F(HUDGoalProgressBarTest, BossBarsCountTheHealthTheBossLostOfItsFullHealth) {
  // A mode whose boss the test controls. While no boss fights, BossHealth returns false and leaves
  // both outputs untouched, so callers must check the result before reading them.
  struct Boss : testkit::QuietMode {
    bool BossHealth(std::uint32_t& full, std::uint32_t& left) const override {
      if (!fights) return false;
      full = fullHealth;
      left = healthLeft;
      return true;
    }
    bool fights = false;
    std::uint32_t fullHealth = 0, healthLeft = 0;
  };
  const auto root = Bar();
  HUDGoalProgressBar bar(root, time_);
  bar.SetGoals({Goal(HUDGoalProgressBar::kBossDefeated, 1), Goal(HUDGoalProgressBar::kBossDefeated, 2),
                Goal(HUDGoalProgressBar::kBossDefeated, 3)});
  bar.Update();
  EXPECT_EQ(bar.progress, 0u) << "no level";
  testkit::QuietBoosters boosters;
  testkit::RecordingHud hud;
  Boss boss;
  testkit::BareRoles roles;
  // Constructing the level is enough for the bar to find it, as it is never handed over. It is
  // declared after the objects it is built from, so it is destroyed before them.
  GameLevel level(roles.With(boosters, hud, boss), nullptr, true);
  bar.RefreshTargets();
  bar.Update();
  EXPECT_EQ(bar.progress, 0u) << "no boss fights";
  boss.fights = true;
  boss.fullHealth = 4;
  boss.healthLeft = 4;
  // The goals were set before there was a fight, so the targets must be refreshed to pick up the
  // full health of 4.
  bar.RefreshTargets();
  EXPECT_EQ(bar.segments[0].total, 4u) << "the full health is every segment's total";
  // Lost health is 4 - 1 = 3, which reaches all the goals' own numbers 1, 2 and 3. The stars must
  // still wait, because their real target is the full health.
  boss.healthLeft = 1;
  bar.Update();
  EXPECT_EQ(bar.progress, 3u);
  EXPECT_EQ(States(bar), (std::vector<std::int32_t>{1, 1, 1})) << "every star waits for the defeat";
  boss.healthLeft = 0;
  bar.Update();
  EXPECT_EQ(bar.progress, 4u);
  EXPECT_EQ(States(bar), (std::vector<std::int32_t>{2, 2, 2}));
}

TEST_F(HUDGoalProgressBarTest, AGoalsTimeFailsTheBarOnceTheRunUsedMore) {
  BoosterControlService boosters;
  testkit::RecordingHud hud;
  // A bare level: no content, managers or records of a run.
  NullLevelContent content;
  NullLevelAssembly assembly;
  NullRunRecords records;
  testkit::RecordingScreens screens;
  GameModesService rules;
  testkit::QuietBuddies buddies;
  testkit::NoRunner runner;
  GameLevel level(LevelServices{boosters, hud, content, assembly, records, screens, time_, rules, buddies, runner},
                  nullptr, true);
  GameModeNormalSP mode(level);
  mode.timeLimitS = 60.0f;
  // With a limit the clock counts down, so the time used is 60 s - 45 s = 15 s.
  mode.remainingMs = 45000;  // 15 s used
  struct Case {
    const char* what;
    std::int32_t timeS;
    // When set, timeS is ignored; otherwise the 0 in the last case would fail at once against 15 s
    // used.
    bool noTime;
    std::int32_t state;
  } cases[] = {
      {"a 10 s goal", 10, false, HUDGoalProgressBar::kFailed},
      {"a 15 s goal", 15, false, HUDGoalProgressBar::kActive},
      {"a goal without time", 0, true, HUDGoalProgressBar::kActive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HUDGoalProgressBar bar(Bar(1, 1), time_);
    StarGoal goal = Goal(0, 50);
    goal.timeS = c.timeS;
    goal.noTime = c.noTime;
    bar.SetGoals({goal});
    bar.Update();
    EXPECT_EQ(bar.state, c.state);
  }
  // A run without a countdown counts its time up.
  mode.timeLimitS = 0.0f;
  // With a limit of 0 the same field holds elapsed time, so this means 12 s used.
  mode.remainingMs = 12000;
  HUDGoalProgressBar bar(Bar(1, 1), time_);
  StarGoal goal = Goal(0, 50);
  goal.timeS = 11;
  goal.noTime = false;
  // 12 s is more than 11 s, and the bar has failed without any Update: SetGoals checks the time
  // itself.
  bar.SetGoals({goal});
  EXPECT_EQ(bar.state, HUDGoalProgressBar::kFailed);
}

TEST_F(HUDGoalProgressBarTest, BindingStopsAtTheFirstStarOrSegmentMissingAndAWrongClassCountsAsMissing) {
  struct Case {
    const char* what;
    int stars, segments;
    // Expected size of both lists, the smaller of the two counts, since a star is bound only
    // together with its segment.
    std::size_t bound;
  } cases[] = {{"three of each", 3, 3, 3}, {"a segment short", 3, 2, 2}, {"no stars", 0, 3, 0}};
  for (const Case& c : cases) {
    HUDGoalProgressBar bar(Bar(c.stars, c.segments), time_);
    EXPECT_EQ(bar.stars.size(), c.bound) << c.what;
    EXPECT_EQ(bar.segments.size(), c.bound) << c.what;
    bar.SetGoals({Goal(0, 1), Goal(0, 2), Goal(0, 3), Goal(0, 4)});  // goals past the stars are left over
    // Must also work with nothing bound, as in the case without stars.
    bar.SetProgress(10);
  }
  // "txt_enabled" that is not a label, and a bar without a root.
  auto root = Bar(1, 1);
  auto& text = Get<WidgetContainer>(*root, "mc_text");
  text.RemoveAllChildren();
  // Right name, wrong class: the label stays empty, yet the star is still bound, so code using
  // labelActive has to allow for its absence.
  text.AddChild(Make<StackContainer>("txt_enabled"));
  HUDGoalProgressBar bar(root, time_);
  EXPECT_FALSE(bar.stars[0].labelActive);
  HUDGoalProgressBar empty(nullptr, time_);
  empty.SetGoals({Goal(0, 1)});
  empty.Update();
  EXPECT_EQ(empty.goalType, 0);
}

TEST_F(HUDGoalProgressBarTest, ACopyTakesTheSourcesStateStarsAndGoals) {
  const auto root = Bar();
  HUDGoalProgressBar bar(root, time_);
  bar.SetGoals({Goal(3, 10), Goal(3, 20), Goal(3, 30)});
  // 15 passes the first target of 10 and part of the second, so the source differs visibly from
  // the reset stars and segments expected in the copy.
  bar.SetProgress(15);
  // The copy refers to the same widget tree as its source, not to a duplicate, so both bars drive
  // the same widgets.
  const HUDGoalProgressBar copy(bar);
  EXPECT_EQ(copy.root, root);
  EXPECT_EQ(copy.state, bar.state);
  EXPECT_EQ(copy.goals.size(), 3u);
  EXPECT_EQ(copy.goalType, 3);
  EXPECT_EQ(copy.stars[2].target, 30);
  // Setting the goals again puts the stars that have goals back to pending and empties their
  // segments.
  EXPECT_EQ(States(copy), (std::vector<std::int32_t>{1, 1, 1}));
  EXPECT_EQ(Values(copy), (std::vector<std::uint32_t>{0, 0, 0}));
}

}  // namespace
