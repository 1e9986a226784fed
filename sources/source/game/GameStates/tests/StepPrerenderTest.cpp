// The pre-render loading step: libraries built in order within the time budget of each update,
// resumed from the counter, configurations that already have a library skipped.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/PreRenderConfig.h"
#include "GameStates/StepPrerender.h"
#include "PreRender/PreRenderManager.h"

namespace {

using kiv::String;

class StepPrerenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "a", "c"}) {
      configs.push_back(std::make_unique<PreRenderConfig>(entityTemplate));
      configs.back()->SetName(String(name));
      list.push_back(configs.back().get());
    }
  }
  EntityTemplate entityTemplate;
  std::vector<std::unique_ptr<PreRenderConfig>> configs;
  std::vector<PreRenderConfig*> list;
  PreRenderManager manager;
  std::uint64_t now = 1000;
  // Every reading of the clock moves it on by `tick` milliseconds.
  std::uint64_t tick = 0;
  StepPrerender::Clock clock = [this] { return now += tick; };
};

TEST_F(StepPrerenderTest, BuildsEveryLibraryInOneUpdateWithinTheBudget) {
  StepPrerender step(200, manager, list, clock);
  EXPECT_EQ(step.budgetMs, 33u);
  EXPECT_FLOAT_EQ(step.GetWeight(), 200.0f);
  step.Run();
  EXPECT_EQ(step.done, 1);
  EXPECT_TRUE(manager.allBuilt);
  ASSERT_EQ(manager.libraries.size(), 3u);  // the second "a" finds its library
  EXPECT_TRUE(manager.libraries[0]->name == String("a"));
  EXPECT_TRUE(manager.libraries[1]->name == String("b"));
  EXPECT_TRUE(manager.libraries[2]->name == String("c"));
  EXPECT_EQ(manager.libraries[0]->config, list[0]);
}

TEST_F(StepPrerenderTest, StopsBetweenLibrariesWhenTheBudgetIsUsedAndResumes) {
  tick = 20;  // each check after a library sees 20 ms more than the last
  StepPrerender step(20, manager, list, clock);
  step.Run();  // a (20 ms), b (40 ms: over budget)
  EXPECT_EQ(step.counter, 2u);
  EXPECT_EQ(manager.libraries.size(), 2u);
  EXPECT_EQ(step.done, 0);
  EXPECT_FALSE(manager.allBuilt);
  step.Run();  // the second a, c
  EXPECT_EQ(step.counter, 4u);
  EXPECT_EQ(manager.libraries.size(), 3u);
  EXPECT_TRUE(manager.allBuilt);
  EXPECT_EQ(step.done, 1);
}

TEST_F(StepPrerenderTest, AManagerThatHasEverythingFinishesAtOnce) {
  manager.allBuilt = true;
  StepPrerender step(20, manager, list, clock);
  step.Run();
  EXPECT_EQ(step.done, 1);
  EXPECT_TRUE(manager.libraries.empty());
  EXPECT_EQ(step.counter, 0u);
}

}  // namespace
