#pragma once
// The loading step that builds the level's pre-render libraries, one configuration after another,
// within a time budget per update; it resumes from its counter on the next update and is done
// once the manager reports every library built.
#include <cstdint>
#include <functional>
#include <vector>

#include "GameStates/LoadingStep.h"

class PreRenderConfig;
class PreRenderManager;

class StepPrerender : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepPrerender, "StepPrerender", LoadingStep)
 public:
  static constexpr std::uint32_t kBudgetMs = 33;
  // Milliseconds of a monotonic clock.
  using Clock = std::function<std::uint64_t()>;

  // `configs` are the level's pre-render configurations, in order; `clock` measures the budget
  // (a steady clock when empty).
  StepPrerender(float weight, PreRenderManager& manager, std::vector<PreRenderConfig*> configs, Clock clock = {});
  // The loading list's form: the process-wide manager and the current level definition's
  // configurations are taken at the first run (none: the step is done at once).
  explicit StepPrerender(float weight, Clock clock = {});

  void Execute() override;

  std::uint32_t counter = 0;
  std::uint32_t budgetMs = kBudgetMs;

 private:
  void UseSteadyClock();

  PreRenderManager* manager_ = nullptr;
  std::vector<PreRenderConfig*> configs_;
  bool bound_ = false;
  Clock clock_;
};
