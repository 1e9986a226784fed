#include "GameModes/MiniGamesManager.h"

#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"

namespace {
MiniGamesManager* g_instance = nullptr;
}  // namespace

MiniGamesManager::MiniGamesManager() : LevelManagerBase(kFlags) { g_instance = this; }

MiniGamesManager::~MiniGamesManager() {
  if (g_instance == this) g_instance = nullptr;
}

MiniGamesManager* MiniGamesManager::Instance() { return g_instance; }

MiniGameConfigEntity* MiniGamesManager::FindConfig(const kiv::String& name) {
  const LevelDef* definition = LevelDef::Instance();
  if (!definition) return nullptr;
  for (MiniGameConfigEntity* config : definition->miniGames) {
    if (config && config->GetName() == name) return config;
  }
  return nullptr;
}

void MiniGamesManager::CompleteCurrentMiniGame() {
  if (!running_) return;
  if (running_->timedEndMs > 0) {
    running_->state = 3;
    running_->countdownMs = running_->timedEndMs;
    endCountdownMs = running_->timedEndMs;
  } else {
    running_->state = 4;
  }
}
