#pragma once
// One way to pay for a catalogue item, with its prices and the former prices a promotion replaced
// (compared by position and currency).
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "OfflineItemsV2/object/ItemPrice.h"

struct BillingMethod {
  std::string name;
  std::string type;
  std::vector<ItemPrice> prices;
  std::vector<ItemPrice> replacedPrices;

  // Reads {"name", "type", "price": [...], "replaced_price": [...]}. Without an object or a "price"
  // array: -6. Otherwise a missing name or type is -6 unless a price list follows, whose last
  // price read decides (so does the replaced list's last price when there is one).
  std::int32_t Parse(const rapidjson::Value& value);
  // 0 and the price at the index, or -7 when there is none (info untouched).
  std::int32_t GetPrice(std::uint32_t index, PriceInfo& info) const;
  std::int32_t GetReplacedPrice(std::uint32_t index, PriceInfo& info) const;
};
