#pragma once
// The loading step that fills the entity pools before a run: the chunk streaming planned, at level
// start, the largest number of each pooled kind the course needs at once; this step has the entity
// factory make them, from its counter on, and stops once its budget per update is spent. It is done
// when the list is through (at once when the level has no chunk streaming).
#include <cstddef>
#include <cstdint>

#include "GameStates/LoadingStep.h"

class StepEntitiesPreload : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepEntitiesPreload, "StepEntitiesPreload", LoadingStep)
 public:
  static constexpr std::int32_t kBudgetMs = 150;

  explicit StepEntitiesPreload(float weight) : LoadingStep(weight, false) {}

  void Execute() override;

  // The next pool request to fill.
  std::size_t counter = 0;
  std::int32_t budgetMs = kBudgetMs;
};
