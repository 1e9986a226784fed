#include "OfflineItemsV2/object/ItemPrice.h"

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "text/Json.h"

const char* JsonTypeName(const rapidjson::Value& value) {
  static const char* const kNames[] = {"null", "false", "true", "object", "array", "string", "number"};
  const int type = static_cast<int>(value.GetType());
  return type >= 0 && type < 7 ? kNames[type] : "unknown";
}

std::int32_t ItemPrice::Parse(const rapidjson::Value& value) {
  if (!value.IsObject()) {
    OI_LOG(kMajor, "[ItemPrice]: Parsing failed -> Missing price info");
    return -6;
  }
  std::int32_t result = 0;
  const auto price = value.FindMember("price");
  if (price != value.MemberEnd() && price->value.IsInt()) {
    amount = price->value.GetInt();
    valid = true;
  } else {
    OI_LOG(kMajor, "[ItemPrice]: Parsing failed -> Missing required info : price");
    result = -6;
  }
  const auto currencyMember = value.FindMember("currency");
  if (currencyMember != value.MemberEnd() && currencyMember->value.IsString()) {
    currency.assign(currencyMember->value.GetString(), currencyMember->value.GetStringLength());
  } else {
    OI_LOG(kMajor, "[ItemPrice]: Parsing failed -> Missing required info : currency");
    result = -6;
  }
  return result;
}
