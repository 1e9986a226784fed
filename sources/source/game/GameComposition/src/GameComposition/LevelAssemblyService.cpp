/*
 * Makes the parts a level asks for by slot or by call, and fills a Lua machine with the script
 * functions. Managers and the pair filter are created new and handed to the caller, who owns them.
 * Script installers are kept in one list shared by all instances, so an installer has to be added
 * before the registration that should run it.
 */
#include "GameComposition/LevelAssemblyService.h"

#include "Characters/MgrCharacterMain.h"
#include "Characters/PhysicsPairFilter.h"
#include "Entities/BackgroundManager.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "Entities/MgrAnimals.h"
#include "GameModes/MiniGamesManager.h"
#include "Goals/MgrGoals.h"
#include "PreRender/PreRenderManager.h"
#include "ScriptApi/ScriptApi.h"

#include <algorithm>
#include <vector>

namespace {
// A local static is built on first use, so installers can be added even during the static
// initialisation of other source files.
std::vector<LevelAssemblyService::ScriptInstaller>& Installers() {
  static std::vector<LevelAssemblyService::ScriptInstaller> installers;
  return installers;
}
}  // namespace

std::unique_ptr<LevelManagerBase> LevelAssemblyService::MakeManager(LevelManagerSlot slot) {
  switch (slot) {
    case LevelManagerSlot::kMagnetManager:
      return std::make_unique<MagnetManager>();
    case LevelManagerSlot::kMgrGridNodeChunks:
      return std::make_unique<MgrGridNodeChunks>();
    case LevelManagerSlot::kMgrEnemies:
      return std::make_unique<MgrEnemies>();
    case LevelManagerSlot::kMgrCollectibles:
      return std::make_unique<MgrCollectibles>();
    case LevelManagerSlot::kMgrGimmicks:
      return std::make_unique<MgrGimmicks>();
    case LevelManagerSlot::kMgrCharacterMain:
      return std::make_unique<MgrCharacterMain>();
    case LevelManagerSlot::kMgrGoals:
      return std::make_unique<MgrGoals>();
    case LevelManagerSlot::kMgrAnimals:
      return std::make_unique<MgrAnimals>();
    case LevelManagerSlot::kPreRenderManager:
      // Null here means that the existing manager stays in use, not that making one failed.
      if (PreRenderManager::Instance()) return nullptr;
      return std::make_unique<PreRenderManager>();
    case LevelManagerSlot::kMiniGamesManager:
      return std::make_unique<MiniGamesManager>();
    case LevelManagerSlot::kBackgroundManager:
      return std::make_unique<BackgroundManager>();
    // The count is no real slot; it ends in the null return below, as does a value without a case.
    case LevelManagerSlot::kCount:
      break;
  }
  return nullptr;
}

std::unique_ptr<CollisionFilter> LevelAssemblyService::MakePairFilter(kiv::TypeId buddyCloneType) {
  return std::make_unique<PhysicsPairFilter>(buddyCloneType);
}

void LevelAssemblyService::RegisterScriptInterfaces(LuaVM& vm) {
  ScriptApi::RegisterCoreFunctions(vm);
  ScriptApi::RegisterGameFunctions(vm);
  // An installer must not add another one from inside this loop: growing the vector could
  // invalidate the iteration.
  for (const ScriptInstaller installer : Installers()) installer(vm);
}

void LevelAssemblyService::AddScriptInstaller(ScriptInstaller installer) {
  std::vector<ScriptInstaller>& installers = Installers();
  // Null is dropped and function pointers are compared by address, so adding A, B, A leaves A, B
  // and keeps the first position.
  if (installer && std::find(installers.begin(), installers.end(), installer) == installers.end())
    installers.push_back(installer);
}
