#pragma once
// One catalogue item: a plain item (name and quantity) or a bundle (its entries and group), with
// its categories and the billing methods that price it.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "OfflineItemsV2/object/BillingMethod.h"

struct BundleEntry {
  std::int32_t quantity = 0;
  std::int32_t replacedQuantity = 0;
  std::string item;
};

struct StoreOfflineItem {
  std::int32_t quantity = 0;
  std::int32_t replacedQuantity = 0;
  // quantity > 0 and 0 < replaced quantity < quantity.
  bool quantityPromotion = false;
  std::string name;
  std::vector<std::string> categories;
  std::string group;
  std::vector<BillingMethod> billingMethods;
  std::vector<BundleEntry> bundle;

  // Reads one element of "prices": 0, or -6 when the item must be dropped (no object, a plain
  // item without an integer "quantity", a bad bundle entry, no "billing_methods" array) or the
  // last billing method read failed. A "bundle" array makes it a bundle, whose "item" and
  // "quantity" are then ignored.
  std::int32_t Parse(const rapidjson::Value& value);
  // The category at the index; empty when there is none.
  std::string GetCategory(std::uint32_t index) const;
  // 0 and the price, or -7 when the billing method or price index is out of range.
  std::int32_t GetPrice(std::uint32_t billing, std::uint32_t index, PriceInfo& info) const;
  std::int32_t GetReplacedPrice(std::uint32_t billing, std::uint32_t index, PriceInfo& info) const;
  void Clear() { *this = StoreOfflineItem(); }
};
