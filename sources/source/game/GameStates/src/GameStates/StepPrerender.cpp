/*
 * Builds pre-render libraries a few per update: each Execute call continues at the saved counter
 * and stops when the list or the time budget runs out.
 */
#include "GameStates/StepPrerender.h"

#include <chrono>

#include "Entities/LevelDef.h"
#include "Entities/PreRenderConfig.h"
#include "PreRender/PreRenderManager.h"

StepPrerender::StepPrerender(float stepWeight, PreRenderManager& manager, std::vector<PreRenderConfig*> configs,
                             Clock clock)
    : LoadingStep(stepWeight, false),
      manager_(&manager),
      configs_(std::move(configs)),
      bound_(true),
      clock_(std::move(clock)) {
  UseSteadyClock();
}

StepPrerender::StepPrerender(float stepWeight, Clock clock) : LoadingStep(stepWeight, false), clock_(std::move(clock)) {
  UseSteadyClock();
}

void StepPrerender::UseSteadyClock() {
  if (!clock_) {
    clock_ = [] {
      using namespace std::chrono;
      return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
  }
}

void StepPrerender::Execute() {
  if (!bound_) {
    bound_ = true;
    manager_ = PreRenderManager::Instance();
    if (const LevelDef* definition = LevelDef::Instance()) configs_ = definition->preRenderConfigs;
  }
  if (!manager_) {
    done = 1;
    return;
  }
  if (!manager_->allBuilt) {
    const std::uint64_t start = clock_();
    // The time is checked after a build, so an update always gets through at least one entry; with
    // a 33 ms budget, a first build of 40 ms ends the update with counter at 1.
    while (counter < configs_.size()) {
      PreRenderConfig* config = configs_[counter++];
      if (config) manager_->BuildLibrary(*config);
      // Headless runs (runs waited for) build every library in one update.
      if (!LoadingStep::WaitForRuns() && clock_() - start >= budgetMs) break;
    }
    // An empty list arrives here with counter 0 and also counts as built.
    if (counter >= configs_.size()) manager_->allBuilt = true;
  }
  if (manager_->allBuilt) done = 1;
}
