#include "Profile/LevelRunInfo.h"

namespace {
InventoryMgr* g_instance = nullptr;
}  // namespace

InventoryMgr::InventoryMgr() { g_instance = this; }

InventoryMgr::~InventoryMgr() {
  if (g_instance == this) g_instance = nullptr;
}

InventoryMgr* InventoryMgr::Instance() { return g_instance; }
