#include "Profile/LevelRunInfo.h"

namespace {
InventoryMgr* g_instance = nullptr;
}  // namespace

InventoryMgr::InventoryMgr() { g_instance = this; }

InventoryMgr::~InventoryMgr() {
  if (g_instance == this) g_instance = nullptr;
}

InventoryMgr* InventoryMgr::Instance() { return g_instance; }

void InventoryMgr::AddItem(const InventoryItem& item) {
  bool found = false;
  for (const std::unique_ptr<InventoryItem>& owned : items_) {
    if (owned->kind == item.kind && owned->id == item.id) {
      owned->count += item.count;
      found = true;
      break;
    }
  }
  if (!found) items_.push_back(item.Copy());
  itemListeners_.ForEach([&item](InventoryListener* listener) { listener->OnInventoryItemAdded(item); });
}

void InventoryMgr::RemoveItem(const InventoryItem& item, std::int32_t count) {
  for (const std::unique_ptr<InventoryItem>& owned : items_) {
    if (owned->kind == item.kind && owned->id == item.id) {
      owned->count = owned->count > count ? owned->count - count : 0;
      return;
    }
  }
}

std::int32_t InventoryMgr::GetItemCount(std::int32_t kind, std::int32_t id) const {
  for (const std::unique_ptr<InventoryItem>& owned : items_) {
    if (owned->kind == kind && owned->id == id) return owned->count;
  }
  return 0;
}
