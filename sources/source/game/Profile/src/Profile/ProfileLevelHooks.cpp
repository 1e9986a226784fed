#include "Profile/ProfileLevelHooks.h"

#include "GameLevel/LevelHooks.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"

void InstallProfileLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  hooks.currentLevelDefinition = []() -> const LevelDefinition* {
    MissionManager* missions = MissionManager::Instance();
    return missions ? missions->GetCurrentLevelDefinition() : nullptr;
  };
  hooks.findSequence = [](const kiv::String& name) -> std::shared_ptr<const ChunkSequence> {
    MissionManager* missions = MissionManager::Instance();
    return missions ? missions->FindSequence(name) : nullptr;
  };
  hooks.allMissionsCompleted = [] {
    MissionManager* missions = MissionManager::Instance();
    return missions && missions->AreAllMissionsCompleted();
  };
  hooks.setRunStatistic = [](std::int32_t kind, float value) {
    if (MgrStatistics* statistics = MgrStatistics::Instance()) {
      statistics->ResetStat(kind);
      statistics->AddStat(kind, value);
    }
  };
}
