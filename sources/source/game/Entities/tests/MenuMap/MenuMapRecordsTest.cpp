// The world map's records on loaded levels: the location and character configurations, the level
// and star definitions, and the map levels with their stars (state decorations, star reveals, the
// obtain animation, animated changes and selection).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/Deco.h"
#include "Entities/MenuMap/MenuMapCharacterConfig.h"
#include "Entities/MenuMap/MenuMapConfig.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/MenuMap/MenuMapLevelDef.h"
#include "Entities/Waypoint.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::Record;
using level_test::RecordLevel;

// Loads small hand-made levels through harness_ and checks what the records became and which
// messages they logged. log_ is declared before harness_, so it is constructed first and destroyed
// last, and its lifetime covers everything the harness does, loading included.
class MenuMapRecords : public testing::Test {
 protected:
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
};

TEST_F(MenuMapRecords, ALocationConfigurationReadsItsCodeLevelsWaypointsAndFolders) {
  RecordLevel level;
  level.Add(Record("MenuMapLevel", "l1"));
  level.Add(Record("MenuMapLevel", "l2"));
  level.Add(Record("Waypoint", "in"));
  level.Add(Record("Waypoint", "out"));
  // The records go in as top, deep, second, with deep one folder further down. The order expected
  // below is top, second, deep, so the list cannot simply follow the order in which records were
  // added.
  level.AddToFolder("mapDecos", Record("deco", "top"));
  level.AddToFolder("inner", Record("deco", "deep"), "mapDecos");
  level.AddToFolder("mapDecos", Record("deco", "second"));
  level.Add(Record("MenuMapConfig", "map")
                .Text("Location", "PYX")
                .Path("CameraRef", "")
                .Path("EnteringFromLeftWaypointRef", "in")
                .Path("TransitionToRightWaypointRef", "out")
                .Paths("LevelsList", {"l1", "", "l2", "in"})
                .Path("EntitiesFolderRef", "somewhere/mapDecos"));
  // One letter longer than the accepted "PYX", so a match on the start of the name would wrongly
  // pass. The record also leaves out "LevelsList" and "EntitiesFolderRef", which gives the two
  // messages about missing params.
  level.Add(Record("MenuMapConfig", "bad").Text("Location", "pyxe"));
  ASSERT_TRUE(level.Load(harness_));

  auto* map = harness_.Find<MenuMapConfig>("map");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->location, 2);
  EXPECT_EQ(map->camera, nullptr);
  EXPECT_EQ(map->enteringFromLeft, harness_.Find<Waypoint>("in"));
  // The record has no key for this waypoint. An absent reference stays null and does not stop the
  // level from loading.
  EXPECT_EQ(map->enteringFromRight, nullptr);
  EXPECT_EQ(map->transitionToRight, harness_.Find<Waypoint>("out"));
  // The empty entry is skipped and logged with its index; one naming no map level stays as null.
  EXPECT_EQ(map->levels, (std::vector<MenuMapLevel*>{harness_.Find<MenuMapLevel>("l1"),
                                                     harness_.Find<MenuMapLevel>("l2"), nullptr}));
  // The index counts from 0 and includes empty entries: "l1" is 0 and the empty path is 1. The
  // count of exactly one also shows that "in", which exists but is a Waypoint, is not reported as
  // an empty path.
  EXPECT_EQ(log_.Count("Empty path to mission (index - 1). MenuMapConfig name - 'map'"), 1u);
  EXPECT_EQ(log_.Count("Empty path to camera. MenuMapConfig name - 'map'"), 1u);
  // A folder's own entities come before its sub-folders', and they stay hidden until shown.
  ASSERT_EQ(map->entities.size(), 3u);
  EXPECT_EQ(map->entities[0], harness_.Find<GameEntity>("top"));
  EXPECT_EQ(map->entities[1], harness_.Find<GameEntity>("second"));
  EXPECT_EQ(map->entities[2], harness_.Find<GameEntity>("deep"));
  for (GameEntity* entity : map->entities) {
    EXPECT_FALSE(entity->activated);
    EXPECT_EQ(entity->startActive, 0);
    EXPECT_EQ(entity->rangeControlled, 0);
  }

  auto* bad = harness_.Find<MenuMapConfig>("bad");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->location, MenuMapConfig::kNoLocation);
  EXPECT_TRUE(log_.Contains("[mission::LocationIdDef] Name of value is wrong or unhandled. Value - 'pyxe'."));
  EXPECT_TRUE(log_.Contains("Didn't find param 'LevelsList'. MenuMapConfig name - 'bad'"));
  EXPECT_TRUE(log_.Contains("Didn't find param 'EntitiesFolderRef'."));
}

TEST_F(MenuMapRecords, ACharacterConfigurationHasEveryAnimationEntry) {
  RecordLevel level;
  level.Add(Record("deco", "figure"));
  // Only three of the animations are named here, yet the list is expected to hold five entries.
  // Find can therefore be dereferenced for an animation that the record does not mention, as the
  // kWinning check does.
  level.Add(Record("MenuMapCharacterConfig", "brusk")
                .Text("Type", "BRUSK")
                .Path("Deco", "figure")
                .Text("Anim_Stand", "stand")
                .Text("Anim_Run", "run")
                .Floats("Anim_Run_Offset", {0, 0, 0.5f})
                .Text("Anim_SuperRun", "dash"));
  level.Add(Record("MenuMapCharacterConfig", "nobody").Text("Type", "Nobody").Path("Deco", ""));
  ASSERT_TRUE(level.Load(harness_));

  auto* brusk = harness_.Find<MenuMapCharacterConfig>("brusk");
  ASSERT_NE(brusk, nullptr);
  EXPECT_EQ(brusk->type, 1);
  EXPECT_EQ(brusk->figure, harness_.Find<GameEntity>("figure"));
  ASSERT_EQ(brusk->animations.size(), 5u);
  EXPECT_STREQ(brusk->Find(MenuMapCharacterConfig::kStand)->name.CStr(), "stand");
  // No "Anim_Winning": the entry is there, with the empty name.
  EXPECT_TRUE(brusk->Find(MenuMapCharacterConfig::kWinning)->name.IsNull());
  EXPECT_FLOAT_EQ(brusk->Find(MenuMapCharacterConfig::kRun)->offset[2], 0.5f);
  // "Anim_SuperRun" has a name but no offset key, so its offset stays zero. The 0.5 given to the
  // run animation must not carry over to it.
  EXPECT_FLOAT_EQ(brusk->Find(MenuMapCharacterConfig::kSuperRun)->offset[2], 0.0f);

  auto* nobody = harness_.Find<MenuMapCharacterConfig>("nobody");
  ASSERT_NE(nobody, nullptr);
  EXPECT_EQ(nobody->type, 10);
  EXPECT_EQ(nobody->figure, nullptr);
  EXPECT_TRUE(log_.Contains("[nobody] Empty path in param - 'Deco'"));
}

TEST_F(MenuMapRecords, LevelTypeNames) {
  // "SPECIAL" passes, so case is ignored, while "Specia" fails, so the whole name has to match.
  // "Common" and an unknown name both give false, and only the log message tells them apart.
  const struct {
    const char* text;
    bool special, logged;
  } cases[] = {{"Common", false, false}, {"SPECIAL", true, false}, {"Specia", false, true}, {"", false, true}};
  for (const auto& c : cases) {
    // A new capture for each case keeps a message logged by "Specia" from counting for a later
    // one.
    testkit::LogCapture log;
    EXPECT_EQ(MenuMapLevelDef::TypeFromName(c.text), c.special) << c.text;
    EXPECT_EQ(log.Contains("[MenuMapLevelTypeDef] Name of value is wrong or unhandled."), c.logged) << c.text;
  }
}

// The progress a level reads: a last run of one mission with its star set, and the selections.
class Progress : public MenuMapMissions {
 public:
  // Answers only for lastRunMission and leaves stars untouched otherwise. The default of -1
  // matches no level here, so a test sees a last run only after setting the mission to 4. Bit i of
  // the mask belongs to star i: 0b101 means stars 0 and 2.
  bool LastRunStars(std::int32_t mission, std::uint8_t& stars) const override {
    if (mission != lastRunMission) return false;
    stars = lastRunStars;
    return true;
  }
  void SelectMission(std::int32_t mission) override { selected.push_back(mission); }
  float StarsGap() const override { return gap; }
  std::int32_t lastRunMission = -1;
  std::uint8_t lastRunStars = 0;
  float gap = 0.35f;
  std::vector<std::int32_t> selected;
};

// A level of mission 4 over a definition with all three state decorations and stars.
class MapLevels : public MenuMapRecords {
 protected:
  void SetUp() override {
    RecordLevel level;
    for (const char* name : {"locked", "unlocked", "finished", "sLocked", "sUnobtained", "sObtained"})
      level.Add(Record("deco", name));
    level.Add(Record("MenuMapLevelStarDef", "starDef")
                  .Path("LockedStateDeco", "sLocked")
                  .Path("UnobtainedStateDeco", "sUnobtained")
                  .Path("ObtainedStateDeco", "sObtained")
                  .Float("AnimationMaxScaleValue", 1.5f));
    level.Add(Record("MenuMapLevelStar", "star").Path("Definition", "starDef"));
    // All three slots name the same star record, but the tests below see the stars of one level in
    // different states, as in {3, 2, 3}. Each slot must therefore end up with a star of its own
    // and not share the loaded one.
    level.Add(Record("MenuMapLevelDef", "def")
                  .Text("Type", "Special")
                  .Path("LockedStateDeco", "locked")
                  .Path("UnlockedStateDeco", "unlocked")
                  .Path("FinishedStateDeco", "finished")
                  .Path("Star_1", "star")
                  .Path("Star_2", "star")
                  .Path("Star_3", "star"));
    level.Add(Record("Waypoint", "wp"));
    level.Add(Record("MenuMapLevel", "mission4").Int("Index", 4).Path("Definition", "def").Path("Waypoint", "wp"));
    // Has no index, no waypoint and an empty definition path, to check the defaults and messages
    // of a level that has nothing to build from.
    level.Add(Record("MenuMapLevel", "bare").Path("Definition", ""));
    ASSERT_TRUE(level.Load(harness_));
    auto* record = harness_.Find<MenuMapLevel>("mission4");
    ASSERT_NE(record, nullptr);
    // The level under test is a second one, built from the loaded record's template and then
    // created from that record. The tests drive it by hand through Frame. It keeps a plain pointer
    // to progress_, which is a fixture member and so is still alive when TearDown destroys the
    // level.
    level_ = new MenuMapLevel(record->GetTemplate());
    level_->Create(record);
    level_->missions = &progress_;
    level_->SetUpdateEnabled(true);
    level_->SetRenderEnabled(true);
    level_->Activate();
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT in SetUp has failed, and level_ is then still null.
    if (level_) level_->Destroy();
  }
  // One frame of dt seconds through the level and its stars.
  void Frame(float dt) {
    LevelFrameState& frame = LevelFrameState::Instance();
    frame.frameTimeS = dt;
    frame.frameTimeMs = static_cast<std::uint32_t>(dt * 1000.0f);
    // The level goes first because its update is what starts the stars' animations; a star started
    // in this frame then advances by the same dt. The frame time lives in a shared instance, so it
    // keeps its last value until it is set again.
    level_->Update();
    for (MenuMapLevelStar* star : level_->stars) star->Update();
  }
  std::vector<int> StarStates() const {
    std::vector<int> states;
    // -1 marks an empty slot. Otherwise the tests expect 1 for locked, 2 for unobtained and 3 for
    // obtained.
    for (MenuMapLevelStar* star : level_->stars) states.push_back(star ? star->state : -1);
    return states;
  }

  Progress progress_;
  MenuMapLevel* level_ = nullptr;
};

TEST_F(MapLevels, ALevelIsBuiltFromItsDefinition) {
  EXPECT_EQ(level_->missionIndex, 4);
  ASSERT_NE(level_->definition, nullptr);
  EXPECT_TRUE(level_->definition->special);
  EXPECT_EQ(level_->waypoint, harness_.Find<Waypoint>("wp"));
  EXPECT_EQ(level_->stateDecos.size(), 3u);
  for (MenuMapLevelStar* star : level_->stars) {
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(level_->children.Contains(star));
    // The value comes from "AnimationMaxScaleValue" in the star's definition. The star holds it in
    // a field of its own, which the animation test overrides on a single star.
    EXPECT_FLOAT_EQ(star->maxScale, 1.5f);
    EXPECT_EQ(star->stateDecos.size(), 3u);
  }
  // State decorations become children only when shown.
  EXPECT_FALSE(level_->children.Contains(level_->stateDecos[MenuMapLevel::kLocked]));
  level_->ShowState(MenuMapLevel::kLocked);
  EXPECT_TRUE(level_->children.Contains(level_->stateDecos[MenuMapLevel::kLocked]));
  EXPECT_TRUE(level_->stateDecos[MenuMapLevel::kLocked]->activated);
  // Only one state is shown at a time: showing the next decoration deactivates the one before it.
  level_->ShowState(MenuMapLevel::kUnlocked);
  EXPECT_FALSE(level_->stateDecos[MenuMapLevel::kLocked]->activated);
  EXPECT_TRUE(level_->stateDecos[MenuMapLevel::kUnlocked]->activated);

  auto* bare = harness_.Find<MenuMapLevel>("bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->missionIndex, MenuMapLevel::kNoMission);
  // This was logged while SetUp loaded the level; log_ still holds it because it belongs to the
  // base fixture.
  EXPECT_TRUE(log_.Contains("Empty path to definition. Entity - 'bare'"));
  EXPECT_TRUE(log_.Contains("Empty path to waypoint. Entity - 'bare'"));
}

TEST_F(MapLevels, TheLastRunsStarsAreRevealedInOrderAGapApart) {
  level_->savedStars = 0b101;
  progress_.lastRunMission = 4;
  progress_.lastRunStars = 0b101;
  // 1.0 + 0.35 for the second star, in whole seconds.
  EXPECT_EQ(level_->ShowState(MenuMapLevel::kFinished), 1.0f);
  // The run's stars wait unobtained; the saved one that the run did not bring is shown obtained.
  EXPECT_EQ(StarStates(), (std::vector<int>{2, 2, 2}));
  Frame(0.1f);  // star 0 starts
  EXPECT_TRUE(level_->stars[0]->IsAnimating());
  EXPECT_FALSE(level_->stars[2]->IsAnimating());
  // The gap is counted from the frame that started star 0, without that frame's own time. Only 0.3
  // of the 0.35 s has passed here; counting the first 0.1 s as well would make 0.4 and start star
  // 2 too early.
  Frame(0.3f);
  EXPECT_FALSE(level_->stars[2]->IsAnimating());
  Frame(0.1f);  // the gap of 0.35 has passed: star 2 starts
  // Star 1 is not in the mask and takes no turn, so star 2 waits for one gap and not two.
  EXPECT_TRUE(level_->stars[2]->IsAnimating());
  EXPECT_FALSE(level_->stars[1]->IsAnimating());
  // Two more seconds, enough for both animations to finish. Star 1 was never obtained and stays at
  // 2.
  for (int i = 0; i < 20; ++i) Frame(0.1f);
  EXPECT_EQ(StarStates(), (std::vector<int>{3, 2, 3}));
}

TEST_F(MapLevels, TheObtainAnimationGrowsToThePeakAndBackOverItsDuration) {
  MenuMapLevelStar& star = *level_->stars[0];
  Deco* obtained = star.stateDecos[MenuMapLevelStar::kObtained];
  star.PlayObtain(2.0f);
  // The star counts as unobtained for as long as it animates, although its obtained decoration is
  // already the one being scaled. The state changes only when the animation ends.
  EXPECT_EQ(star.state, MenuMapLevelStar::kUnobtained);
  // The scale travels from 0 up to 1.5 and back down to 1, a distance of 1.5 + 0.5 = 2. Covering
  // that in 2 s takes a rate of 1 per second.
  EXPECT_FLOAT_EQ(star.rate, 1.0f);  // (0.5 x 2 + 1) / 2
  EXPECT_FLOAT_EQ(obtained->GetScale()[0], 0.0f);
  LevelFrameState::Instance().frameTimeS = 1.5f;
  star.Update();
  EXPECT_FLOAT_EQ(obtained->GetScale()[1], 1.5f);  // clamped at the peak
  EXPECT_TRUE(star.shrinking);
  LevelFrameState::Instance().frameTimeS = 0.25f;
  star.Update();
  EXPECT_FLOAT_EQ(obtained->GetScale()[2], 1.25f);
  // The frame time is still 0.25 s, so the scale goes from 1.25 to 1.0, which ends the animation.
  star.Update();
  EXPECT_FALSE(star.IsAnimating());
  EXPECT_EQ(star.state, MenuMapLevelStar::kObtained);
  EXPECT_FLOAT_EQ(obtained->GetScale()[0], 1.0f);

  // A peak of 1: rate 1 / d, growing to 1 and no shrinking below it.
  MenuMapLevelStar& flat = *level_->stars[1];
  flat.maxScale = 1.0f;
  flat.PlayObtain(4.0f);
  EXPECT_FLOAT_EQ(flat.rate, 0.25f);
  LevelFrameState::Instance().frameTimeS = 3.0f;
  flat.Update();
  EXPECT_FLOAT_EQ(flat.stateDecos[MenuMapLevelStar::kObtained]->GetScale()[0], 0.75f);
  // Another 3 s at 0.25 would bring the scale to 1.5. It is held at the peak of 1, and with
  // nothing to shrink the animation ends in this same update.
  flat.Update();
  EXPECT_FLOAT_EQ(flat.stateDecos[MenuMapLevelStar::kObtained]->GetScale()[0], 1.0f);
  EXPECT_EQ(flat.state, MenuMapLevelStar::kObtained);

  // No duration: obtained at once.
  MenuMapLevelStar& quick = *level_->stars[2];
  // The rate is a distance divided by the duration, so a duration of zero has to be handled before
  // any rate is worked out.
  quick.PlayObtain(0.0f);
  EXPECT_FALSE(quick.IsAnimating());
  EXPECT_EQ(quick.state, MenuMapLevelStar::kObtained);
}

TEST_F(MapLevels, AnUnlockShowsLockedThenEndsUnlockedWithUnobtainedStars) {
  level_->displayDuration = 2.0f;
  // An unlock first shows the locked state, and the returned time covers both parts: 2 for the
  // change and 2 from ShowState.
  EXPECT_EQ(level_->PlayStateChange(MenuMapLevel::kUnlocked), 4.0f);  // 2 + ShowState (Locked)
  EXPECT_EQ(level_->shownState, MenuMapLevel::kLocked);
  EXPECT_EQ(StarStates(), (std::vector<int>{1, 1, 1}));
  Frame(0.0f);  // the reveal timer of ShowState is not armed without a run: the change runs
  Frame(1.0f);
  ASSERT_TRUE(level_->changeTimer.has_value());
  // One of the two seconds has passed, so the locked state must still be showing.
  EXPECT_FLOAT_EQ(*level_->changeTimer, 1.0f);
  EXPECT_EQ(level_->shownState, MenuMapLevel::kLocked);
  // Brings the total to 2.5 s. Running past the 2 s ends the change just as hitting it exactly
  // would.
  Frame(1.5f);
  EXPECT_FALSE(level_->changeTimer.has_value());
  EXPECT_EQ(level_->shownState, MenuMapLevel::kUnlocked);
  EXPECT_EQ(StarStates(), (std::vector<int>{2, 2, 2}));
  EXPECT_TRUE(level_->Select());
  // Select hands over the level's mission index, the 4 from the record's "Index".
  EXPECT_EQ(progress_.selected, (std::vector<std::int32_t>{4}));
}

TEST_F(MapLevels, ZeroDurationEndsAtOnceAndLockedLevelsRefuseSelection) {
  level_->displayDuration = 0.0f;
  level_->PlayStateChange(MenuMapLevel::kFinished);
  // A frame of no length is enough to complete a change whose duration is zero.
  Frame(0.0f);
  EXPECT_FALSE(level_->changeTimer.has_value());
  EXPECT_EQ(level_->shownState, MenuMapLevel::kFinished);

  level_->ShowState(MenuMapLevel::kLocked);
  EXPECT_FALSE(level_->Select());
  // A refused selection must not reach the missions object at all; returning false is not enough.
  EXPECT_TRUE(progress_.selected.empty());

  testkit::LogCapture log;
  // Locked is where a change starts from, never a valid target. The call is refused with a
  // message, and the 0 tells the caller that there is nothing to wait for.
  EXPECT_EQ(level_->PlayStateChange(MenuMapLevel::kLocked), 0.0f);
  EXPECT_TRUE(log.Contains("[MenuMapLevel] You should change state only to Unlocked and Finished missions"));
  EXPECT_EQ(level_->shownState, MenuMapLevel::kLocked);
}

}  // namespace
