// The loading screen's step model: the queue's progress over weighted steps, asynchronous runs that
// hold the queue while they go on, the two lists with their order and weights, the library mask of a
// scene, and the steps over the scene project (no library while the project holds entities, a weight
// that shrinks with the counter, time slices that go on from their counter).
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameLevel/LevelDefinition.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/LoadingSteps.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "mirel/Path.h"
#include "mirel/RecordDB.h"
#include "testkit/GuiFixture.h"
#include "testkit/WickWriter.h"
#include "Profile/MissionManager.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace {

// A step whose work waits until the test opens its latch; it counts its runs.
class LatchedStep : public LoadingStep {
 public:
  // The future can be taken from the promise only once, and latch_ must be declared before gate_
  // so that it exists when this initialiser runs.
  LatchedStep(float stepWeight, bool isAsync) : LoadingStep(stepWeight, isAsync), gate_(latch_.get_future()) {}
  // The latch is opened before the wait, or a run still blocked in Execute would never end. The
  // wait keeps the members alive until a worker has finished with them.
  ~LatchedStep() override {
    Open();
    if (pendingRun.valid()) pendingRun.wait();
  }
  void Execute() override {
    // On a step that is not asynchronous this blocks the thread that updates the queue, so the
    // tests open such a step's latch before it is due to run.
    gate_.wait();
    ++runs;
    done = 1;
  }
  void Open() {
    // A second set_value on the same promise throws, and both a test and the destructor may call
    // Open; the flag makes repeated calls harmless.
    if (!opened_) latch_.set_value();
    opened_ = true;
  }
  int runs = 0;

 private:
  std::promise<void> latch_;
  // Shared, so that Execute can wait on it again in a later run.
  std::shared_future<void> gate_;
  bool opened_ = false;
};

TEST(StepQueueTest, WeightsGiveTheProgressOfEachUpdateAndAPendingRunHoldsTheQueue) {
  StepQueue queue;
  auto a = std::make_shared<LatchedStep>(10, false), b = std::make_shared<LatchedStep>(30, false),
       zero = std::make_shared<LatchedStep>(0, false), async = std::make_shared<LatchedStep>(20, true);
  for (const auto& step : {a, b, zero}) step->Open();
  for (const auto& step : {a, b, zero, async}) queue.Append(step);
  queue.Update(16);
  EXPECT_EQ(a->runs, 0) << "nothing runs before the queue is started";
  queue.Start();
  // 10 + 30 + 0 + 20: the step of weight 0 adds nothing to the total but still takes its place in
  // the queue.
  EXPECT_FLOAT_EQ(queue.totalWeight, 60.0f);

  struct Expected {
    std::size_t left;
    float progress;
  };
  // Progress is 1 minus the weight left over the total. After a, 50 of 60 are left (about 0.17);
  // after b, 20 of 60 (about 0.67). The step of weight 0 uses up an update of its own without
  // moving the progress.
  for (const Expected& e :
       {Expected{3, 1.0f - 50.0f / 60.0f}, Expected{2, 1.0f - 20.0f / 60.0f}, Expected{1, 1.0f - 20.0f / 60.0f}}) {
    queue.Update(16);
    EXPECT_EQ(queue.steps.size(), e.left);
    EXPECT_FLOAT_EQ(queue.progress, e.progress);
  }
  // The asynchronous step's run starts and waits on its latch: the queue neither blocks nor goes on.
  for (int update = 0; update < 3; ++update) {
    // Only this thread opens the latch, and it does so after the loop, so an Update that waited
    // for the run would hang the test here.
    queue.Update(16);
    ASSERT_EQ(queue.steps.size(), 1u);
    EXPECT_TRUE(async->Busy());
    EXPECT_FLOAT_EQ(queue.progress, 1.0f - 20.0f / 60.0f);
  }
  async->Open();
  // Waiting for the run makes the next update certain to find it finished, and lets the test read
  // the run count without racing the worker.
  async->pendingRun.wait();
  queue.Update(16);
  EXPECT_TRUE(queue.steps.empty());
  EXPECT_FLOAT_EQ(queue.progress, 1.0f);
  EXPECT_EQ(async->runs, 1) << "one run, started once";
}

// With a total of 0 the share of weight left would be 0 / 0, so the queue needs a defined value:
// progress is 1 although the second step is still waiting.
TEST(StepQueueTest, ATotalWeightOfZeroShowsAllAfterTheFirstStep) {
  StepQueue queue;
  auto first = std::make_shared<LatchedStep>(0, false), second = std::make_shared<LatchedStep>(0, false);
  first->Open();
  queue.Append(first);
  queue.Append(second);
  queue.Start();
  queue.Update(16);
  EXPECT_EQ(queue.steps.size(), 1u);
  EXPECT_FLOAT_EQ(queue.progress, 1.0f);
  second->Open();
}

TEST(StepQueueTest, AnAsynchronousRunThatEndsUndoneIsStartedAgain) {
  class Twice : public LoadingStep {
   public:
    Twice() : LoadingStep(1, true) {}
    // The first run leaves done at 0 and the second sets it to 1, so a single run is not enough to
    // finish the step.
    void Execute() override { done = ++runs >= 2 ? 1 : 0; }
    int runs = 0;
  };
  auto step = std::make_shared<Twice>();
  // Headless runs wait for the runs: one run per update, each finished when Run returns.
  LoadingStep::SetWaitForRuns(true);
  step->Run();
  EXPECT_EQ(step->runs, 1);
  EXPECT_FALSE(step->Finished());
  step->Run();
  EXPECT_EQ(step->runs, 2);
  EXPECT_TRUE(step->Finished());
  step->Run();
  EXPECT_EQ(step->runs, 2) << "a done step starts no run";
  // The switch is static and would otherwise stay on for the tests that follow. The checks above
  // are EXPECTs, which do not return early, so this line is reached even when one fails.
  LoadingStep::SetWaitForRuns(false);
}

// The two lists: order, weights and which steps run on a worker; StepLegal only in the menu list of
// the first load of the process.
TEST(LoadingListTest, TheLevelAndMenuListsInTheirOrderWithTheirWeights) {
  struct Row {
    const char* step;
    float level;  // 0: not listed (no step of the level list weighs 0)
    float menu;
    bool async;
  };
  const std::vector<Row> rows = {{"StepCleanSounds", 10, 50, false},
                                 {"StepCleanTextures", 30, 50, false},
                                 {"StepResetClasses", 210, 350, false},
                                 {"StepMirelLoad", 600, 95, true},
                                 {"StepMirelInit", 1000, 1000, false},
                                 {"StepAnimsLoad", 18, 5, true},
                                 {"StepMirelPostInit", 4000, 16000, false},
                                 {"StepGameLevelPostInit", 60, 380, false},
                                 {"StepEntitiesPreload", 30, 50, false},
                                 {"StepModelsLoad", 33, 50, false},
                                 {"StepManagersInit", 20, 2, false},
                                 {"StepPrerender", 200, 20, false},
                                 {"StepBackgroundOptimization", 15, 0, false},
                                 {"StepCreateGameplayState", 15, 0, false},
                                 {"StepOptModelsLoad", 17, 55, false},
                                 {"StepGamePlayInit", 30, 0, false},
                                 {"StepSfxPreload", 17, 17, false},
                                 {"StepOptModelsWait", 17, 17, false},
                                 {"StepLegal", 0, 17, false}};
  testkit::LevelHarness harness;
  NullLoadingHooks hooks;
  struct List {
    bool level;
    bool first;
  };
  // The level list has 18 steps on either load. The menu list leaves out the three steps with menu
  // weight 0 and has 16 on the first load, 15 later, when StepLegal is gone too.
  for (const List list : {List{true, true}, List{true, false}, List{false, true}, List{false, false}}) {
    SCOPED_TRACE(std::string(list.level ? "level" : "menu") + (list.first ? ", first load" : ", later load"));
    auto job = std::make_shared<LoadingJob>();
    job->level = list.level;
    const auto steps = BuildLoadingSteps(job, harness.ForLevel(), hooks, list.first);
    std::vector<std::string> names, expected;
    for (const auto& step : steps) names.push_back(step->GetTypeName());
    std::size_t at = 0;
    for (const Row& row : rows) {
      const float weight = list.level ? row.level : row.menu;
      const bool legal = std::string(row.step) == "StepLegal";
      if (weight == 0 || (legal && !list.first)) continue;
      expected.push_back(row.step);
      // The index counts expected rows, so it can run past a list that is too short. Weights are
      // compared only where the names agree; a missing or misplaced step is reported by the
      // comparison of the whole name lists below.
      if (at < steps.size() && names[at] == row.step) {
        EXPECT_FLOAT_EQ(steps[at]->weight, weight) << row.step;
        EXPECT_EQ(steps[at]->async != 0, row.async) << row.step;
      }
      ++at;
    }
    EXPECT_EQ(names, expected);
  }
}

TEST(LoadingListTest, TheLibraryMaskFollowsTheSceneAndTheMissionsLocation) {
  MissionManager missions;
  struct Case {
    const char* scene;
    std::int32_t location;  // -1: no current mission
    std::uint32_t mask;
  };
  // Locations 0 to 3 give the bit 1 << (location + 1), so location 2 gives 8. Bit 1 alone is the
  // answer for the menu scene, whatever its letter case and location, for a scene without a
  // location, and for location 4.
  for (const Case& c :
       {Case{"menu.bmirel", 2, 1}, Case{"MENU.BMIREL", 2, 1}, Case{"mvl.bmirel", -1, 1}, Case{"mvl.bmirel", 0, 2},
        Case{"dnw.bmirel", 1, 4}, Case{"pyx.bmirel", 2, 8}, Case{"vqt.bmirel", 3, 16}, Case{"far.bmirel", 4, 1}}) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.location));
    LevelDefinition definition;
    if (c.location >= 0) {
      auto location = std::make_shared<LocationDef>();
      location->id = c.location;
      definition.location = location;
    }
    // MaskFor receives only the scene's name; the location reaches it through the current mission
    // set here.
    missions.SetCurrentLevelDefinition(definition);
    EXPECT_EQ(LoadingJob::MaskFor(kiv::String(c.scene)), c.mask);
  }
}

class SceneStepsTest : public ::testing::Test {
 protected:
  // The decorations are made from the template "prop", which Library() adds, so a scene with
  // decorations has to be loaded together with that library.
  static std::string Scene(int decorations) {
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    for (int i = 0; i < decorations; ++i) {
      testkit::SceneBody body;
      body.name = "deco" + std::to_string(i);
      scene.AddEntity("prop", testkit::WriteEntityBody(body));
    }
    return testkit::WriteSceneFile("level", scene);
  }
  // The harness's library with a plain template for the props.
  static std::string Library() {
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("prop");
    return library.Bytes();
  }
  testkit::LevelHarness harness_;
};

TEST_F(SceneStepsTest, ALoadReadsNoLibraryWhileTheProjectHoldsEntities) {
  const std::string library = Library(), scene = Scene(0);
  // Both streams are supplied each time, so a library left unread in the second call is the step's
  // own decision, based on what the project holds. Execute is called directly and the result is
  // ready when it returns.
  const auto readStep = [&] {
    auto job = std::make_shared<LoadingJob>();
    job->scene = "level.bmirel";
    job->libraryStream =
        std::make_unique<kiv::MemoryStream>(library.data(), static_cast<std::uint32_t>(library.size()));
    job->sceneStream = std::make_unique<kiv::MemoryStream>(scene.data(), static_cast<std::uint32_t>(scene.size()));
    StepMirelLoad step(95, job);
    step.Execute();
    EXPECT_EQ(step.done, 1);
    return job;
  };
  const auto empty = readStep();
  EXPECT_TRUE(empty->withLibrary);
  EXPECT_EQ(empty->libraryBytes, library);
  EXPECT_EQ(empty->sceneBytes, scene);

  ASSERT_TRUE(harness_.Load(library, scene));
  ASSERT_GT(harness_.Project().Entities().Size(), 0u);
  const auto holding = readStep();
  EXPECT_FALSE(holding->withLibrary);
  EXPECT_TRUE(holding->libraryBytes.empty());
  EXPECT_EQ(holding->sceneBytes, scene);
  harness_.DestroyLevel();
}

TEST_F(SceneStepsTest, SlicedStepsKeepTheirWeightOnAnEmptyProjectAndGoOnFromTheirCounter) {
  // With no entities the share already done would be 0 / 0; the step must report its full weight
  // instead.
  StepMirelPostInit empty(4000);
  ASSERT_EQ(harness_.Project().Entities().Size(), 0u);
  EXPECT_FLOAT_EQ(empty.GetWeight(), 4000.0f);

  harness_.CreateLevel(true);
  ASSERT_TRUE(harness_.LoadScene(Library(), Scene(3)));
  harness_.InitEntities();
  const std::size_t count = harness_.Project().Entities().Size();
  // Three decorations and the level definition make at least four entities, so the work is spread
  // over several runs.
  ASSERT_GE(count, 4u);
  // Each entity costs the budget's whole millisecond on the project's clock: one per update.
  std::uint64_t clock = 0;
  harness_.Project().SetClock([&clock] { return clock++; });
  StepMirelPostInit step(4000);
  step.budgetMs = 1;
  for (std::uint32_t run = 1; run <= count; ++run) {
    SCOPED_TRACE(run);
    step.Run();
    EXPECT_EQ(step.counter, run);
    // With four entities the weight falls from 4000 to 3000, 2000, 1000 and 0, and done is set
    // only by the run that reaches the last one.
    EXPECT_FLOAT_EQ(step.GetWeight(), 4000.0f * (1.0f - static_cast<float>(run) / static_cast<float>(count)));
    EXPECT_EQ(step.done != 0, run == count);
  }
  harness_.DestroyLevel();
}

// The loading hint follows the saved deck: a deck in order gives "$STR_LOADING_HINT_001" to "036",
// the 37th load takes a new deck; a new run of the program starts at the deck's first entry.
class LoadingHintTest : public testkit::GuiFixture {
 protected:
  LoadingHintTest() {
    testkit::WickNode hint("VerticalContainer", "hint");
    hint.children = {testkit::WickNode("Label", "value_hint").Bytes()};
    file_ = testkit::WickFile({hint.Bytes()}, "loading");
    mirel::Path path;
    path.Parse("loading", 7);
    // A constructor cannot use ASSERT macros, since they return from the function, so the result
    // is kept for the test to assert.
    loaded_ = gui_.loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(file_.data(), static_cast<std::uint32_t>(file_.size())));
  }
  // Each call builds a new loading screen, so the place in the deck cannot come from the screen;
  // it is carried on in the profile's local settings.
  std::string NextHintKey() {
    GS_Loading loading(harness_.ForLevel(), hooks_, kTemplateLibrary, kiv::String("run.bmirel"), GS_Loading::kLevel);
    loading.BuildUi();
    return std::string(loading.hintKey.View());
  }
  std::string file_;
  bool loaded_ = false;
  testkit::LevelHarness harness_;
  NullLoadingHooks hooks_;
  ProfileManager profiles_;
};

TEST_F(LoadingHintTest, HintsFollowTheDeckAndANewDeckComesAfterTheThirtySixth) {
  ASSERT_TRUE(loaded_);
  LocalSettings& local = *profiles_.GetLocalSettings();
  local.hintOrder.clear();
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) local.hintOrder.push_back(i);
  local.nextHint = 0;
  for (int i = 1; i <= 36; ++i) {
    char key[32];
    // Deck entries count from 0 and the keys from 1, so entry 0 gives "001" and entry 35 gives
    // "036".
    std::snprintf(key, sizeof(key), "$STR_LOADING_HINT_%03d", i);
    ASSERT_EQ(NextHintKey(), key);
  }
  const std::string thirtySeventh = NextHintKey();
  // The 37th load dealt a new deck and has already used its first entry, so the position is 1 and
  // not 0.
  EXPECT_EQ(local.nextHint, 1u);
  std::vector<std::uint32_t> ordered(LocalSettings::kHintCount);
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) ordered[i] = i;
  EXPECT_NE(local.hintOrder, ordered) << "a new deck";
  char first[32];
  std::snprintf(first, sizeof(first), "$STR_LOADING_HINT_%03u", local.hintOrder[0] + 1);
  EXPECT_EQ(thirtySeventh, first);

  // A new run: the saved deck from its first entry.
  RecordDB saved;
  local.Save(saved);
  LocalSettings next;
  ASSERT_TRUE(next.Load(saved));
  // The settings were saved with the position at 1, yet the loaded ones give entry 0: the deck's
  // order survives the save, the position in it does not.
  EXPECT_EQ(next.NextHint(), local.hintOrder[0]);
}

}  // namespace
