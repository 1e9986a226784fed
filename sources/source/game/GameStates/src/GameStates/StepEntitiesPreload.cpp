#include "GameStates/StepEntitiesPreload.h"

#include "Entities/Chunks/MgrGridNodeChunks.h"

void StepEntitiesPreload::Execute() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  if (!chunks || chunks->PreloadPools(counter, budgetMs)) done = 1;
}
