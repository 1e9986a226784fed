/*
 * Keeps the products in a map under lower-cased ids and tells listeners after the map has changed,
 * so a listener that looks a product up finds the new data. The newest table built is the one
 * Instance returns.
 */
#include "Profile/ShopItemsTable.h"

#include <cctype>
#include <string>

namespace {
ShopItemsTable* g_instance = nullptr;

// "Gem_Pack" and "gem_pack" share one entry; a null id becomes the empty key.
std::string Key(const kiv::String& id) {
  std::string key = id.IsNull() ? std::string() : std::string(id.CStr());
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}
}  // namespace

ShopItemsTable::ShopItemsTable() { g_instance = this; }

ShopItemsTable::~ShopItemsTable() {
  // An older table's end must not unregister a newer one.
  if (g_instance == this) g_instance = nullptr;
}

ShopItemsTable* ShopItemsTable::Instance() { return g_instance; }

const ShopProduct* ShopItemsTable::FindProduct(const kiv::String& productId) const {
  const auto found = products_.find(Key(productId));
  return found == products_.end() ? nullptr : &found->second;
}

void ShopItemsTable::SetProduct(const ShopProduct& product) {
  ShopProduct& stored = products_[Key(product.productId)];
  stored = product;
  listeners_.ForEach([&stored](ShopItemsListener* listener) { listener->OnShopItemChanged(stored); });
}

void ShopItemsTable::Reload(const std::vector<ShopProduct>& products) {
  products_.clear();
  // Of two products with the same key, the later one stays.
  for (const ShopProduct& product : products) products_[Key(product.productId)] = product;
  listeners_.ForEach([](ShopItemsListener* listener) { listener->OnShopTableReloaded(); });
}
