/*
 * Turns one JSON billing method into its name, type and two price lists, then answers price
 * lookups by position. Parse sends both lists through the same reader and hands the running result
 * from step to step. The two getters share one range-checked lookup, so current and replaced
 * prices answer alike.
 */
#include "OfflineItemsV2/object/BillingMethod.h"

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "OfflineItemsV2/object/JsonMembers.h"
#include "text/Json.h"

namespace {

// Sizes the list to the array and reads each element; the last element read decides.
std::int32_t ReadPrices(const rapidjson::Value& array, std::vector<ItemPrice>& prices, std::int32_t result) {
  // Every slot exists before an element is parsed, so one that fails still holds its place and
  // later prices keep the index they have in the JSON.
  prices.assign(array.Size(), ItemPrice());
  // With an empty array the loop does not run and the result passed in comes back unchanged, so
  // the -6 of a missing name survives "price": [].
  for (rapidjson::SizeType i = 0; i < array.Size(); ++i) result = prices[i].Parse(array[i]);
  return result;
}

std::int32_t Pick(const std::vector<ItemPrice>& prices, std::uint32_t index, PriceInfo& info) {
  if (index >= prices.size()) {
    OI_LOG(kMinor, "[General]: Index is out of range");
    return -7;
  }
  info = prices[index].ToInfo();
  return 0;
}

}  // namespace

std::int32_t BillingMethod::Parse(const rapidjson::Value& value) {
  if (!value.IsObject()) {
    OI_LOG(kMajor, "[BillingMethod]: Parsing failed -> Missing billing method info");
    return -6;
  }
  std::int32_t result = 0;
  if (!ReadJsonText(value, "name", name)) {
    OI_LOG(kMajor, "[BillingMethod]: Parsing failed -> Missing required info : billing name");
    result = -6;
  }
  if (!ReadJsonText(value, "type", type)) {
    OI_LOG(kMajor, "[BillingMethod]: Parsing failed -> Missing required info : billing type");
    result = -6;
  }
  const auto price = value.FindMember("price");
  if (price == value.MemberEnd() || !price->value.IsArray()) {
    OI_LOG(kMajor, "[BillingMethod]: Parsing failed -> Missing required info : billing price");
    return -6;
  }
  result = ReadPrices(price->value, prices, result);
  const auto replaced = value.FindMember("replaced_price");
  if (replaced != value.MemberEnd() && replaced->value.IsArray()) {
    result = ReadPrices(replaced->value, replacedPrices, result);
  } else {
    OI_LOG(kMinor, "[BillingMethod]: Missing optional info : billing replaced price");
  }
  return result;
}

std::int32_t BillingMethod::GetPrice(std::uint32_t index, PriceInfo& info) const { return Pick(prices, index, info); }

std::int32_t BillingMethod::GetReplacedPrice(std::uint32_t index, PriceInfo& info) const {
  return Pick(replacedPrices, index, info);
}
