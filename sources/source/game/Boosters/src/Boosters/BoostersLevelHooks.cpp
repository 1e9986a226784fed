#include "Boosters/BoostersLevelHooks.h"

#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "GameLevel/LevelHooks.h"

void InstallBoostersLevelHooks() {
  LevelHooks::Instance().hasActiveBooster = [](std::int32_t type) {
    const BoosterMgr* boosters = BoosterMgr::Instance();
    return boosters && boosters->HasActiveBooster(type);
  };
  CollectiblesHooks& hooks = CollectiblesHooks::Instance();
  hooks.isManualBooster = [](std::int32_t type) {
    const ConsumablesDB* consumables = ConsumablesDB::Instance();
    return consumables && consumables->IsManual(type);
  };
  hooks.spawnableBoosterIcons = [] {
    std::vector<CollectiblesHooks::BoosterIcon> icons;
    if (const ConsumablesDB* consumables = ConsumablesDB::Instance()) {
      for (std::int32_t type : consumables->SpawnList()) icons.emplace_back(type, consumables->Find(type)->iconChunk);
    }
    return icons;
  };
  hooks.parseBoosterType = [](const kiv::String& text, std::int32_t& type) {
    return BoosterDef::ParseBoosterType(text, type);
  };
  hooks.addEquippedBooster = [](std::int32_t type, bool free) {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->AddEquippedBooster(type, free);
  };
  hooks.activateBooster = [](std::int32_t type, std::int32_t source, float duration) {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->ActivateBooster(type, source, duration);
  };
}
