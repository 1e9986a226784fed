#include "Profile/StoreManager.h"

#include <memory>

#include "OfflineItemsV2/OfflineStore.h"

namespace {
StoreManager* g_store = nullptr;
}  // namespace

StoreManager::StoreManager() { g_store = this; }

StoreManager::~StoreManager() {
  if (g_store == this) g_store = nullptr;
}

StoreManager* StoreManager::Instance() { return g_store; }

void StoreManager::RefreshCatalog(bool /*notify*/) {
  const std::shared_ptr<OfflineStore> catalogue = OfflineStore::GetInstance();
  // IsReady never waits: a catalogue being loaded skips this refresh.
  if (!catalogue || !catalogue->IsReady()) return;
  ++catalogRefreshes;
  listeners_.ForEach([](StoreListener* listener) { listener->OnCatalogRefreshed(); });
}
