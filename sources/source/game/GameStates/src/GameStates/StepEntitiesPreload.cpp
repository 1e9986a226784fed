#include "GameStates/StepEntitiesPreload.h"

#include "Entities/Chunks/MgrGridNodeChunks.h"

void StepEntitiesPreload::Execute() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  // Headless runs (runs waited for) fill every pool in one update.
  if (!chunks || chunks->PreloadPools(counter, LoadingStep::WaitForRuns() ? 0 : budgetMs)) done = 1;
}
