#include "GameLevel/GameLevel.h"

#include <utility>

namespace {
GameLevel* g_current = nullptr;
}  // namespace

GameLevel::GameLevel() { g_current = this; }

GameLevel::~GameLevel() {
  // Managers go in reverse order of their arrival: later ones may use earlier ones.
  while (!managers_.empty()) managers_.pop_back();
  if (g_current == this) g_current = nullptr;
}

GameLevel* GameLevel::Current() { return g_current; }

void GameLevel::AddManager(std::unique_ptr<LevelManagerBase> manager) {
  if (manager) managers_.push_back(std::move(manager));
}

void GameLevel::RefreshTexts() {
  const ManagerPassState state;
  for (const std::unique_ptr<LevelManagerBase>& manager : managers_)
    if (LevelManagerBase::IsCalled(manager->flags, ManagerPass::kRefreshTexts, state)) manager->RefreshTexts();
}
