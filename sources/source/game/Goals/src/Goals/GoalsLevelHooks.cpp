#include "Goals/GoalsLevelHooks.h"

#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Goals/MgrGoals.h"

void InstallGoalsLevelHooks() {
  CollectiblesHooks::Instance().goalsMode = [] {
    MgrGoals* goals = MgrGoals::Instance();
    return goals ? goals->mode : 0;
  };
}
