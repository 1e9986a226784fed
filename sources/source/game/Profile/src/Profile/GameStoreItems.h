#pragma once
// GameStoreItems: the store products the game sells, read from the shop document "vexilshop"
// (root element "GameStoreItems"; "CharacterItem", "CharacterLevelUpItem", "BuddyItem" and
// "BoosterItem" children with "ingame_id", "currency", "price" and "enabled"). Each item becomes a
// StoreProductEntry that the table owns (shared with the store's tables), registers with the
// StoreManager and keeps by in-game id; game code finds one through a product specificator.
//
// The table is also a store listener: catalogue refreshes and availability changes reach its own
// listeners, the character roster, the buddy roster and the booster manager. One instance,
// reachable process-wide while it lives; main thread only.
#include <map>

#include "Listeners/ListenerList.h"
#include "Profile/ProductSpecificator.h"
#include "Profile/ProfileParts.h"
#include "Profile/StoreManager.h"
#include "core/KivString.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class StoreItemListener : public Listener {
 public:
  // The table was loaded or the catalogue refreshed: prices may have changed.
  virtual void OnItemsChanged() = 0;
  virtual void OnItemAvailabilityChanged(StoreProductEntry& product) = 0;
};

class GameStoreItems : public StoreListener, public DataDB {
 public:
  GameStoreItems();
  ~GameStoreItems() override;
  GameStoreItems(const GameStoreItems&) = delete;
  GameStoreItems& operator=(const GameStoreItems&) = delete;
  static GameStoreItems* Instance();

  // Clears the table, reads the document's items and tells the listeners OnItemsChanged. A
  // document without the root element loads nothing.
  void Load(const pugi::xml_document& document);
  // Unregisters every product from the store and empties the table.
  void Clear();
  // The product of the specificator's id, or null.
  StoreProductEntry* FindProduct(const ProductSpecificator& specificator) const;
  std::size_t Size() const { return products_.size(); }

  // StoreListener.
  void OnCatalogRefreshed() override;
  void OnProductAvailabilityChanged(StoreProductEntry& product) override;

  ListenerList<StoreItemListener>& Listeners() { return listeners_; }

 private:
  void ParseItem(const pugi::xml_node& element, const kiv::String& group);

  ListenerList<StoreItemListener> listeners_;
  std::map<kiv::String, StoreProductPtr> products_;
};
