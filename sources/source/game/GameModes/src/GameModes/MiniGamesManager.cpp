#include "GameModes/MiniGamesManager.h"

namespace {
MiniGamesManager* g_instance = nullptr;
}  // namespace

MiniGamesManager::MiniGamesManager() : LevelManagerBase(kFlags) { g_instance = this; }

MiniGamesManager::~MiniGamesManager() {
  if (g_instance == this) g_instance = nullptr;
}

MiniGamesManager* MiniGamesManager::Instance() { return g_instance; }
