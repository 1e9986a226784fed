// The single-mission tracker behind a live game tracking manager: the boosters equipped, used and
// picked up, the continues bought, the play time while the gameplay screen is on top, the results
// of a mission's ends, the basic-controls chapter, and a mission cut short in the background.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "GameStates/TutorialHooks.h"
#include "Profile/InventoryItems.h"
#include "Tracking/SingleMissionTracker.h"
#include "TrackerFixture.h"
#include "testkit/LogCapture.h"

namespace {

using tracking_test::TrackerFixture;

// A tutorial whose running chapter the test names.
class RunningChapter final : public TutorialHooks {
 public:
  // Install makes this object the tutorial the game asks, and the destructor leaves none installed
  // rather than the one before, so two of these must not overlap in one test.
  explicit RunningChapter(const char* chapter) : chapter_(chapter) { Install(this); }
  ~RunningChapter() override { Install(nullptr); }
  void StartChapter(const kiv::String&) override {}
  void SkipChapter(const kiv::String&, std::int32_t) override {}
  void StartCharacterChapter(std::int32_t) override {}
  kiv::String CurrentChapter() const override { return chapter_; }
  void CompleteChapter(const kiv::String&, bool) override {}

 private:
  kiv::String chapter_;
};

class SingleMissionTest : public TrackerFixture {
 protected:
  // Mission 2 lies inside the fixture's table of missions 1 to 3, which is why the events below
  // carry level_index 2 unless a test changes the mission or the chapter.
  SingleMissionTest() { missions_.SetCurrentMission(2); }
  // The run starts as the gameplay screen starts it.
  void Start() {
    // The run is announced before its screen: the first signal begins the mission's counts, the
    // second puts screen 6 on top so that play time can run.
    Hub().sigGameplayStart.Emit();
    Hub().sigScreenEnter.Emit(6);
  }
  // The one event 51906 since the mark.
  TrackingParams Only(std::uint64_t mark) const {
    // Only events of this id count, so other trackers may send theirs in between. A wrong count
    // fails the test without stopping it, and an empty event then reads as -1 for every integer.
    const std::vector<TrackingParams> sent = Sent(51906, mark);
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? TrackingParams() : sent[0];
  }
};

// Type 0 comes three times against two equipped units, so 2 are consumed and 3 - 2 = 1 is reported
// as picked up. Type 1 comes once against its one unit and leaves nothing over. The two signals of
// type 3 show up in no value of the event.
TEST_F(SingleMissionTest, UsedBoostersCountAgainstTheEquippedUnitsAndTheRestWasPickedUp) {
  boosters_.GetEquippedBoosters().Set(0, 0, 2);
  boosters_.GetEquippedBoosters().Set(1, 1, 1);
  // The buddy in slot 0 becomes equip_item01; slot 1 stays empty and gives equip_item02 the value
  // 0.
  buddies_.Slot(0).AssignName(BuddyType::Identifier(10));
  missions_.SetMissionStars(1, 7);
  // Taken after the setup, so that only what the run itself sends is looked at.
  const std::uint64_t mark = Mark();
  Start();
  for (const std::int32_t type : {0, 3, 0, 1, 3, 0}) Hub().sigBoosterPicked.Emit(type);
  Hub().sigMissionResult.Emit(true, 120, 2);
  const TrackingParams event = Only(mark);
  const std::map<std::string, std::int32_t> expected = {
      {"consumed_booster_amount01", 2},
      {"equipped_booster01", 276815},
      {"consumed_booster_amount02", 1},
      {"equipped_booster02", 276818},
      {"consumed_booster_amount03", 0},
      {"equipped_booster03", 0},
      {"picked_booster", 276815},
      {"picked_booster_amount", 1},
      {"equip_item01", 276804},
      {"equip_item02", 0},
      {"level_index", 2},
      {"soft_currency1_earned", 120},
      {"progress_index", 3},
      {"result", 111513},
      {"result_param", 0},
      {"time_spent", 0},
      {"revive_count", 0},
      {"time_reset_count", 0},
      {"revive_and_time_reset_count", 0},
      {"stars_earned", 2},
      {"character_type", 276801},
  };
  // Equal sizes together with the loop pin the exact set of parameters: an extra name breaks the
  // count, and a missing one reads as -1, which no expected value is.
  EXPECT_EQ(event.params.size(), expected.size());
  for (const auto& [name, value] : expected) EXPECT_EQ(Int(event, name.c_str()), value) << name;
}

TEST_F(SingleMissionTest, WithoutBoostersEveryBoosterValueIsZeroAndContinuesAreCountedByKind) {
  const std::uint64_t mark = Mark();
  Start();
  // Kind 0 comes twice and kind 1 once, giving 2 and 1 below; kind 2, the combined continue, stays
  // at 0.
  for (const std::int32_t kind : {0, 1, 0}) Hub().sigReviveBought.Emit(kind, 10);
  Hub().sigMissionResult.Emit(false, 0, 0);
  const TrackingParams event = Only(mark);
  // Zero differs from absent here, since a missing parameter would read as -1: the booster values
  // are sent even when nothing was equipped.
  for (const char* name : {"consumed_booster_amount01", "equipped_booster01", "consumed_booster_amount03",
                           "equipped_booster03", "picked_booster", "picked_booster_amount"}) {
    EXPECT_EQ(Int(event, name), 0) << name;
  }
  EXPECT_EQ(Int(event, "revive_count"), 2);
  EXPECT_EQ(Int(event, "time_reset_count"), 1);
  EXPECT_EQ(Int(event, "revive_and_time_reset_count"), 0);
  EXPECT_EQ(Int(event, "result"), 111514);

  // The next run starts its counts again.
  const std::uint64_t again = Mark();
  Start();
  Hub().sigMissionResult.Emit(true, 0, 0);
  EXPECT_EQ(Int(Only(again), "revive_count"), 0);
}

TEST_F(SingleMissionTest, AMissionOfTheBasicControlsChapterIsSentWithoutItsTeam) {
  // A booster and a buddy are equipped on purpose, so that their lack in the event comes from the
  // chapter and not from an empty team.
  boosters_.GetEquippedBoosters().Set(0, 2, 1);
  buddies_.Slot(1).AssignName(BuddyType::Identifier(0));
  // The chapter runs from before the start until the test ends, so it is in place at every signal
  // of the mission.
  RunningChapter chapter("basic_controls_save");
  const std::uint64_t mark = Mark();
  Start();
  Hub().sigMissionQuit.Emit();  // not tracked: no quit is sent
  EXPECT_TRUE(Sent(51906, mark).empty());
  Hub().sigMissionResult.Emit(true, 10, 1);
  const TrackingParams event = Only(mark);
  // The booster parameters are left out altogether, while the level, the team and the character
  // below are still sent, as 0, even though mission 2 is current.
  EXPECT_EQ(event.Find("consumed_booster_amount01"), nullptr);
  EXPECT_EQ(event.Find("equipped_booster01"), nullptr);
  for (const char* name : {"level_index", "equip_item01", "equip_item02", "character_type"})
    EXPECT_EQ(Int(event, name), 0) << name;
  EXPECT_EQ(Int(event, "result"), 111513);
  EXPECT_EQ(Int(event, "stars_earned"), 1);
}

// The counted stretches are 30 + 20 + 9.9 = 59.9 s, sent as 59. The 100 s under the pause menu,
// the 50 s under screen 7 and the 5 s under screen 10 are left out.
TEST_F(SingleMissionTest, PlayTimeRunsOnlyWithTheGameplayOnTopAndIsCutToWholeSeconds) {
  const std::uint64_t mark = Mark();
  Start();
  Play(30.0);
  Hub().sigPauseMenuOpen.Emit();
  Play(100.0);
  Hub().sigPauseMenuResume.Emit();
  Play(20.0);
  // The revive offer over the run stops the time until the run is on top again.
  Hub().sigScreenEnter.Emit(7);
  Play(50.0);
  Hub().sigScreenLeave.Emit(7);
  Play(9.9);
  // Screen 10 is never left, so the clock is still stopped when the result arrives.
  Hub().sigScreenEnter.Emit(10);
  Play(5.0);
  Hub().sigMissionResult.Emit(true, 0, 3);
  EXPECT_EQ(Int(Only(mark), "time_spent"), 59);
}

TEST_F(SingleMissionTest, QuitAndRestartEndATrackedMissionOnce) {
  struct Case {
    const char* what;
    kiv::Signal<>* end;
    std::int32_t param;
  };
  // Both ends share the result 111515 and differ only in result_param. The pointers stay good
  // because the manager, and with it the hub, is not rebuilt in this test.
  const Case cases[] = {{"quit", &Hub().sigMissionQuit, 111516}, {"restart", &Hub().sigMissionRestart, 111520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t mark = Mark();
    Start();
    Play(4.0);
    c.end->Emit();
    // The mission is already over at the second signal, which must add no event; Only would report
    // two.
    c.end->Emit();
    const TrackingParams event = Only(mark);
    EXPECT_EQ(Int(event, "result"), 111515);
    EXPECT_EQ(Int(event, "result_param"), c.param);
    EXPECT_EQ(Int(event, "time_spent"), 4);
    EXPECT_EQ(Int(event, "stars_earned"), 0);
    // Takes the gameplay screen off again, so the next case enters it afresh.
    Hub().sigScreenLeave.Emit(6);
  }
  // The result screen of a finished mission sends even after the mission ended.
  const std::uint64_t mark = Mark();
  // No run is started before this signal, yet it sends an event, with the result of a lost mission
  // instead of the 111515 of a mission broken off.
  Hub().sigMissionResult.Emit(false, 3, 0);
  EXPECT_EQ(Int(Only(mark), "result"), 111514);
}

TEST_F(SingleMissionTest, AMissionOfNoTableEntrySendsLevelIndexMinusOne) {
  // The table begins at mission 1, so 0 has no entry.
  missions_.SetCurrentMission(0);
  // Captured from before the start, so the one message is counted whichever signal of the run
  // causes it.
  testkit::LogCapture log;
  const std::uint64_t mark = Mark();
  Start();
  Hub().sigMissionResult.Emit(true, 0, 0);
  EXPECT_EQ(Int(Only(mark), "level_index"), -1);
  EXPECT_EQ(log.Count("[SingleMissionTracker] mission 0 is not in the mission table"), 1u);
}

TEST_F(SingleMissionTest, AMissionCutShortInTheBackgroundIsSentOnceAfterTheRelaunch) {
  // Back to the foreground: the parked copy goes, the mission goes on.
  Start();
  // Pausing writes a copy of the running mission into the manager's stored parameters, under a
  // name that holds "single_mission"; resuming must take it out, or a later start would send a
  // mission that was not cut short.
  manager_->OnPause();
  EXPECT_NE(manager_->ParamsStorage().find("single_mission"), std::string::npos);
  manager_->OnResume();
  EXPECT_EQ(manager_->ParamsStorage().find("single_mission"), std::string::npos);
  // A continue bought after the resume shows that the mission kept counting, and that the second
  // pause parks the newer state: it arrives below as revive_and_time_reset_count 1.
  Hub().sigReviveBought.Emit(2, 10);

  // Never back: the next start sends the copy once.
  Play(12.0);
  manager_->OnPause();
  // The parked copy has to pass through the saved record, since the old manager and its trackers
  // are destroyed here.
  Relaunch();
  // Taken after the relaunch, because the count belongs to the new manager, and Hub() now gives
  // the new hub too.
  const std::uint64_t mark = Mark();
  Hub().sigManagersReady.Emit();
  // The first signal sends the copy and removes it from the storage, so the second finds nothing
  // to send.
  Hub().sigManagersReady.Emit();
  const TrackingParams event = Only(mark);
  EXPECT_EQ(Int(event, "result"), 111515);
  // This value tells a mission cut short in the background from a quit, 111516, and a restart,
  // 111520.
  EXPECT_EQ(Int(event, "result_param"), 111518);
  EXPECT_EQ(Int(event, "time_spent"), 12);
  EXPECT_EQ(Int(event, "revive_and_time_reset_count"), 1);
  EXPECT_EQ(Int(event, "level_index"), 2);
  EXPECT_EQ(Int(event, "soft_currency1_earned"), 0);
  EXPECT_EQ(manager_->ParamsStorage().find("single_mission"), std::string::npos);
}

}  // namespace
