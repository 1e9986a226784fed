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
      configs_.push_back(std::make_unique<PreRenderConfig>(entityTemplate_));
      configs_.back()->SetName(String(name));
      list_.push_back(configs_.back().get());
    }
  }
  EntityTemplate entityTemplate_;
  std::vector<std::unique_ptr<PreRenderConfig>> configs_;
  std::vector<PreRenderConfig*> list_;
  PreRenderManager manager_;
  std::uint64_t now_ = 1000;
  // Every reading of the clock moves it on by `tick` milliseconds.
  std::uint64_t tick_ = 0;
  StepPrerender::Clock clock_ = [this] { return now_ += tick_; };
};

TEST_F(StepPrerenderTest, BuildsEveryLibraryInOneUpdateWithinTheBudget) {
  StepPrerender step(200, manager_, list_, clock_);
  EXPECT_EQ(step.budgetMs, 33u);
  EXPECT_FLOAT_EQ(step.GetWeight(), 200.0f);
  step.Run();
  EXPECT_EQ(step.done, 1);
  EXPECT_TRUE(manager_.allBuilt);
  ASSERT_EQ(manager_.libraries.size(), 3u);  // the second "a" finds its library
  EXPECT_TRUE(manager_.libraries[0]->name == String("a"));
  EXPECT_TRUE(manager_.libraries[1]->name == String("b"));
  EXPECT_TRUE(manager_.libraries[2]->name == String("c"));
  EXPECT_EQ(manager_.libraries[0]->config, list_[0]);
}

TEST_F(StepPrerenderTest, StopsBetweenLibrariesWhenTheBudgetIsUsedAndResumes) {
  tick_ = 20;  // each check after a library sees 20 ms more than the last
  StepPrerender step(20, manager_, list_, clock_);
  step.Run();  // a (20 ms), b (40 ms: over budget)
  EXPECT_EQ(step.counter, 2u);
  EXPECT_EQ(manager_.libraries.size(), 2u);
  EXPECT_EQ(step.done, 0);
  EXPECT_FALSE(manager_.allBuilt);
  step.Run();  // the second a, c
  EXPECT_EQ(step.counter, 4u);
  EXPECT_EQ(manager_.libraries.size(), 3u);
  EXPECT_TRUE(manager_.allBuilt);
  EXPECT_EQ(step.done, 1);
}

TEST_F(StepPrerenderTest, AManagerThatHasEverythingFinishesAtOnce) {
  manager_.allBuilt = true;
  StepPrerender step(20, manager_, list_, clock_);
  step.Run();
  EXPECT_EQ(step.done, 1);
  EXPECT_TRUE(manager_.libraries.empty());
  EXPECT_EQ(step.counter, 0u);
}

}  // namespace
