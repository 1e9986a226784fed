// The run's screens over a level: the start and resume countdowns, the cinematic bars, the pause
// menu and the revive offer, on a real screen stack (ScreenHarness) over a level with its HUD
// (LevelHarness), with the game's and the tutorial's hooks recorded.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Boosters/Booster.h"
#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterControlService.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/CharactersManager.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GUI/HUD/HudService.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBase.h"
#include "GameModes/MiniGamesManager.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_Cinematic.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_PauseMenu.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/RunScreensService.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/StoryDialogMgr.h"
#include "Goals/GoalEvent.h"
#include "Goals/MgrGoals.h"
#include "GameStates/TutorialHooks.h"
#include "KivSystem/Application.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "ScreenTrackingRecorder.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "testkit/SoundLayer.h"
#include "pell.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "testkit/BoosterPrototypes.h"
#include "testkit/ControlsSceneWriter.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/RoleFakes.h"
#include "testkit/ScreenHarness.h"
#include "testkit/WickWriter.h"

namespace {

// What the screens change of the game, recorded in order.
class RecordingGame : public InLevelHooks {
 public:
  bool IsLevelPaused() const override { return paused; }
  // Both calls write to one list, so a test can tell whether the speed was restored before or
  // after the pause. The speed is written with six decimals, as in "speed 1.000000".
  void SetLevelPaused(bool on) override {
    paused = on;
    events.push_back(on ? "paused" : "unpaused");
  }
  void RequestRestart() override { ++restarts; }
  TimeScaleState GetTimeScale() const override { return speed; }
  void SetTimeScale(const TimeScaleState& state) override {
    speed = state;
    events.push_back("speed " + std::to_string(state.target));
  }
  bool paused = false;
  int restarts = 0;
  TimeScaleState speed;
  std::vector<std::string> events;
};

class ChapterTutorial : public TutorialHooks {
 public:
  void StartChapter(const kiv::String&) override {}
  void SkipChapter(const kiv::String&, std::int32_t) override {}
  void StartCharacterChapter(std::int32_t) override {}
  // A test sets the running chapter by writing this string. Completing a chapter is only recorded
  // and does not clear it, so a test that needs another chapter has to set it itself.
  kiv::String CurrentChapter() const override { return kiv::String(chapter.c_str()); }
  void CompleteChapter(const kiv::String& name, bool) override { completed.emplace_back(name.View()); }
  std::string chapter;
  std::vector<std::string> completed;
};

class LoadRecorder : public MenuServices {
 public:
  bool IsOnlineFeatureReady() const override { return false; }
  bool IsCurrencyReady() const override { return true; }
  bool IsTutorialChapterRunning() const override { return false; }
  bool CheckConnectionOrShowError(std::int32_t) const override { return false; }
  bool IsConnectionAvailable(std::int32_t) const override { return false; }
  void ShowPrivacyNoticeIfNeeded() const override {}
  bool IsProcessingGifts() const override { return false; }
  bool HasInternet() const override { return false; }
  bool IsTrackingPopUpCampaignEnabled() const override { return false; }
  void RequestTrackingAuthorization() const override {}
  // Records only the scene and the next state; the third argument is left out, so these tests say
  // nothing about it.
  void StartLoad(const kiv::String& scene, std::int32_t next, std::int32_t) const override {
    loads.push_back(std::string(scene.View()) + " " + std::to_string(next));
  }
  mutable std::vector<std::string> loads;
};

// A mini-game that does nothing by itself.
class StillMiniGame : public MiniGameBase {
  DECLARE_TYPE_IDENTITY(StillMiniGame, "StillMiniGame", MiniGameBase)
 public:
  using MiniGameBase::MiniGameBase;
  // Empty overrides keep the state exactly as the test sets it, so whatever removes the game must
  // be the screen.
  void Setup() override {}
  void UpdateRunning(std::uint32_t) override {}
};

// The flag receiver captures nothing and reaches the current fixture's list through this pointer.
// It is null between tests, and the receiver checks for that before it writes.
std::vector<std::string>* g_flags = nullptr;

// The engine's emitter states.
constexpr std::int32_t kPlaying = 1, kFadingIn = 17, kFadingOut = 33, kPaused = 2;

// Builds a started level with its HUD and a screen stack, with recorders behind the game, tutorial
// and menu interfaces. Tests queue a screen, advance frames with chosen lengths and read the
// recorders. Services are handed to the harness before the level loads, and the screens are
// removed before the level and the hooks go.
class RunFlow : public ::testing::Test {
 protected:
  RunFlow() {
    InLevelHooks::Install(&game_);
    TutorialHooks::Install(&tutorial_);
    GS_TopBar::SetServices(&menus_);
    g_flags = &flags_;
    SetAppModeFlagReceiver([](AppModeFlag flag, bool on) {
      // Indexed by the flag's numeric value, so the order of the names has to follow the order of
      // the AppModeFlag enumerators.
      static const char* const kNames[] = {"popUp",   "countdown", "cinematic", "gameplay",
                                           "loading", "menu",      "scripted"};
      if (g_flags) g_flags->push_back(std::string(kNames[static_cast<int>(flag)]) + (on ? " on" : " off"));
    });
    GameModeGUIBase::SetLayers(&h_.Layers());
    const testkit::PopUpLayoutStyle style;
    // The general and the run's pop-ups are joined into one file, because both are looked up under
    // the single name "popups".
    std::vector<std::string> popUps = testkit::PopUpNodes(style);
    for (std::string& node : testkit::RunPopUpNodes(style, "")) popUps.push_back(std::move(node));
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::WickFile(popUps, "popups")));
    const double black[4] = {0, 0, 0, 1};
    EXPECT_TRUE(h_.LoadGuiFile("cinematic", testkit::CinematicFile("", black)));
    EXPECT_TRUE(h_.LoadGuiFile("ingame", testkit::PauseMenuFile(style)));
    EXPECT_TRUE(
        h_.LoadGuiFile("ingame_controls", testkit::WickFile({testkit::ControlsScene().Bytes()}, "ingame_controls")));
    missions_.SetCurrentLevelDefinition(LevelDefinition());
    level_.Add(level_test::Record("GlobalParams", "GlobalParams"));
    harness_.UseHud(hudService_);
    harness_.UseScreens(runScreens_);
    // The level's booster updates reach the booster manager of the moment (none unless a test
    // makes one).
    harness_.UseBoosters(boosterControl_);
    harness_.UseGameMode();
    EXPECT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    // Taken after the level has loaded and the run has started. It may be null, so the tests that
    // use it assert it first.
    hud_ = GameModeGUIBase::Instance();
  }
  ~RunFlow() override {
    // Screens that leave still call the hooks and services, so they go before the level and before
    // those pointers are cleared.
    for (std::int32_t layer : {2, 1, 0}) h_.Screens().Layer(layer).Flush();
    // One countdown test destroys the level itself, hence the check.
    if (harness_.HasLevel()) harness_.DestroyLevel();
    GameModeGUIBase::SetLayers(nullptr);
    SetAppModeFlagReceiver(nullptr);
    g_flags = nullptr;
    GS_TopBar::SetServices(nullptr);
    TutorialHooks::Install(nullptr);
    InLevelHooks::Install(nullptr);
    // The application mode lives in a shared instance and would otherwise decide how the next
    // test's gameplay updates behave.
    LevelFrameState::Instance().applicationMode = 0;
  }

  template <typename S, typename... A>
  std::shared_ptr<S> Queue(A&&... args) {
    // Only queues the screen; it is entered by the next h_.Frame. The returned pointer keeps the
    // screen alive after it has left the stack, so a test can still read its fields.
    auto screen = std::make_shared<S>(std::forward<A>(args)...);
    screen->lifeFlags |= ScreenBase::kQueued;
    h_.Screens().QueueScreen(screen, 0);
    return screen;
  }
  std::string LabelText(const GS_Countdown& countdown) {
    return countdown.label ? std::string(countdown.label->GetText().View()) : std::string("(none)");
  }

  testkit::LogCapture log_;
  testkit::ScreenHarness h_;
  RecordingGame game_;
  ChapterTutorial tutorial_;
  LoadRecorder menus_;
  std::vector<std::string> flags_;
  MgrStatistics stats_{true};
  MissionManager missions_;
  level_test::RecordLevel level_;
  HudService hudService_;
  RunScreensService runScreens_;
  BoosterControlService boosterControl_;
  // Declared after the services handed to it, so it is destroyed before them.
  testkit::LevelHarness harness_;
  // Not owned: the pointer is of use only while the harness has its level.
  GameModeGUIBase* hud_ = nullptr;
};

class CountdownTest : public RunFlow {};
class CinematicTest : public RunFlow {};
class PauseMenuTest : public RunFlow {};
class ReviveTest : public RunFlow {};
class GamePlayFlowTest : public RunFlow {};

// The label shows the seconds left, and each change of the number gives one tick. The steps are
// frame lengths, so the count stands at 0, 1000, 2000, 3000 and 3001 ms. At exactly 3000 the
// number is 0, which empties the label but still ticks; only the millisecond after it ends the
// count.
TEST_F(CountdownTest, TicksAtEachShownSecondAndOnceMoreAtTheEndThenPopsPastIt) {
  auto countdown = Queue<GS_Countdown>(true);
  struct Step {
    std::uint32_t ms;
    const char* label;
    std::size_t ticks;
    bool closing;
  } steps[] = {
      {0, "3", 1, false},    {1000, "2", 2, false},
      {1000, "1", 3, false}, {1000, "", 4, false},  // exactly 3000: the value 0 ticks a fourth time
      {1, "", 4, true},                             // 3001: the count is over
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.ms);
    h_.Frame(step.ms);
    if (!step.closing) {
      EXPECT_EQ(LabelText(*countdown), step.label);
    }
    EXPECT_EQ(log_.Count("[GS_Countdown] tick"), step.ticks);
    EXPECT_EQ(countdown->CloseRequested(), step.closing);
  }
  EXPECT_TRUE(log_.Contains("[GS_Countdown] tick 0"));
  // The close request is carried out by the following frame, so an empty one is enough to clear
  // the layer.
  h_.Frame(0);
  EXPECT_TRUE(h_.Ids(0).empty());
}

// After 2500 ms half a second is left, which shows as "1". The "2" was jumped over and must not
// tick later: the log is cleared after the first "3", so one tick is all that may remain.
TEST_F(CountdownTest, OneLongFrameShowsOneWithOneTick) {
  auto countdown = Queue<GS_Countdown>(true);
  h_.Frame(0);
  log_.Clear();
  h_.Frame(2500);
  EXPECT_EQ(LabelText(*countdown), "1");
  EXPECT_EQ(log_.Count("[GS_Countdown] tick"), 1u);
  EXPECT_TRUE(log_.Contains("[GS_Countdown] tick 1"));
}

// The same 500 ms update is given under four conditions. An empty chapter and the basic-controls
// chapter let the time run; another chapter or a missing game mode leaves elapsed at 0.
TEST_F(CountdownTest, TheCountStandsStillWhileTheRunIsInactiveOrAnotherChapterRuns) {
  struct Case {
    const char* what;
    const char* chapter;
    bool level;
    std::uint32_t elapsed;
  } cases[] = {
      {"no chapter", "", true, 500},
      {"the basic-controls chapter", "Basic_Controls_Save", true, 500},
      {"another chapter", "Character_Type_Save_Brusk", true, 0},
      {"no level: the game mode is not active", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tutorial_.chapter = c.chapter;
    // The level is not rebuilt afterwards, so the case without a level has to stay the last one.
    if (!c.level && harness_.HasLevel()) harness_.DestroyLevel();
    // Built off the stack and never entered: only Update is under test.
    GS_Countdown countdown(true);
    countdown.Update(500);
    EXPECT_EQ(countdown.elapsed, c.elapsed);
  }
}

// The pause is cleared at the end even if the game was already paused before the countdown came,
// so the flag is not restored to its old value. At 3000 ms the pause still holds; it goes when the
// screen leaves, one frame after the count has passed its end.
TEST_F(CountdownTest, TheResumeCountdownHoldsThePauseThroughoutAndClearsItWhenItLeaves) {
  for (bool pausedBefore : {false, true}) {
    SCOPED_TRACE(pausedBefore);
    game_.paused = pausedBefore;
    game_.events.clear();
    Queue<GS_Countdown>(true);
    h_.Frame(0);
    EXPECT_TRUE(game_.paused);
    for (int i = 0; i < 3; ++i) {
      h_.Frame(1000);
      EXPECT_TRUE(game_.paused);
    }
    h_.Frame(1);
    h_.Frame(0);
    EXPECT_TRUE(h_.Ids(0).empty());
    EXPECT_FALSE(game_.paused);
  }
}

TEST_F(CountdownTest, TheStartCountdownRunsAtNormalSpeedUnderTheBarsAndPutsTheSpeedBack) {
  // Four values that differ from normal speed, so a field that was not saved or not put back shows
  // at the end. While the countdown runs, target and current must both be 1.
  game_.speed = TimeScaleState{false, 400, 0.25f, 0.5f};
  auto countdown = Queue<GS_Countdown>(false);
  h_.Frame(0);  // the countdown, which queues the bars
  h_.Frame(0);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_Countdown::kStateId, GS_Cinematic::kStateId}));
  EXPECT_EQ(game_.speed.target, 1.0f);
  EXPECT_EQ(game_.speed.current, 1.0f);
  EXPECT_FALSE(game_.speed.overrideAllowed) << "the countdown keeps the override byte as it was";
  bool finished = false;
  // The connection is held in a local, so the lambda and its reference to "finished" are dropped
  // together when the test ends.
  const kiv::ScopedConnection connection = countdown->finishedSignal->Connect([&finished] { finished = true; });
  h_.Frames(3, 1000);
  h_.Frame(1);  // the count ends and the bars start closing
  EXPECT_FALSE(finished);
  // Twenty frames of 16 ms are 320 ms, just over the 300 ms the bars take to close. The finished
  // signal waits for the bars, which is why it was still missing right after the count ended.
  h_.Frames(20, 16);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(h_.Ids(0).empty());
  EXPECT_EQ(game_.speed.target, 0.25f);
  EXPECT_EQ(game_.speed.current, 0.5f);
  EXPECT_EQ(game_.speed.durationMs, 400);
}

TEST_F(CountdownTest, APauseDuringTheStartCountdownClosesTheBarsAndThenTheCountdownInOrder) {
  ASSERT_NE(hud_, nullptr);
  auto countdown = Queue<GS_Countdown>(false);
  h_.Frame(0);
  h_.Frame(500);
  ASSERT_EQ(h_.Ids(0).size(), 2u);
  // Entering has already recorded flags and speeds. Both lists are emptied so that they hold only
  // what the pause causes.
  game_.events.clear();
  flags_.clear();
  // The signal writes into the list of flags, which makes its place relative to "cinematic off"
  // comparable.
  countdown->finishedSignal->Connect([this] { flags_.push_back("finished"); });
  // The request goes through the HUD, as a press on its pause button would, and one frame has to
  // carry the whole chain from the bars to the pause menu.
  hud_->RequestPause();
  h_.Frame(16);
  // The bars leave first, then the countdown (its speed restore and its finished signal), then the
  // pause menu comes.
  // (The countdown stopped reporting itself when the bars covered it.)
  const std::vector<std::string> order = {"cinematic off", "finished"};
  std::vector<std::string> seen;
  for (const std::string& f : flags_)
    if (f == "cinematic off" || f == "countdown off" || f == "finished") seen.push_back(f);
  EXPECT_EQ(seen, order);
  ASSERT_FALSE(game_.events.empty());
  // The first event must be the speed and not "paused": the countdown puts its saved speed back
  // before the pause menu stops the game.
  EXPECT_EQ(game_.events.front(), "speed 1.000000") << "the saved speed is put back";
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_PauseMenu::kStateId}));
}

// The three parts share the screen's height, so what the bars gain the centre has to lose. The sum
// of the stretch factors is compared after each step; a drift would leave a gap or push a bar out
// of place.
TEST_F(CinematicTest, TheBarsOpenAndCloseWithAConstantStretchSumAndPopOnlyPast300) {
  GS_Cinematic cinematic(false, false);
  cinematic.OnEnter(0);
  ASSERT_NE(cinematic.up, nullptr);
  ASSERT_NE(cinematic.center, nullptr);
  ASSERT_NE(cinematic.down, nullptr);
  const float sum = cinematic.upStretch + cinematic.centerStretch + cinematic.downStretch;
  const auto current = [&] {
    return cinematic.up->GetStretchFactor() + cinematic.center->GetStretchFactor() + cinematic.down->GetStretchFactor();
  };
  // The steps add up to 0, 50, 150, 300 and 500 ms, so the sum is also checked after the opening
  // is over.
  for (std::uint32_t ms : {0u, 50u, 100u, 150u, 200u}) {
    cinematic.Update(ms);
    EXPECT_NEAR(current(), sum, 1e-4f) << cinematic.timer;
  }
  cinematic.Close();
  // Half of the closing time. The bar is still at three quarters of its size, so the closing
  // starts slowly and speeds up towards the end.
  cinematic.Update(150);
  EXPECT_NEAR(current(), sum, 1e-4f);
  EXPECT_NEAR(cinematic.up->GetStretchFactor(), cinematic.upStretch * 0.75f, 1e-4f);  // 1 - 0.5^2
  cinematic.Update(150);
  EXPECT_FALSE(cinematic.CloseRequested()) << "at 300 exactly";
  EXPECT_NEAR(cinematic.up->GetStretchFactor(), 0.0f, 1e-4f);
  // At 300 ms the bars have no size left but the screen stays; it takes one millisecond more to
  // request the close.
  cinematic.Update(1);
  EXPECT_TRUE(cinematic.CloseRequested());
}

TEST_F(CinematicTest, StartShownTheBarsAreFullyInAtTheFirstUpdateAndStandStillUnderAnotherChapter) {
  GS_Cinematic cinematic(true, true);
  cinematic.OnEnter(0);
  ASSERT_NE(cinematic.up, nullptr);
  EXPECT_FALSE(cinematic.up->IsVisible());
  EXPECT_FALSE(cinematic.down->IsVisible());
  // The bars are hidden on entry and at full size after one short update, without running through
  // the opening.
  cinematic.Update(16);
  EXPECT_FLOAT_EQ(cinematic.BarsIn(), 1.0f);
  EXPECT_FLOAT_EQ(cinematic.up->GetStretchFactor(), cinematic.upStretch);
  tutorial_.chapter = "Character_Type_Save_Brusk";
  cinematic.Close();
  // 400 ms would be more than enough to close, but another chapter holds the timer at 0, so the
  // close that was asked for does not go on.
  cinematic.Update(400);
  EXPECT_EQ(cinematic.timer, 0u);
  EXPECT_FALSE(cinematic.CloseRequested());
}

// The quit answer is a shared number: 0 is none, 2 is no and 1 is yes. The menu reads it in its
// update and sets it back to 0, so one answer acts once.
TEST_F(PauseMenuTest, QuitYesLoadsTheMenuAndNoOnlyRebindsTheButtons) {
  struct Case {
    std::int32_t answer;
    std::vector<std::string> loads;
  } cases[] = {{2, {}}, {1, {"menu.bmirel 0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    menus_.loads.clear();
    auto menu = Queue<GS_PauseMenu>(std::make_shared<std::int32_t>(0));
    h_.Frame(0);
    ASSERT_NE(menu->quitButton, nullptr);
    // Drops the buttons' connections by hand, the condition the menu is in while a question is
    // open. Finding four connections after the frame then proves that they were bound again and
    // were not just left in place.
    menu->connections.DisconnectAll();
    *menu->quitAnswer = c.answer;
    h_.Frame(16);
    EXPECT_EQ(menus_.loads, c.loads);
    EXPECT_EQ(*menu->quitAnswer, 0);
    EXPECT_EQ(menu->connections.Size(), 4u) << "the buttons are bound again";
    EXPECT_EQ(game_.restarts, 0);
    h_.Screens().Layer(0).Flush();
  }
}

TEST_F(PauseMenuTest, QuittingTheBasicControlsChapterCompletesItAndMakesAStarlessFirstMissionCurrent) {
  tutorial_.chapter = "Basic_Controls_Save";
  StoryDialogMgr dialogs;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(
      R"(<dialogs><line mission_id="1" mission_status="mission_start" body_id="STR_HELLO"/></dialogs>)"));
  ASSERT_TRUE(dialogs.LoadDocument(document));
  // The first mission's dialog is selected for the way back unless it was seen.
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen ? "seen" : "unseen");
    tutorial_.completed.clear();
    menus_.loads.clear();
    // An empty key clears the selection of the previous pass, so a key found later was chosen by
    // the quit itself.
    dialogs.SelectDialog(kiv::String());
    // A dialog marked as shown stays marked, which is why the unseen pass has to come first.
    if (seen) dialogs.MarkShown(kiv::String("mission_start_1"), true);
    missions_.SetCurrentMission(3);
    missions_.SetCurrentMission(0);  // no mission in progress
    auto menu = Queue<GS_PauseMenu>(std::make_shared<std::int32_t>(0));
    h_.Frame(0);
    *menu->quitAnswer = 1;
    // This one frame has to complete the chapter, make mission 1 current, select its dialog and
    // start the load. With the dialog already seen, the key stays empty and the other three still
    // happen.
    h_.Frame(16);
    EXPECT_EQ(tutorial_.completed, (std::vector<std::string>{"Basic_Controls_Save"}));
    EXPECT_EQ(missions_.GetCurrentMission(), 1);
    EXPECT_EQ(std::string(dialogs.CurrentKey().View()), seen ? "" : "mission_start_1");
    EXPECT_EQ(menus_.loads, (std::vector<std::string>{"menu.bmirel 0"}));
    h_.Screens().Layer(2).Flush();
    h_.Screens().Layer(0).Flush();
  }
}

TEST_F(PauseMenuTest, RestartYesAsksTheGameForTheRestartAndCloses) {
  auto menu = Queue<GS_PauseMenu>(std::make_shared<std::int32_t>(0));
  h_.Frame(0);
  EXPECT_TRUE(game_.paused);
  *menu->restartAnswer = 1;
  // The yes sets off the restart and the close request in one update, but the pause ends only a
  // frame later, when the menu leaves the stack.
  h_.Frame(16);
  EXPECT_EQ(game_.restarts, 1);
  EXPECT_TRUE(menu->CloseRequested());
  h_.Frame(0);
  EXPECT_FALSE(game_.paused);
}

TEST_F(PauseMenuTest, BackAndPauseResumeThroughTheResumeCountdownExceptUnderAPopUp) {
  for (bool popUp : {false, true}) {
    for (std::int32_t event : {GS_PauseMenu::kBackEvent, GS_PauseMenu::kPauseEvent}) {
      SCOPED_TRACE(std::to_string(event) + (popUp ? " under a pop-up" : ""));
      auto result = std::make_shared<std::int32_t>(0);
      auto menu = Queue<GS_PauseMenu>(result);
      h_.Frame(0);
      // The pop-up is queued and not yet entered, since no frame follows before the event. That
      // must be enough to make the menu give the key up.
      if (popUp) h_.Screens().QueueScreen(std::make_shared<GS_PopUpRevive>(ReviveOffer{}), 2);
      EventRecord record;
      record.type = event;
      EXPECT_EQ(menu->HandleEvent(record), !popUp);
      // The caller learns the outcome through this shared value: 1 for resumed, 0 while nothing
      // was decided. A refused event has to leave it untouched.
      EXPECT_EQ(*result, popUp ? 0 : 1);
      EXPECT_EQ(menu->CloseRequested(), !popUp);
      h_.Frame(0);
      if (!popUp) {
        EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_Countdown::kStateId}));
      }
      // The pop-up or the new countdown would stay for the next pass and change its result.
      for (std::int32_t layer : {2, 0}) h_.Screens().Layer(layer).Flush();
    }
  }
}

TEST_F(PauseMenuTest, TheTrackingHubHearsTheResumeTheQuitAndTheRestartAnsweredYesAndABoughtRevive) {
  // Declared before the connections, so that they are dropped before the hub they listen to.
  AppTrackingManager tracking;
  TrackingMgr& hub = tracking.Hub();
  std::vector<std::string> heard;
  kiv::ScopedConnection resumed = hub.sigPauseMenuResume.Connect([&] { heard.push_back("resume"); });
  kiv::ScopedConnection quit = hub.sigMissionQuit.Connect([&] { heard.push_back("quit"); });
  kiv::ScopedConnection restarted = hub.sigMissionRestart.Connect([&] { heard.push_back("restart"); });
  kiv::ScopedConnection revived = hub.sigReviveBought.Connect([&](std::int32_t kind, std::int32_t cost) {
    heard.push_back("revive " + std::to_string(kind) + " " + std::to_string(cost));
  });
  // Each row gives one answer and what the hub may hear. The list is compared as a whole, so a
  // quit that also reported a resume or a restart would fail.
  struct Case {
    const char* what;
    std::int32_t quit, restart;
    bool back;
    std::vector<std::string> heard;
  } cases[] = {
      {"quit, no", 2, 0, false, {}},
      {"quit, yes", 1, 0, false, {"quit"}},
      {"restart, no", 0, 2, false, {}},
      {"restart, yes", 0, 1, false, {"restart"}},
      {"back resumes", 0, 0, true, {"resume"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    auto menu = Queue<GS_PauseMenu>(std::make_shared<std::int32_t>(0));
    // The menu must be on the stack before an answer is written, because the answers are read in
    // its update.
    h_.Frame(0);
    *menu->quitAnswer = c.quit;
    *menu->restartAnswer = c.restart;
    if (c.back) {
      EventRecord record;
      record.type = GS_PauseMenu::kBackEvent;
      menu->HandleEvent(record);
    }
    h_.Frame(16);
    EXPECT_EQ(heard, c.heard);
    h_.Screens().Layer(0).Flush();
  }

  heard.clear();
  h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 40, 0);
  ReviveOffer offer;
  offer.kind = 1;
  offer.price = 100;
  GS_PopUpRevive popUp(offer);
  popUp.OnAccept();  // 40 rings do not pay 100: nothing is bought
  EXPECT_TRUE(heard.empty());
  // The balance is now 140, so the same pop-up can be paid. The report carries the offer's kind
  // and its price.
  h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 100, 0);
  popUp.OnAccept();
  EXPECT_EQ(heard, (std::vector<std::string>{"revive 1 100"}));
}

TEST_F(PauseMenuTest, LeavingDropsAPlayingMiniGameOnly) {
  MiniGamesManager* games = MiniGamesManager::Instance();
  ASSERT_NE(games, nullptr);
  // States 2, 3 and 5 are dropped when the menu leaves; 0, 1 and 4 stay. The number is written
  // into the game directly, since this mini-game does not change its state itself.
  struct Case {
    std::int32_t state;
    bool survives;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}, {5, false}};
  EntityTemplate configTemplate;
  configTemplate.name = kiv::String("mini_game");
  const MiniGameConfigEntity config(configTemplate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    auto game = std::make_unique<StillMiniGame>(config);
    game->state = c.state;
    // The manager takes over the game, so the test can only ask it afterwards whether one is still
    // active.
    games->SetActive(std::move(game));
    auto menu = Queue<GS_PauseMenu>(std::make_shared<std::int32_t>(0));
    h_.Frame(0);
    *menu->restartAnswer = 1;
    h_.Frame(16);
    EXPECT_EQ(games->GetActive() != nullptr, c.survives);
    // Removes a game that survived, so the next pass starts without one.
    games->SetActive(nullptr);
    h_.Screens().Layer(0).Flush();
  }
}

TEST_F(ReviveTest, ANotEnoughOfferShowsOnlyOkAndTheRedBalanceAndIgnoresABackgroundTap) {
  h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 40, 0);
  // Price and balance are the same in both passes, 100 against 40. The layout therefore follows
  // the offer's kind alone: kind 0 shows the accept button although it could not be paid, kind 3
  // shows OK.
  for (std::int32_t mode : {0, 3}) {
    SCOPED_TRACE(mode);
    ReviveOffer offer;
    offer.kind = mode;
    offer.price = 100;
    auto popUp = std::make_shared<GS_PopUpRevive>(offer);
    h_.Screens().QueueScreen(popUp, 2);
    h_.Frame(0);
    EXPECT_TRUE(game_.paused);
    const bool missing = mode == 3;
    EXPECT_EQ(popUp->ringsMissing, missing);
    ASSERT_NE(popUp->okButton, nullptr);
    EXPECT_EQ(popUp->okButton->IsVisible(), missing);
    ASSERT_NE(popUp->AcceptButton(), nullptr);
    EXPECT_EQ(popUp->AcceptButton()->IsVisible(), !missing);
    popUp->OnBackgroundTap();
    EXPECT_FALSE(popUp->Closed());
    // The payment is checked again on accepting, whatever the layout showed. A failed payment must
    // neither close the offer nor touch the balance.
    popUp->OnAccept();  // 40 rings do not pay 100
    EXPECT_FALSE(popUp->Closed());
    EXPECT_EQ(h_.Currencies().GetAmount(CurrencyManager::kSoftCurrency), 40);
    // Declining is what closes the offer here, and the pause it set on entry ends with it.
    popUp->OnDecline();
    h_.Frame(0);
    EXPECT_TRUE(popUp->Closed());
    EXPECT_FALSE(game_.paused);
    h_.Screens().Layer(2).Flush();
  }
}

TEST_F(ReviveTest, TheOfferIsScreenSevenOrEightWhenTheRingsAreShortAndNeverTheConfirmationsScreen) {
  AppTrackingManager tracking;
  // Listens before the first offer is queued, so the enter message of the first pass is not
  // missed. Take has to hand over and empty the list, since each pass compares only its own three
  // messages.
  ScreenTrackingRecorder heard(tracking.Hub());
  for (const std::int32_t mode : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    ReviveOffer offer;
    offer.kind = mode;
    offer.price = 100;
    auto popUp = std::make_shared<GS_PopUpRevive>(offer);
    h_.Screens().QueueScreen(popUp, 2);
    h_.Frame(0);
    popUp->OnDecline();
    h_.Frame(0);
    // Kinds 0 to 2 report screen 7, kinds 3 and 4 report screen 8. The full order of enter,
    // activate and leave is compared, so a second screen reported in between would fail.
    const std::string id = mode >= 3 ? "8" : "7";
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"enter " + id, "activate " + id, "leave " + id}));
    h_.Screens().Layer(2).Flush();
  }
}

TEST_F(ReviveTest, AcceptingByModeSpendsAndRestoresTheTimeOnlyForTimeOuts) {
  GameModeNormalSP run(harness_.Level());
  struct Case {
    std::int32_t mode;
    bool timeRestored;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each pass earns exactly one price, and the comparison uses the balance read just after it,
    // so money left from before does not matter.
    h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 100, 0);
    const std::int64_t before = h_.Currencies().GetAmount(CurrencyManager::kSoftCurrency);
    // Statistic 13, the run's time and its state are set to values that differ from their reset
    // ones. Kind 0 must leave them alone, while kinds 1 and 2 clear the first two and set the run
    // going again.
    stats_.AddStat(13, 7.0f);
    run.elapsedMs = 900;
    run.state = GameModeNormalSP::kEnded;
    ReviveOffer offer;
    offer.kind = c.mode;
    offer.price = 100;
    GS_PopUpRevive popUp(offer);
    popUp.OnAccept();
    EXPECT_TRUE(popUp.Closed());
    EXPECT_EQ(h_.Currencies().GetAmount(CurrencyManager::kSoftCurrency), before - 100);
    EXPECT_EQ(stats_.GetStat(13) == 0.0f, c.timeRestored);
    EXPECT_EQ(run.elapsedMs == 0, c.timeRestored);
    EXPECT_EQ(run.state == GameModeNormalSP::kRunning, c.timeRestored);
  }
}

TEST_F(ReviveTest, TheHintNamesTheFirstOfTheOpenGoalsNearestToCompletion) {
  // The hint is built in two steps: the number left goes into the goal's text, as in "5 rings",
  // and that text goes into the outer sentence.
  h_.AddTexts({{"STR_REVIVE_POP_UP_GOAL_COLLECT", "%s rings"},
               {"STR_REVIVE_POP_UP_GOAL_DEFEAT", "%s enemies"},
               {"STR_REVIVE_POP_UP_ONLY_LEFT_TO_NEXT", "Only %s to the next star"}});
  testkit::LevelDataWriter data;
  data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
  data.Level(
      {{"index", "1"}, {"name", "run"}, {"location", "mvl"}, {"type", "Finite"}},
      {{{"type", "Distance"}, {"n", "100"}}, {{"type", "Collect"}, {"n", "10"}}, {{"type", "Defeat"}, {"n", "4"}}});
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(data.Text().c_str()));
  missions_.LoadLevelData(document);
  missions_.SetCurrentMission(1);
  // With 5 of 10 rings and 2 of 4 enemies both goals stand at one half, and the earlier goal wins.
  // With 3 of 4 enemies the fraction is 0.75, so the hint changes to the one enemy left. Distance
  // stands at 0 in both cases.
  struct Case {
    const char* what;
    float collected, defeated;
    const char* hint;
  } cases[] = {
      {"equal halves: the first in star order", 5, 2, "Only 5 rings to the next star"},
      {"a strictly greater fraction wins", 5, 3, "Only 1 enemies to the next star"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The statistics add up, so without a reset the second case would start from 5 rings and 2
    // enemies.
    stats_.ResetStat(2);
    stats_.ResetStat(14);
    stats_.AddStat(2, c.collected);
    stats_.AddStat(14, c.defeated);
    h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 100, 0);
    ReviveOffer offer;
    offer.kind = 0;
    offer.price = 100;
    auto popUp = std::make_shared<GS_PopUpRevive>(offer);
    h_.Screens().QueueScreen(popUp, 2);
    h_.Frame(0);
    EXPECT_EQ(std::string(popUp->HintText().View()), c.hint);
    popUp->OnDecline();
    h_.Frame(0);
    h_.Screens().Layer(2).Flush();
  }
}

TEST_F(ReviveTest, InALoopedLevelWithANewStarTheHintAsksToFinishAndOnlyAcceptGivesTheObjectivesBack) {
  testkit::LevelDataWriter data;
  data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
  data.Level(
      {{"index", "1"}, {"name", "run"}, {"location", "mvl"}, {"type", "Looped"}},
      {{{"type", "Collect"}, {"n", "10"}}, {{"type", "Distance"}, {"n", "100"}}, {{"type", "Defeat"}, {"n", "4"}}});
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(data.Text().c_str()));
  missions_.LoadLevelData(document);
  missions_.SetCurrentMission(1);
  MgrGoals goals;
  // The goals start with no stars held, so the ten rings that follow complete a goal that is new
  // in this run, the condition for this hint.
  goals.Init(missions_.GetMissionDefinition(1), 0);
  goals.OnEvent(GoalEventRingsCollected(10));  // the first star is new in this run
  ASSERT_NE(hud_, nullptr);
  ASSERT_NE(hud_->GetRoot(), nullptr);
  const std::shared_ptr<Widget> objectives = hud_->GetRoot()->FindDescendant(kiv::String("mc_objectives"));
  ASSERT_NE(objectives, nullptr);
  // The panel's own parent is remembered before an offer takes the panel, since that is the only
  // way to tell later whether it came back.
  WidgetContainer* const home = objectives->GetParentPointer();
  // Accept first: a decline leaves the panel with its pop-up.
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "declined");
    h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 100, 0);
    ReviveOffer offer;
    offer.kind = 0;
    offer.price = 100;
    auto popUp = std::make_shared<GS_PopUpRevive>(offer);
    h_.Screens().QueueScreen(popUp, 2);
    h_.Frame(0);
    // No text was added for this key, so the hint shows the key with a dollar sign before it. That
    // is enough to tell which sentence was chosen.
    EXPECT_EQ(std::string(popUp->HintText().View()), "$STR_REVIVE_POP_UP_YOU_SHOULD_FINISH_LEVEL");
    ASSERT_TRUE(popUp->objectivesMoved);
    const auto sc = std::static_pointer_cast<WidgetContainer>(popUp->Scene()->FindDescendant(kiv::String("sc")));
    // The panel itself is moved and not copied: the HUD's own widget now hangs under the pop-up's
    // "sc".
    EXPECT_EQ(objectives->GetParentPointer(), sc.get()) << "the HUD's panel shows inside the offer";
    if (accept)
      popUp->OnAccept();
    else
      popUp->OnDecline();
    h_.Frame(0);
    EXPECT_TRUE(popUp->Closed());
    EXPECT_EQ(objectives->GetParentPointer() == home, accept);
    h_.Screens().Layer(2).Flush();
  }
}

TEST_F(ReviveTest, TheOfferPausesAndResumesTheSoundEffectsOverHalfASecond) {
  pell::PellEngine& engine = *pell::GetPellEngine();
  // The engine takes at most 0.1 s a step: time passes in steps of 50 ms.
  const auto advance = [this](int steps) {
    // The number of steps is the time in units of 50 ms: 9 steps are 0.45 s, 12 are 0.6 s.
    for (int i = 0; i < steps; ++i) h_.Sound().Step(0.05f);
  };
  const pell::EmitterHandle effect = SoundMgr::Instance()->PlaySound(kiv::String("sfx_ui_select"), nullptr, 0.0f);
  engine.SetLooping(effect, true);  // an effect that outlasts the offer
  // A short step lets the effect reach the playing state, so that a change seen later comes from
  // the offer.
  h_.Sound().Step(0.01f);
  ASSERT_EQ(engine.GetEmitterState(effect), kPlaying);
  h_.Currencies().Earn(CurrencyManager::kSoftCurrency, 100, 0);
  ReviveOffer offer;
  offer.kind = 0;
  offer.price = 100;
  auto popUp = std::make_shared<GS_PopUpRevive>(offer);
  h_.Screens().QueueScreen(popUp, 2);
  h_.Frame(0);
  // The two checks lie on either side of half a second, at 0.45 s and 0.6 s. They prove the fade's
  // length without depending on the exact step in which the state changes.
  advance(9);
  EXPECT_EQ(engine.GetEmitterState(effect), kFadingOut) << "still fading out at 0.45 s";
  advance(3);
  EXPECT_EQ(engine.GetEmitterState(effect), kPaused) << "paused by 0.6 s";
  popUp->OnDecline();
  h_.Frame(0);
  // Half a second of fade-in: still rising at 0.45 s, playing by 0.6 s.
  advance(9);
  EXPECT_EQ(engine.GetEmitterState(effect), kFadingIn);
  advance(3);
  EXPECT_EQ(engine.GetEmitterState(effect), kPlaying);
}

TEST_F(GamePlayFlowTest, GameplayFramesCountWholePlaySecondsAndCarryTheRest) {
  ProfileManager profiles;
  PlayerProfile* profile = profiles.GetProfile();
  ASSERT_NE(profile, nullptr);
  GS_GamePlay gameplay;
  // Five updates of 500 ms make 2500 ms: 2 whole seconds go to the profile and 500 ms stay in the
  // carry. In the countdown and the in-game menu modes the same frames must add nothing to either.
  struct Case {
    std::int32_t mode;
    std::uint32_t seconds;
    float carry;
  } cases[] = {{kiv::Application::kAppModeGameplay, 2, 500.0f},
               {kiv::Application::kAppModeCountdown, 0, 0.0f},
               {kiv::Application::kAppModeMenuInGameplay, 0, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    profile->totalPlayTime = 0;
    gameplay.playTimeCarry = 0.0f;
    LevelFrameState& frame = LevelFrameState::Instance();
    frame.applicationMode = c.mode;
    // The frame time is kept in two units, and both are set to the same half second so that they
    // agree whichever one is read.
    frame.frameTimeUs = 500000;
    frame.frameTimeMs = 500;
    for (int i = 0; i < 5; ++i) gameplay.Update(500);
    EXPECT_EQ(profile->totalPlayTime, c.seconds);
    EXPECT_FLOAT_EQ(gameplay.playTimeCarry, c.carry);
  }
  // The fixture's destructor resets only the application mode, so the frame times are cleared
  // here.
  LevelFrameState::Instance().frameTimeUs = 0;
  LevelFrameState::Instance().frameTimeMs = 0;
}

TEST_F(GamePlayFlowTest, WithoutAMusicVolumeSettingTheMusicPlaysAtHalfVolume) {
  MusicChannel music;
  GS_GamePlay gameplay;
  // The mode is set by hand because no gameplay screen is on the stack to report itself.
  LevelFrameState::Instance().applicationMode = kiv::Application::kAppModeGameplay;
  gameplay.Update(16);
  ASSERT_FALSE(music.volumes.empty());
  EXPECT_FLOAT_EQ(music.volumes.front().volume, 0.5f);
  // A duration of 0 applies the volume at once, without a fade.
  EXPECT_EQ(music.volumes.front().durationMs, 0);
}

TEST_F(GamePlayFlowTest, TheAutomaticBoostersStartAfterTheStartCountdownAndNotAgainAfterAResume) {
  // The game's application mode follows the screens: gameplay while the gameplay screen is shown
  // with nothing over it.
  SetAppModeFlagReceiver([](AppModeFlag flag, bool on) {
    // This receiver takes the place of the fixture's, so flags_ stays empty in this test. The mode
    // has to be gameplay only while the gameplay screen is uncovered, since the boosters'
    // automatic start depends on it.
    if (flag == AppModeFlag::kGameplay)
      LevelFrameState::Instance().applicationMode = on ? kiv::Application::kAppModeGameplay : 0;
    if (flag == AppModeFlag::kCountdown && on) LevelFrameState::Instance().applicationMode = 0;
  });
  pugi::xml_document design;
  ASSERT_TRUE(design.load_string(testkit::kBoosterDesign));
  CharactersManager roster;  // the table's values are per character
  // The characters are loaded before the table is parsed, because the table's values are given per
  // character.
  roster.LoadCharacters(design);
  ConsumablesDB table;
  table.Parse(design);
  testkit::RecordingHud boosterHud;
  testkit::RecordingBuddies buddies;
  BoosterMgr boosters(boosterHud, buddies);
  boosters.RegisterParams(testkit::BoosterPrototype(table, BoosterDef::kTimeFreeze));
  // Equipped twice, so one unit is left after the first start. Without it, a wrong second start
  // after the resume would have nothing to use and would go unnoticed.
  boosters.AddEquippedBooster(BoosterDef::kTimeFreeze, true);
  boosters.AddEquippedBooster(BoosterDef::kTimeFreeze, true);
  const auto running = [&boosters] {
    // A booster kind without a running instance has no entry in the map, so a missing entry counts
    // as 0.
    const auto found = boosters.Active().find(BoosterDef::kTimeFreeze);
    return found == boosters.Active().end() ? std::size_t{0} : found->second.size();
  };
  const auto units = [&boosters] { return boosters.Equipped().at(BoosterDef::kTimeFreeze).count; };

  Queue<GS_GamePlay>();
  h_.Frame(0);
  h_.Frames(3, 1000);
  EXPECT_EQ(running(), 0u) << "nothing starts during the start countdown";
  // The count stood at exactly 3000 ms, where it still runs. This frame takes it past the end, and
  // the 25 short ones, 400 ms, cover the 300 ms the bars need to close.
  h_.Frames(1, 1000);
  h_.Frames(25, 16);
  ASSERT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_GamePlay::kStateId}));
  EXPECT_EQ(running(), 1u) << "the automatic booster starts once the countdown is over";
  const std::int32_t left = units();
  // The address of the running booster is kept, so that one which was ended and started anew
  // during the resume is not taken for the same one.
  const Booster* started = boosters.Active().at(BoosterDef::kTimeFreeze).front().get();

  // A pause and its resume countdown start nothing more.
  auto menu = Queue<GS_PauseMenu>(std::make_shared<std::int32_t>(0));
  h_.Frame(16);
  menu->Resume();
  // Four seconds take the resume countdown past its 3000 ms, and the short frames let it leave, so
  // that the gameplay screen is uncovered a second time.
  h_.Frames(4, 1000);
  h_.Frames(10, 16);
  ASSERT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_GamePlay::kStateId}));
  EXPECT_EQ(running(), 1u);
  EXPECT_EQ(boosters.Active().at(BoosterDef::kTimeFreeze).front().get(), started);
  EXPECT_EQ(units(), left);
}

// Entering the gameplay queues the countdown, which in turn queues the bars, so three screens are
// stacked from a single Queue call. Once both have gone, the gameplay screen must have used up the
// finished flag and dropped its connection, or a later uncovering would count as another start.
TEST_F(GamePlayFlowTest, EnteringQueuesTheStartCountdownWhoseEndIsSeenOnce) {
  auto gameplay = Queue<GS_GamePlay>();
  h_.Frame(0);
  EXPECT_EQ(h_.Ids(0),
            (std::vector<std::int32_t>{GS_GamePlay::kStateId, GS_Countdown::kStateId, GS_Cinematic::kStateId}));
  h_.Frames(4, 1000);
  h_.Frames(25, 16);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_GamePlay::kStateId}));
  EXPECT_FALSE(gameplay->countdownFinished) << "consumed by the uncovering";
  EXPECT_FALSE(gameplay->countdownConnection.IsConnected());
}

}  // namespace
