/*
 * Fills the hook tables of the level, the collectibles, the enemies and the gimmicks with small
 * functions that forward to the profile's managers. None of them captures anything: each looks its
 * manager up at the moment it is called, so the hooks may be installed before the managers exist.
 * While a manager is absent, queries answer null, false or zero and credits are dropped.
 * Installing again merely assigns the same functions anew.
 */
#include "Profile/ProfileLevelHooks.h"

#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Entities/Enemies/EnemiesHooks.h"
#include "Entities/Gimmicks/GimmicksHooks.h"
#include "GameLevel/LevelHooks.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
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
  // The zone index goes out through the reference and the result tells whether it was given.
  // Without a mission manager the caller's variable stays untouched.
  hooks.currentZoneIndex = [](std::int32_t& zone) {
    const MissionManager* missions = MissionManager::Instance();
    return missions && missions->GetCurrentZone(zone);
  };
  // Sets the value instead of adding to it: the reset drops what the run had under this kind, so
  // reporting 12 and then 15 leaves 15, not 27.
  hooks.setRunStatistic = [](std::int32_t kind, float value) {
    if (MgrStatistics* statistics = MgrStatistics::Instance()) {
      statistics->ResetStat(kind);
      statistics->AddStat(kind, value);
    }
  };

  // What the collectibles credit the run with.
  CollectiblesHooks& collectibles = CollectiblesHooks::Instance();
  collectibles.addStat = [](std::int32_t kind, float amount) {
    if (MgrStatistics* statistics = MgrStatistics::Instance()) statistics->AddStat(kind, amount);
  };
  collectibles.earnCurrency = [](std::int32_t type, std::int32_t amount, std::int32_t reason) {
    if (CurrencyManager* currencies = CurrencyManager::Instance()) currencies->Earn(type, amount, reason);
  };
  // Credited to the run's own record, not through Earn like the currencies above.
  collectibles.addSpecialRings = [](std::uint32_t score) {
    if (InventoryMgr* inventory = InventoryMgr::Instance())
      inventory->GetLevelRunInfo().specialRings.amount += static_cast<std::int32_t>(score);
  };
  collectibles.addBoosterReward = [](std::int32_t boosterType) {
    if (InventoryMgr* inventory = InventoryMgr::Instance()) {
      inventory->GetLevelRunInfo().AddReward(RewardData{LevelRunInfo::kBoosterKind, 0, kiv::String(), boosterType, 1});
    }
  };

  // What defeated enemies credit the run with.
  EnemiesHooks::Instance().addStat = [](std::int32_t kind, float amount) {
    if (MgrStatistics* statistics = MgrStatistics::Instance()) statistics->AddStat(kind, amount);
  };

  // What checkpoint posts read and bank.
  GimmicksHooks& gimmicks = GimmicksHooks::Instance();
  gimmicks.runStatistic = [](std::int32_t kind) {
    const MgrStatistics* statistics = MgrStatistics::Instance();
    return statistics ? statistics->GetStat(kind) : 0.0f;
  };
  gimmicks.addStat = [](std::int32_t kind, float amount) {
    if (MgrStatistics* statistics = MgrStatistics::Instance()) statistics->AddStat(kind, amount);
  };
}
