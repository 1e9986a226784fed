#include "Entities/Enemies/MgrEnemies.h"

namespace {
MgrEnemies* g_instance = nullptr;
}  // namespace

MgrEnemies::MgrEnemies() : LevelManagerBase(kFlags) { g_instance = this; }

MgrEnemies::~MgrEnemies() {
  if (g_instance == this) g_instance = nullptr;
}

MgrEnemies* MgrEnemies::Instance() { return g_instance; }
