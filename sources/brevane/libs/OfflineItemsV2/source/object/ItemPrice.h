#pragma once
// One price of a billing method: an amount in a currency, and the caller's copy of it.
#include <cstdint>
#include <string>

#include <rapidjson/fwd.h>

// What the price queries hand back: the amount (a negative stored amount reads 0) and currency.
struct PriceInfo {
  std::int32_t amount = 0;
  std::string currency;
};

struct ItemPrice {
  std::string currency;
  std::int32_t amount = 0;
  // Whether "price" was an int32 (a missing or unreadable price keeps the amount 0).
  bool valid = false;

  // Reads {"price": int32, "currency": text}: 0, or -6 when it is no object or a member is
  // missing (the members that are there are still read).
  std::int32_t Parse(const rapidjson::Value& value);
  PriceInfo ToInfo() const { return PriceInfo{amount < 0 ? 0 : amount, currency}; }
};
