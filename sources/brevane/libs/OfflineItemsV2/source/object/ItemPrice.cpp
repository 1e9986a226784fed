/*
 * Reads one price object into an amount and a currency, checking each member on its own so that a
 * bad one still leaves the other readable.
 */
#include "OfflineItemsV2/object/ItemPrice.h"

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "OfflineItemsV2/object/JsonMembers.h"
#include "text/Json.h"

std::int32_t ItemPrice::Parse(const rapidjson::Value& value) {
  if (!value.IsObject()) {
    OI_LOG(kMajor, "[ItemPrice]: Parsing failed -> Missing price info");
    return -6;
  }
  std::int32_t result = 0;
  if (ReadJsonInt(value, "price", amount)) {
    // A negative amount counts as valid too: -5 is stored as read and becomes 0 only in ToInfo.
    valid = true;
  } else {
    OI_LOG(kMajor, "[ItemPrice]: Parsing failed -> Missing required info : price");
    result = -6;
  }
  if (!ReadJsonText(value, "currency", currency)) {
    OI_LOG(kMajor, "[ItemPrice]: Parsing failed -> Missing required info : currency");
    result = -6;
  }
  return result;
}
