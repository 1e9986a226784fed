#include "Entities/Collectibles/MgrCollectibles.h"

namespace {
MgrCollectibles* g_instance = nullptr;
}  // namespace

MgrCollectibles::MgrCollectibles() : LevelManagerBase(kFlags) { g_instance = this; }

MgrCollectibles::~MgrCollectibles() {
  if (g_instance == this) g_instance = nullptr;
}

MgrCollectibles* MgrCollectibles::Instance() { return g_instance; }
