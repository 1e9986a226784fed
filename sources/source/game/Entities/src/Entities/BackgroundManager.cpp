#include "Entities/BackgroundManager.h"

#include "Entities/BackgroundEntity.h"

namespace {
BackgroundManager* g_instance = nullptr;
}  // namespace

BackgroundManager::BackgroundManager() : LevelManagerBase(kFlags) { g_instance = this; }

BackgroundManager::~BackgroundManager() {
  if (g_instance == this) g_instance = nullptr;
}

BackgroundManager* BackgroundManager::Instance() { return g_instance; }

void BackgroundManager::SetActiveBackground(BackgroundEntity* background) {
  if (active_) active_->Deactivate();
  active_ = background;
  if (active_) active_->Activate();
}
