// The result screen and its counted rows. The rows on hand-made widgets: the count's pace, its end
// exactly on the value, the number formats, the entry's end. The screen on a real screen stack
// (ScreenHarness) with its layout, over the mission manager, statistics, reward packs, run record
// and profile: the judgement of the run, the rewards and the rings rows, the buttons while the
// rows count, the first touch.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Entities/GlobalParams.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/RunScreens.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/ResultScreenItems.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/StoryDialogMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Profile/TrackingMgr.h"
#include "Rewards/RewardsManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

// ---- The rows

template <typename W>
std::shared_ptr<W> Named(const char* name) {
  // The name is set at once because the rows and screens look up their parts by widget name, so
  // the literals used here have to match the layouts' names exactly.
  auto widget = std::make_shared<W>();
  widget->SetName(kiv::String(name));
  return widget;
}

// A row as the layouts give it: "sc_in" (entryMs long), "sc_idle" and "mc_content" with the labels
// in "mc_txt".
std::shared_ptr<WidgetContainer> MakeRow(std::uint32_t entryMs, bool reward) {
  // Builds the smallest tree a row item can work on. With entryMs 0 the first Update after Start
  // already leaves kEntering for kCounting, which is how most row tests get past the entry; a
  // longer entry, such as 500, holds the row in kEntering after a 16 ms update.
  auto row = Named<StackContainer>("row");
  auto in = Named<SequenceContainer>("sc_in");
  in->SetDuration(entryMs);
  in->SetPaused(true);
  auto content = Named<StackContainer>("mc_content");
  auto texts = Named<StackContainer>("mc_txt");
  if (reward) {
    // A reward row carries three coloured value labels where a grind row carries a plain and a
    // selected one, so the two item classes need different trees. Passing the wrong flag would
    // leave the item without the labels its test reads.
    for (const char* name : {"txt_value_white", "txt_value_orange", "txt_value_red"})
      texts->AddChild(Named<LabelWidget>(name));
  } else {
    for (const char* name : {"txt_value", "txt_value_selected"}) texts->AddChild(Named<LabelWidget>(name));
  }
  content->AddChild(Named<StackContainer>("mc_bg_selected"));
  content->AddChild(Named<StackContainer>("mc_icon"));
  content->AddChild(texts);
  row->AddChild(in);
  row->AddChild(Named<SequenceContainer>("sc_idle"));
  // The content starts as a direct child of the row. The item itself moves it under "sc_in" while
  // entering and under "sc_idle" afterwards, which the FinishEntry test checks through its parent
  // pointer.
  row->AddChild(content);
  return row;
}

// A null label reads as "(none)", so a label that was not found shows up as a plain text mismatch
// in the expectation and not as a crash of the test run.
std::string Text(const std::shared_ptr<LabelWidget>& label) {
  return label ? std::string(label->GetText().View()) : std::string("(none)");
}

// Drives single row items without a screen. The count's pace comes from LevelFrameState's
// frameTimeS and not from the milliseconds given to Update: the tests pass 16 throughout and
// change the pace with SetFrameSeconds alone.
class ResultItemsTest : public ::testing::Test {
 protected:
  ResultItemsTest() { h_.AddTexts({{"FMT_S", "%s"}, {"FMT_D", "%d"}, {"FMT_M", "%d m"}}); }
  // LevelFrameState is one shared instance, so a frame time left behind here would set the pace of
  // whichever test runs next.
  ~ResultItemsTest() override { LevelFrameState::Reset(); }
  static void SetFrameSeconds(float seconds) { LevelFrameState::Instance().frameTimeS = seconds; }

  testkit::ScreenHarness h_;
};

// Each counting update adds rate times the frame's seconds. With value 7 at 8 frames a second that
// is 0.875 an update: 6.125 after seven updates and exactly 7 after the eighth. The largest case,
// 999999 in steps of 1/256, needs 28 significant bits, which a double holds without rounding.
TEST_F(ResultItemsTest, WithTheRateEqualToTheValueTheCountEndsExactlyOnItAfterOneSecondNeverPast) {
  // Frames whose length is exact in binary: the count must land on the value on the last one.
  for (const std::uint32_t framesPerSecond : {8u, 64u, 256u}) {
    for (const std::uint32_t value : {1u, 7u, 100u, 12345u, 999999u}) {
      SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(framesPerSecond));
      UResultScreenGrindItem item(MakeRow(0, false));
      item.formatKey = kiv::String("FMT_D");
      // Rate equal to value is what makes the count last one second whatever the value is; a rate
      // of twice the value would end it after half a second.
      item.value = item.rate = value;
      SetFrameSeconds(1.0f / static_cast<float>(framesPerSecond));
      item.Start();
      EXPECT_EQ(item.state, UResultScreenGrindItem::kEntering);
      EXPECT_EQ(Text(item.valueLabel), "0");
      // This update only ends the entry. The counting therefore takes framesPerSecond further
      // updates: framesPerSecond - 1 in the loop below, which must stay short of the value, and
      // one last update that lands on it.
      item.Update(16);
      ASSERT_EQ(item.state, UResultScreenGrindItem::kCounting) << "an entry of no length ends at once";
      EXPECT_EQ(item.counter, 0.0) << "the entry's end counts nothing";
      for (std::uint32_t frame = 1; frame < framesPerSecond; ++frame) {
        item.Update(16);
        ASSERT_EQ(item.state, UResultScreenGrindItem::kCounting) << "frame " << frame;
        ASSERT_LT(item.counter, static_cast<double>(value));
        // FMT_D gives plain digits, so stoul reads the whole number. With a grouped text such as
        // "12,345" it would stop at the comma and compare 12.
        ASSERT_LE(std::stoul(Text(item.valueLabel)), value);
      }
      item.Update(16);
      EXPECT_EQ(item.state, UResultScreenGrindItem::kDone);
      EXPECT_EQ(item.counter, static_cast<double>(value));
      EXPECT_EQ(Text(item.valueLabel), std::to_string(value));
      EXPECT_EQ(Text(item.selectedValueLabel), std::to_string(value));
      // One update more than needed: a finished row has to ignore it, or the counter would run
      // past the value by another step.
      item.Update(16);
      EXPECT_EQ(item.counter, static_cast<double>(value)) << "done stays";
    }
  }
}

// With rate 0 the counter cannot move, so the row can end only because 0 has already reached the
// value 0. It still needs two updates, one to leave the entry and one in kCounting to notice the
// end.
TEST_F(ResultItemsTest, ValueZeroEndsOnItsFirstCountingUpdateAndAStillGameStopsTheCount) {
  SetFrameSeconds(0.016f);
  UResultScreenGrindItem zero(MakeRow(0, false));
  zero.value = 0;
  zero.rate = 0;
  zero.formatKey = kiv::String("FMT_D");
  zero.Start();
  zero.Update(16);
  ASSERT_EQ(zero.state, UResultScreenGrindItem::kCounting);
  zero.Update(16);
  EXPECT_EQ(zero.state, UResultScreenGrindItem::kDone);
  EXPECT_EQ(Text(zero.valueLabel), "0");

  // This row gets no format key, since only its counter and state are read. Its second update adds
  // 10 * 0.016 = 0.16, far from the value, so the count is sure to be under way when the frame
  // time drops to zero.
  UResultScreenGrindItem still(MakeRow(0, false));
  still.value = still.rate = 10;
  still.Start();
  still.Update(16);
  still.Update(16);
  const double reached = still.counter;
  EXPECT_GT(reached, 0.0);
  SetFrameSeconds(0.0f);
  // A hundred updates of 16 ms with a frame time of zero must add nothing. If the row counted by
  // Update's argument, 1.6 s would have passed here and the row would be done.
  for (int i = 0; i < 100; ++i) still.Update(16);
  EXPECT_EQ(still.counter, reached);
  EXPECT_EQ(still.state, UResultScreenGrindItem::kCounting);
}

// The format string itself decides how the number is written: "%s" receives the text with
// thousands separators, "%d" the bare integer. The reward rows go through the same cases because
// their number is shown on another label.
TEST_F(ResultItemsTest, TheTextFormatGetsTheGroupedNumberAndTheNumberFormatThePlainOne) {
  SetFrameSeconds(1.0f);
  struct Case {
    const char* key;
    bool reward;
    const char* shown;
  };
  for (const Case& c : {Case{"FMT_S", false, "12,345"}, Case{"FMT_D", false, "12345"}, Case{"FMT_M", false, "12345 m"},
                        Case{"FMT_S", true, "12,345"}, Case{"FMT_D", true, "12345"}}) {
    SCOPED_TRACE(std::string(c.key) + (c.reward ? " reward" : " grind"));
    std::unique_ptr<UResultScreenGrindItem> item;
    std::shared_ptr<LabelWidget> shown;
    if (c.reward) {
      auto reward = std::make_unique<UResultScreenRewardItem>(MakeRow(0, true));
      // With false as its second argument the value goes to the orange label and the other two are
      // hidden, so the text has to be read from that label later.
      reward->SetRingValue(12345, false);
      // The label is kept before the item moves into the base-class pointer, through which
      // orangeLabel can no longer be reached.
      shown = reward->orangeLabel;
      EXPECT_TRUE(reward->orangeLabel->IsVisible());
      EXPECT_FALSE(reward->whiteLabel->IsVisible());
      EXPECT_FALSE(reward->redLabel->IsVisible());
      item = std::move(reward);
    } else {
      item = std::make_unique<UResultScreenGrindItem>(MakeRow(0, false));
      item->value = 12345;
      shown = item->valueLabel;
    }
    // At a frame time of one second this rate covers 12345 in a single step, so two updates are
    // enough: the first ends the entry, the second finishes the count.
    item->rate = 12345;
    item->formatKey = kiv::String(c.key);
    item->Start();
    item->Update(16);
    item->Update(16);
    ASSERT_EQ(item->state, UResultScreenGrindItem::kDone);
    EXPECT_EQ(Text(shown), c.shown);
  }
}

TEST_F(ResultItemsTest, FinishEntryEndsAForwardEntryAtTheNextUpdateAndLeavesARunningCountAlone) {
  // A quarter of a second at rate 4 adds exactly 1 per counting update, so the counter values
  // below can be compared without a tolerance.
  SetFrameSeconds(0.25f);
  UResultScreenGrindItem item(MakeRow(500, false));
  item.value = item.rate = 4;
  item.Start();
  item.Update(16);
  EXPECT_EQ(item.state, UResultScreenGrindItem::kEntering) << "the entry has not played";
  EXPECT_EQ(item.content->GetParentPointer(), item.inSequence.get());
  // The entry is only brought to its end here; the change to kCounting and the move of the content
  // to the idle sequence are made by the following Update.
  item.FinishEntry();
  item.Update(16);
  ASSERT_EQ(item.state, UResultScreenGrindItem::kCounting);
  EXPECT_EQ(item.content->GetParentPointer(), item.idleSequence.get());
  item.Update(16);
  EXPECT_EQ(item.counter, 1.0);
  // The entry is over by now, so a second call must neither finish the count nor add to it. The
  // screen can therefore pass a touch to its rows without asking what state they are in.
  item.FinishEntry();
  EXPECT_EQ(item.counter, 1.0);
  item.Update(16);
  EXPECT_EQ(item.counter, 2.0) << "the count goes on at its pace";
  EXPECT_EQ(item.state, UResultScreenGrindItem::kCounting);

  // A row without content still passes through its states.
  auto bare = Named<StackContainer>("row");
  // This row has no content, no labels and no idle sequence, and its entry has no duration set.
  // With value 1, rate 1 and 0.25 s a frame it takes four counting updates after the one that ends
  // the entry.
  bare->AddChild(Named<SequenceContainer>("sc_in"));
  UResultScreenGrindItem empty(bare);
  empty.value = empty.rate = 1;
  empty.Start();
  empty.Update(16);
  EXPECT_EQ(empty.state, UResultScreenGrindItem::kCounting);
  for (int i = 0; i < 4; ++i) empty.Update(16);
  EXPECT_EQ(empty.state, UResultScreenGrindItem::kDone);
}

// ---- The screen

class RecordingGame : public InLevelHooks {
 public:
  // Holds the pause flag and counts restart requests without acting on them, so a test can tell
  // that the screen asked for a restart although no level is there to reload.
  bool IsLevelPaused() const override { return paused; }
  void SetLevelPaused(bool on) override { paused = on; }
  void RequestRestart() override { ++restarts; }
  TimeScaleState GetTimeScale() const override { return {}; }
  void SetTimeScale(const TimeScaleState&) override {}
  bool paused = false;
  int restarts = 0;
};

// Answers the menu's questions with fixed values and turns each requested load into one line of
// text. No loading screen is started, so the screen under test stays on the stack until it closes
// itself.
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
  void StartLoad(const kiv::String& scene, std::int32_t next, std::int32_t argument) const override {
    // The scene, the next state and the argument are joined with blanks, for example "menu.bmirel
    // 1 150", so that a single comparison checks the whole call.
    loads.push_back(std::string(scene.View()) + " " + std::to_string(next) + " " + std::to_string(argument));
  }
  // Mutable because StartLoad is const in the interface and still has to record.
  mutable std::vector<std::string> loads;
};

void SetSoundName(const char* key, const char* name) {
  // Looks the key up by its text, so a test need not know the index. A key that is not in the
  // table changes nothing and gives no error. The names are global, which is why the fixture's
  // destructor empties the ones set here.
  for (std::size_t i = 0; i < GlobalSoundParams::kSoundCount; ++i)
    if (std::string(GlobalSoundParams::kSoundKeys[i]) == key) GlobalSoundParams::SoundNames()[i] = kiv::String(name);
}

// Sets up the managers the result screen reads and opens it on a real stack. Tests call Open for a
// run's outcome, then inspect the screen's fields directly. Most of this state outlives a single
// Open, so tests that open several screens must clear whatever they compare between cases.
class ResultScreenTest : public ::testing::Test {
 protected:
  ResultScreenTest() {
    // The hooks and the menu services are installed as plain pointers to members of this fixture.
    // The destructor has to take them out again, or the next test would call into a destroyed
    // object.
    InLevelHooks::Install(&game_);
    GS_TopBar::SetServices(&menus_);
    testkit::ResultScreenLayout layout;
    layout.style.unit = 0.5;
    layout.style.panelWidth = 900;
    layout.style.panelHeight = 700;
    layout.goals.style = layout.style;
    EXPECT_TRUE(h_.LoadGuiFile("result_screen", testkit::ResultScreenFile(layout)));
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(layout.style)));
    h_.AddTexts({{"STR_MENU_RESULTS_SUCCESS", "Well run"},
                 {"STR_MENU_RESULTS_FAILURE", "Try again"},
                 {"STR_FORMAT_STRING_GENERIC", "%s"},
                 {"STR_FORMAT_COUNTER_GENERIC", "%d"},
                 {"STR_FORMAT_COUNTER_METERS", "%d m"}});
    SetSoundName("resultScreen", "music_result");
    SetSoundName("tryAgainScreen", "music_try_again");
    // Mission 1: a Collect and a Distance goal, the reward pack "Pack_1" (two soft-currency
    // rewards, 100 and 50).
    testkit::LevelDataWriter data;
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
    data.Level({{"index", "1"}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}, {"reward_pack", "Pack_1"}},
               {{{"type", "Collect"}, {"n", "10"}}, {{"type", "Distance"}, {"n", "100"}}});
    // Mission 2 has no reward pack.
    data.Level({{"index", "2"}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}},
               {{{"type", "Defeat"}, {"n", "5"}}});
    pugi::xml_document levels;
    EXPECT_TRUE(levels.load_string(data.Text().c_str()));
    missions_.LoadLevelData(levels);
    // The progress is cleared after the levels are loaded and before the mission is chosen, so
    // that mission 1 starts without stars.
    missions_.ResetProgress();
    missions_.SetCurrentMission(1);
    // The pack is called "pack_1" here and "Pack_1" in the level above. The screen is still
    // expected to find both rewards, so the lookup must not depend on the case.
    pugi::xml_document packs;
    EXPECT_TRUE(
        packs.load_string("<rewards><packs><pack name=\"pack_1\"><items>"
                          "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/>"
                          "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"50\"/>"
                          "</items></pack></packs></rewards>"));
    rewards_.LoadXml(packs);
    // Mission 1 gets one line for each outcome. The keys the tests expect are the status and the
    // mission joined, "mission_success_1" and "mission_fail_1", so the selected key tells which
    // outcome the screen chose.
    pugi::xml_document dialogs;
    EXPECT_TRUE(dialogs.load_string(
        "<dialogs><line mission_id=\"1\" mission_status=\"mission_success\" phrase_id=\"0\" body_id=\"A\"/>"
        "<line mission_id=\"1\" mission_status=\"mission_fail\" phrase_id=\"0\" body_id=\"B\"/></dialogs>"));
    EXPECT_TRUE(dialogs_.LoadDocument(dialogs));
    // Keeps each reported result in order. The size of the list matters as much as its content:
    // one opening must report exactly one result.
    connections_ += Hub().sigMissionResult.Connect([this](bool succeeded, std::int32_t earned, std::int32_t stars) {
      results_.push_back({succeeded, earned, stars});
    });
  }
  ~ResultScreenTest() override {
    // The screens leave while the hooks and services are still installed, because a result screen
    // lifts the pause through InLevelHooks when it goes. The upper layers are emptied before the
    // ones below them.
    for (std::int32_t layer : {2, 1, 0}) h_.Screens().Layer(layer).Flush();
    for (const char* key : {"resultScreen", "tryAgainScreen", "ui_countLoop", "ui_countFinish"}) SetSoundName(key, "");
    GS_TopBar::SetServices(nullptr);
    InLevelHooks::Install(nullptr);
  }
  // Dereferences the live hub without a check, so a tracking manager must exist before the
  // fixture's constructor body connects to it.
  static TrackingMgr& Hub() { return *AppTrackingManager::LiveHub(); }

  // A run that ended with the level result, the mission's stars and the run's ring bonus.
  std::shared_ptr<GS_ResultScreen> Open(float levelResult, std::uint64_t stars, std::int32_t bonus,
                                        bool introSkipped = false) {
    // AddStat adds to what is there, so a second Open in the same test would otherwise judge the
    // sum of both runs: two runs with level result 2 would leave 4.
    for (std::int32_t kind :
         {MgrStatistics::kLevelEnd, MgrStatistics::kRingsCollected, MgrStatistics::kEnemies, MgrStatistics::kDistance})
      stats_.ResetStat(kind);
    stats_.AddStat(MgrStatistics::kLevelEnd, levelResult);
    stats_.AddStat(MgrStatistics::kRingsCollected, 30.0f);
    stats_.AddStat(MgrStatistics::kEnemies, 7.0f);
    stats_.AddStat(MgrStatistics::kDistance, 250.5f);
    // The stars are a bit mask: 2 is the second star alone and 7 is three stars. Zero leaves the
    // mission's stars as they are, so a case that needs a starless mission has to call
    // ResetProgress first.
    if (stars != 0) missions_.SetMissionStars(1, stars);
    inventory_.GetRunInfo().bonusLevelRings.amount = bonus;
    auto screen = std::make_shared<GS_ResultScreen>(introSkipped);
    screen->lifeFlags |= ScreenBase::kQueued;
    h_.Screens().QueueScreen(screen, 0);
    // One frame takes the screen from the queue and enters it. Whatever it does on entry, such as
    // granting rewards, reporting the result and starting the rows, has happened when Open
    // returns.
    h_.Frame();
    return screen;
  }
  // Frames until no row counts any more (at most 10 s of them); how many it took.
  int FramesUntilCounted(GS_ResultScreen& screen, std::uint32_t ms = 16) {
    int frames = 0;
    const auto busy = [&] {
      for (const auto& item : screen.grindItems)
        if (item->state != UResultScreenGrindItem::kDone) return true;
      // A hidden reward row is never started and stays in kIdle. Waiting for it would run the loop
      // to its limit, so only visible reward rows count as busy.
      for (const auto& item : screen.rewardItems)
        if (item->state != UResultScreenGrindItem::kDone && item->root->IsVisible()) return true;
      return false;
    };
    // The limit is in time and not in frames: 625 frames at the default 16 ms, 1000 at 10 ms. A
    // row that hangs therefore ends the wait, and the caller's own expectations report it.
    while (busy() && frames < 10000 / static_cast<int>(ms)) {
      h_.Frame(ms);
      ++frames;
    }
    return frames;
  }

  struct Result {
    bool succeeded;
    std::int32_t earned, stars;
  };

  // The harness is declared first and so destroyed last, after the managers that were built on top
  // of it.
  testkit::ScreenHarness h_;
  RecordingGame game_;
  LoadRecorder menus_;
  PopUpGate gate_;
  MusicChannel music_;
  MgrStatistics stats_{true};
  MissionManager missions_;
  InventoryMgr inventory_;
  ProfileManager profiles_;
  NullRunScreens screens_;
  // Takes screens_ by reference and must stay declared after it.
  RewardsManager rewards_{screens_};
  StoryDialogMgr dialogs_;
  kiv::ScopedConnectionList connections_;
  std::vector<Result> results_;
};

// Success needs both a level result of 2 and at least one star. The cases miss one condition at a
// time: result 2 without a star fails, and so does result 1 with three stars. Title, dialog,
// music, rate record and tracking signal must then agree on the same judgement.
TEST_F(ResultScreenTest, TheLevelResultAndTheMissionsStarsJudgeTheRunAndOnlyASuccessCountsForTheRateInvitation) {
  struct Case {
    const char* name;
    float levelResult;
    std::uint64_t stars;
    bool success;
  };
  for (const Case& c : {Case{"result 2, no star", 2.0f, 0, false}, Case{"result 2, star 2", 2.0f, 2, true},
                        Case{"result 1, all stars", 1.0f, 7, false}, Case{"no result, a star", 0.0f, 1, false}}) {
    SCOPED_TRACE(c.name);
    // Needed for the case without stars, since Open writes none for zero and the stars of an
    // earlier case would turn it into a success.
    missions_.ResetProgress();
    missions_.SetCurrentMission(1);
    profiles_.GetProfile()->rateGame = PlayerProfile::RateGameRecord();
    // A failure keeps a success track that is still playing, as the end of this test shows, so
    // each case has to begin in silence to reveal which track the screen picks itself.
    music_.StopAll(0.0f);
    results_.clear();
    const auto screen = Open(c.levelResult, c.stars, 0);
    EXPECT_EQ(screen->success, c.success);
    EXPECT_EQ(std::string(screen->titleLabel->GetText().View()), c.success ? "Well run" : "Try again");
    EXPECT_EQ(std::string(screen->dialogKey.View()), c.success ? "mission_success_1" : "mission_fail_1");
    EXPECT_EQ(std::string(dialogs_.CurrentKey().View()), c.success ? "mission_success_1" : "mission_fail_1")
        << "the outcome's dialog is the one to open next";
    EXPECT_EQ(std::string(music_.GetCurrentTrack().View()), c.success ? "music_result" : "music_try_again");
    const PlayerProfile::RateGameRecord& rate = profiles_.GetProfile()->rateGame;
    EXPECT_EQ(rate.runsSincePrompt, c.success ? 1u : 0u);
    EXPECT_EQ(rate.missionMark, c.success ? 1u : 0u);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].succeeded, c.success);
    // The signal carries the number of stars and not the mask: mask 2 is reported as 1, mask 7 as
    // 3.
    EXPECT_EQ(results_[0].stars, std::popcount(c.stars));
    EXPECT_TRUE(game_.paused) << "the run holds under the results";
    screen->RequestClose();
    // Closing is only a request; the screen leaves in the next frame, and the pause, the music and
    // the layer are released there.
    h_.Frame();
    EXPECT_FALSE(game_.paused);
    EXPECT_EQ(music_.GetTrackCount(), 0u) << "the music stops with the screen";
    EXPECT_FALSE(h_.Layers().IsLayerShown(GS_ResultScreen::kLayer));
  }

  // A failure while the success track plays keeps it.
  music_.Play(kiv::String("MUSIC_RESULT"), 0.0f);
  // The playing track is spelled in capitals while the configured name is in lower case. Reading
  // the capitals back shows that the screen left the track alone and did not start it again under
  // its own spelling.
  const auto failed = Open(1.0f, 0, 0);
  EXPECT_FALSE(failed->success);
  EXPECT_EQ(std::string(music_.GetCurrentTrack().View()), "MUSIC_RESULT");
}

TEST_F(ResultScreenTest, TheRingsRowShowsTheRewardLessTheBonusWhichHasItsOwnRowAndTheLoaderGetsEveryReward) {
  struct Case {
    std::int32_t bonus;
    std::uint32_t ringsRow;
    bool bonusRow;
  };
  // The pack gives 100 and 50. A bonus of 20 leaves 100 - 20 = 80 for the rings row. A bonus of
  // 120 would give -20, which has to stop at 0, since the row's value is unsigned and would wrap
  // to a huge number.
  for (const Case& c : {Case{20, 80, true}, Case{0, 100, false}, Case{120, 0, true}, Case{100, 0, true}}) {
    SCOPED_TRACE(c.bonus);
    menus_.loads.clear();
    results_.clear();
    // The profile's currencies are the game's.
    CurrencyManager& currencies = *CurrencyManager::Instance();
    // Read before Open because the rewards are granted on entry. The balance grows from case to
    // case, so only the difference of 150 is compared.
    const std::int32_t balance = currencies.GetAmount(CurrencyManager::kSoftCurrency);
    const auto screen = Open(2.0f, 1, c.bonus);
    ASSERT_EQ(screen->rewards.size(), 2u) << "each reward keeps its row";
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), balance + 150) << "granted on entry";
    ASSERT_EQ(screen->rewardItems.size(), 2u);
    EXPECT_EQ(screen->rewardItems[0]->value, c.ringsRow);
    EXPECT_EQ(screen->rewardItems[0]->rate, c.ringsRow);
    // The second row shows the run's bonus and not the second reward's 50. Without a bonus both
    // the row and its title disappear, and the row is not started.
    EXPECT_EQ(screen->rewardItems[1]->root->IsVisible(), c.bonusRow);
    EXPECT_EQ(h_.Find("mc_rewards/mc_title_1")->IsVisible(), c.bonusRow);
    EXPECT_EQ(screen->rewardItems[1]->state,
              c.bonusRow ? UResultScreenGrindItem::kEntering : UResultScreenGrindItem::kIdle);
    if (c.bonusRow) {
      EXPECT_EQ(screen->rewardItems[1]->value, static_cast<std::uint32_t>(c.bonus));
    }
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].earned, 100) << "the first soft-currency reward";
    // The next button does nothing while a row counts, so the count has to be over before the
    // click below can have an effect.
    FramesUntilCounted(*screen);
    EXPECT_EQ(Text(screen->rewardItems[0]->orangeLabel), std::to_string(c.ringsRow));
    ASSERT_TRUE(h_.Click("mc_buttons/btn_next"));
    // The last number is the sum of both rewards, 100 + 50, whereas the tracking signal above
    // reported only the first 100. The bonus changes neither of them.
    EXPECT_EQ(menus_.loads, std::vector<std::string>{"menu.bmirel 1 150"});
    EXPECT_EQ(inventory_.GetRunInfo().bonusLevelRings.amount, 0) << "the run record is reset";
    EXPECT_TRUE(screen->CloseRequested());
    h_.Frame();
  }
  EXPECT_EQ(profiles_.savesDone, 4) << "each next saves the progress";
}

TEST_F(ResultScreenTest, WhileTheRowsCountRetryAndNextDoNothingAndTheBackKeyIsTakenAllTheSame) {
  // A bonus of 20 shows the second reward row as well, so the buttons have to wait for both reward
  // rows and the three grind rows.
  const auto screen = Open(2.0f, 1, 20);
  h_.Frame();
  ASSERT_EQ(screen->grindItems.size(), 3u);
  ASSERT_EQ(screen->grindItems[0]->state, UResultScreenGrindItem::kEntering);
  // The click itself succeeds, because the button is there and takes it; it is the screen that
  // declines to act. The proof is in the empty lists and the missing close request after the next
  // frame.
  EXPECT_TRUE(h_.Click("mc_buttons/btn_next"));
  EXPECT_TRUE(h_.Click("mc_buttons/btn_retry"));
  EventRecord back;
  back.type = GS_ResultScreen::kBackEvent;
  // The key is taken although nothing comes of it. If it were passed on, whatever lies below could
  // react to a back key meant for the results.
  EXPECT_TRUE(screen->HandleEvent(back)) << "taken";
  EXPECT_TRUE(back.handled);
  EXPECT_FALSE(screen->PressMainButton());
  h_.Frame();
  EXPECT_TRUE(menus_.loads.empty());
  EXPECT_TRUE(h_.PopUps().empty());
  EXPECT_FALSE(screen->CloseRequested());

  // Once every row has counted, retry asks; its "no" rebinds the buttons and changes nothing.
  FramesUntilCounted(*screen);
  ASSERT_TRUE(h_.Click("mc_buttons/btn_retry"));
  const std::vector<testkit::ScreenHarness::PopUp> asked = h_.PopUps();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].priority, GS_ResultScreen::kConfirmationPriority);
  EXPECT_EQ(screen->connections.Size(), 0u) << "unbound while the question is up";
  *screen->restartAnswer = 2;
  // The answer is read in the next frame, where 2 stands for no and 1 for yes. The test writes it
  // straight into the shared value and so needs no press on the pop-up itself.
  h_.Frame();
  EXPECT_EQ(screen->connections.Size(), 2u);
  EXPECT_EQ(game_.restarts, 0);
  EXPECT_FALSE(screen->CloseRequested());
  // A "yes" resets the run and has the game reload the level.
  *screen->restartAnswer = 1;
  h_.Frame();
  EXPECT_EQ(game_.restarts, 1);
  // A restart goes through the game's hooks alone. A load recorded here would mean that the screen
  // had gone to the menu as well.
  EXPECT_TRUE(menus_.loads.empty());
  EXPECT_EQ(inventory_.GetRunInfo().bonusLevelRings.amount, 0);
}

TEST_F(ResultScreenTest, TheFirstTouchSkipsTheEntryOnceAndTheCountsKeepTheirDuration) {
  const auto screen = Open(2.0f, 1, 0);
  ASSERT_EQ(screen->grindItems.size(), 3u);
  const SequenceContainer* main = screen->sequences[8].get();
  ASSERT_NE(main, nullptr);
  // Makes sure the entry is still running, or the jump to its end below would prove nothing.
  EXPECT_LT(main->GetElapsed(), main->GetDuration());
  EventRecord touch;
  touch.type = GS_ResultScreen::kTouchEvent;
  EXPECT_FALSE(screen->HandleEvent(touch)) << "the touch goes on below";
  EXPECT_TRUE(screen->introSkipped);
  EXPECT_EQ(main->GetElapsed(), main->GetDuration());
  // The touch only brings the entries to their end. The rows change to kCounting in this frame's
  // update, the same two steps as FinishEntry and Update on a single row.
  h_.Frame();
  for (const auto& item : screen->grindItems) EXPECT_EQ(item->state, UResultScreenGrindItem::kCounting);
  // A second touch changes nothing more: the rows go on counting.
  const double counted = screen->grindItems[1]->counter;
  // No frame passes between reading the counter and comparing it, so a difference could come only
  // from the touch.
  h_.Touch();
  EXPECT_EQ(screen->grindItems[1]->counter, counted);
  EXPECT_EQ(screen->grindItems[1]->state, UResultScreenGrindItem::kCounting);
  // 7 enemies count in half a second, the 30 rings and the 250 m in one.
  int frames = 0;
  while (screen->grindItems[1]->state != UResultScreenGrindItem::kDone && frames < 100) {
    h_.Frame(10);
    ++frames;
  }
  // At 10 ms a frame half a second is 50 frames. The tolerance of one is there because 0.01 has no
  // exact binary form, so the sum may reach the value a frame early or late.
  EXPECT_NEAR(frames, 50, 1);
  EXPECT_EQ(screen->grindItems[0]->state, UResultScreenGrindItem::kCounting);
  // The slower rows need about 50 frames more, 100 in total. The visible reward row, 100 rings at
  // a rate of 100, must end within the same second.
  EXPECT_NEAR(frames + FramesUntilCounted(*screen, 10), 100, 1);
  // The run covered 250.5 m; the fraction is dropped and not rounded up.
  EXPECT_EQ(Text(screen->grindItems[2]->valueLabel), "250 m");
  EXPECT_EQ(Text(screen->grindItems[1]->valueLabel), "7");
}

TEST_F(ResultScreenTest, TheCountSoundRunsWhileARingsRowCountsAndNeverForRowsOfNoRings) {
  SetSoundName("ui_countLoop", "ui_menuSlideIn");
  SetSoundName("ui_countFinish", "ui_back");
  struct Case {
    std::int32_t mission, bonus;
    bool sound;
  };
  // With no bonus the rings row counts to 100. With a bonus of 100 that row is 0 and the bonus row
  // carries the sound. Mission 2 has no pack, so no row has any rings to count.
  for (const Case& c : {Case{1, 0, true}, Case{1, 100, true}, Case{2, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.mission) + " " + std::to_string(c.bonus));
    missions_.SetCurrentMission(c.mission);
    const auto screen = Open(2.0f, 1, c.bonus);
    // The grind rows' counts never start it, nor a reward row that is entering.
    EXPECT_FALSE(screen->countSoundPlaying);
    bool heard = false;
    int frames = 0;
    // The limit of 200 frames is 3.2 s, enough for an entry and a count of one second, and keeps a
    // row that hangs from blocking the test.
    while (screen->rewardItems[0]->state != UResultScreenGrindItem::kDone && frames++ < 200) {
      h_.Frame(16);
      heard = heard || screen->countSoundPlaying;
      // A row calls for the sound only while it counts and has a value. The check runs one way:
      // sound is required whenever this holds, and the final comparison of "heard" covers the case
      // where it must stay silent.
      const bool ringsCounting =
          (screen->rewardItems[0]->state == UResultScreenGrindItem::kCounting && screen->rewardItems[0]->value != 0) ||
          (screen->rewardItems[1]->state == UResultScreenGrindItem::kCounting && screen->rewardItems[1]->value != 0);
      if (ringsCounting) {
        EXPECT_TRUE(screen->countSoundPlaying) << "frame " << frames;
      }
    }
    FramesUntilCounted(*screen);
    // The bonus row may finish after the first row, hence the wait above. One frame more lets the
    // screen see that the rows are done and stop the loop.
    h_.Frame(16);
    EXPECT_EQ(heard, c.sound);
    EXPECT_FALSE(screen->countSoundPlaying) << "stopped once every rings row is done";
    screen->RequestClose();
    h_.Frame();
  }
}

TEST_F(ResultScreenTest, TheStarGoalsHighlightTheirRowsAndTheStarRowsShowTheStarsHeld) {
  // Mission 1's goals: Collect (the rings row) and Distance (the distance row); star 2 is held.
  const auto screen = Open(2.0f, 4, 0);
  ASSERT_EQ(screen->grindItems.size(), 3u);
  // In row order: rings, enemies, distance. Mission 1 has no Defeat goal, so the enemies row stays
  // plain. A highlighted row swaps its normal value label for the selected one, so exactly one of
  // the two is visible.
  const bool highlighted[3] = {true, false, true};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const UResultScreenGrindItem& row = *screen->grindItems[i];
    EXPECT_EQ(row.selectedBackground->IsVisible(), highlighted[i]);
    EXPECT_EQ(row.selectedValueLabel->IsVisible(), highlighted[i]);
    EXPECT_EQ(row.valueLabel->IsVisible(), !highlighted[i]);
    const std::string star = "mc_goals/mc_objectives_3/mc_item_" + std::to_string(i);
    // Mask 4 has only its third bit set, so of the indices 0 to 2 just the last shows the star and
    // the others show the locked one. The same mask gives starsCount 1.
    EXPECT_EQ(h_.Find(star + "/mc_star")->IsVisible(), i == 2);
    EXPECT_EQ(h_.Find(star + "/mc_star_locked")->IsVisible(), i != 2);
  }
  EXPECT_EQ(screen->goalRows.size(), 3u);
  EXPECT_EQ(screen->starsCount, 1);
  EXPECT_FALSE(h_.Find("mc_goals/mc_objectives_2")->IsVisible());
}

}  // namespace
