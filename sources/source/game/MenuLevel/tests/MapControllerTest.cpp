// The world-map controller on an in-memory scene: a menu level definition with one location of
// three map levels (missions 1 to 3) on five waypoints, path decorations, a figure and the mission
// progress of a level data document. Frames are stepped by hand: the controller's update, then the
// levels and their stars.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Entities/Deco.h"
#include "Entities/LevelDef.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/Waypoint.h"
#include "GameLevel/LevelFrameState.h"
#include "Input/InputManager.h"
#include "MenuLevel/MenuMapController.h"
#include "Paths/Path.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/TempDir.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"

#include <pugixml.hpp>

namespace {

using level_test::Record;
using level_test::RecordLevel;

// The level select as a test sees it: on top, with what the map writes into it.
class Screen : public MenuMapScreen {
 public:
  bool IsOnTop() const override { return onTop; }
  bool IsGuiVisible() const override { return guiVisible; }
  void SetGuiVisible(bool visible) override { guiVisible = visible; }
  void SetStarLockMarkers(std::vector<StarLockMarker> list) override { markers = std::move(list); }
  void QueueStarLockSequence(std::int32_t mission) override { queue.push_back(mission); }
  void PlayStarLockSequences() override { ++sequencesPlayed; }
  // Records the flags before running the hook, so a test sees the request even when the hook tears
  // the map down and builds the next one inside this call.
  void NextLocation(std::uint32_t flags) override {
    nextLocations.push_back(flags);
    if (onNext) onNext(flags);
  }
  bool onTop = true;
  bool guiVisible = true;
  std::vector<StarLockMarker> markers;
  std::vector<std::int32_t> queue;
  int sequencesPlayed = 0;
  std::vector<std::uint32_t> nextLocations;
  std::function<void(std::uint32_t)> onNext;
};

// Fixture that owns the whole world of a test. The controller keeps a plain pointer to screen_ and
// works on the harness's records, so it is declared after both and destroyed before them.
class MapController : public testing::Test {
 protected:
  MapController() {
    // The levels' decorations are cubes from -1 to 1 (the figure and the stars too).
    const std::vector<float> corners = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                        -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
    // Twelve triangles, two for each side. The four that matter most to the taps include 0 1 5 and
    // 0 5 4, the side at y = -1, where a ray coming from y = -10 enters the box.
    const std::vector<std::uint16_t> faces = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                              1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    models_.Write("cube.kob", testkit::WriteModel(testkit::SimpleModel(corners, faces)));
    kiv::StreamManager::Instance().Mount(kiv::String(models_.Str().c_str()), kiv::String("*"));
  }
  void TearDown() override {
    // The map's levels, then the level and its records, give their models back before the loader goes.
    controller_.Reset();
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
    kiv::StreamManager::Destroy();
  }
  void SetUp() override {
    RecordLevel level;
    for (const char* name : {"locked", "unlocked", "finished", "sLocked", "sUnobtained", "sObtained", "figure"})
      level.Add(Record("deco", name).Text("Model", "cube.kob"));
    // The bridge has no model because the tests read nothing but its position: 10 along x at rest,
    // lowered in z while the path through w2 is closed.
    level.Add(Record("deco", "bridge").At(10, 0, 0));
    level.Add(Record("MenuMapLevelStarDef", "starDef")
                  .Path("LockedStateDeco", "sLocked")
                  .Path("UnobtainedStateDeco", "sUnobtained")
                  .Path("ObtainedStateDeco", "sObtained"));
    level.Add(Record("MenuMapLevelStar", "star").Path("Definition", "starDef"));
    // All three star slots name the same star record.
    level.Add(Record("MenuMapLevelDef", "def")
                  .Path("LockedStateDeco", "locked")
                  .Path("UnlockedStateDeco", "unlocked")
                  .Path("FinishedStateDeco", "finished")
                  .Path("Star_1", "star")
                  .Path("Star_2", "star")
                  .Path("Star_3", "star"));
    // w1 - w2 - w3 - w4 - w5 along x, ten apart; w2 carries the bridge, rising from 5 below.
    level.Add(Record("Waypoint", "w1").At(0, 0, 0).Paths("Waypoints", {"w2"}));
    level.Add(Record("Waypoint", "w2")
                  .At(10, 0, 0)
                  .Paths("Waypoints", {"w3"})
                  .Bool("HasLinkedDeco", true)
                  .Path("LinkedDeco", "bridge")
                  .Floats("AppearingInitialOffset", {0, 0, -5}));
    // The links run one way, from w1 towards the exit, so a route from w1 to w3 exists but none
    // from w3 back to w1.
    level.Add(Record("Waypoint", "w3").At(20, 0, 0).Paths("Waypoints", {"w4"}));
    level.Add(Record("Waypoint", "w4").At(30, 0, 0).Paths("Waypoints", {"w5"}));
    level.Add(Record("Waypoint", "w5").At(40, 0, 0).Paths("Waypoints", {"exit"}));
    // Reachable from w5, so the exit becomes a node of the first location's graph although no
    // level stands on it.
    level.Add(Record("Waypoint", "exit").At(50, 0, 0));
    // Nothing links to this waypoint, so the search from the levels' waypoints does not find it
    // and it stays outside the graph. A walk from here has to follow its links until it meets w1.
    level.Add(Record("Waypoint", "entry").At(-10, 0, 0).Paths("Waypoints", {"w1"}));
    // The second location: its one level (mission 4) on v1, entered from entry2.
    level.Add(Record("Waypoint", "v1").At(100, 0, 0));
    level.Add(Record("Waypoint", "entry2").At(80, 0, 0).Paths("Waypoints", {"v1"}));
    level.Add(
        Record("MenuMapLevel", "l4").At(100, 0, 0).Int("Index", 4).Path("Definition", "def").Path("Waypoint", "v1"));
    level.Add(
        Record("MenuMapLevel", "l1").At(0, 0, 0).Int("Index", 1).Path("Definition", "def").Path("Waypoint", "w1"));
    level.Add(
        Record("MenuMapLevel", "l2").At(20, 0, 0).Int("Index", 2).Path("Definition", "def").Path("Waypoint", "w3"));
    level.Add(
        Record("MenuMapLevel", "l3").At(40, 0, 0).Int("Index", 3).Path("Definition", "def").Path("Waypoint", "w5"));
    // Repeats mission 3's index on another waypoint; if setup kept it, mission 3 would have two
    // levels on this map.
    level.Add(Record("MenuMapLevel", "broken").Int("Index", 3).Path("Definition", "").Path("Waypoint", "w4"));
    // The list holds five entries of which three are usable: w2 is a waypoint and not a map level,
    // and 'broken' is incomplete. Their place at the end leaves missions 1 to 3 at list positions
    // 0 to 2.
    level.Add(Record("MenuMapConfig", "map")
                  .Text("Location", "mvl")
                  .Path("CameraRef", "")
                  .Path("EnteringFromLeftWaypointRef", "entry")
                  .Path("TransitionFromLeftWaypointRef", "entry")
                  .Path("TransitionToRightWaypointRef", "exit")
                  .Paths("LevelsList", {"l1", "l2", "l3", "broken", "w2"})
                  .Path("EntitiesFolderRef", ""));
    level.Add(Record("MenuMapConfig", "map2")
                  .Text("Location", "dnw")
                  .Path("CameraRef", "")
                  .Path("TransitionFromLeftWaypointRef", "entry2")
                  .Paths("LevelsList", {"l4"})
                  .Path("EntitiesFolderRef", ""));
    // The super run is the one animation given an offset, one unit up in z, so the figure's height
    // tells whether it was applied.
    level.Add(Record("MenuMapCharacterConfig", "vexil")
                  .Text("Type", "Vexil")
                  .Path("Deco", "figure")
                  .Text("Anim_Run", "run")
                  .Text("Anim_FastRun", "fast")
                  .Text("Anim_SuperRun", "super")
                  .Floats("Anim_SuperRun_Offset", {0, 0, 1}));
    // The durations are chosen so that results are easy to work out: a path piece rises in 1 s,
    // the next starts 0.5 s later, and the 20 units between two neighbouring levels walked in 2 s
    // make 10 units per second.
    level.Add(Record("leveldef", "LevelDef")
                  .Bool("MenuLevel", true)
                  .Paths("LocationConfigArray", {"map", "map2"})
                  .Paths("MainCharacterConfigsList", {"vexil"})
                  .Float("MissionAnimationDuration", 1.0f)
                  .Float("PathAppearingDuration", 1.0f)
                  .Float("PathAppearingGapDuration", 0.5f)
                  .Float("MainCharacterMovementDuration", 2.0f)
                  .Float("MainCharacterMovementSpeedToUnlockedLocation", 10.0f)
                  .Float("MainCharacter_DelayPrerun", 0.5f));
    ASSERT_TRUE(level.Load(harness_));

    testkit::LevelDataWriter data;
    // Missions 2 and 3 each wait for the one before, while the second location and its mission 4
    // need three stars. One or two stars on mission 1 therefore open mission 2 alone, and three
    // stars also unlock the second location.
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}})
        .Location({{"id", "dnw"}, {"starsToUnlock", "3"}})
        .Level({{"index", "1"}, {"name", "a"}, {"location", "mvl"}, {"type", "Finite"}})
        .Level({{"index", "2"}, {"name", "b"}, {"location", "mvl"}, {"type", "Finite"}, {"unlock_after_level", "1"}})
        .Level({{"index", "3"}, {"name", "c"}, {"location", "mvl"}, {"type", "Finite"}, {"unlock_after_level", "2"}})
        .Level({{"index", "4"}, {"name", "d"}, {"location", "dnw"}, {"type", "Finite"}, {"stars_to_unlock", "3"}});
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(data.Text().c_str()));
    missions_.LoadLevelData(document);
    missions_.ResetProgress();
    // Arrivals are kept in order and not just counted, so a test can check both which node was
    // announced and that it was announced once.
    controller_.arrivedSignal.Connect([this](std::uint16_t node) { arrivals_.push_back(node); }).Handle();
  }

  // A reference into the loaded level definition, so a test can change a setting after setup and
  // the next walk uses it. Valid only while the level is loaded.
  MenuLevelConfig& Config() { return *LevelDef::Instance()->menuLevel; }
  // One frame of dt seconds: the controller (when active), then every map level and star.
  void Frame(float dt) {
    LevelFrameState& frame = LevelFrameState::Instance();
    frame.frameTimeS = dt;
    // Rounded, because a product such as 0.1 * 1000 may land just below a whole number in floating
    // point and would be cut to 99. The three time fields describe the same frame: 0.1 s, 100 ms
    // and 100000 us.
    frame.frameTimeMs = static_cast<std::uint32_t>(std::lround(dt * 1000.0f));
    frame.frameTimeUs = frame.frameTimeMs * 1000;
    // The controller goes first, so a state it gives a level is taken up by that level in the same
    // frame.
    if (controller_.IsActive()) controller_.UpdateState();
    // The list is read after the controller's update, which may have replaced the map through the
    // screen's NextLocation hook; levels fetched earlier could be gone by now.
    for (MenuMapLevel* level : controller_.Levels()) {
      level->Update();
      for (MenuMapLevelStar* star : level->stars) {
        if (star) star->Update();
      }
    }
  }
  // Frames of dt until the state is `state` (at most `limit` frames); whether it got there.
  bool RunUntil(MenuMapController::State state, float dt = 0.1f, int limit = 200) {
    // The state is tested before each frame, so nothing is stepped when it already holds. A state
    // entered and left within one frame goes unnoticed. The default limit covers 200 * 0.1 = 20 s.
    for (int i = 0; i < limit && controller_.GetState() != state; ++i) Frame(dt);
    return controller_.GetState() == state;
  }
  // Needs a map that was built with a figure; before Setup there is none to ask.
  const float* Figure() { return controller_.GetMapFigure()->GetPosition(); }
  // Positions follow the configuration's list, not the mission numbers: Level(1) is mission 2. A
  // position past the end throws instead of reading beyond the list.
  MenuMapLevel& Level(int i) { return *controller_.Levels().at(static_cast<std::size_t>(i)); }

  testkit::TempDir models_;
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  MissionManager missions_;
  Screen screen_;
  MenuMapController controller_{&screen_};
  std::vector<std::uint16_t> arrivals_;
};

// Runs without a map: the state machine needs no Setup. Each callback adds a different power of
// ten, so the sum names the callbacks that ran; 1001 at the end means the first and the last, with
// neither the replaced nor the refused one.
TEST_F(MapController, ChangeStateKeepsReplacesAndFiresPendingChanges) {
  int ran = 0;
  // Without a delay the change and its callback happen inside the call, which also makes the
  // controller active for the frame stepped later.
  controller_.ChangeState(MenuMapController::State::Idle, {[&] { ++ran; }});
  EXPECT_EQ(ran, 1);
  controller_.ChangeState(MenuMapController::State::Moving, {[&] { ran += 10; }}, 0.5f);
  // The same state: refused, callbacks not run, the pending change stays.
  controller_.ChangeState(MenuMapController::State::Idle, {[&] { ran += 100; }});
  ASSERT_NE(controller_.GetPendingChange(), nullptr);
  EXPECT_EQ(controller_.GetPendingChange()->target, MenuMapController::State::Moving);
  EXPECT_TRUE(log_.Contains("Attemp to change state to 'Idle'. But we already in this state!"));
  // A new delay replaces it; the replaced callbacks never run.
  controller_.ChangeState(MenuMapController::State::Winning, {[&] { ran += 1000; }}, 0.25f);
  EXPECT_TRUE(log_.Contains("Requested state changing from 'Idle' to 'Winning' after '0.250' sec."));
  // A delay equal to the frame fires in that frame (Winning then runs its own step at once).
  Frame(0.25f);
  EXPECT_EQ(ran, 1001);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::StarsObtaining);
  // 12 lies outside the named states. Comparing with a std::string compares the text and not the
  // pointers.
  EXPECT_EQ(MenuMapController::StateName(static_cast<MenuMapController::State>(12)), std::string());
}

// With no run to show, setup goes straight to Idle and places the figure on mission 1's level,
// with no walk and no animation.
TEST_F(MapController, WithoutANewStarTheMapRestsAtTheCurrentMission) {
  controller_.Setup(0, 0);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Idle);
  EXPECT_EQ(screen_.sequencesPlayed, 1);
  // A level without its definition and an entry naming no map level are left out.
  ASSERT_EQ(controller_.Levels().size(), 3u);
  EXPECT_TRUE(log_.Contains("Map level 'broken' lacks its definition, a state decoration or a star: skipped"));
  EXPECT_TRUE(log_.Contains("A level of location 0 names no map level: skipped"));
  EXPECT_EQ(Level(0).shownState, MenuMapLevel::kUnlocked);
  EXPECT_EQ(Level(1).shownState, MenuMapLevel::kLocked);
  EXPECT_EQ(Level(2).shownState, MenuMapLevel::kLocked);
  ASSERT_NE(controller_.GetMapFigure(), nullptr);
  EXPECT_FLOAT_EQ(Figure()[0], 0.0f);
  EXPECT_EQ(controller_.CurrentNode(), controller_.FindNode(harness_.Find<Waypoint>("w1")));
  // The closed path keeps its decoration lowered by the appearing offset.
  EXPECT_FLOAT_EQ(harness_.Find<Deco>("bridge")->GetPosition()[2], -5.0f);
  EXPECT_TRUE(controller_.IsActive());
  // Disabling switches the updates off but does not touch the state, so enabling again would
  // resume from Idle.
  controller_.SetEnabled(false);
  EXPECT_FALSE(controller_.IsActive());
}

// Follows the whole sequence after a run: win animation, stars, path, walk, arrival. Two stars are
// used because three would unlock the second location and lead into a different sequence.
TEST_F(MapController, ARunThatUnlocksTheNextMissionPlaysStarsPathAndWalk) {
  missions_.SetMissionStars(1, 0b011);
  controller_.Setup(0, 0);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Winning);
  EXPECT_EQ(Level(1).shownState, MenuMapLevel::kLocked);  // the new path will unlock it
  // The mission has already moved on to 2 during setup, while the figure still has the walk from
  // w1 ahead of it.
  EXPECT_EQ(missions_.GetCurrentMission(), 2);
  EXPECT_EQ(missions_.GetLastSuccessfulMission(), nullptr);  // the notes are consumed
  // The new path's closed nodes, a gap of 0.5 apart: w2 (the bridge) at 0, w3 (the level) at 0.5.
  const std::uint16_t w2 = controller_.FindNode(harness_.Find<Waypoint>("w2"));
  const std::uint16_t w3 = controller_.FindNode(harness_.Find<Waypoint>("w3"));
  // w1 is open from the start, so it is not scheduled. The keys are start times in seconds; 0 and
  // 0.5 have exact binary forms, so comparing them for equality is sound.
  ASSERT_EQ(controller_.PathSchedule().size(), 2u);
  EXPECT_EQ(controller_.PathSchedule().begin()->first, 0.0f);
  EXPECT_EQ(controller_.PathSchedule().begin()->second.count(w2), 1u);
  EXPECT_EQ(std::next(controller_.PathSchedule().begin())->first, 0.5f);
  EXPECT_EQ(std::next(controller_.PathSchedule().begin())->second.count(w3), 1u);
  Frame(0.1f);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::StarsObtaining);
  Frame(0.1f);
  ASSERT_NE(controller_.GetPendingChange(), nullptr);
  // The pending change was made in this very frame and has not counted down yet, so its delay
  // still equals the full wait.
  EXPECT_FLOAT_EQ(controller_.GetPendingChange()->delay, controller_.StarsWait());
  EXPECT_GE(controller_.StarsWait(), 1.0f);
  ASSERT_TRUE(RunUntil(MenuMapController::State::DiscoveringNewPath));
  ASSERT_TRUE(RunUntil(MenuMapController::State::Moving));
  EXPECT_TRUE(controller_.Nodes()[w2].open);
  EXPECT_TRUE(controller_.Nodes()[w3].open);
  EXPECT_EQ(Level(1).targetState, MenuMapLevel::kUnlocked);
  ASSERT_NE(controller_.WalkPath(), nullptr);
  EXPECT_FLOAT_EQ(controller_.Speed(), 10.0f);  // 20 units in "MainCharacterMovementDuration" 2 s
  // The figure already stands at w3 here, but the arrival is held back until the finish delay is
  // over and the state becomes Idle. That is why the list of arrivals must still be empty.
  ASSERT_TRUE(RunUntil(MenuMapController::State::MovementFinishDelay));
  EXPECT_FLOAT_EQ(Figure()[0], 20.0f);
  EXPECT_TRUE(arrivals_.empty());
  ASSERT_TRUE(RunUntil(MenuMapController::State::Idle));
  EXPECT_EQ(arrivals_, (std::vector<std::uint16_t>{w3}));
  EXPECT_EQ(Level(1).shownState, MenuMapLevel::kUnlocked);
}

// Checks the rise at 10, 50 and 100 percent of its duration. The frames add up to 100 + 400 + 500
// = 1000 ms, so the last one ends the tween exactly on its goal.
TEST_F(MapController, TheBridgeRisesWithTheOcticEaseOut) {
  missions_.SetMissionStars(1, 0b001);
  controller_.Setup(0, 0);
  // The frame that shows the stars' end starts the path: 100 ms of the bridge's 1000.
  ASSERT_TRUE(RunUntil(MenuMapController::State::DiscoveringNewPath));
  Deco& bridge = *harness_.Find<Deco>("bridge");
  // The height expected at progress p, from -5 up to 0. At 0.1 it is -5 + 5 * (1 - 0.9^8), about
  // -2.15; at 0.5 it is about -0.02, so most of the rise happens early.
  const auto at = [](float p) { return -5.0f + 5.0f * (1.0f - std::pow(1.0f - p, 8.0f)); };
  EXPECT_NEAR(bridge.GetPosition()[2], at(0.1f), 1e-4f);
  Frame(0.4f);
  EXPECT_NEAR(bridge.GetPosition()[2], at(0.5f), 1e-4f);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::DiscoveringNewPath);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(bridge.GetPosition()[2], 0.0f);
  EXPECT_FLOAT_EQ(bridge.GetPosition()[0], 10.0f);
}

// The walk is 10 units long in each case and only the trigger distances change. With 5 and 30 it
// reaches just the fast run, with 15 and 30 neither. With 5 and 10 it reaches both and the super
// run wins, which also shows that a length equal to the trigger counts.
TEST_F(MapController, RunAnimationsFollowTheWalksLength) {
  controller_.Setup(0, 0);
  const struct {
    float fast, super;
    const char* animation;
  } cases[] = {{0, 0, "super"}, {5, 30, "fast"}, {15, 30, "run"}, {5, 10, "super"}};
  for (const auto& c : cases) {
    Config().mainCharacterTriggerDistanceFastRun = c.fast;
    Config().mainCharacterTriggerDistanceSuperRun = c.super;
    controller_.StartMovement({0, 0, 0, 10, 0, 0}, 0, 2.0f);
    EXPECT_STREQ(controller_.RunAnimation().CStr(), c.animation) << c.fast << " " << c.super;
    EXPECT_EQ(controller_.GetState(), MenuMapController::State::Moving);
    // Back to Idle before the next case; otherwise the state would still be Moving from this one
    // and the check above would pass without a new walk.
    controller_.ChangeState(MenuMapController::State::Idle);
  }
  // The super run's offset rides on top of the path while walking.
  Config().mainCharacterTriggerDistanceFastRun = Config().mainCharacterTriggerDistanceSuperRun = 0;
  // Mode 1 takes the value as a speed: 10 units per second for 0.5 s puts the figure at x = 5. The
  // path itself stays at z = 0, so the height of 1 comes from the offset alone.
  controller_.StartMovement({0, 0, 0, 10, 0, 0}, 1, 10.0f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(Figure()[0], 5.0f);
  EXPECT_FLOAT_EQ(Figure()[2], 1.0f);
}

// Each case must place the figure on the last point, drop the path, go Idle and announce one
// arrival within the call, without a frame being stepped.
TEST_F(MapController, WalksThatCannotTakeTimeArriveAtOnce) {
  controller_.Setup(0, 0);
  const struct {
    std::vector<float> points;
    std::int32_t mode;
    float value;
  } cases[] = {{{0, 0, 0, 10, 0, 0}, 0, 0.0f},  // no duration
               {{0, 0, 0, 10, 0, 0}, 0, -1.0f},
               {{5, 0, 0, 5, 0, 0}, 0, 2.0f},   // no length
               {{0, 0, 0, 10, 0, 0}, 1, 0.0f},  // no speed
               {{7, 0, 0}, 0, 2.0f}};           // one point
  std::size_t expected = 0;
  for (const auto& c : cases) {
    // Leaves Idle first, so that the Idle checked below is the work of StartMovement and not left
    // over from setup or the previous case.
    controller_.ChangeState(MenuMapController::State::Moving);
    controller_.StartMovement(c.points, c.mode, c.value);
    EXPECT_EQ(controller_.GetState(), MenuMapController::State::Idle);
    EXPECT_EQ(controller_.WalkPath(), nullptr);
    // The third float from the end is the last point's x: index 3 of six floats, which is 10, or
    // index 0 of three, which is 7.
    EXPECT_FLOAT_EQ(Figure()[0], c.points[c.points.size() - 3]);
    // Counting from zero also shows that setup announced no arrival of its own.
    EXPECT_EQ(arrivals_.size(), ++expected);
  }
}

TEST_F(MapController, ATapMidSequenceRebuildsAndAnnouncesArrival) {
  const float start[3] = {0, -10, 0}, end[3] = {0, 10, 0};
  // Inactive maps ignore taps.
  controller_.OnTap(start, end);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Undefined);
  // One star only, since a location unlock waiting to be shown would make the map ignore the tap.
  missions_.SetMissionStars(1, 0b001);
  controller_.Setup(0, 0);
  controller_.SetEnabled(false);
  controller_.OnTap(start, end);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Winning);
  controller_.SetEnabled(true);
  // Hidden by hand, so that finding it visible below shows that the tap brought the GUI back.
  screen_.guiVisible = false;
  controller_.OnTap(start, end);
  // Rebuilt without the run: the final arrangement at once, then the arrival.
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Idle);
  EXPECT_EQ(arrivals_.size(), 1u);
  EXPECT_TRUE(screen_.guiVisible);
  EXPECT_EQ(Level(1).shownState, MenuMapLevel::kUnlocked);
}

// Level decorations are boxes reaching one unit to each side, so mission 1 covers x from -1 to 1,
// mission 2 from 19 to 21 and mission 3 from 39 to 41. The rays start at y = -10 and enter a box
// at y = -1, a distance of 9.
TEST_F(MapController, PickingTakesTheNearestShownDecorationAndTheEarlierLevelOnATie) {
  missions_.SetMissionStars(1, 0b001);
  // Drops the notices of the run but keeps its star, so mission 2 is open and setup rests in Idle
  // instead of playing the sequence.
  missions_.ResetUnlockNotifications();
  controller_.Setup(0, 0);
  ASSERT_EQ(controller_.GetState(), MenuMapController::State::Idle);
  const float from[3] = {20, -10, 0}, to[3] = {20, 10, 0};
  EXPECT_EQ(controller_.PickLevel(from, to), &Level(1));
  const float miss[3] = {10, -10, 0}, missEnd[3] = {10, 10, 0};
  EXPECT_EQ(controller_.PickLevel(miss, missEnd), nullptr);
  // Along x from the left the first level is the nearest; from inside a box its entry is behind.
  const float left[3] = {-10, 0, 0}, right[3] = {50, 0, 0};
  EXPECT_EQ(controller_.PickLevel(left, right), &Level(0));
  // Mission 3's decoration moved onto mission 2's: the same entry distance, the earlier level wins.
  const float third[3] = {40, -10, 0}, thirdEnd[3] = {40, 10, 0};
  EXPECT_EQ(controller_.PickLevel(third, thirdEnd), &Level(2));
  // Only the decoration moves, not the level or its waypoint, so the checks below show that
  // picking goes by where the decoration stands.
  Level(2).ShownDeco()->SetPosition(Level(1).ShownDeco()->GetPosition(), 1);
  EXPECT_EQ(controller_.PickLevel(third, thirdEnd), nullptr);  // it has moved
  EXPECT_EQ(controller_.PickLevel(from, to), &Level(1));
}

TEST_F(MapController, ATapOnAnOpenLevelSelectsItAndWalksThereAndOthersChangeNothing) {
  missions_.SetMissionStars(1, 0b001);
  missions_.ResetUnlockNotifications();
  controller_.Setup(0, 0);
  // With the notices dropped, setup does not advance the mission, so the tap on mission 2 has
  // something to change.
  ASSERT_EQ(missions_.GetCurrentMission(), 1);
  // Mission 3 is locked: the tap ends there.
  const float third[3] = {40, -10, 0}, thirdEnd[3] = {40, 10, 0};
  controller_.OnTap(third, thirdEnd);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Idle);
  EXPECT_EQ(missions_.GetCurrentMission(), 1);
  const float second[3] = {20, -10, 0}, secondEnd[3] = {20, 10, 0};
  controller_.OnTap(second, secondEnd);
  // The mission changes with the tap itself, before the figure has taken a step.
  EXPECT_EQ(missions_.GetCurrentMission(), 2);
  EXPECT_EQ(controller_.GetState(), MenuMapController::State::Moving);
  // The target is a graph node, not a mission number: mission 2's level stands on w3.
  EXPECT_EQ(controller_.TargetNode(), controller_.FindNode(harness_.Find<Waypoint>("w3")));
  ASSERT_TRUE(RunUntil(MenuMapController::State::Idle));
  EXPECT_FLOAT_EQ(Figure()[0], 20.0f);
  EXPECT_EQ(arrivals_, (std::vector<std::uint16_t>{controller_.TargetNode()}));
}

// Plays the change of location from end to end: the figure leaves the first map, the hook builds
// the second one, and the figure walks in to mission 4. The GUI and touches are off on the way and
// must both be back at the end.
TEST_F(MapController, ALocationUnlockWalksOutAndIntoTheNextLocation) {
  // Created before Setup and never handed to the controller, which reaches it by itself; the test
  // reads from it whether touches are blocked.
  InputManager input;
  // Stands in for the owner's location switch. It is called from within the controller's own
  // update, so tearing down and building again must work in the middle of a frame.
  screen_.onNext = [this](std::uint32_t flags) {
    controller_.Teardown();
    controller_.Setup(1, flags);
  };
  // Three stars meet the requirement of the second location and of mission 4 alike.
  missions_.SetMissionStars(1, 0b111);
  ASSERT_TRUE(missions_.GetAnimateLocationUnlock());
  controller_.Setup(0, 0);
  EXPECT_FALSE(screen_.guiVisible);
  ASSERT_TRUE(RunUntil(MenuMapController::State::Moving));
  EXPECT_FALSE(input.touchesEnabled);
  // This is the configured speed towards an unlocked location. The 2 s walking duration would give
  // 10 only for a walk of exactly 20 units.
  EXPECT_FLOAT_EQ(controller_.Speed(), 10.0f);
  ASSERT_TRUE(RunUntil(MenuMapController::State::MovingToUnlockedMissionOfUnlockedLocation, 0.25f));
  // One request, carrying the flag for a location the player was just moved into; the hook passes
  // it on to Setup.
  EXPECT_EQ(screen_.nextLocations, (std::vector<std::uint32_t>{1}));
  EXPECT_FALSE(missions_.GetAnimateLocationUnlock());
  EXPECT_EQ(missions_.GetCurrentMission(), 4);
  ASSERT_TRUE(RunUntil(MenuMapController::State::Idle, 0.25f));
  // From entry2, outside the graph, along its chain to mission 4's level.
  EXPECT_FLOAT_EQ(Figure()[0], 100.0f);
  // Looked up after the switch, so the number belongs to the second map's graph, where v1 is the
  // only node.
  EXPECT_EQ(arrivals_.back(), controller_.FindNode(harness_.Find<Waypoint>("v1")));
  EXPECT_TRUE(screen_.guiVisible);
  EXPECT_TRUE(input.touchesEnabled);
}

}  // namespace
