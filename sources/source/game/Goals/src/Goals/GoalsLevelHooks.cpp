#include "Goals/GoalsLevelHooks.h"

#include <memory>

#include "Entities/Collectibles/CollectiblesHooks.h"
#include "GameLevel/LevelHooks.h"
#include "Goals/MgrGoals.h"

void InstallGoalsLevelHooks() {
  LevelHooks::Instance().managerMakers[static_cast<std::size_t>(LevelManagerSlot::kMgrGoals)] = [] {
    return std::unique_ptr<LevelManagerBase>(std::make_unique<MgrGoals>());
  };
  CollectiblesHooks::Instance().goalsMode = [] {
    MgrGoals* goals = MgrGoals::Instance();
    return goals ? goals->mode : 0;
  };
}
