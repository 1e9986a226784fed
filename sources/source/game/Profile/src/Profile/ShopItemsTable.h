#pragma once
// ShopItemsTable: the store catalogue's products by product id, as the roster and the booster
// manager read their prices. For now the least of it: products are set by code (the shop database's
// reader comes with the store), and its listeners are told when the table is reloaded and when one
// product changes. One instance, reachable process-wide while it exists.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Listeners/ListenerList.h"
#include "core/KivString.h"

// One price entry of a product; value 0 is the price.
struct StoreProductEntry {
  std::vector<double> values;
};

// A product's list of price entries.
struct StoreProducts {
  std::vector<StoreProductEntry> entries;
  // A copy of the entry at the index; an empty entry when there is none.
  static StoreProductEntry GetProduct(const StoreProducts& list, std::size_t index) {
    return index < list.entries.size() ? list.entries[index] : StoreProductEntry();
  }
};

struct ShopProduct {
  kiv::String productId;
  StoreProducts prices;
  bool HasPrices() const { return !prices.entries.empty(); }
  // The first value of entry 0 truncated to an integer (0 without one).
  std::int32_t FirstPrice() const {
    const StoreProductEntry entry = StoreProducts::GetProduct(prices, 0);
    return entry.values.empty() ? 0 : static_cast<std::int32_t>(entry.values[0]);
  }
};

class ShopItemsListener : public Listener {
 public:
  virtual void OnShopTableReloaded() = 0;
  virtual void OnShopItemChanged(const ShopProduct& product) = 0;
};

class ShopItemsTable {
 public:
  ShopItemsTable();
  ~ShopItemsTable();
  ShopItemsTable(const ShopItemsTable&) = delete;
  ShopItemsTable& operator=(const ShopItemsTable&) = delete;
  static ShopItemsTable* Instance();

  // The product of the id (ASCII case ignored), or null.
  const ShopProduct* FindProduct(const kiv::String& productId) const;
  // Adds or replaces a product and tells the listeners that it changed.
  void SetProduct(const ShopProduct& product);
  // Replaces every product and tells the listeners that the table was reloaded.
  void Reload(const std::vector<ShopProduct>& products);

  ListenerList<ShopItemsListener>& Listeners() { return listeners_; }

 private:
  std::map<std::string, ShopProduct> products_;  // by lower-case id
  ListenerList<ShopItemsListener> listeners_;
};
