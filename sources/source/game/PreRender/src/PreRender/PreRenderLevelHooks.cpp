/*
 * Puts a maker into the level's pre-render slot; its null answer means that
 * PreRenderManager::Instance() already has a manager to keep using.
 */
#include "PreRender/PreRenderLevelHooks.h"

#include <memory>

#include "GameLevel/LevelHooks.h"
#include "PreRender/PreRenderManager.h"

void InstallPreRenderLevelHooks() {
  LevelHooks::Instance().managerMakers[static_cast<std::size_t>(LevelManagerSlot::kPreRenderManager)] = [] {
    if (PreRenderManager::Instance()) return std::unique_ptr<LevelManagerBase>();
    return std::unique_ptr<LevelManagerBase>(std::make_unique<PreRenderManager>());
  };
}
