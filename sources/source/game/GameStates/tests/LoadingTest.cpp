// The loading screen's steps on scene files of a mounted folder: a level to run is loaded, held by
// the game and handed to the gameplay screen, which updates and draws it; the menu's scene gets no
// gameplay screen; a missing scene leaves the loading screen where it is. With the level's roles the
// game composes (the harness composes the same): the animation state sets are loaded once, the
// entity pools are filled before the run, and the run starts on the level definition's background.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "Entities/BackgroundDef.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_Cinematic.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/StepEntitiesPreload.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "Trails/TrailPool.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/StateSetWriter.h"
#include "testkit/TempDir.h"

namespace {

class LoadingTest : public testkit::TempDirTest {
 protected:
  LoadingTest() {
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    dir_.Write("libraries.blibmirel", testkit::LevelHarness::Library().Bytes());
    dir_.Write("run.bmirel", testkit::WriteSceneFile("level", scene));
    dir_.Write("menu.bmirel", testkit::WriteSceneFile("level", scene));
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), kiv::String("*"));
    harness_.UseGameMode([](GameLevel& level) -> std::unique_ptr<LevelGameMode> {
      auto mode = std::make_unique<testkit::PlainGameMode>();
      level.AddListener(mode.get());
      return mode;
    });
    harness_.UseTime(time_);
  }
  ~LoadingTest() override {
    screens_.reset();
    held_.reset();
    // Made by the loading steps, once per process; the game's shutdown deletes it.
    delete StateSetLibrary::Instance();
    delete CollisionMeshLoader::Instance();
    delete CollisionDefCache::Instance();
    delete TrailPool::Instance();
    delete StateSetLibrary::Instance();
    kiv::StreamManager::Destroy();
  }
  // Queues a loading screen for the scene (the menu's ends on the lobby, any other on its run) and
  // steps the screens until its steps have run (a bounded number of updates) and the screen it
  // queued is in.
  std::shared_ptr<GS_Loading> Load(const char* scene) {
    const kiv::String name(scene);
    auto loading = std::make_shared<GS_Loading>(harness_.ForLevel(), hooks_, kTemplateLibrary, name,
                                                name == kMenuScene ? GS_Loading::kLobby : GS_Loading::kLevel, 61);
    screens_->Layer(0).Queue(loading);
    for (int i = 0; i < 3 || (!loading->Finished() && i < 500); ++i) screens_->Update(16);
    screens_->Update(16);
    return loading;
  }
  // Writes the template library and a scene file of the records.
  void Write(const level_test::RecordLevel& level, const char* scene) {
    dir_.Write("libraries.blibmirel", level.Library().Bytes());
    dir_.Write(scene, level.Scene());
    Remount();
  }
  // The folder mounted again: a mount knows the files that were there when it was made.
  void Remount() {
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), kiv::String("*"));
  }
  std::int32_t TopId() {
    const auto& stack = screens_->Layer(0).Stack();
    return stack.empty() ? -1 : stack.back()->id;
  }

  // The harness gives the level's roles and the scene project; the loading screen makes the level.
  testkit::LevelHarness harness_;
  MissionManager missions_;
  std::unique_ptr<ScreenManager> screens_ = std::make_unique<ScreenManager>();
  // The game: it holds the levels the loading screen makes until the next reset.
  testkit::RecordingTime time_;
  // The game's side of loading, left out: logged once.
  NullLoadingHooks hooks_;
  std::unique_ptr<GameLevel>& held_ = time_.held;
  int& resets_ = time_.resets;
};

TEST_F(LoadingTest, ALevelToRunIsLoadedHeldStartedAndPlayedThroughTheGameplayScreen) {
  // No mission chosen: the first story mission is the one played.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<LevelData><StoryMode>
      <Level index="4" name="b" location="mvl" type="Finite" loops_count="9"/>
      <Level index="2" name="a" location="mvl" type="Looped" loops_count="3"/></StoryMode></LevelData>)"));
  missions_.LoadLevelData(document);

  Load("run.bmirel");
  EXPECT_EQ(resets_, 1);
  ASSERT_NE(held_, nullptr);
  EXPECT_EQ(GameLevel::Current(), held_.get());
  EXPECT_TRUE(held_->IsGameplay());
  EXPECT_EQ(held_->GetSceneFileName(), kiv::String("run.bmirel"));
  ASSERT_NE(held_->GetRunHolder(), nullptr);
  EXPECT_NE(held_->GetRunHolder()->GetGameMode(), nullptr);
  EXPECT_NE(CollisionDefCache::Instance(), nullptr);
  EXPECT_NE(CollisionMeshLoader::Instance(), nullptr);
  EXPECT_NE(TrailPool::Instance(), nullptr);
  ASSERT_NE(missions_.GetCurrentLevelDefinition(), nullptr);
  EXPECT_EQ(missions_.GetCurrentLevelDefinition()->loopsCount, 3);
  // The loading screen closed and the gameplay screen took its place, under the start countdown and
  // its cinematic bars.
  EXPECT_EQ(TopId(), GS_Cinematic::kStateId);
  ASSERT_GE(screens_->Layer(0).Stack().size(), 3u);
  EXPECT_EQ(screens_->Layer(0).Stack()[screens_->Layer(0).Stack().size() - 3]->id, GS_GamePlay::kStateId);
  ASSERT_NE(GS_GamePlay::Instance(), nullptr);

  // The gameplay screen updates the level with the frame state's time.
  EXPECT_FALSE(held_->GetRunHolder()->IsRunning());
  harness_.FrameState().frameTimeUs = 16666;
  screens_->Update(16);
  EXPECT_TRUE(GS_GamePlay::running);
  EXPECT_TRUE(held_->GetRunHolder()->IsRunning());
}

TEST_F(LoadingTest, WithoutAGameToHoldItNoLevelIsMadeAndTheLogSaysSo) {
  testkit::LogCapture log;
  NullGameTime none;
  const LevelServices services = harness_.ForLevel();
  auto loading = std::make_shared<GS_Loading>(
      LevelServices{services.boosters, services.hud, services.content, services.assembly, services.records,
                    services.screens, none, services.mode, services.buddies, services.runner},
      hooks_, kTemplateLibrary, kiv::String("run.bmirel"), GS_Loading::kLevel, 61);
  screens_->Layer(0).Queue(loading);
  for (int i = 0; i < 3; ++i) screens_->Update(16);
  EXPECT_EQ(GameLevel::Current(), nullptr);
  EXPECT_EQ(resets_, 0);
  EXPECT_EQ(log.Count("[GS_Loading] cannot load the scene 'run.bmirel': the game holds no scene project"), 1u);
  EXPECT_EQ(log.Count("no game time service: game time off"), 1u);
}

TEST_F(LoadingTest, TheRunStartsOnTheLevelDefinitionsBackgroundWithItsMembersAndFog) {
  using level_test::Record;
  level_test::RecordLevel level;
  level.AddToFolder("trees", Record("deco", "tree"));
  level.Add(Record("BackgroundDef", "layer").Path("BackgroundDecos", "trees"));
  level.Add(Record("Background", "sky")
                .Paths("BackgroundDecos", {"layer"})
                .Bool("FogEnabled", true)
                .Float("FogStartDepth", 12)
                .Float("FogEndDepth", 80)
                .Floats("FogColor", {255, 0, 51, 255}));
  level.Add(Record("leveldef", "LevelDef").Path("Background", "sky"));
  Write(level, "sky.bmirel");

  Load("sky.bmirel");
  ASSERT_NE(held_, nullptr);
  ASSERT_NE(held_->GetRunHolder(), nullptr);
  auto* sky = kiv::Cast<BackgroundEntity>(harness_.Project().FindRootEntity(kiv::String("sky")));
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(BackgroundManager::Instance(), nullptr);
  EXPECT_EQ(BackgroundManager::Instance()->GetActiveBackground(), sky);
  EXPECT_EQ(sky->activated, 1);
  ASSERT_EQ(sky->decorationLayers.size(), 1u);
  ASSERT_NE(sky->decorationLayers[0].entity, nullptr);
  ASSERT_EQ(sky->decorationLayers[0].entity->members.size(), 1u);
  EXPECT_EQ(sky->decorationLayers[0].entity->members[0].entity->activated, 1) << "the layer's member";
  // The fog is the background's, at once.
  EXPECT_EQ(held_->FogIntensity().current, 1.0f);
  EXPECT_EQ(held_->FogDepth().current[0], 12.0f);
  EXPECT_EQ(held_->FogDepth().current[1], 80.0f);
  EXPECT_FLOAT_EQ(held_->FogColor().current[2], 0.2f);
}

// A level of chunks whose cells hold a pooled entity (a respawn point stands in for one), on the
// given chunk list of the current mission.
class PooledLevelTest : public LoadingTest {
 protected:
  void WriteLevel(std::vector<kiv::String> sequence) {
    using level_test::Record;
    auto chunk = [](const std::string& name, float cells) {
      return Record("NodeGrid", name)
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {cells, 0});
    };
    level_test::RecordLevel level;
    level.Add(Record("RespawnPoint", "ring"));
    level.Add(chunk("R", 3).Entities("NodesUsed",
                                     {Record("GridCell").Floats("Location", {1, 0}).Paths("NodeEntities", {"ring"})}));
    level.Add(chunk("E", 5));
    Write(level, "pooled.bmirel");
    LevelDefinition definition;
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(sequence));
    missions_.SetCurrentLevelDefinition(definition);
  }
};

TEST_F(PooledLevelTest, ThePoolsAreFilledBeforeTheRunAndTheRunTakesFromThem) {
  testkit::LogCapture log;
  // Two ring chunks side by side need two rings at once.
  WriteLevel({"R", "R", "E", "E", "R"});
  Load("pooled.bmirel");
  ASSERT_NE(held_, nullptr);
  ASSERT_NE(MgrGridNodeChunks::Instance(), nullptr);
  auto* ring = kiv::Cast<GameEntity>(harness_.Project().FindRootEntity(kiv::String("ring")));
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(MgrGridNodeChunks::Instance()->PoolPreloadList().empty()) << "the plan is worked off";
  ASSERT_EQ(GameEntityFactory::Pools().count(ring), 1u);
  EXPECT_EQ(GameEntityFactory::Pools().at(ring).size(), 2u);

  // The run builds the next ring chunk from the pool: nothing is made on the spot.
  harness_.FrameState().frameTimeUs = 16666;
  for (int i = 0; i < 5; ++i) screens_->Update(16);
  ASSERT_GE(MgrGridNodeChunks::Instance()->CurrentTrack().loaded.size(), 3u);
  EXPECT_EQ(GameEntityFactory::Pools().at(ring).size(), 1u);
  EXPECT_EQ(log.Count("Pool size is lower than needed"), 0u);
}

TEST_F(PooledLevelTest, ThePreloadStepStopsAtItsBudgetAndGoesOnFromItsCounter) {
  using level_test::Record;
  level_test::RecordLevel level;
  for (const char* name : {"a", "b", "c"}) level.Add(Record("RespawnPoint", name));
  level.Add(Record("NodeGrid", "R")
                .Floats("Size", {10, 1})
                .Floats("AttachIn", {0, 0})
                .Floats("AttachOut", {3, 0})
                .Entities("NodesUsed",
                          {Record("GridCell").Floats("Location", {1, 0}).Paths("NodeEntities", {"a", "b", "c"})}));
  LevelDefinition definition;
  definition.sequence = std::make_shared<const ChunkSequence>(std::vector<kiv::String>{kiv::String("R")});
  missions_.SetCurrentLevelDefinition(definition);
  ASSERT_TRUE(level.Load(harness_));
  ASSERT_EQ(MgrGridNodeChunks::Instance()->PoolPreloadList().size(), 3u);

  // Each fill costs 1 ms on the budget clock; the step's budget is 1 ms.
  std::int64_t clock = 0;
  harness_.FrameState().SetBudgetClock([&clock] { return clock += 1000; });
  StepEntitiesPreload step(30.0f);
  step.budgetMs = 1;
  for (std::size_t run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(step.done, 0);
    step.Run();
    EXPECT_EQ(step.counter, run == 3 ? 0u : run);
  }
  EXPECT_EQ(step.done, 1);
  EXPECT_TRUE(MgrGridNodeChunks::Instance()->PoolPreloadList().empty());
  for (const char* name : {"a", "b", "c"})
    EXPECT_EQ(GameEntityFactory::Pools().at(harness_.Find<GameEntity>(name)).size(), 1u) << name;
  harness_.DestroyLevel();
}

TEST_F(LoadingTest, TheStateSetsAreLoadedOnceByTheLoadingSteps) {
  testkit::StateSetSpec hero;
  hero.name = "hero";
  testkit::StateSetStateSpec idle;
  idle.name = "idle";
  hero.states.push_back(idle);
  dir_.Write("states", testkit::WriteStateSets({hero}));
  Remount();
  ASSERT_EQ(StateSetLibrary::Instance(), nullptr);
  Load("menu.bmirel");
  StateSetLibrary* library = StateSetLibrary::Instance();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->FindSetIndex(kiv::String("hero")), 0);

  // The next level (the game's reset leaves an empty project) finds the library: the file is not
  // read again.
  testkit::StateSetSpec villain;
  villain.name = "villain";
  dir_.Write("states", testkit::WriteStateSets({villain}));
  Remount();
  held_.reset();
  harness_.Project().UnloadAllFolders();
  Load("menu.bmirel");
  EXPECT_EQ(resets_, 2);
  EXPECT_EQ(StateSetLibrary::Instance(), library);
  EXPECT_EQ(library->FindSetIndex(kiv::String("hero")), 0);
  EXPECT_EQ(library->FindSetIndex(kiv::String("villain")), -1);
}

TEST_F(LoadingTest, WithoutAStatesFileTheLibraryStaysEmptyAndTheLogSaysSo) {
  testkit::LogCapture log;
  Load("run.bmirel");
  ASSERT_NE(StateSetLibrary::Instance(), nullptr);
  EXPECT_TRUE(StateSetLibrary::Instance()->sets.empty());
  EXPECT_EQ(log.Count("[StepAnimsLoad] the animation state sets 'states' are missing or damaged"), 1u);
  EXPECT_NE(held_, nullptr) << "the level loads all the same";
}

TEST_F(LoadingTest, TheMenusSceneIsAMenuLevelWithoutGameplayScreen) {
  Load("menu.bmirel");
  ASSERT_NE(held_, nullptr);
  EXPECT_FALSE(held_->IsGameplay());
  EXPECT_EQ(held_->GetRunHolder(), nullptr);
  EXPECT_EQ(GS_GamePlay::Instance(), nullptr);
  EXPECT_NE(TopId(), GS_Loading::kStateId);
  // The menu's load ends on the lobby, which at once queues the level select over itself.
  EXPECT_EQ(TopId(), GS_LevelSelect::kStateId);
  ASSERT_EQ(screens_->Layer(0).Stack().size(), 3u);
  EXPECT_EQ(screens_->Layer(0).Stack()[1]->id, GS_MainMenu::kStateId);
}

// A level's load through the step list: the progress rises step by step to 100%, the log tells it,
// and the load ends with the prepared gameplay state on top, its level fading in from black.
TEST_F(LoadingTest, ALevelLoadsThroughItsStepsAndEndsWithThePreparedGameplayState) {
  dir_.Write("mvl.bmirel", dir_.Read("run.bmirel"));
  Remount();
  testkit::LogCapture log;
  auto loading = std::make_shared<GS_Loading>(harness_.ForLevel(), hooks_, kTemplateLibrary, kiv::String("mvl.bmirel"),
                                              GS_Loading::kLevel, 61);
  screens_->Layer(0).Queue(loading);
  std::vector<float> progress;
  for (int i = 0; i < 500 && !loading->Finished(); ++i) {
    screens_->Update(16);
    if (loading->Queue()) progress.push_back(loading->Queue()->progress);
  }
  ASSERT_TRUE(loading->Finished());
  ASSERT_GE(progress.size(), 17u) << "one step per update at most";
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_LT(progress.front(), 0.01f);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(log.Count("[GS_Loading] 100% (0 steps left)"), 1u);
  // The gameplay state is the layer's once queued: the loading screen, which may be kept (the
  // start-up's is), holds none, so a run that ends takes its state with it.
  EXPECT_EQ(loading->Job()->gameplay, nullptr);
  ASSERT_NE(GS_GamePlay::Instance(), nullptr);
  screens_->Update(16);
  EXPECT_EQ(TopId(), GS_Cinematic::kStateId) << "the start countdown's bars over the gameplay state";
  ASSERT_NE(held_, nullptr);
  ASSERT_NE(held_->GetRunHolder(), nullptr) << "prepared: the run is set up";
  EXPECT_NE(held_->GetRunHolder()->GetGameMode(), nullptr);
  EXPECT_LT(held_->fadeTween.current, 0.5f);
  // The finished loading screen stays under the screen it queued (and the start countdown with its
  // bars above that).
  const auto& stack = screens_->Layer(0).Stack();
  ASSERT_EQ(stack.size(), 4u);
  EXPECT_EQ(stack[0], loading);
  EXPECT_EQ(stack[1]->id, GS_GamePlay::kStateId);
  EXPECT_EQ(stack[1].get(), GS_GamePlay::Instance());
}

// A loading screen kept after its load (the start-up's, for a level named on the command line)
// does not keep the run's gameplay state: once the run's screens are gone the state is gone, and
// the next level's load makes and starts its own.
TEST_F(LoadingTest, AKeptLoadingScreenDoesNotKeepTheRunsStateFromTheNextLevel) {
  const std::shared_ptr<GS_Loading> first = Load("run.bmirel");
  ASSERT_TRUE(first->Finished());
  const GS_GamePlay* firstRun = GS_GamePlay::Instance();
  ASSERT_NE(firstRun, nullptr);
  // The run is left: the layer is emptied, as the pause menu's quit or retry does.
  ScreenLayer& layer = screens_->Layer(0);
  while (layer.PopTop()->id != 0) {
  }
  screens_->Update(16);
  ASSERT_TRUE(layer.Stack().empty());
  EXPECT_EQ(GS_GamePlay::Instance(), nullptr) << "the kept loading screen held the ended run";
  const std::shared_ptr<GS_Loading> second = Load("run.bmirel");
  ASSERT_TRUE(second->Finished());
  ASSERT_NE(GS_GamePlay::Instance(), nullptr);
  const auto& stack = layer.Stack();
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(stack[1].get(), GS_GamePlay::Instance()) << "the second load queued a gameplay state of its own";
}

// What follows a load, by its next screen; a level's load that finds a gameplay state already there
// prepares none and queues nothing.
TEST_F(LoadingTest, TheNextScreenTable) {
  struct Case {
    std::int32_t next;
    const char* scene;
    bool gameplayBefore;
    std::vector<std::int32_t> after;  // layer 0, bottom first
  };
  for (const Case& c :
       {Case{GS_Loading::kLobby,
             "menu.bmirel",
             false,
             {GS_Loading::kStateId, GS_MainMenu::kStateId, GS_LevelSelect::kStateId}},
        Case{GS_Loading::kLevelSelect, "menu.bmirel", false, {GS_Loading::kStateId, GS_LevelSelect::kStateId}},
        Case{GS_Loading::kLevel,
             "run.bmirel",
             false,
             {GS_Loading::kStateId, GS_GamePlay::kStateId, GS_Countdown::kStateId, GS_Cinematic::kStateId}},
        Case{GS_Loading::kLevelSelectGacha,
             "menu.bmirel",
             false,
             {GS_Loading::kStateId, GS_LevelSelect::kStateId, GS_Gacha::kStateId}},
        Case{GS_Loading::kLevel, "run.bmirel", true, {GS_Loading::kStateId}}}) {
    SCOPED_TRACE(c.next);
    screens_ = std::make_unique<ScreenManager>();
    std::unique_ptr<GS_GamePlay> earlier = c.gameplayBefore ? std::make_unique<GS_GamePlay>() : nullptr;
    auto loading =
        std::make_shared<GS_Loading>(harness_.ForLevel(), hooks_, kTemplateLibrary, kiv::String(c.scene), c.next, 61);
    screens_->Layer(0).Queue(loading);
    for (int i = 0; i < 500 && !loading->Finished(); ++i) screens_->Update(16);
    ASSERT_TRUE(loading->Finished());
    screens_->Update(16);
    std::vector<std::int32_t> ids;
    for (const ScreenPtr& screen : screens_->Layer(0).Stack()) ids.push_back(screen->id);
    EXPECT_EQ(ids, c.after);
    if (c.gameplayBefore) {
      EXPECT_EQ(loading->Job()->gameplay, nullptr);
      ASSERT_NE(held_, nullptr);
      EXPECT_LT(held_->fadeTween.current, 0.5f) << "the fade restarts all the same";
    }
    screens_.reset();
  }
}

// The menu's load after a run hands the credits the run earned to the level select that follows,
// whose top bar counts them up.
TEST_F(LoadingTest, TheLevelSelectThatFollowsGetsTheEarnedCredits) {
  testkit::LogCapture log;
  screens_ = std::make_unique<ScreenManager>();
  auto loading = std::make_shared<GS_Loading>(harness_.ForLevel(), hooks_, kTemplateLibrary, kiv::String("menu.bmirel"),
                                              GS_Loading::kLevelSelect, 61, 80);
  screens_->Layer(0).Queue(loading);
  for (int i = 0; i < 500 && !loading->Finished(); ++i) screens_->Update(16);
  ASSERT_TRUE(loading->Finished());
  screens_->Update(16);
  ASSERT_EQ(screens_->Layer(0).Stack().back()->id, GS_LevelSelect::kStateId);
  EXPECT_EQ(log.Count("[GS_LevelSelect] the level select opens over screen 4, 80 credits gained"), 1u);
  screens_.reset();
}

// The game's memory-warning countdown holds the steps; once it ends, nine more updates pass before
// the next step runs.
TEST_F(LoadingTest, AMemoryWarningHoldsTheStepsThenSkipsNineUpdates) {
  class WarningHooks : public NullLoadingHooks {
   public:
    std::int32_t MemoryWarningCountdown() override { return countdown; }
    std::int32_t countdown = 0;
  } hooks;
  auto loading = std::make_shared<GS_Loading>(harness_.ForLevel(), hooks, kTemplateLibrary, kiv::String("run.bmirel"),
                                              GS_Loading::kLevel, 61);
  screens_->Layer(0).Queue(loading);
  screens_->Update(16);
  ASSERT_NE(loading->Queue(), nullptr);
  const std::size_t left = loading->Queue()->steps.size();
  ASSERT_GT(left, 3u);
  hooks.countdown = 25;
  for (int i = 0; i < 25; ++i) {
    screens_->Update(16);
    EXPECT_EQ(loading->Queue()->steps.size(), left) << "held while the game purges";
  }
  hooks.countdown = 0;
  for (int i = 0; i < 9; ++i) {
    screens_->Update(16);
    EXPECT_EQ(loading->Queue()->steps.size(), left) << "skipped update " << i + 1;
  }
  screens_->Update(16);
  EXPECT_EQ(loading->Queue()->steps.size(), left - 1) << "the tenth update runs the next step";
  screens_.reset();
}

TEST_F(LoadingTest, TheTrackingHubHearsWhetherALevelLoadsJustBeforeTheStepsAreBuilt) {
  AppTrackingManager tracking;
  std::vector<std::string> heard;
  std::shared_ptr<GS_Loading> current;
  kiv::ScopedConnection loading = tracking.Hub().sigLoading.Connect([&](bool level) {
    heard.push_back(std::string(level ? "level" : "menu") + (current && current->Queue() ? " (built)" : ""));
  });
  struct Case {
    const char* scene;
    std::vector<std::string> heard;
  } cases[] = {{"absent.bmirel", {}}, {"menu.bmirel", {"menu"}}, {"run.bmirel", {"level"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    heard.clear();
    const kiv::String name(c.scene);
    current = std::make_shared<GS_Loading>(harness_.ForLevel(), hooks_, kTemplateLibrary, name,
                                           name == kMenuScene ? GS_Loading::kLobby : GS_Loading::kLevel, 61);
    screens_->Layer(0).Flush();
    screens_->Layer(0).Queue(current);
    for (int i = 0; i < 3 || (!current->Finished() && i < 500); ++i) screens_->Update(16);
    EXPECT_EQ(heard, c.heard);
  }
}

// A damaged scene file stops the loading where it is, and is parsed once: the frames after it add no
// error line.
TEST_F(LoadingTest, ADamagedSceneIsParsedAndLoggedOnceAndTheLoadingScreenStays) {
  std::string damaged = dir_.Read("run.bmirel");
  ASSERT_GT(damaged.size(), 64u);
  for (std::size_t i = 16; i < damaged.size(); i += 3) damaged[i] = static_cast<char>(0xA5);
  dir_.Write("broken.bmirel", damaged);
  Remount();
  testkit::LogCapture log;
  Load("broken.bmirel");
  const std::size_t errors = log.Count(": error: ");
  for (int i = 0; i < 100; ++i) screens_->Update(16);
  EXPECT_EQ(TopId(), GS_Loading::kStateId);
  EXPECT_EQ(GS_GamePlay::Instance(), nullptr);
  EXPECT_EQ(log.Count("[GS_Loading] cannot load the scene 'broken.bmirel' of 'libraries.blibmirel'"), 1u);
  EXPECT_GE(errors, 1u);
  EXPECT_EQ(log.Count(": error: "), errors) << "the damaged scene was parsed again";
}

TEST_F(LoadingTest, AMissingSceneIsLoggedOnceAndTheLoadingScreenStays) {
  testkit::LogCapture log;
  Load("absent.bmirel");
  for (int i = 0; i < 3; ++i) screens_->Update(16);
  EXPECT_EQ(held_, nullptr);
  EXPECT_EQ(TopId(), GS_Loading::kStateId);
  EXPECT_EQ(log.Count("[GS_Loading] cannot open the scene 'absent.bmirel' of 'libraries.blibmirel'"), 1u);
  EXPECT_EQ(GS_GamePlay::Instance(), nullptr);
}

}  // namespace
