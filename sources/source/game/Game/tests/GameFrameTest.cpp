// The frame on an injected clock: the frame-time values and their clamp, the game-speed ramp and
// tween, the debug freeze and single step, the game time, the memory purge, and the touches a
// pause drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "WickLoader/GUIManager.h"
#include "Game/Game.h"
#include "GameServices/GameServices.h"
#include "Game/GameInputObserver.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/GameStage.h"
#include "Input/InputManager.h"
#include "KivSystem/System.h"
#include "Online/CrmConfigMgr.h"
#include "Online/OnlineInitializer.h"
#include "Online/Tasks/OnlineClock.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimerManager.h"
#include "crm/CrmManager.h"
#include "testkit/FakeVideo.h"
#include "thread/MainThreadQueue.h"
#include "vtwebtools/Json.h"

namespace {

class GameFrameTest : public testkit::GameStage {
 protected:
  GameFrameTest() : game_([this] { return now_; }) { game_.lastFrameTime = now_; }
  // One frame after `micros` of real time.
  const kiv::Application::FrameClock& Frame(std::int64_t micros) {
    now_ += micros;
    game_.Update();
    return game_.frameClock;
  }
  std::int64_t now_ = 50'000'000;
  Game game_;
};

TEST_F(GameFrameTest, TheFrameTimeIsClampedToOneSecondAndItsInverseIsOneBelowAMillisecond) {
  struct Case {
    std::int64_t delta;
    std::int32_t ms;
    float inverse;
  };
  for (const Case& c :
       {Case{0, 0, 1.0f}, Case{999, 0, 1.0f}, Case{20'000, 20, 1.0f / 20}, Case{5'000'000, 1000, 0.001f}}) {
    const kiv::Application::FrameClock& clock = Frame(c.delta);
    EXPECT_EQ(clock.realMs, c.ms) << c.delta;
    EXPECT_FLOAT_EQ(clock.realInvMs, c.inverse) << c.delta;
    EXPECT_EQ(clock.gameUs, std::min<std::int64_t>(c.delta, 1'000'000)) << c.delta;
  }
  // A clock that went backwards counts as no time.
  EXPECT_EQ(Frame(-40'000).realMs, 0);
}

TEST_F(GameFrameTest, TheTimeStepChecksTheServerTimeOnTheFrameClockEverySyncPeriod) {
  OnlineJobMgr jobs;
  OnlineInitializer initializer;
  initializer.finished = true;
  CrmConfigMgr config;
  config.syncPeriodMs = 300'000;
  TimerManager timer;
  timer.uptime = [] { return std::int64_t{0}; };
  EXPECT_EQ(OnlineClock::NowMs(), game_.NowMs());  // the online waits run on the frame clock
  Frame(16'666);                                   // the first frame is due: the check asks the server
  EXPECT_EQ(timer.state, TimerManager::kRunning);
  EXPECT_EQ(jobs.QueueCount(), 1u);
  EXPECT_EQ(timer.nextCheckMs, game_.NowMs() + 300'000);
  // The queue's completion with the server's time: synchronised, which opens the time-sync gate.
  timer.serverTime = game_.NowMs() / 1000 + 60;
  timer.OnResync(true, 0);
  EXPECT_TRUE(timer.IsSynchronised());
  EXPECT_EQ(timer.offset, 60);
  Frame(299'000'000);  // before the next check: nothing is asked
  EXPECT_TRUE(timer.IsSynchronised());
  EXPECT_EQ(jobs.QueueCount(), 1u);
  Frame(1'000'000);  // due: 300 s after the last synchronisation the clock is stale
  EXPECT_FALSE(timer.IsSynchronised());
  EXPECT_EQ(timer.state, TimerManager::kRunning);

  // Coming back from a pause checks at once, whatever the next check time.
  timer.OnResync(true, 0);
  game_.Pause();
  now_ += 10'000'000;
  game_.OnBecomeActive();
  EXPECT_FALSE(timer.IsSynchronised());
  EXPECT_EQ(jobs.QueueCount(), 3u);
}

TEST_F(GameFrameTest, TheTweenWinsOverTheRampUnlessItRestsAtOne) {
  game_.timeScaleRamp.current = 0.5f;
  EXPECT_EQ(Frame(20'000).gameUs, 10'000);  // tween at 1: the ramp's half speed
  game_.SetTimeScale(0, true, 0.25f, 0.0f);
  EXPECT_EQ(Frame(20'000).gameUs, 5'000);  // the tween's quarter; the ramp is ignored
  EXPECT_FLOAT_EQ(Frame(20'000).gameInvMs, 1.0f / 5.0f);
}

TEST_F(GameFrameTest, TheLevelReadsTheScaledAndTheUnscaledFrameTime) {
  game_.timeScaleRamp.current = 0.5f;
  Frame(20'000);
  const LevelFrameState& level = LevelFrameState::Instance();
  EXPECT_FLOAT_EQ(level.frameTimeS, 0.01f);
  EXPECT_FLOAT_EQ(level.unscaledFrameTimeS, 0.02f) << "visual effects run at real time";
}

TEST_F(GameFrameTest, TheRampGoesToItsTargetAndBackThenStops) {
  TimeScaleRamp& ramp = game_.timeScaleRamp;
  ramp.target = 0.5f;
  ramp.rampIn = 500;
  ramp.hold = 0;
  ramp.rampOut = 500;
  ramp.active = true;
  ramp.Advance(250);
  EXPECT_FLOAT_EQ(ramp.current, 0.75f);  // smoothstep(0.5) = 0.5 of the way
  ramp.Advance(250);
  EXPECT_FLOAT_EQ(ramp.current, 0.5f);
  EXPECT_TRUE(ramp.active);
  ramp.Advance(500);
  EXPECT_FLOAT_EQ(ramp.current, 1.0f);
  EXPECT_FALSE(ramp.active);

  // Crossing the stop-at time ends it where it stands.
  ramp = TimeScaleRamp{};
  ramp.target = 0.5f;
  ramp.stopAt = 300;
  ramp.active = true;
  ramp.Advance(250);
  const float at250 = ramp.current;
  ramp.Advance(100);
  EXPECT_FALSE(ramp.active);
  EXPECT_EQ(ramp.current, at250);

  // The frame drives it with the real frame time.
  game_.timeScaleRamp = TimeScaleRamp{};
  game_.timeScaleRamp.target = 0.5f;
  game_.timeScaleRamp.active = true;
  EXPECT_EQ(Frame(500'000).gameUs, 250'000);
}

TEST_F(GameFrameTest, ARampLongerThan32BitsOfMillisecondsRunsToItsEnd) {
  TimeScaleRamp& ramp = game_.timeScaleRamp;
  ramp.target = 0.5f;
  ramp.rampIn = ramp.rampOut = 2'000'000'000;
  ramp.hold = -1;
  ramp.active = true;
  ramp.Advance(2'000'000'000);
  EXPECT_NEAR(ramp.current, 0.5f, 1e-6f) << "the ramp-in is over";
  ramp.Advance(1'000'000'000);
  EXPECT_EQ(ramp.elapsed, 3'000'000'000LL);
  EXPECT_NEAR(ramp.current, 0.75f, 1e-6f) << "half-way back";
  EXPECT_TRUE(ramp.active);
  ramp.Advance(999'999'999);
  EXPECT_FLOAT_EQ(ramp.current, 1.0f);
  EXPECT_FALSE(ramp.active);
}

TEST_F(GameFrameTest, SetTimeScaleNeedsPermissionOrForceAndCanRestartFromAStartValue) {
  game_.timeScaleAllowed = false;
  game_.SetTimeScale(0, false, 0.5f, 0.0f);
  EXPECT_EQ(game_.CurrentTimeScale(), 1.0f);
  game_.SetTimeScale(0, true, 0.5f, 0.0f);
  EXPECT_EQ(game_.CurrentTimeScale(), 0.5f);
  game_.timeScaleAllowed = true;
  game_.SetTimeScale(1000, false, 1.0f, 2.0f);  // from 2 back to 1 over a second
  EXPECT_EQ(game_.CurrentTimeScale(), 2.0f);
  EXPECT_EQ(Frame(500'000).gameUs, 750'000);  // the tween's value after this frame: 1.5
  Frame(600'000);
  EXPECT_EQ(game_.CurrentTimeScale(), 1.0f);
}

TEST_F(GameFrameTest, HighGameSpeedsOnAOneSecondFrameSaturateTheFrameValuesInsteadOfWrapping) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    float speed;
    std::int32_t gameUs;
    std::int32_t renderValue;
  };
  for (const Case& c : {Case{1.0f, 1'000'000, 1'000'000'000}, Case{2.2f, 2'200'000, kMax}, Case{3.0f, 3'000'000, kMax},
                        Case{1000.0f, 1'000'000'000, kMax}, Case{5000.0f, kMax, kMax}}) {
    game_.SetTimeScale(0, true, c.speed, 0.0f);
    const kiv::Application::FrameClock& clock = Frame(1'000'000);
    EXPECT_EQ(clock.gameUs, c.gameUs) << c.speed;
    EXPECT_EQ(clock.renderValue, c.renderValue) << c.speed;
    // The float keeps the whole thousandfold where the field saturates.
    EXPECT_FLOAT_EQ(clock.renderA, static_cast<float>(c.gameUs) * 1000.0f) << c.speed;
  }
}

TEST_F(GameFrameTest, FreezeStopsScaledTimeExceptForASingleStepAndTheGameTimeFollowsScaledTime) {
  Frame(20'000);
  EXPECT_EQ(game_.frameClock.clockMs, 20);
  game_.timeFreeze = true;
  const kiv::Application::FrameClock& frozen = Frame(20'000);
  EXPECT_EQ(frozen.gameUs, 0);
  EXPECT_EQ(frozen.gameInvMs, 1.0f);
  EXPECT_EQ(frozen.realMs, 20);
  EXPECT_EQ(game_.frameClock.clockMs, 20);
  game_.singleStep = true;
  EXPECT_EQ(Frame(20'000).gameUs, 20'000);
  EXPECT_FALSE(game_.singleStep);  // the frame used it up
  EXPECT_EQ(Frame(20'000).gameUs, 0);
  game_.timeFreeze = false;
  game_.levelPaused = true;
  Frame(20'000);
  EXPECT_EQ(game_.frameClock.clockMs, 40);
}

TEST_F(GameFrameTest, TwoMemoryWarningsPurgeOnceAndTheCounterRunsDown) {
  game_.OnMemoryWarning();
  game_.OnMemoryWarning();
  Frame(16'000);
  EXPECT_EQ(game_.memoryWarningCounter, 8);  // purged: 9, then this frame's step
  for (int i = 0; i < 8; ++i) Frame(16'000);
  EXPECT_EQ(game_.memoryWarningCounter, 0);
}

// Counts the store actions the CRM manager dispatches.
void CountAction(void* context, bool, const Json::Value&) { ++*static_cast<int*>(context); }

TEST_F(GameFrameTest, TheCrmManagerRunsInLoadingAndTheMenusButNotInGameplay) {
  const std::shared_ptr<CrmManager> crm = CrmManager::CreateInstance();
  ASSERT_TRUE(crm);
  crm->enabled = true;
  Json::Value configuration;
  ASSERT_EQ(
      vtwebtools::JsonReader::Parse(
          configuration,
          R"({"pointcut_actions":[{"id":"probe","frequency":1,"type":"launch_store","pointcuts":[{"name":"probe"}]}]})"),
      0);
  ASSERT_EQ(crm->Initialize(configuration, false), 0);
  int dispatched = 0;
  crm->AddListener(12, CountAction, &dispatched);
  // Each frame's action is fired before it; a frame that updates the manager dispatches it.
  const auto frame = [&] {
    bool fired = false;
    ASSERT_EQ(crm->Trigger("probe", fired, true, Json::Value(Json::objectValue), 0), 0);
    ASSERT_TRUE(fired);
    Frame(16'000);
  };
  game_.managersReady = true;
  // Before the game services exist the online step leaves the CRM alone.
  game_.applicationMode = Game::kAppModeMenu;
  frame();
  EXPECT_EQ(dispatched, 0);
  // The services find the test's CRM manager alive and make none of their own.
  ASSERT_NE(GameServices::Create("game"), nullptr);
  EXPECT_EQ(GameServices::Instance()->GetCrmManager(), nullptr);
  struct Case {
    std::int32_t mode;
    bool gameplay;
    int updates;
  };
  for (const Case& c : {Case{Game::kAppModeGameplay, true, 0}, Case{Game::kAppModeMenu, false, 1},
                        Case{Game::kAppModeLoading, false, 1}, Case{Game::kAppModeMenuInGameplay, true, 1},
                        Case{Game::kAppModeCinematic, false, 0}}) {
    const int before = dispatched;
    game_.applicationMode = c.mode;
    game_.appModeFlags.gameplay = c.gameplay;
    frame();
    EXPECT_EQ(dispatched - before, c.updates) << c.mode;
  }
  crm->enabled = false;
  game_.applicationMode = Game::kAppModeMenu;
  const int before = dispatched;
  frame();
  EXPECT_EQ(dispatched, before);
  GameServices::Destroy();
}

// The profile file's colour grading: the "Main" matrix of the chosen profile reaches both global
// shader parameters in every frame while colour correction is on.
class GameFrameColourTest : public testkit::GameStage {};

TEST_F(GameFrameColourTest, ColourCorrectionSendsTheChosenMainMatrixToTheShaders) {
  ColorCorrection::Reset();
  dir_.Write("gameprofiles/gameprofiles.json", R"({"header": {"library_version": 1}, "profiles": {
      "ColorCorrection": {"selection": [{"On": []}]},
      "GPU": {"selection": [{"Any": []}], "overrides": {"Any": {"CC_Tags": "Main", "Main_Saturation": 0.0}}}}})");
  testkit::FakeVideo video(640, 360);
  std::int64_t now = 50'000'000;
  Game game([&now] { return now; });
  game.lastFrameTime = now;
  now += 16'666;
  game.Update();  // before the options exist nothing is sent
  EXPECT_LT(video.driver.GetGlobalParameterIndex(kiv::String("colorcorrectionmatrix")), 0);
  game.InitGameOptions();
  GameOptions* options = game.GetGameOptions();
  ASSERT_TRUE(options->ColorCorrectionEnabled());
  now += 16'666;
  game.Update();
  for (const char* name : {"colorcorrectionmatrix", "colorcorrectionmatrixUI"}) {
    const std::int32_t index = video.driver.GetGlobalParameterIndex(kiv::String(name));
    ASSERT_GE(index, 0) << name;
    const kiv::video::ShaderParameter& sent = video.driver.GetGlobalParameter(0, index);
    ASSERT_EQ(sent.count, 1u);
    const float* values = static_cast<const float*>(sent.value);
    EXPECT_EQ(std::vector<float>(values, values + 16), options->GetList("Main")) << name;
    // Saturation 0: the red row gives its luminance weight to every output channel.
    EXPECT_FLOAT_EQ(values[1], 0.3086f) << name;
  }
  ColorCorrection::Reset();
}

TEST_F(GameFrameTest, WhilePausedNothingRunsAndTouchesQueuedBeforeThePauseAreNeverDelivered) {
  testkit::FakeVideo video(640, 360);
  kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(640, 360));
  game_.Start();
  InputManager& input = *game_.GetInputManager();
  GUIManager& gui = *game_.GetGUIManager();
  ios::Touch touch;
  touch.id = 7;
  input.TouchesBegan(touch, 10, 10);
  ASSERT_EQ(game_.GetTouchEventQueue().events.size(), 1u);
  game_.Pause();
  EXPECT_TRUE(game_.GetTouchEventQueue().events.empty());
  const std::int64_t before = game_.frameClock.clockMs;
  Frame(20'000);  // paused: no frame at all
  EXPECT_EQ(game_.frameClock.clockMs, before);
  game_.OnBecomeActive();
  Frame(20'000);
  EXPECT_TRUE(gui.Tracks().empty());
  EXPECT_EQ(game_.frameClock.realMs, 20);  // measured from the return, not from the pause

  // A touch of the running game reaches the GUI at the next frame.
  touch.id = 8;
  input.TouchesBegan(touch, 10, 10);
  Frame(20'000);
  EXPECT_EQ(gui.Tracks().count(8u), 1u);
  EXPECT_GT(video.driver.presents + video.driver.flushes, 0u);  // the running frames drew
  game_.Shutdown();
  kiv::System::ClearSubsystems();
}

TEST_F(GameFrameTest, WorkHandedToTheMainThreadRunsAtTheNextFrameBeforeTheUpdateEvenWhilePaused) {
  kiv::MainThreadQueue& queue = kiv::MainThreadQueue::Instance();
  queue.Clear();
  std::vector<int> ran;
  std::thread([&] {
    queue.Post([&ran] { ran.push_back(1); });
    queue.Post([&ran] { ran.push_back(2); });
  }).join();
  EXPECT_TRUE(ran.empty());
  Frame(20'000);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(game_.frameClock.realMs, 20);  // and the frame's update ran
  game_.paused = true;
  std::thread([&] { queue.Post([&ran] { ran.push_back(3); }); }).join();
  Frame(20'000);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  game_.paused = false;
}

}  // namespace
