/*
 * Turns the shop document into store products and relays the store's events to the table's own
 * listeners. Load empties the table, then ParseItem builds a product for each item, prices it,
 * registers it with the store and files it under its in-game id, which FindProduct looks up. Clear
 * undoes both steps, so the table and the store stay in step across reloads.
 */
#include "Profile/GameStoreItems.h"

#include <cmath>
#include <cstdlib>

#include <pugixml.hpp>

namespace {
GameStoreItems* g_instance = nullptr;

std::int32_t CurrencyKind(const char* text) {
  const kiv::String currency(text);
  if (currency == kiv::String("soft")) return StoreProductEntry::kSoft;
  if (currency == kiv::String("hard")) return StoreProductEntry::kHard;
  if (currency == kiv::String("cash")) return StoreProductEntry::kCash;
  return StoreProductEntry::kOther;
}

// Only the first character counts, the rule pugixml uses for booleans: "true", "yes" and "1"
// enable, while "on" or a missing attribute disables.
bool Enabled(const char* text) {
  switch (text[0]) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
      return true;
    default:
      return false;
  }
}
}  // namespace

GameStoreItems::GameStoreItems() { g_instance = this; }

GameStoreItems::~GameStoreItems() {
  // The store must drop its pointer to this listener before the object goes. Either singleton may
  // be destroyed first, hence the null check here and in Clear.
  if (StoreManager* store = StoreManager::Instance()) store->Listeners().Remove(this);
  Clear();
  if (g_instance == this) g_instance = nullptr;
}

GameStoreItems* GameStoreItems::Instance() { return g_instance; }

void GameStoreItems::Load(const pugi::xml_document& document) {
  Clear();
  const pugi::xml_node root = document.child("GameStoreItems");
  if (root) {
    const struct {
      const char* element;
      const char* group;
    } kinds[] = {{"CharacterItem", "characters"},
                 {"CharacterLevelUpItem", "characters"},
                 {"BuddyItem", "buddies"},
                 {"BoosterItem", "boosters"}};
    // Items are read kind by kind, not in document order. If a BoosterItem and a CharacterItem
    // share an id, the CharacterItem wins even when it stands later in the document.
    for (const auto& kind : kinds) {
      const kiv::String group(kind.group);
      for (const pugi::xml_node item : root.children(kind.element)) ParseItem(item, group);
    }
  }
  // This runs without a root element too, because Clear has already emptied the table and
  // listeners must not keep old products.
  listeners_.ForEach([](StoreItemListener* listener) { listener->OnItemsChanged(); });
}

void GameStoreItems::ParseItem(const pugi::xml_node& element, const kiv::String& group) {
  const kiv::String id(element.attribute("ingame_id").as_string());
  const std::int32_t kind = CurrencyKind(element.attribute("currency").as_string());
  // A missing price reads as 0, and so does text that does not start with a number.
  double amount = std::strtod(element.attribute("price").as_string("0"), nullptr);
  if (!std::isfinite(amount)) amount = 0;  // "inf" and "nan" are no prices
  const bool enabled = Enabled(element.attribute("enabled").as_string());
  // A repeated id keeps the first product; the repeat is never registered.
  if (products_.count(id)) return;
  auto product = std::make_shared<StoreProductEntry>(enabled, group, id);
  ProductPrice price;
  price.price = amount;
  // A disabled item is still registered and can be found; it only carries quantity 0.
  price.quantity = enabled ? 1 : 0;
  product->SetPrice(kind, price);
  product->RegisterWithStore();
  products_.emplace(id, std::move(product));
}

void GameStoreItems::Clear() {
  StoreManager* store = StoreManager::Instance();
  for (const auto& [id, product] : products_)
    if (store) store->RemoveProduct(*product);
  products_.clear();
}

StoreProductEntry* GameStoreItems::FindProduct(const ProductSpecificator& specificator) const {
  const auto found = products_.find(specificator.GetProductId());
  return found == products_.end() ? nullptr : found->second.get();
}

void GameStoreItems::OnCatalogRefreshed() {
  listeners_.ForEach([](StoreItemListener* listener) { listener->OnItemsChanged(); });
}

void GameStoreItems::OnProductAvailabilityChanged(StoreProductEntry& product) {
  // The store may report a product that is not in this table; such reports are not passed on.
  if (!products_.count(product.inGameId)) return;
  listeners_.ForEach([&product](StoreItemListener* listener) { listener->OnItemAvailabilityChanged(product); });
}
