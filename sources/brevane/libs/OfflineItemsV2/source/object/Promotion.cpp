/*
 * Overlays a JSON promotion onto the object already there: a member that is missing or no text
 * leaves the earlier value standing, so parsing an empty object returns -6 and changes nothing.
 */
#include "OfflineItemsV2/object/Promotion.h"

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "OfflineItemsV2/object/JsonMembers.h"
#include "text/Json.h"

std::int32_t Promotion::Parse(const rapidjson::Value& value) {
  if (!value.IsObject()) {
    OI_LOG(kInfo, "[Promotion]: Parsing failed -> Missing promotion info");
    return -6;
  }
  std::int32_t result = 0;
  if (!ReadJsonText(value, "end_date", endDate)) {
    OI_LOG(kInfo, "[Promotion]: Missing optional info : end_date");
    result = -6;
  }
  if (!ReadJsonText(value, "description", description)) {
    OI_LOG(kInfo, "[Promotion]: Missing optional info : description");
    result = -6;
  }
  return result;
}
