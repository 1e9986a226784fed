// The in-run game mode in a level with a main character: the countdown with its grace time,
// freeze tokens and pause; the count-up without a countdown; the ends of a run by reason and
// mission with what follows them; and the freeze tokens' numbering.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/AbilityRecorder.h"
#include "testkit/CharacterLevel.h"
#include "Cameras/CameraManager.h"
#include "Characters/AbilitiesMgr.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/GameModeRenderer.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "GameModes/PopUpGate.h"
#include "Goals/MgrGoals.h"
#include "Profile/MissionManager.h"
#include "Script/LuaVM.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundMgr.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "testkit/SoundLayer.h"

namespace {

using characters_test::CharacterLevel;

// The HUD as the game mode drives it.
class RecordingHud : public LevelGameModeGui {
 public:
  // The empty body means the fake has no fade of its own: only a test's write to opaque ends one,
  // so a test chooses the update at which the fade counts as finished.
  void Update(std::uint32_t) override {}
  // Calls are appended, not overwritten, so comparing the list with a single value also proves
  // that the timer was switched just once over several updates.
  void ShowTimer(bool shown) override { timerShown.push_back(shown); }
  void SetTimer(std::int32_t displayMs, bool isFrozen) override {
    display = displayMs;
    frozen = isFrozen;
  }
  void PauseTimerBlink(bool paused) override { blinkPaused = paused; }
  void BeginEndFade() override { ++fades; }
  bool IsFadeOpaque() const override { return opaque; }

  std::vector<bool> timerShown;
  // Starts at -1, so a timer that was never set can be told from one showing zero.
  std::int32_t display = -1;
  bool frozen = false;
  bool blinkPaused = false;
  int fades = 0;
  bool opaque = false;
};

// Shared ground for the runs below. Run() loads a level, sets the goals' countdown and starts the
// mode, and the fakes plugged into the harness record what the mode asks of HUD, screens and time.
// The mode belongs to the level, so a reference from Run() must not be used after DestroyLevel().
class GameModeTest : public CharacterLevel {
 protected:
  // The game's screens of a run: the result screen and the tutorial's closing pop-up made as empty
  // screens the tests know by id and kind; the revive offers recorded by kind.
  class Screens : public testkit::RecordingScreens {
   public:
    // The base is still called so that its own recording takes place, but its result is dropped
    // for an empty screen whose id QueuedScreens() can report.
    std::shared_ptr<ScreenBase> MakeResultScreen(bool tapped) override {
      RecordingScreens::MakeResultScreen(tapped);
      auto screen = std::make_shared<EmptyScreen>();
      screen->id = kResultScreenId;
      return screen;
    }
    std::shared_ptr<ScreenBase> MakeTutorialBasicFlowPopUp() override {
      RecordingScreens::MakeTutorialBasicFlowPopUp();
      auto screen = std::make_shared<EmptyScreen>();
      screen->groupKind = kTutorialPopUpKind;
      return screen;
    }
    // Only the kind is kept and no pop-up opens, so nothing answers the offer. The run stays ended
    // until the test itself declines or restores it.
    void OpenRevivePopUp(const ReviveOffer& offer) override { offerKinds.push_back(offer.kind); }
    std::vector<std::int32_t> offerKinds;
  };

  // The fakes are plugged in before any test loads a level. The fresh screen group gives the
  // tutorial test a place in which to find its pop-up.
  GameModeTest() {
    harness_.UseHud(huds_);
    harness_.UseScreens(runScreens_);
    harness_.UseTime(time_);
    ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
  }
  // The level goes first, while the HUD, screen and time fakes it was given are still alive, since
  // members are destroyed only after this body. The check is needed because several tests have
  // already destroyed their level.
  ~GameModeTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
    ScreenGroup::SetOwner(nullptr);
  }

  // A run of a mission type with a time limit (0: no countdown), begun and started as the run
  // holder does.
  GameModeNormalSP& Run(std::int32_t missionType, float timeLimitS, bool withCharacter = true,
                        std::int32_t loopsCount = 0) {
    // The order matters: the mission is set before the level loads, the goals are changed after
    // loading because the manager is fetched from the loaded level, and both are in place before
    // StartRun() and Start() read them.
    LevelDefinition definition;
    definition.levelType = missionType;
    definition.loopsCount = loopsCount;
    missions_.SetCurrentLevelDefinition(definition);
    EXPECT_TRUE(Load(withCharacter));
    // Without a character no recorder is installed and recorder_ keeps its former value, so
    // Pending() is meaningful only after a run with a character.
    if (withCharacter && MgrCharacterMain::Instance() && MgrCharacterMain::Instance()->character)
      recorder_ = characters_test::AbilityRecorder::Install(Runner());
    MgrGoals* goals = MgrGoals::Instance();
    EXPECT_NE(goals, nullptr);
    // The limit alone picks the mode: 10 gives a countdown of 10 seconds, 0 gives none.
    goals->mode = timeLimitS > 0 ? MgrGoals::kCountdown : MgrGoals::kNoCountdown;
    goals->timeLimitS = timeLimitS;
    harness_.Level().StartRun();
    GameModeNormalSP* mode = GameModeNormalSP::Instance();
    EXPECT_NE(mode, nullptr);
    mode->Start();
    return *mode;
  }
  // Runs a chunk in the level's script machine; true when it ran without error.
  bool Script(const char* text) { return harness_.Level().GetLuaVM()->DoString(kiv::String(text)) == 0; }
  // Needs an earlier Run() with a character, as recorder_ is null until then.
  std::vector<std::int32_t> Pending() { return recorder_->events; }
  std::shared_ptr<characters_test::AbilityRecorder> recorder_;
  // Reads the ids of the screens waiting in layer 0, in queue order, without taking them out.
  std::vector<std::int32_t> QueuedScreens() {
    std::vector<std::int32_t> ids;
    for (const ScreenPtr& screen : screens_.Layer(0).Queued()) ids.push_back(screen->id);
    return ids;
  }

  // This id and the kind below only have to match between the fake screens and the checks.
  static constexpr std::int32_t kResultScreenId = 41;
  static constexpr std::int32_t kTutorialPopUpKind = 77;
  MissionManager missions_;
  ScreenManager screens_;
  PopUpGate gate_;
  testkit::HudMaking<RecordingHud> huds_;
  // A reference to the maker's pointer, not a copy, so it follows the HUD of the latest run when a
  // test loads several levels. It must stay declared after huds_, which it binds to.
  RecordingHud*& hud_ = huds_.made;
  Screens runScreens_;
  testkit::RecordingTime time_;
  int& overlayPauses_ = time_.overlayPauses;
  // An alias of the recorded offers. They are not cleared between runs, so a test with several
  // runs sees them add up.
  std::vector<std::int32_t>& offers_ = runScreens_.offerKinds;
};

TEST_F(GameModeTest, TheCountdownWaitsOutItsGraceTimeAndStopsAtZeroWithTheReviveOffer) {
  characters_test::SetRings(currencies_, 1000);
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
  EXPECT_EQ(mode.state, GameModeNormalSP::kRunning);
  EXPECT_EQ(mode.remainingMs, 10000);
  // The first 3000 ms are grace, so only 1000 of these 4000 ms come off the limit: 10000 - 1000 =
  // 9000. The elapsed time counts all 4000, while statistic 13 gets just the counted part, in
  // seconds.
  mode.Update(4000);
  EXPECT_EQ(mode.remainingMs, 9000);
  EXPECT_EQ(mode.elapsedMs, 4000);
  EXPECT_EQ(stats_.GetStat(13), 1.0f);
  EXPECT_EQ(hud_->timerShown, std::vector<bool>{true});
  // The HUD gets 999 more than the 9000 left, which is still 9 in whole seconds.
  EXPECT_EQ(hud_->display, 9999);
  // Far more than the 9000 ms left, to show that one long update stops at zero instead of going
  // negative.
  mode.Update(20000);
  EXPECT_EQ(mode.remainingMs, 0);  // never below
  EXPECT_EQ(mode.state, GameModeNormalSP::kEnded);
  EXPECT_EQ(offers_, std::vector<std::int32_t>{1});  // time up: the revive offer, kind 1
  // The offer comes in place of the result screen, not along with it.
  EXPECT_TRUE(QueuedScreens().empty());
}

TEST_F(GameModeTest, FreezeTokensAndThePauseStopTheCountdownButNotTheElapsedTime) {
  struct Case {
    const char* what;
    bool token, paused, disabled;
    std::int32_t remaining;
    float timeStat;
  };
  // Each case runs 1000 + 2000 ms. Only the free one counts them, giving 10000 - 3000 = 7000 left
  // and 3 seconds in statistic 13; the others keep the full limit and a statistic of 0.
  for (const Case& c :
       {Case{"free", false, false, false, 7000, 3}, Case{"token", true, false, false, 10000, 0},
        Case{"boss lost", false, true, false, 10000, 0}, Case{"timer off", false, false, true, 10000, 0}}) {
    GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
    // Without this the 3000 ms of grace would swallow both updates, and the free case would look
    // just like the stopped ones.
    mode.graceMs = 0;
    if (c.token) mode.AddTimerFreeze();
    mode.timerPaused = c.paused;
    mode.timerEnabled = !c.disabled;
    mode.Update(1000);
    mode.Update(2000);
    EXPECT_EQ(mode.remainingMs, c.remaining) << c.what;
    EXPECT_EQ(stats_.GetStat(13), c.timeStat) << c.what;
    // Elapsed time ignores all three ways of stopping the countdown.
    EXPECT_EQ(mode.elapsedMs, 3000) << c.what;
    if (!c.disabled) {
      // Only a token shows as frozen on the HUD; a paused timer stands still without that look.
      // The disabled case is left out of this check.
      EXPECT_EQ(hud_->frozen, c.token) << c.what;
    }
    harness_.DestroyLevel();
    // A fresh record for the next pass, since Run() adds to level_ through Load(), and entries
    // left from this pass must not mix with the next level's.
    level_ = level_test::RecordLevel();
  }
}

TEST_F(GameModeTest, WithoutACountdownTheTimeCountsUpAndTheTimerStaysHidden) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 0.0f);
  mode.Update(5000);
  mode.Update(1000);
  // The grace time applies here too: 5000 - 3000 = 2000 from the first update, plus 1000 from the
  // second. Without a countdown remainingMs therefore grows.
  EXPECT_EQ(mode.remainingMs, 3000);
  EXPECT_EQ(hud_->timerShown, std::vector<bool>{false});
  EXPECT_EQ(mode.state, GameModeNormalSP::kRunning);
  EXPECT_TRUE(offers_.empty());
}

TEST_F(GameModeTest, OnlyAnInfiniteMissionEndsWhenEveryGoalIsComplete) {
  for (std::int32_t type : {LevelDefinition::kFinite, LevelDefinition::kInfinite}) {
    GameModeNormalSP& mode = Run(type, 0.0f);
    // Completion is forced on the manager, so the two passes differ only in mission type.
    MgrGoals::Instance()->status = MgrGoals::kAllCompleted;
    mode.Update(16);
    const bool infinite = type == LevelDefinition::kInfinite;
    EXPECT_EQ(mode.state, infinite ? GameModeNormalSP::kEnded : GameModeNormalSP::kRunning) << type;
    // Statistic 18 holds the outcome: 0 while nothing is decided, 1 for a lost run, 2 for a won
    // one.
    EXPECT_EQ(stats_.GetStat(18), infinite ? 2.0f : 0.0f) << type;
    EXPECT_EQ(hud_->fades, infinite ? 1 : 0) << type;
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(GameModeTest, ADeathQueuesTheResultScreenAtOnceUnlessABonusLevelWasEarned) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 0.0f);
  int overs = 0;
  auto connection = mode.runOver->Connect([&] { ++overs; });
  // Setting the reason is only a request, and the next Update() carries it out. The second half of
  // this test calls EndRun() instead, which acts at once.
  mode.endReason = GameModeNormalSP::kDeath;
  mode.Update(16);
  EXPECT_EQ(mode.state, GameModeNormalSP::kEnded);
  EXPECT_EQ(QueuedScreens(), std::vector<std::int32_t>{kResultScreenId});
  EXPECT_EQ(stats_.GetStat(18), 1.0f);
  EXPECT_EQ(stats_.GetStat(19), 0.0f);
  EXPECT_FALSE(stats_.counting);
  // A death has no fade to wait for, so the signal comes within the same update.
  EXPECT_EQ(overs, 1);
  EXPECT_TRUE(Pending().empty());
  harness_.DestroyLevel();
  // The result screen outlives the level in screens_, so it is flushed here; otherwise the
  // empty-queue check in the second half would find it.
  screens_.Layer(0).Flush();

  level_ = level_test::RecordLevel();
  GameModeNormalSP& bonus = Run(LevelDefinition::kFinite, 0.0f);
  // Added after Run(), because the start of a run resets the statistics and would wipe an earlier
  // count.
  stats_.AddStat(15, 1);  // a bonus level was triggered
  // Hidden on purpose, so that the render flag checked below can only have been set by EndRun().
  Runner().SetRenderEnabled(false);
  bonus.EndRun(false, GameModeNormalSP::kDeath);
  EXPECT_TRUE(QueuedScreens().empty());
  EXPECT_NE(Runner().GetFlags() & DataEntity::kFlagRender, 0);  // shown again
  ASSERT_EQ(Pending(), std::vector<std::int32_t>{0});           // the revive flight, into the bonus level
  const AbilityReviveFlight::Parameters* flight = recorder_->revive.get();
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(flight->atCurrentPosition, 0);
  EXPECT_EQ(flight->toBonusLevel, 1);
}

TEST_F(GameModeTest, TheFinishLineFadesOutThenTheWinOrTheBonusLevelFollows) {
  for (bool bonus : {false, true}) {
    // The configuration is always present, so statistic 15 alone decides between the win and the
    // bonus level.
    level_.Add(level_test::Record("MiniGameConfig", "FlyBonusLevelConfig").Text("MiniGameType", "Fly"));
    GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 0.0f);
    MiniGameConfigEntity* fly = harness_.Find<MiniGameConfigEntity>("FlyBonusLevelConfig");
    ASSERT_NE(fly, nullptr);
    // Listed by hand, as the mode looks for the bonus configuration among the level definition's
    // mini-games.
    LevelDef::Instance()->miniGames.push_back(fly);
    int overs = 0;
    auto connection = mode.runOver->Connect([&] { ++overs; });
    if (bonus) stats_.AddStat(15, 2);
    mode.endReason = GameModeNormalSP::kFinishLine;
    // This update settles the statistics and starts the fade, while the signal and whatever
    // follows are held back.
    mode.Update(16);
    EXPECT_EQ(stats_.GetStat(19), 1.0f);
    EXPECT_EQ(stats_.GetStat(18), 2.0f);
    EXPECT_EQ(hud_->fades, 1);
    EXPECT_EQ(overs, 0);  // on the opaque fade
    // With the HUD not yet opaque, another update changes nothing and the end stays pending.
    mode.Update(16);
    EXPECT_TRUE(mode.endFadePending);
    hud_->opaque = true;
    mode.Update(16);
    EXPECT_FALSE(mode.endFadePending);
    EXPECT_EQ(overs, 1);
    // With a bonus earned the fly configuration becomes the pending mini-game and no ability is
    // queued; without one the character gets event 21 and nothing is pending.
    if (bonus) {
      EXPECT_TRUE(Pending().empty());
      EXPECT_EQ(MiniGamesManager::Instance()->pending, fly);
    } else {
      EXPECT_EQ(Pending(), std::vector<std::int32_t>{21});  // the win
      EXPECT_EQ(MiniGamesManager::Instance()->pending, nullptr);
    }
    // Emptied while the level still exists, so that the list does not keep an entry for a
    // configuration destroyed with the level.
    LevelDef::Instance()->miniGames.clear();
    EXPECT_TRUE(QueuedScreens().empty());
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(GameModeTest, ATutorialEndsWithTheFadeAndItsPopUpNeverWithTheResultScreen) {
  GameModeNormalSP& mode = Run(LevelDefinition::kTutorial, 0.0f);
  // Even a death, which elsewhere queues the result screen at once, takes the path through the
  // fade in a tutorial.
  mode.endReason = GameModeNormalSP::kDeath;
  mode.Update(16);
  EXPECT_EQ(mode.state, GameModeNormalSP::kEnded);
  EXPECT_TRUE(mode.endFadePending);
  EXPECT_EQ(hud_->fades, 1);
  // A tutorial records no outcome, neither lost nor won.
  EXPECT_EQ(stats_.GetStat(18), 0.0f);
  hud_->opaque = true;
  mode.Update(16);
  EXPECT_EQ(overlayPauses_, 1);
  EXPECT_TRUE(hud_->blinkPaused);
  EXPECT_NE(ScreenGroup::Instance()->FindScreen(kTutorialPopUpKind, 2), nullptr);
  EXPECT_TRUE(QueuedScreens().empty());
  EXPECT_TRUE(Pending().empty());
}

TEST_F(GameModeTest, FreezeTokensAreNumberedAfterTheLargestHeld) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 0.0f);
  EXPECT_EQ(mode.AddTimerFreeze(), 1);
  // A gap is left on purpose: the next number is the largest plus one, 4 + 1 = 5, and the free 2
  // is not filled in.
  mode.freezeTokens = {1, 4};
  EXPECT_EQ(mode.AddTimerFreeze(), 5);
  // Tokens 1 and 4 are still held besides 5, so the holder of 5 is not the only one freezing the
  // timer.
  EXPECT_TRUE(mode.IsFrozenByOthers(5));
  mode.RemoveTimerFreeze(5);
  mode.RemoveTimerFreeze(4);
  // Only token 1 is left, and a holder's own token does not count as another's. For 9, which is
  // not held, that same token does count.
  EXPECT_FALSE(mode.IsFrozenByOthers(1));
  EXPECT_TRUE(mode.IsFrozenByOthers(9));
  // The largest held is 1 again, so numbers of removed tokens are given out anew.
  EXPECT_EQ(mode.AddTimerFreeze(), 2);
}

TEST_F(GameModeTest, ADeclinedReviveEndsTheRunByItsKindAndARestoredTimeRunsOn) {
  struct Case {
    std::int32_t kind;
    std::int32_t reason;
  };
  // Kinds 0 and 3 end with reason 2, while kinds 1, 2 and 4 end with reason 3. Every one of them
  // counts as a lost run.
  for (const Case& c : {Case{0, 2}, Case{3, 2}, Case{1, 3}, Case{2, 3}, Case{4, 3}}) {
    GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
    mode.graceMs = 0;
    // With the grace time at zero, this single update uses up exactly the 10000 ms limit.
    mode.Update(10000);  // time up
    ASSERT_EQ(mode.state, GameModeNormalSP::kEnded);
    harness_.Level().Mode().DeclineRevive(c.kind);
    mode.state = GameModeNormalSP::kRunning;  // the pop-up hands the end back to the next update
    mode.Update(16);
    EXPECT_EQ(mode.endReason, c.reason) << c.kind;
    EXPECT_EQ(mode.state, GameModeNormalSP::kEnded) << c.kind;
    EXPECT_EQ(stats_.GetStat(18), 1.0f) << c.kind;
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
  // The setting is in seconds and replaces the time left instead of adding to it: 20 gives 20000
  // ms, not 30000.
  config_.secondsTimeReseted = 20;
  mode.RestoreTimeAfterRevive();
  EXPECT_EQ(mode.remainingMs, 20000);
  EXPECT_EQ(mode.elapsedMs, 0);
}

// Both steps are caught by a mode that passes all else through, so their order can be read from
// one list. The mode and the list are locals, so each level is destroyed inside the test, before
// they go out of scope.
TEST_F(GameModeTest, TheRunStartResetsTheGeneratorThenActivatesTheGameplayCameraOnlyForARun) {
  std::vector<std::string> steps;
  // The run's rules of the game, but for the two steps of the run's start.
  struct StartSteps : testkit::PassThroughMode {
    StartSteps(RunMode& game, std::vector<std::string>& steps, const MgrStatistics& stats)
        : PassThroughMode(game), steps_(steps), stats_(stats) {}
    void ResetRunGenerator() override {
      // The text depends on the statistics at the moment of the call: only when they are already
      // counting and statistic 13 is back at zero does the step count as coming after the reset.
      steps_.push_back(stats_.counting && stats_.GetStat(13) == 0.0f ? "generator after statistics" : "generator");
    }
    void ActivateGameplayCamera() override { steps_.push_back("camera"); }

   private:
    std::vector<std::string>& steps_;
    const MgrStatistics& stats_;
  } mode{harness_.Services().Mode(), steps, stats_};
  harness_.UseMode(mode);
  // A leftover from before the run. If the statistics were not reset first, it would still be
  // there and the step would be noted as plain "generator".
  stats_.AddStat(13, 5.0f);
  GameModeNormalSP& run = Run(LevelDefinition::kFinite, 10.0f);
  EXPECT_EQ(run.state, GameModeNormalSP::kRunning);
  EXPECT_EQ(steps, (std::vector<std::string>{"generator after statistics", "camera"}));
  harness_.DestroyLevel();

  steps.clear();
  level_ = level_test::RecordLevel();
  Run(LevelDefinition::kFinite, 10.0f, false);  // no main character: no run
  EXPECT_TRUE(steps.empty());
  harness_.DestroyLevel();
}

TEST_F(GameModeTest, ALevelWithoutAMainCharacterStartsNoRun) {
  testkit::LogCapture log;
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f, false);
  EXPECT_EQ(mode.state, GameModeNormalSP::kIdle);
  EXPECT_EQ(log.Count("no main character: no run"), 1u);
  // Longer than the grace time, so a countdown that had started would show. The idle mode ignores
  // the update, and the time left stays at 0 despite the 10 second limit.
  mode.Update(5000);
  EXPECT_EQ(mode.remainingMs, 0);
  EXPECT_TRUE(offers_.empty());
}

TEST_F(GameModeTest, TheCharactersAndCollectiblesReadTheRunningMiniGameAndAPendingEnd) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 0.0f);
  RunMode& characters = harness_.Level().Mode();
  // Starts at a value that neither case uses, so the reads below must really have written it.
  std::int32_t state = -1;
  EXPECT_FALSE(characters.MiniGameState(state));
  EXPECT_FALSE(characters.FlyBonusLevelRunning());
  EXPECT_FALSE(characters.RunEndPending());
  struct Case {
    bool fly;
    std::int32_t state;
  };
  EntityTemplate configTemplate;
  // The mini-games are built on this local configuration, so the last one is taken out of the
  // manager before the test ends.
  MiniGameConfigEntity config(configTemplate);
  for (const Case& c : {Case{true, 3}, Case{false, 1}}) {
    std::unique_ptr<MiniGameBase> miniGame;
    if (c.fly) {
      miniGame = std::make_unique<MiniGameFlyBonusLevel>(config);
    } else {
      miniGame = std::make_unique<MiniGameBossLevel>(config);
    }
    miniGame->state = c.state;
    MiniGamesManager::Instance()->SetActive(std::move(miniGame));
    ASSERT_TRUE(characters.MiniGameState(state));
    EXPECT_EQ(state, c.state);
    // The answer depends on the kind of the active mini-game, so a running boss level gives false
    // although MiniGameState() succeeds.
    EXPECT_EQ(characters.FlyBonusLevelRunning(), c.fly);
  }
  MiniGamesManager::Instance()->SetActive(nullptr);
  // No update follows, so the request is seen while it is still waiting to be carried out.
  mode.endReason = GameModeNormalSP::kDeath;
  EXPECT_TRUE(characters.RunEndPending());
  // The collectibles read the goals manager's mode through the same rules.
  for (const std::int32_t goalsMode : {MgrGoals::kCountdown, MgrGoals::kNoCountdown}) {
    MgrGoals::Instance()->mode = goalsMode;
    EXPECT_EQ(characters.GoalsMode(), goalsMode);
  }
}

TEST_F(GameModeTest, TheDeathScriptEndsTheRunAtOnceAsADeath) {
  // Loaded without Run(), so the script function exists but there is no run for it to end.
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Script("MainCharacter_Death()"));  // before the run: no game mode, nothing happens
  EXPECT_TRUE(QueuedScreens().empty());
  harness_.DestroyLevel();

  level_ = level_test::RecordLevel();
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
  int overs = 0;
  auto connection = mode.runOver->Connect([&] { ++overs; });
  ASSERT_TRUE(Script("MainCharacter_Death()"));
  // At once, not at the next update.
  EXPECT_EQ(mode.state, GameModeNormalSP::kEnded);
  EXPECT_EQ(mode.endReason, GameModeNormalSP::kDeath);
  EXPECT_EQ(QueuedScreens(), std::vector<std::int32_t>{kResultScreenId});
  EXPECT_EQ(stats_.GetStat(18), 1.0f);  // lost: goals not met
  EXPECT_EQ(overs, 1);
  // A scripted death goes straight to the result, even in a run with a countdown.
  EXPECT_TRUE(offers_.empty());
}

TEST_F(GameModeTest, TheCompleteScriptAsksForTheFinishLineOnceTheLastLapIsBehind) {
  struct Case {
    std::int32_t loops;
    std::int32_t lap;  // the current track's lap counter when the script runs
    bool completes;
  };
  // The lap counter must exceed the number of loops: with 3 loops, lap 3 is still being run and
  // only 4 completes. Without loops the script completes at once.
  const Case cases[] = {{0, 0, true}, {3, 0, false}, {3, 2, false}, {3, 3, false}, {3, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " lap " << c.lap);
    GameModeNormalSP& mode =
        Run(c.loops > 0 ? LevelDefinition::kLooped : LevelDefinition::kFinite, 0.0f, true, c.loops);
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    chunks->CurrentTrack().loopPassNumber = c.lap;
    ASSERT_TRUE(Script("MainCharacter_Complete()"));
    // Input is taken away at the request itself, before the update that ends the run.
    EXPECT_EQ(Manager().inputEnabled, c.completes ? 0 : 1);
    // A request that is turned down leaves the reason at kObjectiveMet, the value it has while no
    // end is asked for.
    EXPECT_EQ(mode.endReason, c.completes ? GameModeNormalSP::kFinishLine : GameModeNormalSP::kObjectiveMet);
    EXPECT_EQ(mode.state, GameModeNormalSP::kRunning);  // a request: the next update ends the run
    mode.Update(16);
    EXPECT_EQ(mode.state, c.completes ? GameModeNormalSP::kEnded : GameModeNormalSP::kRunning);
    EXPECT_EQ(stats_.GetStat(19), c.completes ? 1.0f : 0.0f);
    EXPECT_EQ(hud_->fades, c.completes ? 1 : 0);
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(GameModeTest, TheLastRoadSignScriptEmitsTheSignalAndLeavesTheRunAlone) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
  std::vector<int> calls;
  auto first = mode.lastRoadSignPassed->Connect([&] { calls.push_back(1); });
  auto second = mode.lastRoadSignPassed->Connect([&] { calls.push_back(2); });
  ASSERT_TRUE(Script("OnTriggerLastRoadSignGimmick() OnTriggerLastRoadSignGimmick()"));
  // The script fires twice, and each time the listeners are called in the order they connected.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(mode.state, GameModeNormalSP::kRunning);
  EXPECT_EQ(mode.endReason, GameModeNormalSP::kObjectiveMet);
  EXPECT_EQ(Manager().inputEnabled, 1);
}

TEST_F(GameModeTest, ResumingAfterAReviveShowsTheCharacterAndLiftsTheGameplayFreeze) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
  CameraManager* cameras = harness_.Level().GetCameraManager();
  ASSERT_NE(cameras, nullptr);
  // The freeze and the hidden character are both set up here, so that the checks after
  // ResumeAfterRevive() cannot pass by default.
  cameras->SetGameplayFreeze(true);
  Runner().SetRenderEnabled(false);
  mode.ResumeAfterRevive();
  EXPECT_FALSE(cameras->IsGameplayFreeze());
  EXPECT_NE(Runner().GetFlags() & DataEntity::kFlagRender, 0);

  // A run that ends with a bonus level earned resumes the same way before the flight.
  cameras->SetGameplayFreeze(true);
  stats_.AddStat(15, 1);
  mode.EndRun(false, GameModeNormalSP::kDeath);
  EXPECT_FALSE(cameras->IsGameplayFreeze());
  // One event only, so the direct call to ResumeAfterRevive() above queued no flight of its own.
  EXPECT_EQ(Pending(), std::vector<std::int32_t>{0});
}

TEST_F(GameModeTest, ASinglePlayerGameModeGetsARendererThatJoinsAndLeavesTheLevelsListeners) {
  GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 10.0f);
  const ListenerList<LevelListener>& listeners = harness_.Level().Listeners();
  std::unique_ptr<GameModeRenderer> renderer = GameModeRenderer::Create(mode);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(&renderer->GetGameMode(), &mode);
  EXPECT_FALSE(listeners.Contains(renderer.get()));  // made detached
  renderer->Attach();
  renderer->Attach();  // listed once
  EXPECT_TRUE(listeners.Contains(renderer.get()));
  // The second Attach() took no further reference, which is why a single Detach() below brings the
  // count to 0.
  EXPECT_EQ(renderer->referenceCount, 1);
  renderer->Render();
  renderer->Update(16);
  renderer->Detach();
  EXPECT_FALSE(listeners.Contains(renderer.get()));
  EXPECT_EQ(renderer->referenceCount, 0);

  // Deleted while attached, it leaves the list and the level walks on without it.
  renderer->Attach();
  // Kept only as an address to search the list for; it must not be dereferenced once the renderer
  // is gone.
  const LevelListener* gone = renderer.get();
  const std::size_t size = listeners.Size();
  renderer.reset();
  EXPECT_FALSE(listeners.Contains(gone));
  EXPECT_EQ(listeners.Size(), size - 1);
  // Whole frames walk the listeners, so an entry left behind would be called here after its
  // deletion.
  harness_.Frames(2);

  // A game mode that is not single-player gets none.
  GameMode plain(harness_.Level());
  EXPECT_EQ(GameModeRenderer::Create(plain), nullptr);
}

// The music is fetched into the cache when the run ends, both for a death and for the finish line,
// provided that a bonus was earned, the fly bonus configuration is listed and it names a piece of
// music.
TEST_F(GameModeTest, AnEarnedBonusLevelPreloadsTheMusicOfItsConfiguration) {
  // Two looping pieces of music, not placed.
  testkit::SoundLayer sounds({{"bonus_music", 0.5, 440, true, false}, {"other_music", 0.5, 660, true, false}},
                             "k_music");
  ASSERT_TRUE(sounds.soundsReady);
  SoundMgr& soundMgr = *sounds.soundManager;

  struct Case {
    const char* configName;
    const char* music;
    bool bonus;             // a bonus level was triggered in the run
    std::int32_t reason;    // the end of the run
    std::size_t preloaded;  // sounds in the cache afterwards
  };
  const Case cases[] = {
      {"FlyBonusLevelConfig", "bonus_music", true, GameModeNormalSP::kDeath, 1},
      {"FlyBonusLevelConfig", "bonus_music", true, GameModeNormalSP::kFinishLine, 1},
      {"FlyBonusLevelConfig", "bonus_music", false, GameModeNormalSP::kFinishLine, 0},  // none earned
      {"BossConfig", "other_music", true, GameModeNormalSP::kDeath, 0},                 // no fly bonus configuration
      {"FlyBonusLevelConfig", "NONE", true, GameModeNormalSP::kDeath, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configName << " " << c.music << " bonus " << c.bonus);
    level_.Add(level_test::Record("MiniGameConfig", c.configName).Text("Music", c.music));
    GameModeNormalSP& mode = Run(LevelDefinition::kFinite, 0.0f);
    // The level definition lists the configuration among its mini-games.
    ASSERT_NE(LevelDef::Instance(), nullptr);
    MiniGameConfigEntity* config = harness_.Find<MiniGameConfigEntity>(c.configName);
    ASSERT_NE(config, nullptr);
    LevelDef::Instance()->miniGames.push_back(config);
    EXPECT_EQ(MiniGamesManager::FindConfig(kiv::String(c.configName)), config);
    EXPECT_EQ(MiniGamesManager::FindConfig(kiv::String("Elsewhere")), nullptr);
    // The engine finishes the previous case's preload before the cache is purged.
    sounds.Step(0.02f);
    // Each case must start from an empty cache, as the count checked after EndRun() would
    // otherwise include the music of the case before.
    soundMgr.PurgeUnused();
    ASSERT_TRUE(soundMgr.GetCache().empty());
    if (c.bonus) stats_.AddStat(15, 1);
    mode.EndRun(false, c.reason);
    EXPECT_EQ(soundMgr.GetCache().size(), c.preloaded);
    if (c.preloaded) {
      CachedSound* music = soundMgr.GetCachedSound(kiv::String(c.music));
      EXPECT_NE(music, nullptr);
      // The lookup hands out a reference of its own. Kept, it would hold the sound in use, and the
      // next case's purge could not empty the cache.
      if (music) music->Release();
    }
    EXPECT_EQ(soundMgr.LoadMode, 3);  // the preload's own mode was put back
    LevelDef::Instance()->miniGames.clear();
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

}  // namespace
