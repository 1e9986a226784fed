// The level on the harness: its managers (made in their order, the optional ones only in gameplay
// levels, the pre-render manager once for all levels), the frame's order and what each kind of
// frame skips, the run that lets the managers update, the listeners, the tracked x, the destruction
// order, a scene without its level definition, and the physics step on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cameras/CameraManager.h"
#include "Cameras/FixedCamera.h"
#include "Entities/Base/GameEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/CameraMgr.h"
#include "KivSystem/Application.h"
#include "PreRender/PreRenderManager.h"
#include "Script/LuaVM.h"
#include "Trails/TrailPool.h"
#include "core/Log.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/CameraTarget.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "thread/Job.h"

#include <lua.h>

namespace {

using Log = std::vector<std::string>;

// A manager that writes what happens to it into a shared log.
class RecordingManager : public LevelManagerBase {
 public:
  RecordingManager(Log& log, std::string name, std::uint8_t flags)
      : LevelManagerBase(flags), log_(log), name_(std::move(name)) {}
  ~RecordingManager() override { log_.push_back("~" + name_); }
  void OnPostInit() override { log_.push_back(name_ + ".PostInit"); }
  void OnLevelStart() override { log_.push_back(name_ + ".LevelStart"); }
  void Update(std::uint32_t ms) override { log_.push_back(name_ + ".Update" + std::to_string(ms)); }
  void EarlyUpdate() override { log_.push_back(name_ + ".Early"); }

 private:
  Log& log_;
  std::string name_;
};

// A game entity on the level's update list that counts its updates.
class Ticker : public GameEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(Ticker, "Ticker", GameEntity, BaseUpdatable)
 public:
  explicit Ticker(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
  int updates = 0;
  std::function<void()> onUpdate;
};

class CountingGameMode : public LevelGameMode {
 public:
  void Begin() override { ++begins; }
  void Update(std::uint32_t) override { ++updates; }
  void Start() override { ++starts; }
  void Stop() override {}
  int begins = 0, updates = 0, starts = 0;
};

// The manager slots with their names and flags, as the level makes them.
struct Slot {
  LevelManagerSlot slot;
  const char* name;
  std::uint8_t flags;
};
constexpr Slot kSlots[] = {
    {LevelManagerSlot::kMagnetManager, "MagnetManager", 0x44},
    {LevelManagerSlot::kMgrGridNodeChunks, "MgrGridNodeChunks", 0x46},
    {LevelManagerSlot::kMgrEnemies, "MgrEnemies", 0xC4},
    {LevelManagerSlot::kMgrCollectibles, "MgrCollectibles", 0xC4},
    {LevelManagerSlot::kMgrGimmicks, "MgrGimmicks", 0xC4},
    {LevelManagerSlot::kMgrCharacterMain, "MgrCharacterMain", 0x74},
    {LevelManagerSlot::kMgrGoals, "MgrGoals", 0x40},
    {LevelManagerSlot::kMgrAnimals, "MgrAnimals", 0x40},
    {LevelManagerSlot::kPreRenderManager, "PreRenderManager", 0x00},
    {LevelManagerSlot::kMiniGamesManager, "MiniGamesManager", 0x44},
    {LevelManagerSlot::kBackgroundManager, "BackgroundManager", 0x4C},
};

// The composed assembly, but for the managers: a recording manager with each slot's name and flags.
class RecordingAssembly : public LevelAssembly {
 public:
  RecordingAssembly(LevelAssembly& composed, Log& log) : composed_(composed), log_(log) {}
  std::unique_ptr<LevelManagerBase> MakeManager(LevelManagerSlot slot) override {
    for (const Slot& s : kSlots)
      if (s.slot == slot) return std::make_unique<RecordingManager>(log_, s.name, s.flags);
    return nullptr;
  }
  std::unique_ptr<CollisionFilter> MakePairFilter(kiv::TypeId clone) override {
    return composed_.MakePairFilter(clone);
  }
  void RegisterScriptInterfaces(LuaVM& vm) override { composed_.RegisterScriptInterfaces(vm); }

 private:
  LevelAssembly& composed_;
  Log& log_;
};

// The composed content, but for the activity window, which it records, and the runner's x, which
// it gives when the test sets one.
class TrackingContent : public testkit::ContentOver {
 public:
  using ContentOver::ContentOver;
  void UpdateChunkActivity(float trackedX) override { windows.push_back(trackedX); }
  bool MainCharacterX(float& x) const override {
    if (!runnerX) return false;
    x = *runnerX;
    return true;
  }
  std::vector<float> windows;
  std::optional<float> runnerX;
};

class GameLevelTest : public testing::Test {
 protected:
  GameLevelTest() {
    GameEntityFactoryRow();
    library_ = testkit::LevelHarness::Library();
    library_.AddTemplate("Ticker");
    testkit::LevelHarness::AddLevelDef(scene_);
  }
  // The recording managers of the pre-render slot go with the level only while classes are reset.
  ~GameLevelTest() override { harness_.FrameState().resettingClasses = true; }

  // The record type "Ticker" makes a Ticker.
  static void GameEntityFactoryRow();

  // The levels made from now on hold a recording manager with each slot's flags.
  void RecordManagers() {
    assembly_ = std::make_unique<RecordingAssembly>(harness_.Services().Assembly(), log_);
    harness_.UseAssembly(*assembly_);
  }
  void UseCountingGameMode() {
    harness_.UseGameMode([this](GameLevel& level) {
      auto mode = std::make_unique<CountingGameMode>();
      gameMode_ = mode.get();
      level.AddListener(mode.get());
      return std::unique_ptr<LevelGameMode>(std::move(mode));
    });
  }
  void AddTicker(const char* name) {
    testkit::SceneBody body;
    body.name = name;
    scene_.AddEntity("Ticker", testkit::WriteEntityBody(body));
  }
  bool Load(bool gameplay = true) {
    return harness_.Load(library_.Bytes(), testkit::WriteSceneFile("level", scene_), gameplay);
  }
  // The log lines that contain text, in order.
  Log Lines(const std::string& text) const {
    Log out;
    for (const std::string& line : log_)
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }

  // The log and the roles the test swapped in outlive the harness, whose level deletes the recording
  // managers.
  Log log_;
  std::unique_ptr<RecordingAssembly> assembly_;
  std::unique_ptr<TrackingContent> content_;
  std::unique_ptr<testkit::RecordingRunRecords> records_;
  CountingGameMode* gameMode_ = nullptr;
  testkit::LevelHarness harness_;
  testkit::TemplateLibraryWriter library_;
  testkit::SceneFolder scene_{"level"};
};

}  // namespace

#include "Entities/Chunks/GameEntityFactory.h"

namespace {

void GameLevelTest::GameEntityFactoryRow() {
  GameEntityFactory::InstallRecordType(
      "Ticker", [](const EntityTemplate& t) -> DataEntity* { return static_cast<Entity*>(new Ticker(t)); });
}

TEST_F(GameLevelTest, AGameplayLevelMakesItsElevenManagersInOrderWithTheirFlags) {
  ASSERT_TRUE(Load());
  const std::vector<LevelManagerBase*>& managers = harness_.Level().Managers();
  ASSERT_EQ(managers.size(), std::size(kSlots));
  for (std::size_t i = 0; i < managers.size(); ++i) {
    SCOPED_TRACE(kSlots[i].name);
    EXPECT_STREQ(managers[i]->GetTypeName(), kSlots[i].name);
    EXPECT_EQ(managers[i]->flags, kSlots[i].flags);
  }
  EXPECT_NE(harness_.Level().GetCameraObserver(), nullptr);
}

TEST_F(GameLevelTest, AMenuLevelHoldsOnlyThePreRenderManagerWhichOutlivesIt) {
  ASSERT_EQ(PreRenderManager::Instance(), nullptr);
  ASSERT_TRUE(Load(/*gameplay=*/false));
  PreRenderManager* prerender = PreRenderManager::Instance();
  ASSERT_NE(prerender, nullptr);
  EXPECT_EQ(harness_.Level().Managers(), std::vector<LevelManagerBase*>{prerender});

  // The next level finds it and makes none; it is not that level's manager.
  ASSERT_TRUE(Load(/*gameplay=*/false));
  EXPECT_EQ(PreRenderManager::Instance(), prerender);
  EXPECT_TRUE(harness_.Level().Managers().empty());

  // While the game resets its per-level classes, the level that made it takes it along.
  harness_.DestroyLevel();
  delete prerender;
  ASSERT_TRUE(Load(/*gameplay=*/false));
  ASSERT_NE(PreRenderManager::Instance(), nullptr);
  harness_.FrameState().resettingClasses = true;
  harness_.DestroyLevel();
  EXPECT_EQ(PreRenderManager::Instance(), nullptr);
}

TEST_F(GameLevelTest, ManagersUpdateOnlyOnceTheRunHoldersFirstUpdateHasRun) {
  RecordManagers();
  UseCountingGameMode();
  ASSERT_TRUE(Load());
  harness_.Frames(3);
  EXPECT_TRUE(Lines(".Update").empty());

  harness_.Level().StartRun();
  ASSERT_NE(gameMode_, nullptr);
  EXPECT_EQ(gameMode_->begins, 1);
  EXPECT_FALSE(harness_.Level().GetRunHolder()->IsRunning());
  harness_.Frame(999);  // 0 ms: the holder is not advanced
  EXPECT_FALSE(harness_.Level().GetRunHolder()->IsRunning());
  EXPECT_TRUE(Lines(".Update").empty());

  harness_.Frame(16666);
  EXPECT_EQ(gameMode_->updates, 1);
  EXPECT_EQ(gameMode_->starts, 1);
  // Every manager with a running-frame update bit, in order, with the frame's 16 ms.
  EXPECT_EQ(Lines(".Update"), (Log{"MagnetManager.Update16", "MgrGridNodeChunks.Update16", "MgrEnemies.Update16",
                                   "MgrCollectibles.Update16", "MgrGimmicks.Update16", "MgrCharacterMain.Update16",
                                   "MiniGamesManager.Update16", "BackgroundManager.Update16"}));
  harness_.Frame(16666);
  EXPECT_EQ(gameMode_->starts, 1);
}

TEST_F(GameLevelTest, WithoutAGameModeTheRunNeverRunsAndTheManagersWait) {
  RecordManagers();
  harness_.UseGameMode(nullptr);  // the game modes' library makes none here
  ASSERT_TRUE(Load());
  harness_.Level().StartRun();
  harness_.Frames(5);
  EXPECT_FALSE(harness_.Level().GetRunHolder()->IsRunning());
  EXPECT_TRUE(Lines(".Update").empty());
}

TEST_F(GameLevelTest, TheApplicationModeDecidesWhichManagersUpdate) {
  RecordManagers();
  UseCountingGameMode();
  ASSERT_TRUE(Load());
  harness_.Level().StartRun();
  harness_.Frame();
  const struct {
    std::int32_t mode;
    std::vector<std::string> updated;
  } cases[] = {
      {kiv::Application::kAppModeCinematic,
       {"MagnetManager", "MgrGridNodeChunks", "MgrCharacterMain", "MiniGamesManager", "BackgroundManager"}},
      {kiv::Application::kAppModeScripted,
       {"MagnetManager", "MgrGridNodeChunks", "MgrEnemies", "MgrCollectibles", "MgrGimmicks", "MgrCharacterMain",
        "MiniGamesManager", "BackgroundManager"}},
      {kiv::Application::kAppModeMenu, {}},
      {kiv::Application::kAppModeLoading, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    harness_.FrameState().applicationMode = c.mode;
    log_.clear();
    harness_.Frame();
    Log expected;
    for (const std::string& name : c.updated) expected.push_back(name + ".Update16");
    EXPECT_EQ(Lines(".Update"), expected);
  }
}

TEST_F(GameLevelTest, AnInLevelScreenFrameUpdatesOnlyItsManagersAndStepsNothingElse) {
  RecordManagers();
  UseCountingGameMode();
  AddTicker("ticker");
  TrailPool trails;
  ASSERT_TRUE(Load());
  Ticker* ticker = harness_.Find<Ticker>("ticker");
  ASSERT_NE(ticker, nullptr);
  ticker->Activate();
  harness_.Level().StartRun();
  harness_.Frame();
  const int tickerUpdates = ticker->updates;
  const int modeUpdates = gameMode_->updates;
  Trail* trail = trails.Acquire();
  ASSERT_NE(trail, nullptr);
  trails.Release(trail, 10.0f);  // freed after 10 ms of trail updates

  harness_.FrameState().inLevelScreen = true;
  log_.clear();
  harness_.Frames(3);
  EXPECT_EQ(Lines(".Update"),
            (Log{"BackgroundManager.Update16", "BackgroundManager.Update16", "BackgroundManager.Update16"}));
  EXPECT_TRUE(Lines(".Early").empty());
  EXPECT_EQ(ticker->updates, tickerUpdates);
  EXPECT_EQ(gameMode_->updates, modeUpdates);
  EXPECT_TRUE(trails.InUse(0));

  harness_.FrameState().inLevelScreen = false;
  log_.clear();
  harness_.Frame();
  EXPECT_EQ(ticker->updates, tickerUpdates + 1);
  EXPECT_FALSE(trails.InUse(0));
  EXPECT_EQ(Lines(".Early"), Log{"MgrGridNodeChunks.Early"});
}

TEST_F(GameLevelTest, AFrameUnderOneMillisecondAdvancesNeitherRunNorCamerasNorScriptsButTheEntities) {
  UseCountingGameMode();
  AddTicker("ticker");
  ASSERT_TRUE(Load());
  GameLevel& level = harness_.Level();
  Ticker* ticker = harness_.Find<Ticker>("ticker");
  ticker->Activate();
  level.StartRun();
  harness_.Frame();
  auto* cameras = static_cast<CameraMgr*>(level.GetCameraObserver());
  const std::uint32_t cameraUpdates = cameras->updates;
  const int modeUpdates = gameMode_->updates;
  const int tickerUpdates = ticker->updates;
  // A script that waits 1 ms, then marks that it went on.
  LuaVM& vm = *level.GetLuaVM();
  ASSERT_EQ(vm.DoString("function Waiter() coroutine.yield(1) went_on = true end"), 0);
  ASSERT_EQ(vm.StartScript(vm.GetGlobalRef("Waiter"), {}), LuaVM::StartResult::Started);
  auto wentOn = [&vm] {
    lua_getglobal(vm.state, "went_on");
    const bool on = lua_toboolean(vm.state, -1) != 0;
    lua_pop(vm.state, 1);
    return on;
  };

  harness_.Frames(4, 999);
  EXPECT_EQ(cameras->updates, cameraUpdates);
  EXPECT_EQ(gameMode_->updates, modeUpdates);
  EXPECT_FALSE(wentOn());
  EXPECT_EQ(ticker->updates, tickerUpdates + 4);

  harness_.Frame(1000);
  EXPECT_EQ(cameras->updates, cameraUpdates + 1);
  EXPECT_EQ(gameMode_->updates, modeUpdates + 1);
  EXPECT_TRUE(wentOn());
}

TEST_F(GameLevelTest, TheLevelGoesDownInItsOrder) {
  RecordManagers();
  ASSERT_TRUE(Load());
  EXPECT_EQ(Lines(".PostInit").size(), std::size(kSlots));
  EXPECT_EQ(Lines(".LevelStart").size(), std::size(kSlots));
  EXPECT_TRUE(harness_.Level().IsCameraRegistered());
  log_.clear();
  harness_.FrameState().resettingClasses = true;
  harness_.DestroyLevel();
  EXPECT_EQ(log_,
            (Log{"~MagnetManager", "~MgrAnimals", "~MgrGoals", "~MiniGamesManager", "~MgrGridNodeChunks", "~MgrEnemies",
                 "~MgrCharacterMain", "~MgrCollectibles", "~MgrGimmicks", "~PreRenderManager", "~BackgroundManager"}));
  EXPECT_EQ(GameLevel::Current(), nullptr);
  EXPECT_EQ(CameraManager::Instance(), nullptr);
  EXPECT_EQ(PhysicsWorldHolder::Instance(), nullptr);
}

TEST_F(GameLevelTest, AManagerThatOnlyGameplayLevelsTakeGetsNoHooksInAMenuLevel) {
  RecordManagers();
  ASSERT_TRUE(Load(/*gameplay=*/false));
  // Only the pre-render slot's manager (flags 0) joins a menu level; the others live, unlisted.
  EXPECT_EQ(harness_.Level().Managers().size(), 1u);
  EXPECT_EQ(log_, (Log{"PreRenderManager.PostInit", "PreRenderManager.LevelStart"}));
  harness_.FrameState().applicationMode = kiv::Application::kAppModeGameplay;
  harness_.Frames(2);
  EXPECT_TRUE(Lines(".Update").empty());
  harness_.FrameState().resettingClasses = true;
  harness_.DestroyLevel();
  EXPECT_EQ(Lines("~").size(), std::size(kSlots));
}

TEST_F(GameLevelTest, ListenersHearEventsAndTimeScaleChangesInTheirOrder) {
  ASSERT_TRUE(Load());
  struct Recorder : LevelListener {
    Recorder(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnEvent(const std::shared_ptr<LevelEvent>& event) override {
      log_.push_back(name_ + (event ? ".event" : ".none"));
    }
    void OnTimeScaleChanged(float scale) override { log_.push_back(name_ + ".scale" + std::to_string(scale)); }

   private:
    Log& log_;
    std::string name_;
  } first(log_, "first"), second(log_, "second");
  GameLevel& level = harness_.Level();
  level.AddListener(&first);
  level.AddListener(&second);
  level.AddListener(&first);
  EXPECT_EQ(first.referenceCount, 1);
  level.NotifyListeners(std::make_shared<LevelEvent>());
  EXPECT_EQ(log_, (Log{"first.event", "second.event"}));

  log_.clear();
  harness_.Frame();  // the time scale rests: nobody hears of it
  EXPECT_TRUE(log_.empty());
  level.GetTimeScale().SetTarget(0.5f);
  harness_.Frame(500000);  // half of the 1000 ms move
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0], "first.scale" + std::to_string(0.75f));
  level.RemoveListener(&first);
  level.RemoveListener(&second);
  EXPECT_EQ(first.referenceCount, 0);
}

TEST_F(GameLevelTest, TheCameraRigAimsAtTheLatestEventsSubjectWhileTheMainCameraStaysTheScenes) {
  ASSERT_TRUE(Load());
  struct Subject : CameraTarget {
    void GetTargetPosition(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    void GetTargetRotation(float out[4]) const override { out[0] = out[1] = out[2] = 0.0f, out[3] = 1.0f; }
    float GetTargetRadius() const override { return 1.0f; }
    void GetTargetAimPosition(float out[3]) const override { GetTargetPosition(out); }
  } runner;
  struct AboutSubject : LevelEvent {
    explicit AboutSubject(CameraTarget* target) : target(target) {}
    CameraTarget* GetSubject() const override { return target; }
    CameraTarget* target;
  };
  GameLevel& level = harness_.Level();
  LevelCameraRig& rig = level.GetCameraRig();
  EXPECT_EQ(rig.GetMode(), 0);
  auto event = std::make_shared<AboutSubject>(&runner);
  level.NotifyListeners(event);
  EXPECT_EQ(rig.GetSubject(), &runner);
  EXPECT_EQ(rig.GetFixedCamera().target, &runner);
  harness_.Frame();
  ASSERT_NE(level.GetLevelScene(), nullptr);
  EXPECT_EQ(level.GetLevelScene()->camera, &level.GetMainCamera());  // mode 0: the spare camera waits
  EXPECT_NE(level.GetLevelScene()->camera, &rig.GetSpareCamera());
  // The rig holds the event weakly: once nobody else does, it has no subject.
  event.reset();
  EXPECT_EQ(rig.GetSubject(), nullptr);
  level.NotifyListeners(std::make_shared<LevelEvent>());  // an event about nothing
  EXPECT_EQ(rig.GetFixedCamera().target, nullptr);
}

TEST_F(GameLevelTest, TheActivityWindowFollowsTheTrackedXInGameplayLevelsOnly) {
  content_ = std::make_unique<TrackingContent>(harness_.Services().Content());
  harness_.UseContent(*content_);
  const std::vector<float>& windows = content_->windows;
  ASSERT_TRUE(Load());
  EXPECT_EQ(harness_.Level().GetTrackedX(), 0.0f);  // no main character, no side-view camera
  content_->runnerX = 42.5f;
  harness_.Frame();
  EXPECT_EQ(windows, std::vector<float>{42.5f});
  ASSERT_TRUE(Load(/*gameplay=*/false));
  harness_.Frame();
  EXPECT_EQ(windows.size(), 1u);
}

TEST_F(GameLevelTest, ARestartResetsTheRunsRecordsAndItsInformationOnce) {
  records_ = std::make_unique<testkit::RecordingRunRecords>(harness_.Services().Records());
  harness_.UseRecords(*records_);
  ASSERT_TRUE(Load());
  harness_.Level().StartRun();
  harness_.Frames(2);
  EXPECT_EQ(records_->recordResets, 0) << "a run's start is no restart";
  EXPECT_EQ(records_->infoResets, 0);
  harness_.Level().ResetForRestart();
  EXPECT_EQ(records_->recordResets, 1);
  EXPECT_EQ(records_->infoResets, 1);
}

TEST(GameLevelDeathTest, ASceneWithoutItsLevelDefinitionEndsTheProgramNamingTheScene) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kiv::ConsoleLogSink console;
        testkit::LevelHarness harness;
        testkit::SceneFolder scene("root");
        harness.Load(testkit::LevelHarness::Library().Bytes(), testkit::WriteSceneFile("forest_07", scene));
      },
      testing::ExitedWithCode(1), "forest_07");
}

// The physics world steps on the job system's worker between two level updates: the next update
// waits for it before anything else, and so does the level's destructor.
TEST_F(GameLevelTest, AnAsynchronousStepStartedAtTheEndOfAFrameIsWaitedForAtTheStartOfTheNext) {
  kiv::thread::JobManager jobs;
  jobs.CreateWorkers();
  AddTicker("ticker");
  harness_.FrameState().physicsThreads = true;
  ASSERT_TRUE(Load());
  GameLevel& level = harness_.Level();
  ASSERT_TRUE(level.IsAsyncPhysics());

  struct SlowStep : PhysicsListener {
    void PreStep(float) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      steps.fetch_add(1);
    }
    std::atomic<int> steps{0};
  } slow;
  level.GetPhysics().GetWorld()->AddListener(&slow, nullptr);
  Ticker* ticker = harness_.Find<Ticker>("ticker");
  ticker->Activate();
  std::vector<int> seen;
  ticker->onUpdate = [&] { seen.push_back(slow.steps.load()); };

  harness_.Frame();
  EXPECT_TRUE(level.IsPhysicsStepRunning());
  harness_.Frame();
  harness_.Frame();
  // Each update saw every step that earlier frames started.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  harness_.DestroyLevel();  // waits for the third step
  EXPECT_EQ(slow.steps.load(), 3);
}

}  // namespace
