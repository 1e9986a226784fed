#pragma once
// StoreManager: the game's side of the store. For now the catalogue refresh that follows every
// applied online configuration: when the store catalogue (OfflineStore) is ready, the store
// listeners hear that the catalogue was refreshed; the product tables, prices and purchases come
// with the store's products. One instance, made by the Game's manager initialisation; main thread
// only.
#include <cstdint>

#include "Listeners/ListenerList.h"

class StoreListener : public Listener {
 public:
  // The catalogue was refreshed (its readiness checked and its products, when there are any,
  // brought up to date).
  virtual void OnCatalogRefreshed() {}
};

class StoreManager {
 public:
  StoreManager();
  ~StoreManager();
  StoreManager(const StoreManager&) = delete;
  StoreManager& operator=(const StoreManager&) = delete;
  // The manager while it lives; null otherwise.
  static StoreManager* Instance();

  // Nothing while the catalogue is not ready (or is being loaded); otherwise every store listener
  // hears OnCatalogRefreshed, whatever notify says (it names the availability changes, which come
  // with the products).
  void RefreshCatalog(bool notify);
  ListenerList<StoreListener>& Listeners() { return listeners_; }
  // Refreshes that reached the listeners.
  std::int32_t catalogRefreshes = 0;

 private:
  ListenerList<StoreListener> listeners_;
};
