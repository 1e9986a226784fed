#pragma once
// The store manager and the store item table as the game's start makes them (the table listening
// to the store), loaded from a shop document built from rows. The rosters made after it find
// their products through it.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Profile/GameStoreItems.h"
#include "Profile/StoreManager.h"

namespace testkit {

struct ShopRow {
  std::string element;  // "CharacterItem", "CharacterLevelUpItem", "BuddyItem", "BoosterItem"
  std::string id;
  std::string price;
  std::string currency = "soft";
  std::string enabled = "1";
};

class ShopFixture {
 public:
  ShopFixture() { store.Listeners().Add(&items); }

  // The rows as a "GameStoreItems" document.
  static std::string Document(const std::vector<ShopRow>& rows) {
    std::string text = "<GameStoreItems>";
    for (const ShopRow& row : rows)
      text += "<" + row.element + " ingame_id='" + row.id + "' currency='" + row.currency + "' price='" + row.price +
              "' enabled='" + row.enabled + "'/>";
    return text + "</GameStoreItems>";
  }
  void LoadText(const std::string& text) {
    pugi::xml_document document;
    document.load_string(text.c_str());
    items.Load(document);
  }
  void Load(const std::vector<ShopRow>& rows) { LoadText(Document(rows)); }
  // The product registered under the id, or null.
  StoreProductEntry* Product(const char* id) const { return store.FindProduct(kiv::String(id)).get(); }
  // The product's soft price replaced and its availability change told, as a catalogue refresh
  // tells it.
  void Reprice(const char* id, double price) {
    StoreProductEntry* product = Product(id);
    if (!product) return;
    ProductPrice entry = product->GetPrice(StoreProductEntry::kSoft);
    entry.price = price;
    product->SetPrice(StoreProductEntry::kSoft, entry);
    store.Listeners().ForEach([product](StoreListener* listener) { listener->OnProductAvailabilityChanged(*product); });
  }

  StoreManager store;
  GameStoreItems items;
};

}  // namespace testkit
