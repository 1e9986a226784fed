#include "Entities/Collectibles/MgrCollectibles.h"

#include <algorithm>

namespace {
MgrCollectibles* g_instance = nullptr;
}  // namespace

MgrCollectibles::MgrCollectibles() : LevelManagerBase(kFlags) { g_instance = this; }

MgrCollectibles::~MgrCollectibles() {
  if (g_instance == this) g_instance = nullptr;
}

MgrCollectibles* MgrCollectibles::Instance() { return g_instance; }

void MgrCollectibles::AddCollector(Collector* collector) {
  if (collector) collectors_.push_back(collector);
}

void MgrCollectibles::RemoveCollector(Collector* collector) { std::erase(collectors_, collector); }

void MgrCollectibles::Update(std::uint32_t /*elapsedMs*/) {}
