/*
 * Registers a maker for the goals manager in the level's hook table, under its own slot.
 */
#include "Goals/GoalsLevelHooks.h"

#include <memory>

#include "GameLevel/LevelHooks.h"
#include "Goals/MgrGoals.h"

void InstallGoalsLevelHooks() {
  LevelHooks::Instance().managerMakers[static_cast<std::size_t>(LevelManagerSlot::kMgrGoals)] = [] {
    return std::unique_ptr<LevelManagerBase>(std::make_unique<MgrGoals>());
  };
}
