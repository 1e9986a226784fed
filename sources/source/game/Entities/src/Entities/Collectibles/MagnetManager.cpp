#include "Entities/Collectibles/MagnetManager.h"

namespace {
MagnetManager* g_instance = nullptr;
}  // namespace

MagnetManager::MagnetManager() : LevelManagerBase(kFlags) { g_instance = this; }

MagnetManager::~MagnetManager() {
  if (g_instance == this) g_instance = nullptr;
}

MagnetManager* MagnetManager::Instance() { return g_instance; }
